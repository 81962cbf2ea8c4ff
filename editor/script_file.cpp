/*
 * Converts script files between their bytes on disk and the UTF-8 text the editor works on, and
 * reads files and their stamps. DecodeScriptBytes tries a UTF-8 mark, plain UTF-8, then UTF-16
 * with either mark, and falls back to Windows-1252, which accepts any bytes; the encoding it picks
 * is kept so that EncodeScriptTextInPieces can write the text back the same way. The non-UTF-8
 * encoders gather their output in OrvikPieceBuffer, which hands pieces of at most kPieceSize to
 * the caller's write function. EncodeScriptText and CanEncodeScriptText run that same path with a
 * write that appends or discards.
 */
#include "editor/script_file.h"

#include "common/utf8.h"
#include "platform/unique_fd.h"
#include "platform/windows1252.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Stripped on reading only when the bytes after it are valid UTF-8, and written first again for
// Utf8Bom.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// One table entry: the UTF-8 bytes of one Windows-1252 byte; the table below fills at most three
// of them.
struct OrvikUtf8Bytes {
    unsigned char size = 0;
    char bytes[3] = {};
};

// Built at compile time: bytes 0x80 to 0x9F take their code from kWindows1252High, every other
// byte stands for the code point of the same number. Example: byte 0xE9 gives code 0xE9, below
// 0x800, so 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
constexpr std::array<OrvikUtf8Bytes, 256> MakeWindows1252Table()
{
    std::array<OrvikUtf8Bytes, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const unsigned code = byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte;
        OrvikUtf8Bytes& out = table[byte];
        if (code < 0x80) {
            out.size = 1;
            out.bytes[0] = static_cast<char>(code);
        } else if (code < 0x800) {
            out.size = 2;
            out.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
            out.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out.size = 3;
            out.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
            out.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return table;
}

constexpr std::array<OrvikUtf8Bytes, 256> kWindows1252ToUtf8 = MakeWindows1252Table();

// Two passes, so the output is allocated once: the first adds the extra bytes of each mapped byte
// to the input size, the second copies runs that AsciiPrefix counts as they stand and maps the
// byte after each run. Example: "a" then 0xE9 measures 2 + (2 - 1) = 3 bytes.
std::string DecodeWindows1252(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t out_size = size;
    for (std::size_t i = 0; i < size; ++i) {
        // The loop's own ++i then steps past the byte counted here.
        i += AsciiPrefix(p + i, size - i);
        if (i < size)
            out_size += kWindows1252ToUtf8[p[i]].size - 1u;
    }
    std::string out(out_size, '\0');
    char* to = out.data();
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t ascii = AsciiPrefix(p + i, size - i);
        std::memcpy(to, p + i, ascii);
        to += ascii;
        i += ascii;
        if (i == size)
            break;
        const OrvikUtf8Bytes& mapped = kWindows1252ToUtf8[p[i]];
        std::memcpy(to, mapped.bytes, mapped.size);
        to += mapped.size;
    }
    return out;
}

// The Windows-1252 byte for a character; -1 when there is none.
int Windows1252Byte(char32_t code)
{
    // Bytes 0x80 to 0x9F are the only ones whose character differs from their number, so only
    // those are looked up, by a linear search of their 32 entries.
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == code)
            return 0x80 + i;
    }
    return -1;
}

// The same byte count PutUtf8 writes, used by DecodeUtf16 to size its output before writing into
// it.
std::size_t Utf8Length(char32_t code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Writes one to four bytes with no bounds check, so the caller needs room for four; returns the
// position after them.
char* PutUtf8(char* to, char32_t code)
{
    if (code < 0x80) {
        *to++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *to++ = static_cast<char>(0xC0 | (code >> 6));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (code >> 12));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (code >> 18));
        *to++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return to;
}

// Handed to the writer a piece at a time, a large file reaches the disk
// while later pieces are still being made.
constexpr std::size_t kPieceSize = 256 * 1024;

// Text that is written as it stands, in pieces of the text itself.
bool WriteInSlices(std::string_view text, const std::function<bool(std::string_view)>& write)
{
    // The last slice may be shorter; an empty text never calls `write` and succeeds. Example: 600
    // KiB gives slices of 256, 256 and 88 KiB.
    for (std::size_t at = 0; at < text.size(); at += kPieceSize)
        if (!write(text.substr(at, kPieceSize)))
            return false;
    return true;
}

// Gathers encoded bytes into pieces of a fixed size for the writer.
class OrvikPieceBuffer {
public:
    // `most` is the most bytes the whole text can give: a small script needs
    // no buffer of a full piece.
    OrvikPieceBuffer(const std::function<bool(std::string_view)>& write, std::size_t most)
        : m_write(write), m_buffer(std::min(most, kPieceSize - kReserve) + kReserve)
    {
    }

    // Room for `size` more bytes (at most kReserve); false when handing over
    // the full piece failed.
    bool Reserve(std::size_t size) { return m_used + size <= m_buffer.size() || Flush(); }
    // Where the next byte goes; the callers write here only after Reserve or within Room.
    char* End() { return m_buffer.data() + m_used; }
    std::size_t Room() const { return m_buffer.size() - m_used; }
    void Grow(std::size_t size) { m_used += size; }
    void SetEnd(const char* end) { m_used = static_cast<std::size_t>(end - m_buffer.data()); }
    // Reserve calls this when `size` more bytes would not fit, so a piece is handed over once
    // nearly full.
    bool Flush()
    {
        // With nothing gathered `write` is not called, so an empty text makes no call; the count
        // is reset even when the write failed.
        const bool ok = m_used == 0 || m_write(std::string_view(m_buffer.data(), m_used));
        m_used = 0;
        return ok;
    }

    // Slack past the piece size: after Reserve(kReserve), one Windows-1252 byte or a UTF-16
    // surrogate pair of four bytes always fits without another check.
    static constexpr std::size_t kReserve = 8;

private:
    // A reference to the caller's function, valid only while the encoding call that made this
    // buffer runs.
    const std::function<bool(std::string_view)>& m_write;
    // Sized min(most, kPieceSize - 8) + 8: a 100-byte script gets 108 bytes, a large one exactly
    // kPieceSize.
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
};

// Each UTF-8 character becomes at most one byte, so the input size bounds the output. Pieces
// handed over before a failure stay written.
bool EncodeWindows1252(std::string_view utf8, const std::function<bool(std::string_view)>& write)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    OrvikPieceBuffer out(write, size);
    std::size_t i = 0;
    while (i < size) {
        // The run is limited to the room left, so the copy never passes the buffer's end; a run
        // that fills it is flushed by the Reserve below and continued on the next pass.
        const std::size_t ascii = AsciiPrefix(p + i, std::min(size - i, out.Room()));
        std::memcpy(out.End(), p + i, ascii);
        out.Grow(ascii);
        i += ascii;
        if (!out.Reserve(OrvikPieceBuffer::kReserve))
            return false;
        if (i == size || p[i] < 0x80)
            continue;
        std::size_t length = 0;
        // Example: the bytes C3 A9 give U+00E9 and the byte 0xE9. A length of 0 means the bytes
        // are not valid UTF-8; a byte of -1 means Windows-1252 has no byte for the character.
        const int byte = Windows1252Byte(NextUtf8Character(p, i, size, &length));
        if (length == 0 || byte < 0)
            return false;
        *out.End() = static_cast<char>(byte);
        out.Grow(1);
        i += length;
    }
    return out.Flush();
}

// Each UTF-8 byte becomes at most two output bytes: a one-byte character gives one unit, a
// four-byte character gives a pair of four bytes.
bool EncodeUtf16(std::string_view utf8, bool big_endian,
                 const std::function<bool(std::string_view)>& write)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    // Two bytes for each byte of UTF-8 at most, and the mark.
    OrvikPieceBuffer out(write, 2 * size + 2);
    // Writes without a room check; each call follows Reserve(kReserve), or is limited to Room() /
    // 2 in the ASCII run.
    auto put = [&out, big_endian](char32_t unit) {
        char* to = out.End();
        // Big-endian puts the high byte first; 0xFEFF little-endian comes out as FF FE.
        to[big_endian ? 0 : 1] = static_cast<char>(unit >> 8);
        to[big_endian ? 1 : 0] = static_cast<char>(unit & 0xFF);
        out.Grow(2);
    };
    if (!out.Reserve(2))
        return false;
    // The mark is written even for an empty text, which thus encodes to two bytes.
    put(0xFEFF);
    std::size_t i = 0;
    while (i < size) {
        if (!out.Reserve(OrvikPieceBuffer::kReserve))
            return false;
        if (p[i] < 0x80) {
            const std::size_t ascii = AsciiPrefix(p + i, std::min(size - i, out.Room() / 2));
            for (std::size_t k = 0; k < ascii; ++k)
                put(p[i + k]);
            i += ascii;
            continue;
        }
        std::size_t length = 0;
        const char32_t code = NextUtf8Character(p, i, size, &length);
        if (length == 0)
            return false;
        // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 = 0x3D gives D83D, and 0xF600 &
        // 0x3FF = 0x200 gives DE00.
        if (code >= 0x10000) {
            put(0xD800 + ((code - 0x10000) >> 10));
            put(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            put(code);
        }
        i += length;
    }
    return out.Flush();
}

// The text of UTF-16 bytes after their mark; false when they are not UTF-16.
bool DecodeUtf16(std::string_view bytes, bool big_endian, std::string* utf8)
{
    // An odd byte count cannot be whole units; on any false `utf8` is left untouched, since it is
    // assigned only after the first pass.
    if (bytes.size() % 2 != 0)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    auto unit = [p, big_endian](std::size_t i) -> char32_t {
        const unsigned first = p[2 * i];
        const unsigned second = p[2 * i + 1];
        return big_endian ? first << 8 | second : second << 8 | first;
    };
    // Measured first, so the text is made at its size.
    std::size_t size = 0;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t code = unit(i);
        // The first pass also validates: a high surrogate must be followed by a low one, and a
        // lone low surrogate is refused, so the second pass can combine pairs without checks.
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 == units || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF)
                return false;
            size += 4;
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return false;
        } else {
            size += Utf8Length(code);
        }
    }
    utf8->assign(size, '\0');
    char* to = utf8->data();
    for (std::size_t i = 0; i < units; ++i) {
        char32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        to = PutUtf8(to, code);
    }
    return true;
}

std::string Describe(const std::string& path, const char* reason)
{
    return "Could not read \"" + path + "\": " + reason;
}

} // namespace

// Only the first LF matters and a CR is looked for only before it. Examples: "a\r\n" finds the CR
// at 1 and the LF at 2, so CrLf; "a\rb\n" has the CR at 1 but the LF at 3, so Cr; "a\r" has no LF,
// so Cr; no CR before the first LF, or no line end at all, gives Lf.
OrvikLineEnds DetectLineEnds(std::string_view bytes)
{
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t before_lf =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    const void* cr = std::memchr(bytes.data(), '\r', before_lf);
    if (!cr)
        return OrvikLineEnds::Lf;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes.data());
    return at + 1 == before_lf && lf ? OrvikLineEnds::CrLf : OrvikLineEnds::Cr;
}

// The order decides: UTF-8 is tried before UTF-16, and Windows-1252 takes whatever is left. A file
// with a UTF-8 mark but invalid bytes after it falls through to Windows-1252, with the mark's
// bytes kept as text.
OrvikDecodedScript DecodeScriptBytes(std::string_view bytes)
{
    OrvikDecodedScript script;
    if (bytes.starts_with(kBom) && IsValidUtf8(bytes.substr(kBom.size()))) {
        script.encoding = OrvikScriptEncoding::Utf8Bom;
        script.utf8.assign(bytes.substr(kBom.size()));
    } else if (IsValidUtf8(bytes)) {
        script.encoding = OrvikScriptEncoding::Utf8;
        script.utf8.assign(bytes);
    } else if (bytes.starts_with(kUtf16LeBom) &&
               DecodeUtf16(bytes.substr(kUtf16LeBom.size()), false, &script.utf8)) {
        script.encoding = OrvikScriptEncoding::Utf16LeBom;
    } else if (bytes.starts_with(kUtf16BeBom) &&
               DecodeUtf16(bytes.substr(kUtf16BeBom.size()), true, &script.utf8)) {
        script.encoding = OrvikScriptEncoding::Utf16BeBom;
    } else {
        script.encoding = OrvikScriptEncoding::Windows1252;
        script.utf8 = DecodeWindows1252(bytes);
    }
    // From the text: in UTF-16 a line end is two bytes.
    script.line_ends = DetectLineEnds(script.utf8);
    return script;
}

// The UTF-8 kinds pass the text through without checking it, so only Windows-1252 and UTF-16 can
// fail on the text itself.
bool EncodeScriptTextInPieces(std::string_view utf8, OrvikScriptEncoding encoding,
                              const std::function<bool(std::string_view)>& write)
{
    switch (encoding) {
    case OrvikScriptEncoding::Utf8:
        return WriteInSlices(utf8, write);
    case OrvikScriptEncoding::Utf8Bom:
        return write(kBom) && WriteInSlices(utf8, write);
    case OrvikScriptEncoding::Windows1252:
        return EncodeWindows1252(utf8, write);
    case OrvikScriptEncoding::Utf16LeBom:
        return EncodeUtf16(utf8, false, write);
    case OrvikScriptEncoding::Utf16BeBom:
        return EncodeUtf16(utf8, true, write);
    }
    // Reached only for a value outside the enumeration.
    return false;
}

bool EncodeScriptText(std::string_view utf8, OrvikScriptEncoding encoding, std::string* bytes)
{
    bytes->clear();
    // Never longer than twice the UTF-8 text and its mark.
    bytes->reserve(encoding == OrvikScriptEncoding::Utf16LeBom ||
                           encoding == OrvikScriptEncoding::Utf16BeBom
                       ? 2 * utf8.size() + 2
                       : utf8.size() + kBom.size());
    // This write never fails, so false comes only from the encoding; `bytes` then holds the pieces
    // made before that point.
    return EncodeScriptTextInPieces(utf8, encoding, [bytes](std::string_view piece) {
        bytes->append(piece);
        return true;
    });
}

// Runs the encoder with a write that discards every piece: one pass at the cost of encoding,
// without keeping the output.
bool CanEncodeScriptText(std::string_view utf8, OrvikScriptEncoding encoding)
{
    switch (encoding) {
    case OrvikScriptEncoding::Utf8:
    case OrvikScriptEncoding::Utf8Bom:
        return true;
    case OrvikScriptEncoding::Windows1252:
    case OrvikScriptEncoding::Utf16LeBom:
    case OrvikScriptEncoding::Utf16BeBom:
        return EncodeScriptTextInPieces(utf8, encoding, [](std::string_view) { return true; });
    }
    return false;
}

bool IsWindows1252Character(char32_t code)
{
    return Windows1252Byte(code) >= 0;
}

char32_t Utf8CharacterAt(std::string_view text, std::size_t at, std::size_t* length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // Past the end gives 0 with length 0; a byte below 0x80 is returned at once without the full
    // decoder.
    if (at >= text.size()) {
        *length = 0;
        return 0;
    }
    if (p[at] < 0x80) {
        *length = 1;
        return p[at];
    }
    return NextUtf8Character(p, at, text.size(), length);
}

void AppendUtf8(std::string* text, char32_t code)
{
    // Four bytes, the most PutUtf8 writes.
    char bytes[4];
    text->append(bytes, static_cast<std::size_t>(PutUtf8(bytes, code) - bytes));
}

bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    OrvikUniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        if (error)
            *error = Describe(path, std::strerror(errno));
        return false;
    }
    struct stat info {};
    // Checked on the opened descriptor, so the file tested is the one then read.
    if (::fstat(fd.get(), &info) != 0) {
        if (error)
            *error = Describe(path, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        if (error)
            *error = Describe(path,
                              S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    // Blocking again for the read; if the flags cannot be read, the read goes on with them as they
    // are.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags != -1)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    bytes->clear();
    // Only a hint: the read goes on to the end, so a file that grows after fstat is still read
    // whole.
    bytes->reserve(static_cast<std::size_t>(info.st_size));
    // ReadToEnd gives a nonzero error number on failure, which names the reason.
    if (const int failed = ReadToEnd(fd.get(), *bytes)) {
        if (error)
            *error = Describe(path, std::strerror(failed));
        return false;
    }
    return true;
}

std::int64_t FileModificationTime(const std::string& path)
{
    return FileStampOf(path).time;
}

// stat follows a link; on failure both fields are 0.
OrvikFileStamp FileStampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {};
    // Seconds and nanoseconds joined into one count: 1 s and 500000000 ns give 1500000000.
    return {static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_size)};
}

#include "editor/script_file.h"

#include "platform/unique_fd.h"
#include "platform/windows1252.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct OrvikUtf8Bytes {
    unsigned char size = 0;
    char bytes[3] = {};
};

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

// The longest run of ASCII bytes from the start, found eight at a time.
std::size_t AsciiPrefix(const unsigned char* p, std::size_t size)
{
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, p + i, 8);
        if (chunk & 0x8080808080808080ull)
            break;
    }
    while (i < size && p[i] < 0x80)
        ++i;
    return i;
}

std::string DecodeWindows1252(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t out_size = size;
    for (std::size_t i = 0; i < size; ++i) {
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
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    for (int i = 0; i < 32; ++i) {
        if (kWindows1252High[i] == code)
            return 0x80 + i;
    }
    return -1;
}

bool EncodeWindows1252(std::string_view utf8, std::string* bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    // Never longer than the UTF-8 text.
    bytes->resize(size);
    char* to = bytes->data();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t ascii = AsciiPrefix(p + i, size - i);
        std::memcpy(to, p + i, ascii);
        to += ascii;
        i += ascii;
        if (i == size)
            break;
        // Every character Windows-1252 holds takes two or three bytes here.
        char32_t code = 0;
        const unsigned char lead = p[i];
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < size && (p[i + 1] & 0xC0) == 0x80) {
            code = static_cast<char32_t>((lead & 0x1F) << 6 | (p[i + 1] & 0x3F));
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && i + 2 < size && (p[i + 1] & 0xC0) == 0x80 &&
                   (p[i + 2] & 0xC0) == 0x80) {
            code = static_cast<char32_t>((lead & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 |
                                         (p[i + 2] & 0x3F));
            // An overlong form would otherwise sneak a byte in.
            if (code < 0x800)
                return false;
            i += 3;
        } else {
            return false;
        }
        const int byte = Windows1252Byte(code);
        if (byte < 0)
            return false;
        *to++ = static_cast<char>(byte);
    }
    bytes->resize(static_cast<std::size_t>(to - bytes->data()));
    return true;
}

std::string Describe(const std::string& path, const char* reason)
{
    return "Could not read \"" + path + "\": " + reason;
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        i += AsciiPrefix(p + i, size - i);
        if (i == size)
            break;
        const unsigned char lead = p[i];
        std::size_t tail = 0;
        // The second byte's range is narrower after E0, ED, F0 and F4: that
        // is what rules out overlong forms, surrogates and code points above
        // U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            tail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            tail = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            tail = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (size - i <= tail || p[i + 1] < low || p[i + 1] > high)
            return false;
        for (std::size_t k = 2; k <= tail; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += tail + 1;
    }
    return true;
}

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

OrvikDecodedScript DecodeScriptBytes(std::string_view bytes)
{
    OrvikDecodedScript script;
    script.line_ends = DetectLineEnds(bytes);
    if (bytes.starts_with(kBom) && IsValidUtf8(bytes.substr(kBom.size()))) {
        script.encoding = OrvikScriptEncoding::Utf8Bom;
        script.utf8.assign(bytes.substr(kBom.size()));
    } else if (IsValidUtf8(bytes)) {
        script.encoding = OrvikScriptEncoding::Utf8;
        script.utf8.assign(bytes);
    } else {
        script.encoding = OrvikScriptEncoding::Windows1252;
        script.utf8 = DecodeWindows1252(bytes);
    }
    return script;
}

bool EncodeScriptText(std::string_view utf8, OrvikScriptEncoding encoding, std::string* bytes)
{
    switch (encoding) {
    case OrvikScriptEncoding::Utf8:
        bytes->assign(utf8);
        return true;
    case OrvikScriptEncoding::Utf8Bom:
        bytes->reserve(kBom.size() + utf8.size());
        bytes->assign(kBom);
        bytes->append(utf8);
        return true;
    case OrvikScriptEncoding::Windows1252:
        return EncodeWindows1252(utf8, bytes);
    }
    return false;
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
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags != -1)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    bytes->clear();
    bytes->reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (error)
                *error = Describe(path, std::strerror(errno));
            return false;
        }
        if (got == 0)
            return true;
        bytes->append(buffer, static_cast<std::size_t>(got));
    }
}

std::int64_t FileModificationTime(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

/*
 * Checks the path from a script's bytes on disk to UTF-8 text and back. DecodeScriptBytes picks an
 * encoding and a line-end style and yields UTF-8. EncodeScriptText and EncodeScriptTextInPieces
 * turn that UTF-8 back into the chosen encoding. ReadFileBytes and FileModificationTime reach the
 * file system. The central rule is that decoding and then encoding must give back the input
 * exactly, the leading mark included. Input that fails as UTF-8 or as UTF-16 falls back to
 * Windows-1252, which accepts every byte value.
 */
#include "editor/script_file.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

using Encoding = OrvikScriptEncoding;
using Ends = OrvikLineEnds;

// Compared as strings so that a failed expectation prints the encoding's name rather than a bare
// integer; "?" covers any value outside the switch.
const char* Name(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return "Utf8";
    case Encoding::Utf8Bom:
        return "Utf8Bom";
    case Encoding::Windows1252:
        return "Windows1252";
    case Encoding::Utf16LeBom:
        return "Utf16LeBom";
    case Encoding::Utf16BeBom:
        return "Utf16BeBom";
    }
    return "?";
}

// Same as the encoding names: a mismatch in the detected line ends prints Lf, CrLf or Cr.
const char* Name(Ends ends)
{
    switch (ends) {
    case Ends::Lf:
        return "Lf";
    case Ends::CrLf:
        return "CrLf";
    case Ends::Cr:
        return "Cr";
    }
    return "?";
}

// Each byte value from 0 to 255 once, in order. The bytes from 0x80 up make the text invalid
// UTF-8, so this case must decode as Windows-1252 and re-encode every byte to itself.
std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// UTF-16 bytes of ASCII text, little or big end first.
std::string Utf16(std::string_view ascii, bool big_endian)
{
    // Each ASCII character becomes one 16-bit unit, so "ab" gives a,0,b,0 for little end first and
    // 0,a,0,b for big end first; anything beyond ASCII needs hand-written bytes.
    std::string bytes;
    for (const char c : ascii) {
        bytes += big_endian ? '\0' : c;
        bytes += big_endian ? c : '\0';
    }
    return bytes;
}

// Test files go under the test folder's work directory, apart from the test's own data.
std::string WorkPath(const std::string& name)
{
    return TestFolder() + "/work/" + name;
}

TEST(ScriptFileDecode, FilesComeBackByteForByte)
{
    using namespace std::string_literals;
    const std::string bom = "\xEF\xBB\xBF";
    const std::string ascii16 = "0123456789abcdef";
    struct Case {
        std::string bytes;
        Encoding encoding;
        Ends ends;
    };
    // Among these cases, bom + bom + "x" shows that only the first mark counts as the mark, so the
    // second stays in the text. The 0xFF that follows 32 valid bytes shows that a late bad byte
    // still forces Windows-1252.
    const Case cases[] = {
        {"", Encoding::Utf8, Ends::Lf},
        {"Name \"x\"\r\nSection\r\n", Encoding::Utf8, Ends::CrLf},
        {"Name \"x\"\nSection\n", Encoding::Utf8, Ends::Lf},
        {"Name \"x\"\rSection", Encoding::Utf8, Ends::Cr},
        {"no final line end", Encoding::Utf8, Ends::Lf},
        {"a\0b\0\n"s, Encoding::Utf8, Ends::Lf},
        {"Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80\n",
         Encoding::Utf8, Ends::Lf},
        // The edges of what UTF-8 allows.
        {"\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF",
         Encoding::Utf8, Ends::Lf},
        {ascii16 + ascii16 + "\xE2\x82\xAC" + ascii16, Encoding::Utf8, Ends::Lf},
        {bom + "Gr\xC3\xBC\xC3\x9F"
               "e\r\n",
         Encoding::Utf8Bom, Ends::CrLf},
        {bom, Encoding::Utf8Bom, Ends::Lf},
        {bom + bom + "x", Encoding::Utf8Bom, Ends::Lf},
        {AllBytes(), Encoding::Windows1252, Ends::Lf},
        {"caf\xE9\r\n", Encoding::Windows1252, Ends::CrLf},
        {"\x81\x8D\x8F\x90\x9D", Encoding::Windows1252, Ends::Lf},
        {"overlong \xC0\xAF", Encoding::Windows1252, Ends::Lf},
        {"overlong \xE0\x80\xAF", Encoding::Windows1252, Ends::Lf},
        {"overlong \xF0\x80\x80\xAF", Encoding::Windows1252, Ends::Lf},
        {"surrogate \xED\xA0\x80", Encoding::Windows1252, Ends::Lf},
        {"too high \xF4\x90\x80\x80", Encoding::Windows1252, Ends::Lf},
        {"too high \xF5\x80\x80\x80", Encoding::Windows1252, Ends::Lf},
        {"lone continuation \x80", Encoding::Windows1252, Ends::Lf},
        {"truncated at end \xE2\x82", Encoding::Windows1252, Ends::Lf},
        {"truncated \xE2\x82 inside", Encoding::Windows1252, Ends::Lf},
        {ascii16 + ascii16 + "\xFF" + ascii16, Encoding::Windows1252, Ends::Lf},
        {bom + "\xFF", Encoding::Windows1252, Ends::Lf},
        {"\0\xFF\0"s, Encoding::Windows1252, Ends::Lf},
        // UTF-16 with its mark; its line ends are two bytes each.
        {"\xFF\xFE" + Utf16("Name x\r\nSection\r\n", false), Encoding::Utf16LeBom, Ends::CrLf},
        {"\xFE\xFF" + Utf16("Name x\rSection", true), Encoding::Utf16BeBom, Ends::Cr},
        {"\xFF\xFE", Encoding::Utf16LeBom, Ends::Lf},
        {"\xFE\xFF", Encoding::Utf16BeBom, Ends::Lf},
        // e acute, euro sign, NUL, a pair of surrogates for U+1F600.
        {"\xFF\xFE\xE9\x00\xAC\x20\x00\x00\x3D\xD8\x00\xDE\x0A\x00"s, Encoding::Utf16LeBom,
         Ends::Lf},
        {"\xFE\xFF\x00\xE9\x20\xAC\x00\x00\xD8\x3D\xDE\x00\x00\x0A"s, Encoding::Utf16BeBom,
         Ends::Lf},
        {"\xFF\xFE" + Utf16(ascii16 + ascii16, false) + "\xFF\xFF", Encoding::Utf16LeBom, Ends::Lf},
        // Not UTF-16 after all: an odd byte at the end, or a lone surrogate.
        {"\xFF\xFE" + Utf16("Name", false) + "x", Encoding::Windows1252, Ends::Lf},
        {"\xFF\xFE\x00\xD8\x41\x00"s, Encoding::Windows1252, Ends::Lf},
        {"\xFF\xFE\x00\xDC"s, Encoding::Windows1252, Ends::Lf},
        {"\xFE\xFF\xD8\x00"s, Encoding::Windows1252, Ends::Lf},
    };
    // The inputs are checked one at a time, and SCOPED_TRACE prints the raw bytes of the case that
    // failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const OrvikDecodedScript script = DecodeScriptBytes(c.bytes);
        EXPECT_EQ(Name(script.encoding), std::string(Name(c.encoding)));
        EXPECT_EQ(Name(script.line_ends), std::string(Name(c.ends)));
        // What the editor gets is always UTF-8.
        EXPECT_TRUE(IsValidUtf8(script.utf8));
        // For the UTF-8 mark alone, the decoded text is a plain slice of the input: the three mark
        // bytes are dropped and the rest is untouched.
        if (c.encoding == Encoding::Utf8Bom) {
            EXPECT_EQ(script.utf8, c.bytes.substr(3));
        }
        // The buffer is filled beforehand, so the check below fails if encoding adds to the output
        // instead of replacing it.
        std::string bytes = "stale";
        ASSERT_TRUE(EncodeScriptText(script.utf8, script.encoding, &bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(ScriptFileDecode, Utf16IsReadAsText)
{
    using namespace std::string_literals;
    const std::string le =
        "\xFF\xFE" + Utf16("Name \"", false) + "\xE9\x00\xAC\x20"s + Utf16("\"\r\n", false);
    const std::string be =
        "\xFE\xFF" + Utf16("Name \"", true) + "\x00\xE9\x20\xAC"s + Utf16("\"\r\n", true);
    for (const std::string& bytes : {le, be}) {
        const OrvikDecodedScript script = DecodeScriptBytes(bytes);
        // Both byte orders decode to the same UTF-8: C3 A9 for U+00E9 and E2 82 AC for U+20AC. The
        // CR LF stays in the text.
        EXPECT_EQ(script.utf8, "Name \"\xC3\xA9\xE2\x82\xAC\"\r\n");
        EXPECT_EQ(Name(script.line_ends), std::string("CrLf"));
    }
    // A line typed into the text is stored in UTF-16 too.
    std::string bytes;
    // C5 82 is U+0142. As a single UTF-16 unit it is 42 01 with little end first and 01 42 with
    // big end first, written after the two-byte mark.
    ASSERT_TRUE(EncodeScriptText("a\xC5\x82\n", Encoding::Utf16LeBom, &bytes));
    EXPECT_EQ(bytes, "\xFF\xFE" + Utf16("a", false) + "\x42\x01" + Utf16("\n", false));
    ASSERT_TRUE(EncodeScriptText("a\xC5\x82\n", Encoding::Utf16BeBom, &bytes));
    EXPECT_EQ(bytes, "\xFE\xFF" + Utf16("a", true) + "\x01\x42" + Utf16("\n", true));
    // Text that is not UTF-8 has no UTF-16 form.
    EXPECT_FALSE(EncodeScriptText("a\xFF", Encoding::Utf16LeBom, &bytes));
    // ED A0 80 would be the lone surrogate U+D800, which UTF-8 forbids, so no UTF-16 form can be
    // made from it.
    EXPECT_FALSE(CanEncodeScriptText("\xED\xA0\x80", Encoding::Utf16BeBom));
}

// Saving writes a large text in pieces; the pieces make the same bytes as a
// whole encoding, however the characters fall on the piece boundaries.
TEST(ScriptFileEncode, PiecesMakeTheSameBytes)
{
    std::string text;
    // Runs of ASCII of every length up to a piece and more, between
    // characters of two, three and four bytes.
    const char* const others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xC5\xA0", "\xF0\x9F\x98\x80"};
    // Run lengths go 1, 10, 37, 118, 361 and so on (run * 3 + 7). Taking run % 300000 keeps one
    // run under 300000 characters while the text grows past 1200 KiB.
    for (std::size_t run = 1; text.size() < 1200 * 1024; run = run * 3 + 7) {
        text.append(run % 300000, 'a' + static_cast<char>(run % 26));
        text += others[run % 4];
    }
    // Windows-1252 has no byte for U+1F600, so each one is replaced by "x". The other three
    // characters (é, € and Š) all have a single byte there.
    const std::string storable_in_1252 = [&] {
        std::string copy = text;
        for (std::size_t at = copy.find("\xF0\x9F\x98\x80"); at != std::string::npos;
             at = copy.find("\xF0\x9F\x98\x80"))
            copy.replace(at, 4, "x");
        return copy;
    }();
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Utf8Bom, Encoding::Windows1252,
                                    Encoding::Utf16LeBom, Encoding::Utf16BeBom}) {
        SCOPED_TRACE(Name(encoding));
        const std::string& utf8 = encoding == Encoding::Windows1252 ? storable_in_1252 : text;
        std::string whole;
        ASSERT_TRUE(EncodeScriptText(utf8, encoding, &whole));
        std::string pieces;
        std::size_t count = 0;
        // The writer accepts every piece by returning true; the joined pieces must equal the whole
        // encoding, mark included.
        ASSERT_TRUE(EncodeScriptTextInPieces(utf8, encoding, [&](std::string_view piece) {
            pieces.append(piece);
            ++count;
            return true;
        }));
        EXPECT_EQ(pieces, whole);
        const OrvikDecodedScript back = DecodeScriptBytes(whole);
        EXPECT_EQ(Name(back.encoding), std::string(Name(encoding)));
        // Decoding the whole encoding must detect the same encoding and give back the UTF-8
        // unchanged, for text of this size as well.
        EXPECT_TRUE(back.utf8 == utf8);

        // A writer that fails stops the pieces at once.
        count = 0;
        // The writer returns false on the first piece, so encoding must fail after exactly one
        // call.
        EXPECT_FALSE(EncodeScriptTextInPieces(utf8, encoding, [&](std::string_view) {
            ++count;
            return false;
        }));
        EXPECT_EQ(count, 1u);
    }
}

TEST(ScriptFileDecode, Windows1252Characters)
{
    // Bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 control with the same number. The other
    // bytes from 0x80 to 0x9F map to characters elsewhere in Unicode, and bytes from 0xA0 up map
    // to the same code point.
    const std::pair<unsigned char, std::string> cases[] = {
        {0x41, "A"},        {0x80, "\xE2\x82\xAC"}, // euro sign
        {0x81, "\xC2\x81"},                         // undefined: kept as the control character
        {0x8A, "\xC5\xA0"}, {0x8D, "\xC2\x8D"},     {0x8F, "\xC2\x8F"},
        {0x90, "\xC2\x90"}, {0x99, "\xE2\x84\xA2"}, // trade mark
        {0x9D, "\xC2\x9D"}, {0x9F, "\xC5\xB8"},     {0xA0, "\xC2\xA0"},
        {0xE9, "\xC3\xA9"}, {0xFF, "\xC3\xBF"},
    };
    for (const auto& [byte, utf8] : cases) {
        // A trailing 0xFF makes the file invalid UTF-8 whatever the byte is.
        const std::string file = std::string(1, static_cast<char>(byte)) + "\xFF";
        const OrvikDecodedScript script = DecodeScriptBytes(file);
        ASSERT_EQ(script.encoding, Encoding::Windows1252);
        // The trailing 0xFF decodes as U+00FF, which is C3 BF in UTF-8, after the byte under test.
        EXPECT_EQ(script.utf8, utf8 + "\xC3\xBF") << std::hex << int(byte);
    }
}

TEST(ScriptFileEncode, Windows1252RefusesWhatItCannotHold)
{
    // The lone 0xE9 is not valid UTF-8, so this text opens as Windows-1252. Each case adds a
    // character to it and tries to save again.
    const OrvikDecodedScript script = DecodeScriptBytes("caf\xE9\n");
    ASSERT_EQ(script.encoding, Encoding::Windows1252);

    struct Case {
        std::string added;
        bool ok;
        std::string bytes;
    };
    const Case cases[] = {
        {"", true, "caf\xE9\n"},
        {"\xE2\x82\xAC", true, "caf\xE9\n\x80"},
        {"\xC2\x9D", true, "caf\xE9\n\x9D"},
        {"\xC5\x82", false, ""},         // l with stroke
        {"\xC2\x80", false, ""},         // U+0080: 0x80 already means the euro sign
        {"\xF0\x9F\x98\x80", false, ""}, // outside the basic plane
        {"\xE0\x82\xAC", false, ""},     // overlong form of U+00AC
        {"\xFF", false, ""},             // not UTF-8 at all
        {"\xC3", false, ""},             // cut short at the end
    };
    for (const Case& c : cases) {
        std::string bytes;
        // Encoding into Windows-1252 fails, rather than substituting, for a character with no byte
        // there and for text that is not valid UTF-8.
        EXPECT_EQ(EncodeScriptText(script.utf8 + c.added, script.encoding, &bytes), c.ok)
            << testing::PrintToString(c.added);
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
    // The same text is no problem for a UTF-8 document.
    std::string bytes;
    ASSERT_TRUE(EncodeScriptText("\xC5\x82", Encoding::Utf8Bom, &bytes));
    EXPECT_EQ(bytes, "\xEF\xBB\xBF\xC5\x82");
}

TEST(ScriptFileDecode, FirstLineEndDecides)
{
    // Only the first line end decides. "\r\r\n" counts as Cr because the lone CR comes first, and
    // text with no line end reports Lf.
    const std::pair<std::string, Ends> cases[] = {
        {"", Ends::Lf},           {"a", Ends::Lf},        {"a\nb\r\n", Ends::Lf},
        {"a\r\nb\n", Ends::CrLf}, {"a\rb\r\n", Ends::Cr}, {"\r", Ends::Cr},
        {"\r\n", Ends::CrLf},     {"a\n\r", Ends::Lf},    {"\r\r\n", Ends::Cr},
        {"\n\r\n", Ends::Lf},     {"x\r\r", Ends::Cr},    {"x\r\n\r", Ends::CrLf},
    };
    for (const auto& [bytes, ends] : cases)
        EXPECT_EQ(Name(DetectLineEnds(bytes)), std::string(Name(ends)))
            << testing::PrintToString(bytes);
}

TEST(ScriptFileRead, ReadsWholeRegularFiles)
{
    // The 200000 bytes hold a NUL in the middle and 0xFF at the end, so the read must neither stop
    // at a NUL nor treat the bytes as text.
    std::string big(200000, 'x');
    big[70000] = '\0';
    big.back() = '\xFF';
    const std::string path = WorkPath("big.nsi");
    ASSERT_TRUE(WriteFileBytes(path, big));
    std::string bytes = "stale";
    std::string error;
    ASSERT_TRUE(ReadFileBytes(path, &bytes, &error)) << error;
    EXPECT_EQ(bytes, big);

    const std::string empty = WorkPath("empty.nsi");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    // A null error pointer is accepted on success. The stale "big" content must be replaced by the
    // empty file's content.
    ASSERT_TRUE(ReadFileBytes(empty, &bytes, nullptr));
    EXPECT_EQ(bytes, "");
}

TEST(ScriptFileRead, RefusesFifosFoldersDevicesAndMissingFiles)
{
    const std::string fifo = WorkPath("fifo.nsi");
    // The FIFO has no writer, so a blocking open for reading would wait for ever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = WorkPath("folder.nsi");
    std::filesystem::create_directories(folder);

    // Each refusal has its own reason: "not a regular file" for the FIFO and the device, and the
    // system's error text for the folder and the missing file.
    const std::pair<std::string, std::string> cases[] = {
        {fifo, "not a regular file"},
        {folder, "Is a directory"},
        {"/dev/null", "not a regular file"},
        {WorkPath("missing.nsi"), "No such file or directory"},
    };
    for (const auto& [path, reason] : cases) {
        // A blocking open of a FIFO would never return: run it aside and,
        // should it hang, free it by opening the other end.
        auto result = std::async(std::launch::async, [path = path] {
            std::string bytes;
            std::string error;
            const bool ok = ReadFileBytes(path, &bytes, &error);
            return std::make_pair(ok, error);
        });
        if (result.wait_for(std::chrono::milliseconds(orvik_test::Scaled(5000))) !=
            std::future_status::ready) {
            ADD_FAILURE() << "blocked on " << path;
            // Opening the write end without blocking lets a reader stuck in open go on, so
            // result.get() below can return.
            const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        const auto [ok, error] = result.get();
        EXPECT_FALSE(ok) << path;
        // The message names the path in double quotes, followed by the reason.
        EXPECT_EQ(error, "Could not read \"" + path + "\": " + reason);
    }
}

TEST(ScriptFileRead, ModificationTime)
{
    const std::string path = WorkPath("timed.nsi");
    ASSERT_TRUE(WriteFileBytes(path, "x"));
    // Access and modification times are set to the same second and nanosecond.
    const timespec times[2] = {{1234567890, 5}, {1234567890, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // The time is in nanoseconds: 1234567890 s and 5 ns give 1234567890000000005.
    EXPECT_EQ(FileModificationTime(path), 1234567890000000005);

    const std::string link = WorkPath("link.nsi");
    std::filesystem::create_symlink(path, link);
    // The link's own time is not what is reported; the link is followed to its target.
    EXPECT_EQ(FileModificationTime(link), 1234567890000000005);

    std::filesystem::remove(path);
    // Both a missing file and a link whose target is gone give 0.
    EXPECT_EQ(FileModificationTime(path), 0);
    EXPECT_EQ(FileModificationTime(link), 0);
}

} // namespace

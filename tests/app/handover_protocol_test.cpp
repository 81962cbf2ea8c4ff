/*
 * Checks the hand-over encoders and stream reader against the bytes the framework's IPC client
 * sends. OrvikHandOverReader takes bytes through Feed in pieces of any size and hands out whole
 * messages through Next. It must refuse unsupported codes and over-cap lengths as soon as they
 * arrive, and stay broken afterwards. The last test checks how HandOverPath reads a path from each
 * data format and which format HandOverFormatFor picks for sending one.
 */
#include "app/handover_protocol.h"

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Next yields a message while a whole one is buffered and an empty optional once none is, so one
// call collects everything fed so far.
std::vector<OrvikHandOverMessage> ReadAll(OrvikHandOverReader& reader)
{
    std::vector<OrvikHandOverMessage> messages;
    while (auto message = reader.Next())
        messages.push_back(*message);
    return messages;
}

} // namespace

TEST(HandOverProtocol, MessagesAreLaidOutAsTheFrameworksIpc)
{
    // As the framework's client sends them (seen on the wire).
    EXPECT_EQ("\x0a\x08\x00\x00\x00OpenFile"s, EncodeHandOverConnect("OpenFile"));
    // The s suffix makes these std::string literals, so embedded NUL bytes stay in both the
    // expectation and the poke's data.
    EXPECT_EQ("\x03\x08\x00\x00\x00OpenFile\x11\x0d\x00\x00\x00/tmp/a b.nsi\0"s,
              EncodeHandOverPoke("OpenFile", kHandOverFormatUtf8, "/tmp/a b.nsi\0"s));
    EXPECT_EQ("\x0b"s, EncodeHandOverDisconnect());
}

TEST(HandOverProtocol, ReaderTakesMessagesInAnySplit)
{
    const std::string stream =
        EncodeHandOverConnect("OpenFile") + EncodeHandOverPoke("OpenFile", 17, "/a.nsi\0"s) +
        EncodeHandOverPoke("OpenFile", 15, "/caf\xe9.nsi\0"s) + EncodeHandOverDisconnect();
    // Sizes 1, 2, 5 and 7 cut the stream inside codes, lengths and texts; the last size feeds it
    // in one call.
    for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(7), stream.size()}) {
        SCOPED_TRACE(piece);
        OrvikHandOverReader reader;
        std::vector<OrvikHandOverMessage> messages;
        // Messages are drained after every piece, so one completed by a later piece must come out
        // then, in stream order.
        for (size_t at = 0; at < stream.size(); at += piece) {
            ASSERT_TRUE(reader.Feed(stream.data() + at, std::min(piece, stream.size() - at)));
            for (auto& message : ReadAll(reader))
                messages.push_back(message);
        }
        ASSERT_EQ(4u, messages.size());
        EXPECT_EQ(OrvikHandOverCode::Connect, messages[0].code);
        EXPECT_EQ("OpenFile", messages[0].text);
        EXPECT_EQ(OrvikHandOverCode::Poke, messages[1].code);
        EXPECT_EQ("OpenFile", messages[1].text);
        EXPECT_EQ(17, messages[1].format);
        EXPECT_EQ("/a.nsi\0"s, messages[1].data);
        EXPECT_EQ(15, messages[2].format);
        EXPECT_EQ("/caf\xe9.nsi\0"s, messages[2].data);
        EXPECT_EQ(OrvikHandOverCode::Disconnect, messages[3].code);
    }
}

TEST(HandOverProtocol, ReaderRefusesWhatItDoesNotSpeakBeforeWaitingForIt)
{
    const std::string over_cap = "\xff\xff\xff\xff"s;  // about 4 GB
    const std::string just_over = "\x01\x00\x10\x00"s; // 1 MB + 1
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a topic of 4 GB", "\x0a"s + over_cap},
        {"a topic just over the cap", "\x0a"s + just_over},
        {"an item over the cap", "\x03"s + over_cap},
        {"data over the cap", "\x03\x01\x00\x00\x00x\x11"s + over_cap},
        {"an execute", "\x01\x00\x00\x00\x00"s},
        {"a request", "\x02"s},
        {"a zero code", "\x00"s},
        {"a good message, then a bad one", EncodeHandOverDisconnect() + "\x0a"s + over_cap},
    };
    // Each case must fail inside Feed itself: an over-cap length is refused from its prefix alone,
    // without waiting for the bytes it announces.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrvikHandOverReader reader;
        EXPECT_FALSE(reader.Feed(c.bytes.data(), c.bytes.size()));
        EXPECT_TRUE(reader.Broken());
        // Even in the last case, the disconnect that arrived whole before the bad bytes is not
        // handed out once the reader is broken.
        EXPECT_FALSE(reader.Next().has_value());
        // A broken reader refuses further input, even the one-byte disconnect that
        // EncodeHandOverDisconnect produces.
        EXPECT_FALSE(reader.Feed("\x0b", 1));
    }
    // The cap itself is accepted.
    OrvikHandOverReader reader;
    const std::string at_cap = "\x0a\x00\x00\x10\x00"s;
    EXPECT_TRUE(reader.Feed(at_cap.data(), at_cap.size()));
    // The length at the cap is kept, and Next has nothing yet because the topic it announces has
    // not arrived.
    EXPECT_FALSE(reader.Next().has_value());
}

TEST(HandOverProtocol, PathsKeepTheirBytesWhateverFormatCarriesThem)
{
    // Runs before the cases, whose expectations are compared as raw fn_str() bytes.
    KeepFileNameBytes();
    const std::string latin1 = "/work/caf\xe9.nsi";
    const wxString utf8_path = wxString::FromUTF8("/work/caf\xc3\xa9 x.nsi");
    const struct {
        int format;
        std::string data;
        std::optional<std::string> bytes;
    } cases[] = {
        {kHandOverFormatUtf8, "/work/caf\xc3\xa9 x.nsi\0"s, "/work/caf\xc3\xa9 x.nsi"},
        {kHandOverFormatUtf8, "/a.nsi\0ignored"s, "/a.nsi"},
        {kHandOverFormatUtf8, "/no/terminator.nsi", "/no/terminator.nsi"},
        {kHandOverFormatFileName, latin1 + '\0', latin1},
        {kHandOverFormatText, latin1 + '\0', latin1},
        {kHandOverFormatUtf16, "/\0a\0\0\0"s, "/a"},
        {kHandOverFormatUtf32, "/\0\0\0a\0\0\0\0\0\0\0"s, "/a"},
        {2, "/a.nsi\0"s, std::nullopt},
        {0, "/a.nsi\0"s, std::nullopt},
    };
    // UTF-8 data ends at the first NUL, so "ignored" is dropped, and data without one is taken
    // whole; the file-name and text formats keep the Latin-1 byte as it is; both wide formats
    // yield "/a"; formats 2 and 0 give no path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::optional<wxString> path = HandOverPath(c.format, c.data);
        // A refused format must give no path and an accepted one must give a path, before any
        // bytes are compared.
        ASSERT_EQ(c.bytes.has_value(), path.has_value());
        if (path) {
            EXPECT_EQ(*c.bytes, std::string(path->fn_str()));
        }
    }
    // How a path goes out: valid UTF-8 as text every build reads.
    EXPECT_EQ(kHandOverFormatUtf8, HandOverFormatFor(std::string(utf8_path.fn_str())));
    EXPECT_EQ(kHandOverFormatFileName, HandOverFormatFor(latin1));
    // A lone lead byte, an overlong form and a surrogate all fall back to the file-name format,
    // while a complete four-byte sequence passes as UTF-8.
    EXPECT_EQ(kHandOverFormatFileName, HandOverFormatFor("/a\xc3"));
    EXPECT_EQ(kHandOverFormatFileName, HandOverFormatFor("/a\xc0\xaf"));     // overlong
    EXPECT_EQ(kHandOverFormatFileName, HandOverFormatFor("/a\xed\xa0\x80")); // surrogate
    EXPECT_EQ(kHandOverFormatUtf8, HandOverFormatFor("/a\xf0\x9f\x98\x80"));
}

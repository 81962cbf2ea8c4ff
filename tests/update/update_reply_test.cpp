// The update check's address, the reading of the server's reply and what
// the user is told about each way an exchange ends.
#include "update/update_reply.h"

#include "prefs/preference_keys.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

TEST(UpdateReply, VersionFromTheCompilersFirstLine)
{
    struct Case {
        const char* output;
        const char* version;
    };
    const Case cases[] = {
        {"v3.08\n", "3.08"},
        {"MakeNSIS v2.46 - Copyright\nmore", "2.46"},
        {"v3.10 \r\n", "3.10"},
        {"Version 3\n", ""}, // an upper-case V is no version mark
        {"", ""},
        {"no mark here\nv1.0", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.version, VersionFromOutput(c.output)) << c.output;
}

TEST(UpdateReply, TheAddressIsTheMakersOrASoundOverride)
{
    std::string address;
    ASSERT_TRUE(UpdateAddress("", &address));
    EXPECT_EQ(std::string(kMakerWebAddress) + "orvik/updates.php", address);

    const char* const accepted[] = {
        "http://127.0.0.1:8080/orvik/updates.php",
        "http://updates.example/u",
        "http://localhost:1/",
        "http://host:65535/a/b-c_d~e.php",
    };
    for (const char* value : accepted) {
        ASSERT_TRUE(UpdateAddress(value, &address)) << value;
        EXPECT_EQ(value, address);
    }
    const char* const refused[] = {
        "https://updates.example/u",   // http only
        "ftp://updates.example/u",     //
        "http://updates.example",      // no path
        "http://:80/u",                // no host
        "http://user@host/u",          // user information
        "http://host:0/u",             // port out of range
        "http://host:65536/u",         //
        "http://host:8o/u",            //
        "http://host/u?x=1",           // the query is ours
        "http://host/u#x",             //
        "http://host/a b",             // blanks
        "http://host/a\r\nHost: evil", // header injection
        "http://ho st/u",              //
        " http://host/u",              //
    };
    for (const char* value : refused)
        EXPECT_FALSE(UpdateAddress(value, &address)) << value;
    EXPECT_EQ("ORVIK_UPDATE_URL is not an address of the form http://host[:port]/path.",
              BadAddressReply().error_message);
}

TEST(UpdateReply, RequestCarriesBothVersionsEncoded)
{
    EXPECT_EQ("http://h/orvik/updates.php?OrvikLum=2.2.5&NSIS=3.08",
              UpdateRequestUrl("http://h/orvik/updates.php", kProgramVersion, "3.08"));
    // A version is a program's output: it never reaches the request raw.
    EXPECT_EQ("http://h/u?OrvikLum=2.2.5&NSIS=3%20x%0D%0AHost%3A%20evil%26a%3Db",
              UpdateRequestUrl("http://h/u", kProgramVersion, "3 x\r\nHost: evil&a=b"));
    EXPECT_EQ("http://h/u?OrvikLum=2.2.5&NSIS=", UpdateRequestUrl("http://h/u", "2.2.5", ""));
}

TEST(UpdateReply, BodiesAreReadAsUtf8ElseAsWindows1252)
{
    const struct {
        std::string body;
        std::string text;
    } cases[] = {
        {"[NSIS]\nDescription=caf\xC3\xA9 \xE2\x82\xAC\n",
         "[NSIS]\nDescription=caf\xC3\xA9 \xE2\x82\xAC\n"},
        // 0xE9 is not UTF-8 here: the whole body is Windows-1252.
        {"caf\xE9 \x80 \x93ok\x94", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D"},
        // Its five undefined bytes cannot stand for anything.
        {"a\x81z\x9D", "a?z?"},
        // Nor are a surrogate, an overlong form and a code point above
        // U+10FFFF UTF-8, though wxString::FromUTF8 takes them.
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"\xE0\x88\x91", "\xC3\xA0\xCB\x86\xE2\x80\x98"},
        {"\xF4\x90\x80\x80", "\xC3\xB4?\xE2\x82\xAC\xE2\x82\xAC"},
        // A zero byte ends its own line only.
        {"A=1\0junk\nB=2\n\0\nC=3"s, "A=1\nB=2\n\nC=3"},
        {"\xE9=\0\xFF\nD=\xE9"s, "\xC3\xA9=\nD=\xC3\xA9"},
        {"", ""},
        // A byte-order mark at the start goes, also before Windows-1252.
        {"\xEF\xBB\xBF[OrvikLum]\n", "[OrvikLum]\n"},
        {"\xEF\xBB\xBF"
         "caf\xE9",
         "caf\xC3\xA9"},
        {"A\xEF\xBB\xBF", "A\xEF\xBB\xBF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, DecodeReplyBody(c.body)) << c.body;
}

TEST(UpdateReply, ServerTextsShowControlsAsBlanksLoseFormatCharactersAndAreCapped)
{
    const struct {
        const char* text; // UTF-8
        const char* shown;
    } cases[] = {
        {"Line one\rInjected", "Line one Injected"},
        {"a&b\t<c>\x1B\"d\"\x7F", "a&b <c> \"d\" "},
        // A C1 control; the no-break space is a space like any other here.
        {"x\xC2\x85\xC2\xA0y", "x \xC2\xA0y"},
        // A right-to-left override would show "Get txt.exe".
        {"Get \xE2\x80\xAE"
         "exe.txt",
         "Get exe.txt"},
        {"zero\xE2\x80\x8Bwidth \xEF\xBB\xBF"
         "mark\xC2\xAD",
         "zerowidth mark"},
        {"isolate \xE2\x81\xA6x\xE2\x81\xA9 tag \xF3\xA0\x80\x81", "isolate x tag "},
        {"line\xE2\x80\xA8next\xE2\x80\xA9"
         "end",
         "line next end"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD", "caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wxString::FromUTF8(c.shown), CleanServerText(wxString::FromUTF8(c.text)))
            << c.text;
    const wxString long_text(wxUniChar(0x00E9), 2000);
    EXPECT_EQ(wxString(wxUniChar(0x00E9), kMaxServerText), CleanServerText(long_text));
    EXPECT_EQ(kMaxServerText, CleanServerText(wxString('\n', 10) + wxString('a', 600)).length());
    // Format characters count for nothing.
    EXPECT_EQ(wxString('a', kMaxServerText),
              CleanServerText(wxString(wxUniChar(0x200B), 600) + wxString('a', 600)));
}

TEST(UpdateReply, SectionsAndTheirDefaults)
{
    OrvikUpdateReply reply = ParseUpdateReply("[Error]\nMsg=Server busy\n[OrvikLum]\nURL=x\n");
    EXPECT_TRUE(reply.error);
    EXPECT_EQ("Server busy", reply.error_message);
    EXPECT_FALSE(reply.has_program);

    reply = ParseUpdateReply("[OrvikLum]\nDescription=Version 2.3 is out.\n"
                             "URL=https://example.org/get\nLinkText=Download 2.3\n");
    EXPECT_FALSE(reply.error);
    EXPECT_TRUE(reply.has_program);
    EXPECT_EQ("Version 2.3 is out.", reply.program_description);
    EXPECT_EQ("https://example.org/get", reply.program_url);
    EXPECT_EQ("Download 2.3", reply.program_link_text);
    EXPECT_FALSE(reply.has_nsis);

    // Sections without keys: the default texts and download pages.
    reply = ParseUpdateReply("[OrvikLum]\n[NSIS]\n");
    EXPECT_EQ("Update available for Orvik Lum.", reply.program_description);
    EXPECT_EQ(ProgramDownloadPage(), reply.program_url);
    EXPECT_EQ("", reply.program_link_text);
    EXPECT_TRUE(reply.has_nsis);
    EXPECT_EQ("Update available for NSIS.", reply.nsis_description);
    EXPECT_EQ(kNsisDownloadPage, reply.nsis_url);

    reply = ParseUpdateReply("");
    EXPECT_FALSE(reply.error || reply.has_program || reply.has_nsis);

    // A page saved with a byte-order mark keeps its first section.
    reply = ParseUpdateReply("\xEF\xBB\xBF[OrvikLum]\r\nDescription=New\r\n");
    EXPECT_TRUE(reply.has_program);
    EXPECT_EQ("New", reply.program_description);
}

TEST(UpdateReply, OnlySoundLinksAreKept)
{
    const struct {
        const char* url;
        bool kept;
    } cases[] = {
        {"https://example.org/orvik/get?v=2.3#top", true},
        {"http://example.org:8080/x", true},
        {"http://[::1]:8080/x", true},
        {"http://example.org:80a/x", false},
        {"http://orvik.tamsel.example@evil.example/x", false},
        {"https://user:pass@example.org/", false},
        {"http://good.example\\@evil.example/", false},
        {"http://example.org/a b", false},
        {"http://example.org/a\tb", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.org/", false},
        {"-http://example.org/", false},
        {"http:///x", false},
        {"", false},
        // Characters that show as nothing or as something else.
        {"http://example.org/a\xC2\xA0"
         "b",
         false},                                           // a no-break space
        {"http://example.org/\xC2\x85x", false},           // a C1 control
        {"http://example.org/\xE2\x80\xAEtxt.exe", false}, // right-to-left override
        {"http://exam\xE2\x80\x8Bple.org/", false},        // a zero-width space
        {"http://example.org/\xE3\x80\x80", false},        // an ideographic space
        {"http://example.org/\xEF\xBB\xBF", false},        // a byte-order mark
        {"https://example.org/caf\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        const OrvikUpdateReply reply =
            ParseUpdateReply(std::string("[OrvikLum]\nURL=") + c.url + "\n[NSIS]\nURL=" + c.url);
        const wxString url = wxString::FromUTF8(c.url);
        EXPECT_EQ(c.kept ? url : ProgramDownloadPage(), reply.program_url) << c.url;
        EXPECT_EQ(c.kept ? url : wxString(kNsisDownloadPage), reply.nsis_url) << c.url;
    }
    const std::string long_url = "https://example.org/" + std::string(3000, 'a');
    EXPECT_EQ(ProgramDownloadPage(), ParseUpdateReply("[OrvikLum]\nURL=" + long_url).program_url);
}

TEST(UpdateReply, EachEndOfTheExchangeHasItsMessage)
{
    const auto result = [](OrvikHttpFailure failure, long status, const std::string& body,
                           const std::string& error = std::string()) {
        OrvikHttpResult r;
        r.failure = failure;
        r.status = status;
        r.body = body;
        r.error = error;
        return r;
    };
    const struct {
        OrvikHttpResult result;
        const char* message;
    } errors[] = {
        {result(OrvikHttpFailure::Timeout, 0, ""), "The update server did not answer in time."},
        {result(OrvikHttpFailure::Timeout, 200, "[OrvikLum]\n"),
         "The update server did not answer in time."},
        {result(OrvikHttpFailure::Connect, 0, "", "Connection refused"),
         "Could not connect to the update server: Connection refused"},
        {result(OrvikHttpFailure::Lookup, 0, "", "Could not resolve host: x"),
         "The update server could not be found: Could not resolve host: x"},
        {result(OrvikHttpFailure::TooLarge, 200, "aaaa"),
         "The update server's reply is too large."},
        {result(OrvikHttpFailure::Other, 0, "", "SSL certificate problem"),
         "The update check failed: SSL certificate problem"},
        {result(OrvikHttpFailure::None, 404, "<html>Not here</html>"),
         "The update server answered with HTTP status 404."},
        // The server's own error section speaks for itself, whatever the status.
        {result(OrvikHttpFailure::None, 503, "[Error]\nMsg=Down for maintenance\n"),
         "Down for maintenance"},
        {result(OrvikHttpFailure::None, 200, "[Error]\nMsg=Try\rlater\n"), "Try later"},
    };
    for (const auto& e : errors) {
        const OrvikUpdateReply reply = ReplyFromExchange(e.result);
        EXPECT_TRUE(reply.error) << e.message;
        EXPECT_EQ(e.message, reply.error_message);
    }

    // A failure at the proxy names the proxy and where it was set.
    const struct {
        OrvikHttpFailure failure;
        const char* message;
    } at_proxy[] = {
        {OrvikHttpFailure::Connect,
         "Could not connect to the proxy http://127.0.0.1:1 (set in http_proxy): Connection "
         "refused"},
        {OrvikHttpFailure::Lookup, "The proxy http://127.0.0.1:1 (set in http_proxy) could not be "
                                   "found: Connection refused"},
        {OrvikHttpFailure::Timeout,
         "Could not connect to the proxy http://127.0.0.1:1 (set in http_proxy) in time."},
        {OrvikHttpFailure::Other,
         "The proxy http://127.0.0.1:1 (set in http_proxy) failed: Connection refused"},
    };
    for (const auto& p : at_proxy) {
        OrvikHttpResult failed = result(p.failure, 0, "", "Connection refused");
        failed.proxy = "http://127.0.0.1:1";
        failed.proxy_variable = "http_proxy";
        EXPECT_EQ(p.message, ReplyFromExchange(failed).error_message);
    }

    const OrvikUpdateReply answer =
        ReplyFromExchange(result(OrvikHttpFailure::None, 200, "[NSIS]\nDescription=New\n"));
    EXPECT_FALSE(answer.error);
    EXPECT_FALSE(answer.has_program);
    EXPECT_EQ("New", answer.nsis_description);
}

TEST(UpdateReply, LongTextsWrapAtBlanksAndInsideOverlongWords)
{
    // Ten pixels a character.
    const auto measure = [](const wxString& text) { return static_cast<int>(text.length()) * 10; };
    const struct {
        const char* text;
        const char* wrapped;
    } cases[] = {
        {"short", "short"},
        {"one two three four", "one two\nthree four"},
        {"one   two", "one two"},
        {"abcdefghijklmnopqrstuvwxyz", "abcdefghij\nklmnopqrst\nuvwxyz"},
        {"ab abcdefghijklm cd", "ab\nabcdefghij\nklm cd"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.wrapped, WrapText(c.text, 100, measure)) << c.text;
    // A width narrower than one character still makes progress.
    EXPECT_EQ("a\nb\nc", WrapText("abc", 5, measure));
}

/*
 * Tests the helpers that open links, with a recording launcher in place of a real one. Web
 * addresses must reach the launcher exactly as given, as a single URL. Anything that is not a
 * well-formed http or https address must be refused before any launch. Local paths and anchors are
 * turned into percent-encoded file URLs and opened through them. A launcher that reports failure
 * makes the open calls return false.
 */
#include "common/web_links.h"
#include "platform/paths.h"

#include "support/recording_launcher.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <vector>

namespace {

// Each test gets a fresh m_fake. Its urls and files record what the open calls handed over, and
// succeed sets what the launcher reports back.
class WebLinksTest : public testing::Test {
protected:
    orvik_test::RecordingLauncher m_fake;
};

} // namespace

// The scheme is matched without regard to case. Quotes, shell metacharacters, a path starting with
// dashes and non-ASCII text all arrive unchanged in the one recorded URL. Files staying empty
// shows that web addresses never take the file route.
TEST_F(WebLinksTest, WebAddressesPassExactlyAsGiven)
{
    const wxString addresses[] = {
        "http://orvik.tamsel.example/",
        "https://orvik.tamsel.example/orvik/updates.php?OrvikLum=1.0&NSIS=3.08",
        "HTTPS://Example.org/Path",
        "hTTp://example.org",
        // Characters a shell would act on stay inside the one argument.
        "https://example.org/a b\"c'd&e;f|g`h$(i)",
        "https://example.org/-flag --other",
        wxString::FromUTF8("https://example.org/\xC3\xA9t\xC3\xA9"),
    };
    for (const wxString& address : addresses) {
        // Cleared for each address so the size check counts only this call's launch.
        m_fake.urls.clear();
        EXPECT_TRUE(OpenURL(address)) << address;
        ASSERT_EQ(m_fake.urls.size(), 1u) << address;
        EXPECT_EQ(m_fake.urls[0], address);
    }
    EXPECT_TRUE(m_fake.files.empty());
}

// The refused rows cover several groups: empty text, every scheme but http and https, and leading
// dashes. Surrounding spaces or quotes are refused too. So are control characters anywhere, which
// includes the wxString built with an explicit length of 22 so that its NUL is kept. Finally there
// are schemes lacking "//" or a host.
TEST_F(WebLinksTest, OtherAddressesAreRefused)
{
    const wxString addresses[] = {
        "",
        "javascript:alert(1)",
        "JavaScript://example.org/%0Aalert(1)",
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "ftp://example.org/",
        "mailto:someone@example.org",
        "data:text/html,<script>",
        "orvik://open",
        "-https://example.org/",
        "--help",
        " https://example.org/",
        "https://example.org/ ",
        "https://example.org/\nfile:///etc/passwd",
        "https://example.org/\r",
        "https://example.org/\t",
        wxString("https://example.org/\0x", 22),
        "https://example.org/\x7F",
        "https:/example.org/",
        "https:example.org",
        "https://",
        "http",
        "example.org",
        "/usr/bin/xterm",
        "\"https://example.org/\"",
    };
    for (const wxString& address : addresses)
        EXPECT_FALSE(OpenURL(address)) << address;
    // Nothing was recorded at all, so each refusal happens before the launcher is reached.
    EXPECT_TRUE(m_fake.urls.empty());
    EXPECT_TRUE(m_fake.files.empty());
}

// Both calls return false, yet two URLs were recorded. Each call therefore reached the launcher,
// and the false comes from its reported failure, not from the address checks.
TEST_F(WebLinksTest, FailureOfTheLauncherIsReported)
{
    m_fake.succeed = false;
    EXPECT_FALSE(OpenURL("https://example.org/"));
    EXPECT_FALSE(OpenLocalFileURL("/usr/share/doc/nsis/Docs/Chapter4.html"));
    EXPECT_EQ(m_fake.urls.size(), 2u);
}

// Space, '#', '%', '<', '&', '"', '>' and '\'' are escaped, and non-ASCII characters become %XX
// escapes of their UTF-8 bytes. A literal "%20" in a name becomes "%2520" so it is not read back
// as a space. '/' is kept in the path but escaped in the anchor. ".." segments are resolved away,
// and an empty anchor adds no '#'.
TEST(LocalFileUrl, PathAndAnchorArePercentEncoded)
{
    const struct {
        wxString path;
        wxString anchor;
        wxString expected;
    } cases[] = {
        {"/usr/share/doc/nsis/Docs/Chapter4.html", "",
         "file:///usr/share/doc/nsis/Docs/Chapter4.html"},
        {"/usr/share/doc/nsis/Docs/Chapter4.html", "4.9.1.5",
         "file:///usr/share/doc/nsis/Docs/Chapter4.html#4.9.1.5"},
        {"/tmp/my docs/help page.html", "", "file:///tmp/my%20docs/help%20page.html"},
        {"/tmp/a#b/c%20d.html", "", "file:///tmp/a%23b/c%2520d.html"},
        {"/tmp/<&\">'.html", "", "file:///tmp/%3C%26%22%3E%27.html"},
        {wxString::FromUTF8("/tmp/h\xC3\xA9lp/\xE6\x96\x87.html"), "",
         "file:///tmp/h%C3%A9lp/%E6%96%87.html"},
        {"/tmp/help.html", "Section One#2/x", "file:///tmp/help.html#Section%20One%232%2Fx"},
        {"/tmp/help.html", wxString::FromUTF8("\xC3\xA9"), "file:///tmp/help.html#%C3%A9"},
        {"/tmp/x/../help.html", "", "file:///tmp/help.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalFileURL(c.path, c.anchor), c.expected) << c.path << " # " << c.anchor;
}

// KeepFileNameBytes must run before the path is built with wxConvFileName, as it is here. The
// single raw byte of the Latin-1 name then comes out as one %E9 escape instead of a UTF-8
// sequence.
TEST(LocalFileUrl, APathNotInUtf8KeepsItsBytes)
{
    KeepFileNameBytes(); // as the program's start does
    // A folder named in Latin-1, as the file system hands it over.
    const wxString path("/tmp/caf\xE9/help.html", *wxConvFileName);
    EXPECT_EQ("file:///tmp/caf%E9/help.html#x", LocalFileURL(path, "x"));
}

// Only the prefix and suffix are checked, because the absolute folder depends on where the test
// runs. An empty path gives an empty string rather than a URL.
TEST(LocalFileUrl, RelativePathIsMadeAbsolute)
{
    const wxString url = LocalFileURL("help.html");
    EXPECT_TRUE(url.StartsWith("file:///")) << url;
    EXPECT_TRUE(url.EndsWith("/help.html")) << url;
    EXPECT_EQ(LocalFileURL(""), "");
}

// The anchor follows the encoded path after '#'. An empty path is refused without a launch, so the
// count stays at 1.
TEST_F(WebLinksTest, LocalFileOpensThroughItsFileUrl)
{
    EXPECT_TRUE(OpenLocalFileURL("/tmp/my docs/help.html", "File"));
    ASSERT_EQ(m_fake.urls.size(), 1u);
    EXPECT_EQ(m_fake.urls[0], "file:///tmp/my%20docs/help.html#File");
    EXPECT_TRUE(m_fake.files.empty());

    EXPECT_FALSE(OpenLocalFileURL(""));
    EXPECT_EQ(m_fake.urls.size(), 1u);
}

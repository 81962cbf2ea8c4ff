/*
 * Checks the table that maps NSIS commands to pages and anchors of the HTML manual, and the help
 * address built from it. The first test resolves every command of data/nsis.api against the
 * installed manual, caching each page once, and checks each fallback with a search of the chapter
 * headings. The other two parse a table from text and resolve addresses against stub pages written
 * into the test folder.
 */
#include "editor/help_table.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where the installed manual is read from; the first test stops early when its Chapter4.html reads
// empty.
const std::string kDocs = "/usr/share/doc/nsis/Docs";

std::vector<std::string> ApiCommands()
{
    std::istringstream api(
        orvik_test::ReadFileBytes(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/nsis.api"));
    std::vector<std::string> commands;
    // Lines starting with a blank or tab are skipped; a command is the text before the first
    // space, or the whole line when it has none.
    for (std::string line; std::getline(api, line);) {
        if (!line.empty() && line[0] != ' ' && line[0] != '\t')
            commands.push_back(line.substr(0, line.find(' ')));
    }
    return commands;
}

// The page's text, read once.
const std::string& Page(const std::string& path)
{
    // Pages persist across calls and tests; std::map nodes never move, so the returned reference
    // stays valid after later emplaces.
    static std::map<std::string, std::string> pages;
    const auto found = pages.find(path);
    if (found != pages.end())
        return found->second;
    return pages.emplace(path, orvik_test::ReadFileBytes(path)).first->second;
}

std::string Lower(std::string text)
{
    // tolower gets an unsigned char value because passing it a negative char is undefined.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether a section heading of the reference chapters names the command,
// in any case: "<h4>4.6.1.2 Section</h4>", "<h3>5.1.1 !include</h3>".
bool DocumentedInReference(const std::string& command)
{
    // The leading space and trailing </h bound the name, so a search for sectionin does not match
    // a heading that ends in section.
    const std::string title = " " + Lower(command) + "</h";
    for (const char* page : {"/Chapter4.html", "/Chapter5.html"}) {
        const std::string text = Lower(Page(kDocs + page));
        for (size_t at = text.find(title); at != std::string::npos; at = text.find(title, at + 1)) {
            size_t number = at;
            while (number > 0 && (std::isdigit(static_cast<unsigned char>(text[number - 1])) ||
                                  text[number - 1] == '.'))
                --number;
            if (number < at && number >= 4 && text.compare(number - 4, 2, "<h") == 0)
                return true;
        }
    }
    return false;
}

} // namespace

// Every command the editor knows lands on an anchor its page really has; one
// without a section of its own opens the reference's index instead.
TEST(HelpTable, EveryApiCommandLandsOnAnAnchorThatExists)
{
    const std::string reference = kDocs + "/Chapter4.html";
    ASSERT_FALSE(orvik_test::ReadFileBytes(reference).empty()) << "needs nsis-doc";
    // Proves the heading search works on the installed pages, so a false result later means the
    // command really has no section.
    ASSERT_TRUE(DocumentedInReference("sectionin"));
    ASSERT_TRUE(DocumentedInReference("!include"));
    const OrvikHelpTable table = OrvikHelpTable::Load(HelpTablePath());
    const std::vector<std::string> commands = ApiCommands();
    ASSERT_GT(commands.size(), 250u);

    size_t with_anchor = 0;
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const OrvikHelpAddress address =
            HelpAddressFor(wxString::FromUTF8(reference), wxString::FromUTF8(command), table);
        const std::string& page = Page(address.file.utf8_string());
        ASSERT_FALSE(page.empty()) << address.file;
        // An empty anchor is the fallback: the address must be the reference page itself, and the
        // command must have no heading of its own, or the table is missing it.
        if (address.anchor.empty()) {
            EXPECT_EQ(reference, address.file.utf8_string());
            EXPECT_FALSE(DocumentedInReference(command)) << "documented, but not in the table";
            continue;
        }
        ++with_anchor;
        // The anchor must sit directly before a heading tag, which is how the manual marks its
        // sections.
        EXPECT_NE(std::string::npos,
                  page.find("<a name=\"" + address.anchor.utf8_string() + "\"></a><h"))
            << address.file << "#" << address.anchor;
    }
    EXPECT_GT(with_anchor, 250u);

    // Anchors no rule derives from the name, and the other chapter.
    const struct {
        const char* command;
        const char* page;
        const char* anchor;
    } cases[] = {
        {"Section", "Chapter4.html", "ssection"},
        {"CRCCheck", "Chapter4.html", "acrccheck"},
        {"FileOpen", "Chapter4.html", "FileOpen"},
        {"!include", "Chapter5.html", "include"},
        {"!else", "Chapter5.html", "else"},
        {"SubSection", "Chapter4.html", "ssectiongroup"},
        {"DetailPrint", "Chapter4.html", "detailprint"},
    };
    // Section maps to ssection, SubSection to ssectiongroup and !include to Chapter5.html, none of
    // which follows from lowercasing the name.
    for (const auto& c : cases) {
        const OrvikHelpAddress address =
            HelpAddressFor(wxString::FromUTF8(reference), c.command, table);
        EXPECT_EQ(kDocs + "/" + c.page, address.file.utf8_string()) << c.command;
        EXPECT_EQ(c.anchor, address.anchor) << c.command;
    }
}

TEST(HelpTable, ParsesLinesAndIgnoresCaseOfAsciiOnly)
{
    const OrvikHelpTable table = OrvikHelpTable::Parse("# comment\tx\ty\n"
                                                       "Section\tChapter4.html\tssection\r\n"
                                                       "\n"
                                                       "!include\tChapter5.html\tinclude\n"
                                                       "NoAnchor\tChapter4.html\t\n"
                                                       "TooMany\tChapter4.html\ta\tb\n"
                                                       "\tChapter4.html\tempty\n"
                                                       "Escape\t../secret.html\tx\n"
                                                       "Last\tChapter4.html\tlast");
    // Only Section, !include and Last are kept; the comment, the blank line, the empty anchor, the
    // fourth field, the empty name and the ../ page are dropped, the CRLF is stripped from
    // ssection, and the last line needs no line feed.
    EXPECT_EQ(3u, table.size());
    const struct {
        const char* topic;
        const char* anchor; // nullptr: not found
    } cases[] = {
        {"Section", "ssection"}, {"SECTION", "ssection"}, {"section", "ssection"},
        {"!INCLUDE", "include"}, {"Last", "last"},        {"NoAnchor", nullptr},
        {"TooMany", nullptr},    {"Escape", nullptr},     {"Sectıon", nullptr},
        {"", nullptr},
    };
    // Case is ignored for ASCII letters only: SECTION finds Section, but the dotless i in Sectıon
    // does not, and an empty topic finds nothing.
    for (const auto& c : cases) {
        const auto found = table.Find(wxString::FromUTF8(c.topic));
        if (!c.anchor) {
            EXPECT_FALSE(found.has_value()) << c.topic;
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.topic;
        EXPECT_EQ(c.anchor, found->anchor) << c.topic;
    }
    EXPECT_EQ("Chapter5.html", table.Find("!include")->page);
}

TEST(HelpTable, AddressFollowsTheHelpFileOfThePreferences)
{
    // The single-page manual sits in its own subfolder, so no Chapter5.html stands beside it.
    const std::string folder = orvik_test::TestFolder() + "/work/docs";
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/Chapter4.html", "<html></html>"));
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/Chapter5.html", "<html></html>"));
    ASSERT_TRUE(orvik_test::WriteFileBytes(folder + "/manual/makensis.html", "<html></html>"));
    const OrvikHelpTable table = OrvikHelpTable::Parse("Section\tChapter4.html\tssection\n"
                                                       "!include\tChapter5.html\tinclude\n");
    const wxString reference = wxString::FromUTF8(folder + "/Chapter4.html");
    const wxString single_page = wxString::FromUTF8(folder + "/manual/makensis.html");
    const struct {
        wxString help_file;
        const char* topic;
        wxString file;
        const char* anchor;
    } cases[] = {
        // The page beside the reference, whichever page the preference names.
        {reference, "section", reference, "ssection"},
        {reference, "!include", wxString::FromUTF8(folder + "/Chapter5.html"), "include"},
        // No such page beside it: one page holding the whole manual.
        {single_page, "!include", single_page, "include"},
        // No topic, or one without a section: the reference's index.
        {reference, "", reference, ""},
        {reference, "${If}", reference, ""},
    };
    // The table's page is expected from the help file's own folder when it exists there, otherwise
    // the help file itself with the anchor; an empty or unknown topic gives the help file with no
    // anchor.
    for (const auto& c : cases) {
        const OrvikHelpAddress address = HelpAddressFor(c.help_file, c.topic, table);
        EXPECT_EQ(c.file, address.file) << c.topic;
        EXPECT_EQ(c.anchor, address.anchor) << c.topic;
    }
}

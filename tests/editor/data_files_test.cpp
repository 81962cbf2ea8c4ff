// The data files the program ships: the NSIS command list (nsis.api), the
// keyword lists (wordfile.owf) and the settings files that name them.
#include "common/ini_file.h"
#include "platform/config_store.h"

#include "support/test_env.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/filename.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using orvik_test::ReadFileBytes;
using testing::IsEmpty;

namespace {

// Folders passed in by the build: the source tree holds data/, and the binary tree holds the
// generated settings files.
const std::string kSourceDir = ORVIK_TEST_SOURCE_DIR;
const std::string kBinaryDir = ORVIK_TEST_BINARY_DIR;

// getline drops each "\n" but keeps a "\r", so a CRLF file leaves a trailing "\r" on each line,
// which the entry-form test reports as not printable.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Everything before the first blank, or the whole line when there is none, since npos as a length
// takes the rest of the string.
std::string FirstWord(const std::string& line)
{
    return line.substr(0, line.find(' '));
}

// Command names in file order, as the API loader takes them: the first word
// of every line that starts with neither a blank nor a tab.
std::vector<std::string> ApiCommands(const std::string& text)
{
    std::vector<std::string> names;
    // A line with no blank at all is skipped as well, so a lone word is never counted as a
    // command.
    for (const std::string& line : SplitLines(text))
        if (!line.empty() && line[0] != ' ' && line[0] != '\t' &&
            line.find(' ') != std::string::npos)
            names.push_back(FirstWord(line));
    return names;
}

std::string ApiText()
{
    return ReadFileBytes(kSourceDir + "/data/nsis.api");
}

// Deleter for the unique_ptr below: a stream opened with popen is closed with pclose.
struct PipeCloser {
    void operator()(FILE* pipe) const { pclose(pipe); }
};

// What the installed makensis prints for -CMDHELP; "" when it cannot run.
std::string MakensisCommandHelp()
{
    // stderr is discarded, so when makensis cannot run the shell prints nothing and the text stays
    // empty, which the caller reads as not installed.
    std::unique_ptr<FILE, PipeCloser> pipe(popen("makensis -CMDHELP 2>/dev/null", "r"));
    if (!pipe)
        return std::string();
    std::string text;
    char buffer[4096];
    // Reads in 4096-byte chunks until fread returns 0 at the end of the output.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        text.append(buffer, n);
    return text;
}

std::string Utf8(const wxString& text)
{
    // utf8_str gives the text as UTF-8 bytes, so paths compare with the std::string paths built
    // from the source folder.
    return std::string(text.utf8_str());
}

// Reads the three data-file keys through the program's own store, with the
// given file as its global (installation) file.
struct DataFileSettings {
    std::string api;
    std::string words;
    std::string functions;
};

DataFileSettings ReadThroughStore(const std::string& global_file)
{
    // The store read is the global config in place after CreateConfigStore. Set(nullptr) detaches
    // that global and returns it, and the unique_ptr deletes it afterwards, so no global store is
    // left once this returns.
    CreateConfigStore(wxString::FromUTF8(global_file));
    std::unique_ptr<wxConfigBase> store(wxConfigBase::Set(nullptr));
    return {Utf8(store->Read("/Preferences/ApiFile", "")),
            Utf8(store->Read("/Preferences/WordFile", "")),
            Utf8(store->Read("/Preferences/FunctionsFile", ""))};
}

// The path without its last component, for example the folder that holds nsis.api.
std::string FolderOf(const std::string& path)
{
    return Utf8(wxFileName(wxString::FromUTF8(path)).GetPath());
}

// The last component only; for a folder path this is the folder's own name.
std::string NameOf(const std::string& path)
{
    return Utf8(wxFileName(wxString::FromUTF8(path)).GetFullName());
}

} // namespace

TEST(NsisApiFile, EveryLineFollowsTheEntryForm)
{
    const std::string text = ApiText();
    ASSERT_FALSE(text.empty());
    // A final newline keeps the last entry a full line.
    EXPECT_EQ(text.back(), '\n');

    std::vector<std::string> problems;
    std::set<std::string> seen;
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (line.empty()) {
            problems.push_back(where + "empty");
            continue;
        }
        // Any byte below 0x20 or above 0x7E fails: this catches CR, tab and every 8-bit byte. The
        // break reports each line at most once.
        for (unsigned char c : line)
            if (c < 0x20 || c > 0x7e) {
                problems.push_back(where + "not printable ASCII (CR, tab or 8-bit)");
                break;
            }
        // A line starting with a blank continues the entry above it. Only the first line may not
        // be one, since it would have no entry to continue.
        if (line[0] == ' ') {
            if (i == 0)
                problems.push_back(where + "continuation before the first entry");
            continue;
        }
        const size_t blank = line.find(' ');
        if (blank == std::string::npos) {
            problems.push_back(where + "lone word '" + line + "'");
            continue;
        }
        // insert fails on a name already seen, so a repeated command is reported at its second and
        // each later line.
        if (blank == 0 || !seen.insert(line.substr(0, blank)).second)
            problems.push_back(where + "empty or repeated command '" + line.substr(0, blank) + "'");
    }
    EXPECT_THAT(problems, IsEmpty());
    // makensis 3.08 knows 274 commands; far fewer means a truncated file.
    EXPECT_GE(seen.size(), 250u);
}

TEST(NsisApiFile, ListsEveryCommandOfTheInstalledMakensis)
{
    const std::string help = MakensisCommandHelp();
    if (help.empty())
        GTEST_SKIP() << "makensis is not installed";

    const std::vector<std::string> listed = ApiCommands(ApiText());
    const std::set<std::string> have(listed.begin(), listed.end());
    std::vector<std::string> missing;
    for (const std::string& line : SplitLines(help)) {
        // Lines of the help output that start with a blank or tab continue a command's usage; only
        // lines that start with a name are checked.
        if (line.empty() || line[0] == ' ' || line[0] == '\t')
            continue;
        const std::string name = FirstWord(line);
        if (!have.count(name))
            missing.push_back(name);
    }
    EXPECT_THAT(missing, IsEmpty());
}

TEST(WordFile, HoldsTheThreeKeywordListsAsTheLexerComparesThem)
{
    OrvikIniFile file;
    ASSERT_TRUE(file.Load(kSourceDir + "/data/wordfile.owf"));
    // FindSection gives a negative index when the section is absent.
    ASSERT_GE(file.FindSection("KeyWords"), 0);

    // The lexer compares variables with their "$" and callbacks with their
    // dot, so the words must be written that way.
    const struct {
        const char* key;
        const char* required_word;
        std::vector<std::string> prefixes;
    } lists[] = {
        {"Variables", "$INSTDIR", {"$"}},
        {"Labels", ".onInit", {".on", "un.on"}},
        {"User", "MUI_PAGE_WELCOME", {"MUI_"}},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.key);
        const std::string value = file.GetValue("KeyWords", list.key);
        ASSERT_FALSE(value.empty());
        // The value must be single-spaced words: no tabs or line ends, and no leading, trailing or
        // doubled blanks.
        EXPECT_EQ(value.find_first_of("\t\r\n"), std::string::npos);
        EXPECT_NE(value.front(), ' ');
        EXPECT_NE(value.back(), ' ');
        EXPECT_EQ(value.find("  "), std::string::npos);

        std::istringstream words(value);
        std::set<std::string> seen;
        for (std::string word; words >> word;) {
            bool prefixed = false;
            for (const std::string& prefix : list.prefixes)
                prefixed = prefixed || word.rfind(prefix, 0) == 0;
            EXPECT_TRUE(prefixed) << word;
            EXPECT_TRUE(seen.insert(word).second) << "repeated " << word;
        }
        // Each list must also contain its one required word, so an empty or unrelated list still
        // fails.
        EXPECT_TRUE(seen.count(list.required_word));
    }
}

TEST(InstalledSettings, BuildTreeFileNamesTheSourceDataFiles)
{
    // The settings file generated for running from the build tree; the test expects it to point
    // straight at the source tree's data files.
    const std::string conf = kBinaryDir + "/app/orvik-lum.conf";
    ASSERT_TRUE(wxFileName::FileExists(wxString::FromUTF8(conf))) << conf;

    const DataFileSettings read = ReadThroughStore(conf);
    EXPECT_EQ(read.api, kSourceDir + "/data/nsis.api");
    EXPECT_EQ(read.words, kSourceDir + "/data/wordfile.owf");
    EXPECT_EQ(read.functions, kSourceDir + "/data/functions.ofp");
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(read.api)));
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(read.words)));
}

TEST(InstalledSettings, InstalledFileNamesTheDataFilesInOneAbsoluteFolder)
{
    const std::string conf = kBinaryDir + "/packaging/orvik-lum.conf";
    ASSERT_TRUE(wxFileName::FileExists(wxString::FromUTF8(conf))) << conf;

    const DataFileSettings read = ReadThroughStore(conf);
    // The folder of the API file must be absolute and named orvik-lum, and all three data files
    // must sit directly in it.
    const std::string folder = FolderOf(read.api);
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(NameOf(folder), "orvik-lum");
    EXPECT_EQ(read.api, folder + "/nsis.api");
    EXPECT_EQ(read.words, folder + "/wordfile.owf");
    EXPECT_EQ(read.functions, folder + "/functions.ofp");
    // That folder receives the source tree's data/ on installation.
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(kSourceDir + "/data/nsis.api")));
    EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(kSourceDir + "/data/wordfile.owf")));
}

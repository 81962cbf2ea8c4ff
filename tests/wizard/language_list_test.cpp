// The installer languages offered by the wizard, read from a folder of NSIS
// language files.
#include "wizard/language_list.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <string>
#include <vector>

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

// Converts to std::string so gtest prints the lists readably on a mismatch.
std::vector<std::string> Names(const wxArrayString& list)
{
    std::vector<std::string> names;
    for (const wxString& name : list)
        names.push_back(name.ToStdString());
    return names;
}

void Touch(const std::string& folder, const std::string& name)
{
    ASSERT_TRUE(WriteFileBytes(folder + "/" + name, "x"));
}

} // namespace

// English comes first, then the rest sorted. A .nlf extension in any case counts, and a name
// differing only in case appears once. Other extensions, an empty name and folders are skipped.
TEST(LanguageList, EnglishFirstThenNlfFilesOnce)
{
    const std::string folder = TestFolder() + "/langs";
    for (const char* name : {"German.nlf", "English.nlf", "French.nlf", "ENGLISH.nlf", "German.nsh",
                             "readme.txt", "Polish.NLF", ".nlf"})
        Touch(folder, name);
    wxMkdir(folder + "/Folder.nlf");
    EXPECT_EQ((std::vector<std::string>{"English", "French", "German", "Polish"}),
              Names(ListNsisLanguages(folder)));
}

// English is always offered, even when no language file is found.
TEST(LanguageList, MissingOrEmptyFolderGivesEnglishAlone)
{
    const std::vector<std::string> english{"English"};
    EXPECT_EQ(english, Names(ListNsisLanguages(TestFolder() + "/none")));
    EXPECT_EQ(english, Names(ListNsisLanguages("")));
    wxMkdir(TestFolder() + "/empty");
    EXPECT_EQ(english, Names(ListNsisLanguages(TestFolder() + "/empty")));
}

TEST(LanguageList, FolderNamesMatchWithoutRegardToCase)
{
    const std::string nsis = TestFolder() + "/nsis";
    Touch(nsis + "/contrib/LANGUAGE FILES", "Dutch.nlf");
    // The returned path keeps the folder's case as found on disk.
    const wxString folder = NsisLanguageFolder(nsis);
    EXPECT_EQ(wxString(nsis + "/contrib/LANGUAGE FILES"), folder);
    // English still leads, though the folder holds no English.nlf.
    EXPECT_EQ((std::vector<std::string>{"English", "Dutch"}), Names(ListNsisLanguages(folder)));
    // An empty path means no language folder was found.
    EXPECT_EQ("", NsisLanguageFolder(TestFolder() + "/nothing"));
    EXPECT_EQ("", NsisLanguageFolder(""));
}

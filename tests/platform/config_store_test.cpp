#include "platform/config_store.h"

#include "env_guard.h"
#include "support/root_guard.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using orvik_test::OrvikEnvGuard;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

std::string ConfigHome()
{
    return std::getenv("XDG_CONFIG_HOME");
}

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(ConfigStore, LivesInTheUsersConfigFolder)
{
    EXPECT_EQ(std::string(ConfigStorePath().utf8_str()),
              ConfigHome() + "/Orvik Lum/orvik-lum.conf");
    OrvikEnvGuard xdg("XDG_CONFIG_HOME", std::nullopt);
    OrvikEnvGuard home("HOME", TestFolder() + "/home");
    EXPECT_EQ(std::string(ConfigStorePath().utf8_str()),
              TestFolder() + "/home/.config/Orvik Lum/orvik-lum.conf");
}

TEST(ConfigStore, KeepsNsisTextsLiterallyInAPrivateFile)
{
    const wxString texts[] = {"$INSTDIR\\orvik.exe", "${NSISDIR}\\Include",
                              "$HOME and %HOME%",    "~/file",
                              "  padded  ",          "\"quoted\""};
    wxConfigBase* store = CreateConfigStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(wxConfigBase::Get(false), store);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_TRUE(store->Write(wxString::Format("/Preferences/Text%zu", i), texts[i]));
    ASSERT_TRUE(store->Flush());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(store->Read(wxString::Format("/Preferences/Text%zu", i)), texts[i]);

    const std::string file = ConfigHome() + "/Orvik Lum/orvik-lum.conf";
    EXPECT_EQ(ModeOf(ConfigHome() + "/Orvik Lum"), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_NE(ReadFileBytes(file).find("$INSTDIR"), std::string::npos);

    // A fresh store reads the same texts from the file.
    delete wxConfigBase::Set(nullptr);
    std::unique_ptr<wxConfigBase> reopened(CreateConfigStore());
    wxConfigBase::Set(nullptr);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(reopened->Read(wxString::Format("/Preferences/Text%zu", i)), texts[i]);
}

TEST(ConfigStore, GlobalFileGivesDefaultsBehindTheUsersValues)
{
    const std::string global = TestFolder() + "/work/orvik-lum.conf";
    // Backslashes are doubled in the file format.
    const std::string global_text = "[Preferences]\nTabSize=8\nApiFile=$INSTDIR\\\\nsis.api\n";
    ASSERT_TRUE(WriteFileBytes(global, global_text));
    wxConfigBase* store = CreateConfigStore(wxString::FromUTF8(global));
    EXPECT_EQ(store->Read("/Preferences/TabSize", 0L), 8);
    EXPECT_EQ(store->Read("/Preferences/ApiFile"), "$INSTDIR\\nsis.api");
    ASSERT_TRUE(store->Write("/Preferences/TabSize", 4L));
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(store->Read("/Preferences/TabSize", 0L), 4);
    EXPECT_EQ(ReadFileBytes(global), global_text);
}

namespace {

// The names in a folder, "." and ".." aside.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    wxDir dir(wxString::FromUTF8(folder));
    wxString name;
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        names.push_back(std::string(name.utf8_str()));
    return names;
}

} // namespace

TEST(ConfigStore, AStoreThatCannotBeWrittenSaysWhyAndLeavesNothingBehind)
{
    const std::string folder = ConfigHome() + "/Orvik Lum";
    const std::string file = folder + "/orvik-lum.conf";
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    ASSERT_EQ(0, ::mkdir(file.c_str(), 0700)); // the store is a folder
    wxLogNull quiet;                           // nothing may rely on the log either
    {
        std::unique_ptr<wxConfigBase> store(CreateConfigStore());
        wxConfigBase::Set(nullptr);
        ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
        wxString error;
        EXPECT_FALSE(SaveConfigStore(store.get(), &error));
        EXPECT_NE(wxNOT_FOUND, error.Find("orvik-lum.conf")) << error;
        EXPECT_NE(wxNOT_FOUND, error.Find("not a regular file")) << error;
        EXPECT_FALSE(store->Flush());
    }
    EXPECT_EQ(std::vector<std::string>{"orvik-lum.conf"}, FolderEntries(folder));
    ASSERT_EQ(0, ::rmdir(file.c_str()));

    // A folder this user may not write.
    orvik_test::OrvikRootGuard as_user;
    if (!as_user.Active())
        GTEST_SKIP() << "permissions cannot be checked here";
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0500));
    {
        std::unique_ptr<wxConfigBase> store(CreateConfigStore());
        wxConfigBase::Set(nullptr);
        ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
        wxString error;
        EXPECT_FALSE(SaveConfigStore(store.get(), &error));
        EXPECT_NE(wxNOT_FOUND, error.Find("Permission denied")) << error;
    }
    ::chmod(folder.c_str(), 0700);
    EXPECT_TRUE(FolderEntries(folder).empty());
}

TEST(ConfigStore, AnUnchangedStoreIsNotWrittenAgain)
{
    wxConfigBase* store = CreateConfigStore();
    const std::string file = ConfigHome() + "/Orvik Lum/orvik-lum.conf";
    // Nothing to write yet: no file appears.
    EXPECT_TRUE(SaveConfigStore(store, nullptr));
    struct stat info;
    EXPECT_NE(0, ::stat(file.c_str(), &info));
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
    ASSERT_TRUE(SaveConfigStore(store, nullptr));
    ASSERT_TRUE(WriteFileBytes(file, "[Preferences]\nFontSize=14\n"));
    // The same value again changes nothing, so the file is left alone.
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
    EXPECT_TRUE(SaveConfigStore(store, nullptr));
    EXPECT_EQ("[Preferences]\nFontSize=14\n", ReadFileBytes(file));
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 16L));
    delete wxConfigBase::Set(nullptr); // deleting the store saves it
    EXPECT_EQ("[Preferences]\nFontSize=16\n", ReadFileBytes(file));
}

TEST(ConfigStore, AStoreKeptAsALinkIsWrittenThroughIt)
{
    // A chain of two links, the second relative, as dotfile managers make.
    const std::string folder = ConfigHome() + "/Orvik Lum";
    const std::string link = folder + "/orvik-lum.conf";
    const std::string dotfiles = TestFolder() + "/dotfiles";
    ASSERT_TRUE(WriteFileBytes(dotfiles + "/orvik.conf", "[Preferences]\nTabSpacing=8\n"));
    ASSERT_EQ(::chmod((dotfiles + "/orvik.conf").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("orvik.conf", (dotfiles + "/current.conf").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dotfiles + "/current.conf").c_str(), link.c_str()), 0);

    wxConfigBase* store = CreateConfigStore();
    EXPECT_EQ(store->Read("/Preferences/TabSpacing", 0L), 8);
    ASSERT_TRUE(store->Write("/Preferences/TabSpacing", 3L));
    delete wxConfigBase::Set(nullptr);

    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::lstat((dotfiles + "/current.conf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadFileBytes(dotfiles + "/orvik.conf").find("TabSpacing=3"), std::string::npos);
    EXPECT_EQ(ModeOf(dotfiles + "/orvik.conf"), 0640u);

    // A link to a file not made yet: the first save makes that file.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    ASSERT_EQ(::symlink((dotfiles + "/new.conf").c_str(), link.c_str()), 0);
    store = CreateConfigStore();
    ASSERT_TRUE(store->Write("/Preferences/TabSpacing", 5L));
    delete wxConfigBase::Set(nullptr);
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadFileBytes(dotfiles + "/new.conf").find("TabSpacing=5"), std::string::npos);
}

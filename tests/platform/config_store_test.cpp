#include "platform/config_store.h"

#include "env_guard.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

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

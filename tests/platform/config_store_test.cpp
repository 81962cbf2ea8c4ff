/*
 * Checks the config store against real files under the test's XDG_CONFIG_HOME: where the file
 * lives, what its bytes and modes are after saving, and how saving merges with changes made
 * outside. CreateConfigStore returns a wxConfigBase and also installs it as the global store, so a
 * test that wants to own it calls wxConfigBase::Set(nullptr) and holds it in a unique_ptr.
 * Otherwise the test deletes what Set(nullptr) returns, and that deletion saves the store.
 * SaveConfigStore does the explicit saves, reporting failure through an optional error string and
 * a flag that says whether the same failure was handed out before. Warnings found while reading
 * are gathered into a caller's wxArrayString.
 */
#include "platform/config_store.h"
#include "platform/paths.h"

#include "env_guard.h"
#include "support/root_guard.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using orvik_test::OrvikEnvGuard;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

// Every test here needs XDG_CONFIG_HOME set, since the result is built straight from getenv.
std::string ConfigHome()
{
    return std::getenv("XDG_CONFIG_HOME");
}

// Only the permission bits; 0 when stat fails, so a missing path never equals an expected mode
// such as 0700. stat follows links, so for a link this is its target's mode.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

// First the environment's own XDG_CONFIG_HOME; then, with it unset, the store falls back to HOME
// plus "/.config". Both guards put the variables back at scope end.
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
    // Each text holds something a config layer might expand or trim ($ and ${} variables, %HOME%,
    // ~, edge spaces, quotes), so each must come back byte for byte.
    const wxString texts[] = {"$INSTDIR\\orvik.exe", "${NSISDIR}\\Include",
                              "$HOME and %HOME%",    "~/file",
                              "  padded  ",          "\"quoted\""};
    wxConfigBase* store = CreateConfigStore();
    ASSERT_NE(store, nullptr);
    // Get(false) only returns the installed store and creates none, so this shows
    // CreateConfigStore installed it.
    EXPECT_EQ(wxConfigBase::Get(false), store);
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_TRUE(store->Write(wxString::Format("/Preferences/Text%zu", i), texts[i]));
    ASSERT_TRUE(store->Flush());
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(store->Read(wxString::Format("/Preferences/Text%zu", i)), texts[i]);

    const std::string file = ConfigHome() + "/Orvik Lum/orvik-lum.conf";
    // The folder is private to the user (0700) and the file readable and writable by the user
    // alone (0600).
    EXPECT_EQ(ModeOf(ConfigHome() + "/Orvik Lum"), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    // The raw text is in the file, not an expansion of it.
    EXPECT_NE(ReadFileBytes(file).find("$INSTDIR"), std::string::npos);

    // A fresh store reads the same texts from the file.
    delete wxConfigBase::Set(nullptr);
    // Set(nullptr) right after detaches the new store from the global slot, so the unique_ptr is
    // its only owner.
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
    // The global file is read for defaults only; the user's values live in the usual store file.
    wxConfigBase* store = CreateConfigStore(wxString::FromUTF8(global));
    EXPECT_EQ(store->Read("/Preferences/TabSize", 0L), 8);
    // The doubled backslash in the file reads back as a single one.
    EXPECT_EQ(store->Read("/Preferences/ApiFile"), "$INSTDIR\\nsis.api");
    ASSERT_TRUE(store->Write("/Preferences/TabSize", 4L));
    ASSERT_TRUE(store->Flush());
    // The user's write now shadows the global default of 8.
    EXPECT_EQ(store->Read("/Preferences/TabSize", 0L), 4);
    // Saving touched only the user's file: the global one keeps every byte.
    EXPECT_EQ(ReadFileBytes(global), global_text);
}

namespace {

// The names in a folder, "." and ".." aside.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    wxDir dir(wxString::FromUTF8(folder));
    wxString name;
    // wxDIR_HIDDEN also lists dot names, so a leftover hidden temporary file would show up; wxDir
    // itself leaves out "." and "..".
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
    // A folder in the store's place makes every save fail.
    ASSERT_EQ(0, ::mkdir(file.c_str(), 0700)); // the store is a folder
    // With logging off, the reason can only reach the test through the error string.
    wxLogNull quiet;                           // nothing may rely on the log either
    {
        std::unique_ptr<wxConfigBase> store(CreateConfigStore());
        // Detached from the global slot, so the unique_ptr alone deletes it; that deletion tries
        // to save again and fails quietly.
        wxConfigBase::Set(nullptr);
        ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
        wxString error;
        EXPECT_FALSE(SaveConfigStore(store.get(), &error));
        EXPECT_NE(wxNOT_FOUND, error.Find("orvik-lum.conf")) << error;
        // The error names both the file and why it cannot be written.
        EXPECT_NE(wxNOT_FOUND, error.Find("not a regular file")) << error;
        EXPECT_FALSE(store->Flush());
    }
    // After the failed saves the folder holds only the folder made above: nothing temporary was
    // left next to it.
    EXPECT_EQ(std::vector<std::string>{"orvik-lum.conf"}, FolderEntries(folder));
    ASSERT_EQ(0, ::rmdir(file.c_str()));

    // A folder this user may not write.
    orvik_test::OrvikRootGuard as_user;
    // OrvikRootGuard runs the rest as an ordinary user when it can; if it cannot, root would write
    // despite the modes, so the check is skipped.
    if (!as_user.Active())
        GTEST_SKIP() << "permissions cannot be checked here";
    // 0500 keeps the folder readable but lets no new file be made in it.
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
    // Another program changes the file to 14 behind the store's back.
    ASSERT_TRUE(WriteFileBytes(file, "[Preferences]\nFontSize=14\n"));
    // The same value again changes nothing, so the file is left alone.
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
    // Writing 12, the value already saved, is no change, so this save does not touch the file and
    // the outside 14 stays.
    EXPECT_TRUE(SaveConfigStore(store, nullptr));
    EXPECT_EQ("[Preferences]\nFontSize=14\n", ReadFileBytes(file));
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 16L));
    delete wxConfigBase::Set(nullptr); // deleting the store saves it
    // 16 is a real change; merged into the outside file, it replaces the 14 there.
    EXPECT_EQ("[Preferences]\nFontSize=16\n", ReadFileBytes(file));
}

TEST(ConfigStore, AStoreKeptAsALinkIsWrittenThroughIt)
{
    // A chain of two links, the second relative, as dotfile managers make.
    const std::string folder = ConfigHome() + "/Orvik Lum";
    // The chain: config-folder link to an absolute path, then current.conf to the relative
    // "orvik.conf" beside it.
    const std::string link = folder + "/orvik-lum.conf";
    const std::string dotfiles = TestFolder() + "/dotfiles";
    ASSERT_TRUE(WriteFileBytes(dotfiles + "/orvik.conf", "[Preferences]\nTabSpacing=8\n"));
    ASSERT_EQ(::chmod((dotfiles + "/orvik.conf").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("orvik.conf", (dotfiles + "/current.conf").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink((dotfiles + "/current.conf").c_str(), link.c_str()), 0);

    wxConfigBase* store = CreateConfigStore();
    // Reading goes through both links to the real file.
    EXPECT_EQ(store->Read("/Preferences/TabSpacing", 0L), 8);
    ASSERT_TRUE(store->Write("/Preferences/TabSpacing", 3L));
    delete wxConfigBase::Set(nullptr);

    struct stat info;
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    // Saving kept both links as links instead of putting a plain file at either place.
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::lstat((dotfiles + "/current.conf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_NE(ReadFileBytes(dotfiles + "/orvik.conf").find("TabSpacing=3"), std::string::npos);
    // The target keeps its own mode 0640, not the 0600 given to a file the store makes.
    EXPECT_EQ(ModeOf(dotfiles + "/orvik.conf"), 0640u);

    // A link to a file not made yet: the first save makes that file.
    ASSERT_EQ(::unlink(link.c_str()), 0);
    // A dangling link: its target new.conf does not exist yet.
    ASSERT_EQ(::symlink((dotfiles + "/new.conf").c_str(), link.c_str()), 0);
    store = CreateConfigStore();
    ASSERT_TRUE(store->Write("/Preferences/TabSpacing", 5L));
    delete wxConfigBase::Set(nullptr);
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // The save created the link's target and left the link in place.
    EXPECT_NE(ReadFileBytes(dotfiles + "/new.conf").find("TabSpacing=5"), std::string::npos);
}

namespace {

std::string StoreFile()
{
    return ConfigHome() + "/Orvik Lum/orvik-lum.conf";
}

// A store made on the file now at the store's place, with what it warned of.
std::unique_ptr<wxConfigBase> OpenStore(wxArrayString* warnings)
{
    // An empty global path means no defaults file; Set(nullptr) hands the caller sole ownership,
    // and closing the store saves it.
    std::unique_ptr<wxConfigBase> store(CreateConfigStore(wxString(), warnings));
    wxConfigBase::Set(nullptr);
    return store;
}

} // namespace

// Each line is judged on its own: valid UTF-8 lines read as UTF-8, others as Windows-1252, and
// untouched lines are written back as the same bytes.
TEST(ConfigStore, LinesThatAreNotUtf8AreReadAsWindows1252AndWrittenBackAsTheyWere)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string file;
        const char* key; // read as the value below
        const char* value_utf8;
        std::string written; // after FontSize=12 is set
    } cases[] = {
        {"last line ends inside a character",
         "[Preferences]\nBrandingText=Caf\xC3\xA9\nName=Caf\xC3", "/Preferences/Name",
         "Caf\xC3\x83", "[Preferences]\nBrandingText=Caf\xC3\xA9\nName=Caf\xC3\nFontSize=12\n"},
        {"a stray Latin-1 byte",
         "[Preferences]\nA=na\xEFve \x80\nB=\xC3\xBC"
         "ber\n",
         "/Preferences/A", "na\xC3\xAFve \xE2\x82\xAC",
         "[Preferences]\nA=na\xEFve \x80\nB=\xC3\xBC"
         "ber\nFontSize=12\n"},
        {"a group name in Latin-1", "[Caf\xE9]\nA=1\n[Preferences]\nB=2\n", "/Caf\xC3\xA9/A", "1",
         "[Caf\xE9]\nA=1\n[Preferences]\nB=2\nFontSize=12\n"},
        {"an undefined byte", "[Preferences]\nA=\x81\x9D\n", "/Preferences/A", "\xC2\x81\xC2\x9D",
         "[Preferences]\nA=\x81\x9D\nFontSize=12\n"},
        {"a byte-order mark", "\xEF\xBB\xBF[Preferences]\nA=\xC3\xA9\n", "/Preferences/A",
         "\xC3\xA9", "\xEF\xBB\xBF[Preferences]\nA=\xC3\xA9\nFontSize=12\n"},
    };
    // Per case: write the bytes, open and read a key, save while untouched, then change FontSize
    // and let the closing of the store save.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(StoreFile(), c.file));
        wxArrayString warnings;
        {
            std::unique_ptr<wxConfigBase> store = OpenStore(&warnings);
            // In "an undefined byte", 0x81 and 0x9D have no Windows-1252 meaning and read as the
            // code points of the same number, whose UTF-8 is C2 81 and C2 9D.
            EXPECT_EQ(wxString::FromUTF8(c.value_utf8), store->Read(wxString::FromUTF8(c.key)));
            // Untouched, the file is not written at all.
            EXPECT_TRUE(SaveConfigStore(store.get(), nullptr));
            EXPECT_EQ(c.file, ReadFileBytes(StoreFile()));
            // This change is saved when the store closes at the end of this scope.
            ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
        }
        // None of these files is worth a warning: mixed encodings are read, not refused.
        EXPECT_TRUE(warnings.empty()) << warnings[0];
        // In "last line ends inside a character", the unfinished last line gets a newline, and
        // FontSize=12 is added after it in UTF-8.
        EXPECT_EQ(c.written, ReadFileBytes(StoreFile()));
        // Read again, the same values.
        EXPECT_EQ(wxString::FromUTF8(c.value_utf8),
                  OpenStore(nullptr)->Read(wxString::FromUTF8(c.key)));
    }
}

// Text in UTF-16 or UTF-32, zero bytes, one line that reads both as UTF-8 and as another encoding,
// or a file that cannot be read: the store starts from the defaults, and no save writes over such
// a file.
TEST(ConfigStore, AFileNotReadAsUtf8TextIsNeverWrittenAndTheStoreStartsFromTheDefaults)
{
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string file;
        mode_t mode;
        const char* reason;
    } cases[] = {
        {"UTF-16", "\xFF\xFE[\0P\0]\0\n\0F\0=\0\x31\0\n\0"s, 0600, "UTF-16 byte-order mark"},
        {"UTF-16 big-endian", "\xFE\xFF\0[\0P\0]\0\n"s, 0600, "UTF-16 byte-order mark"},
        {"UTF-32", "\xFF\xFE\0\0[\0\0\0"s, 0600, "UTF-32 byte-order mark"},
        {"zero bytes", "[Preferences]\nFontSize=14\n\0\0\0\0"s, 0600, "zero bytes"},
        {"one line in two encodings",
         "[A]\nK=Caf\xE9\n[B]\nK=Caf\xC3\xA9\n[Preferences]\nFontSize=14\n", 0600,
         "both in UTF-8 and in another encoding"},
        {"write-only", "[Preferences]\nFontSize=14\n", 0200,
         "could not be read (Permission denied)"},
    };
    // Root reads any file; the checks are an ordinary user's.
    orvik_test::OrvikRootGuard as_user;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The write-only case checks for an ordinary user, so it is skipped when the guard cannot
        // act as one.
        if (c.mode != 0600 && !as_user.Active())
            continue;
        ASSERT_TRUE(WriteFileBytes(StoreFile(), c.file));
        ASSERT_EQ(0, ::chmod(StoreFile().c_str(), c.mode));
        wxArrayString warnings;
        {
            std::unique_ptr<wxConfigBase> store = OpenStore(&warnings);
            // The file says 14 but is not used, so the default 7 comes back.
            EXPECT_EQ(7, store->ReadLong("/Preferences/FontSize", 7));
            ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
            wxString error;
            // A store started from the defaults must not save over the file it refused, so the
            // save fails with the file's name and the reason.
            EXPECT_FALSE(SaveConfigStore(store.get(), &error));
            EXPECT_NE(wxNOT_FOUND, error.Find(StoreFile())) << error;
            EXPECT_NE(wxNOT_FOUND, error.Find(c.reason)) << error;
        }
        // Said once, naming the file and why.
        ASSERT_EQ(1u, warnings.size());
        // The file name is quoted in the warning, and the warning says that defaults are in use.
        EXPECT_NE(wxNOT_FOUND, warnings[0].Find("\"" + StoreFile() + "\"")) << warnings[0];
        EXPECT_NE(wxNOT_FOUND, warnings[0].Find(c.reason)) << warnings[0];
        EXPECT_NE(wxNOT_FOUND, warnings[0].Find("default settings")) << warnings[0];
        ::chmod(StoreFile().c_str(), 0600);
        // The mode is set back to 0600 first so the file can be read; every byte is unchanged.
        EXPECT_EQ(c.file, ReadFileBytes(StoreFile()));
    }
}

// A key given twice: the framework keeps the later value and warns, and those warnings reach the
// caller naming the file and the key.
TEST(ConfigStore, WhatTheFrameworkFindsWhileReadingIsHandedToTheCaller)
{
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nFontSize=14\nFontSize=16\n"));
    wxArrayString warnings;
    std::unique_ptr<wxConfigBase> store = OpenStore(&warnings);
    // The framework keeps the later value and says so (more than once).
    EXPECT_EQ(16, store->ReadLong("/Preferences/FontSize", 7));
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(wxNOT_FOUND, warnings[0].Find(StoreFile())) << warnings[0];
    EXPECT_NE(wxNOT_FOUND, warnings[0].Find("FontSize")) << warnings[0];
}

// The store reads the first file, sets FontSize=12 and removes Gone; the file then becomes the
// second; the save merges the store's own changes into it.
TEST(ConfigStore, ChangesAnotherProgramMadeWhileItRanAreKept)
{
    const struct {
        const char* name;
        std::string first;  // the file as the store reads it
        std::string second; // the file as another program leaves it meanwhile
        std::string saved;  // after the store wrote FontSize=12 and removed Gone
    } cases[] = {
        {"other keys, a new group and a comment",
         "[Preferences]\nFontSize=10\nTabSpacing=2\nGone=1\n",
         "; mine\n[Preferences]\nFontSize=10\nTabSpacing=8\nGone=1\n\n[OtherProgram]\nX=1\n",
         "; mine\n[Preferences]\nFontSize=12\nTabSpacing=8\n\n[OtherProgram]\nX=1\n"},
        // A key both changed: the store's value, since it changed it.
        {"the same key", "[Preferences]\nFontSize=10\n", "[Preferences]\nFontSize=14\n",
         "[Preferences]\nFontSize=12\n"},
        // The other program's Latin-1 line stays in its bytes.
        {"a Latin-1 line", "[Preferences]\nFontSize=10\n",
         "[Preferences]\nBrandingText=Caf\xE9\nFontSize=10\nGone=2\n",
         "[Preferences]\nBrandingText=Caf\xE9\nFontSize=12\nGone=2\n"},
        {"a file made meanwhile", "", "[OtherProgram]\nX=1\n",
         "[OtherProgram]\nX=1\n[Preferences]\nFontSize=12\n"},
        // Removed by the other program: the store's copy is written whole.
        {"a file removed meanwhile", "[Preferences]\nFontSize=10\nTabSpacing=2\n", "",
         "[Preferences]\nFontSize=12\nTabSpacing=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(StoreFile().c_str());
        // An empty first text means there is no file when the store opens.
        if (!c.first.empty())
            ASSERT_TRUE(WriteFileBytes(StoreFile(), c.first));
        std::unique_ptr<wxConfigBase> store = OpenStore(nullptr);
        ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
        // The false keeps [Preferences] even if this leaves it without entries.
        store->DeleteEntry("/Preferences/Gone", false);
        // An empty second text means the file is removed before the save.
        if (c.second.empty())
            ::unlink(StoreFile().c_str());
        else
            ASSERT_TRUE(WriteFileBytes(StoreFile(), c.second));
        EXPECT_TRUE(SaveConfigStore(store.get(), nullptr));
        EXPECT_EQ(c.saved, ReadFileBytes(StoreFile()));
    }
}

TEST(ConfigStore, OnlyWhatTheStoreChangedSinceItsLastSaveGoesIntoAChangedFile)
{
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nFontSize=10\nTabSpacing=2\n"));
    std::unique_ptr<wxConfigBase> store = OpenStore(nullptr);
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
    // This save writes FontSize=12, so that change is now done.
    ASSERT_TRUE(SaveConfigStore(store.get(), nullptr));
    // Changed again outside after the store's save: that change stands
    // against the store's older one, and the next change joins it.
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nFontSize=16\nTabSpacing=2\n"));
    ASSERT_TRUE(store->Write("/Preferences/TabSpacing", 4L));
    ASSERT_TRUE(SaveConfigStore(store.get(), nullptr));
    // The outside 16 stands, since the store's 12 was already saved; only the newer TabSpacing=4
    // joins it.
    EXPECT_EQ("[Preferences]\nFontSize=16\nTabSpacing=4\n", ReadFileBytes(StoreFile()));
    // Nothing more changed: the file is not touched, whoever changes it.
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nFontSize=18\n"));
    // Nothing has changed since the last save, so the file is not opened, even though it differs
    // from the store.
    EXPECT_TRUE(SaveConfigStore(store.get(), nullptr));
    EXPECT_EQ("[Preferences]\nFontSize=18\n", ReadFileBytes(StoreFile()));
    // A file the other program left unreadable is not written over.
    ASSERT_TRUE(store->Write("/Preferences/Indent", 3L));
    // The length is given because the bytes hold zeros, which would otherwise end the string after
    // three bytes.
    const std::string utf16("\xFF\xFE[\0P\0]\0\n\0", 10);
    ASSERT_TRUE(WriteFileBytes(StoreFile(), utf16));
    wxString error;
    // A file left in UTF-16 is refused as on opening, and its bytes stay.
    EXPECT_FALSE(SaveConfigStore(store.get(), &error));
    EXPECT_NE(wxNOT_FOUND, error.Find(StoreFile())) << error;
    EXPECT_NE(wxNOT_FOUND, error.Find("UTF-16")) << error;
    EXPECT_EQ(utf16, ReadFileBytes(StoreFile()));
}

// Lines the framework would misread are skipped and reported as "line N", yet written back
// unchanged.
TEST(ConfigStore, LinesTheFrameworkCannotReadAreReportedByLineAndKept)
{
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> said; // "line N: ..." each, in order
        long font_size;                // as read
    } cases[] = {
        {"keys without a name",
         "[Preferences]\n=novalue\n = x\n=\n   =blanks\n\\ =escaped\nFontSize=12\n",
         {"line 2: the key has no name", "line 3: the key has no name",
          "line 4: the key has no name", "line 5: the key has no name",
          "line 6: the key has no name"},
         12},
        // Its lines are skipped with it, so they do not land in [Other].
        {"a group given twice, in another case",
         "[Preferences]\r\nFontSize=12\r\n[Other]\r\nA=1\r\n[preferences]\r\nFontSize=14\r\n=x\r\n"
         "[Third]\r\nB=2\r\n",
         {"line 5: the group \"[preferences]\" was given at line 1 already"},
         12},
        {"a group named by another path", "[Preferences]\nFontSize=12\n[x/../Preferences]\nA=1\n",
         {"line 3: the group"},
         12},
        // Shapes the framework reads without harm: nothing to say.
        {"a path-like key and group, the root's header",
         "[Preferences/Colors]\nA=1\n[Preferences]\nFontSize=12\nColors/B=2\n[]\nC=3\n",
         {},
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(StoreFile(), c.file));
        wxArrayString warnings;
        {
            std::unique_ptr<wxConfigBase> store = OpenStore(&warnings);
            EXPECT_EQ(c.font_size, store->ReadLong("/Preferences/FontSize", 7));
            // Lines under the skipped duplicate group must not fall into the group before it.
            EXPECT_FALSE(store->HasEntry("/Other/FontSize"));
            ASSERT_TRUE(store->Write("/Preferences/TabSpacing", 3L));
            EXPECT_TRUE(SaveConfigStore(store.get(), nullptr));
        }
        ASSERT_EQ(c.said.size(), warnings.size()) << (warnings.empty() ? "" : warnings[0]);
        for (size_t i = 0; i < c.said.size(); ++i) {
            // Each warning has the form "file '<path>', line N: ...", matching the expected texts
            // in order.
            EXPECT_NE(wxNOT_FOUND, warnings[i].Find("file '" + StoreFile() + "', " + c.said[i]))
                << warnings[i];
        }
        // Every line stays as it was, the skipped ones too.
        std::string kept = ReadFileBytes(StoreFile());
        // The save's only addition is TabSpacing=3; with it taken out, the rest must equal the
        // original.
        const std::size_t added = kept.find("TabSpacing=3\n");
        ASSERT_NE(std::string::npos, added) << kept;
        kept.erase(added, std::string("TabSpacing=3\n").size());
        std::string expected = c.file;
        // The CRLF case is compared with its carriage returns dropped, since the saved file ends
        // its lines with a newline alone.
        for (std::size_t cr = expected.find('\r'); cr != std::string::npos; cr = expected.find('\r'))
            expected.erase(cr, 1);
        EXPECT_EQ(expected, kept);
    }
}

TEST(ConfigStore, APathOnALatin1LineNamesTheFileWithItsBytes)
{
    // KeepFileNameBytes is called so file names keep their raw bytes, and the 0xE9 name below can
    // be opened.
    KeepFileNameBytes(); // as the program's start does
    // This folder name holds the single byte 0xE9, not its UTF-8 form.
    const std::string folder = TestFolder() + "/Caf\xE9";
    ASSERT_TRUE(WriteFileBytes(folder + "/Chapter4.html", "<html></html>"));
    ASSERT_TRUE(WriteFileBytes(StoreFile(), "[Preferences]\nNsisHtmlPath=" + folder +
                                                "/Chapter4.html\nApiFile=/usr/caf\xC3\xA9.api\n"));
    std::unique_ptr<wxConfigBase> store = OpenStore(nullptr);
    // Shown as the text it reads as; opened by the bytes it was.
    EXPECT_EQ(wxString::FromUTF8(TestFolder() + "/Caf\xC3\xA9/Chapter4.html"),
              store->Read("/Preferences/NsisHtmlPath"));
    // ReadConfigPath returns the path whose file-name form is the line's original bytes, so the
    // file is found on disk.
    const wxString path = ReadConfigPath(store.get(), "/Preferences/NsisHtmlPath", "");
    EXPECT_EQ(folder + "/Chapter4.html", std::string(path.fn_str()));
    EXPECT_TRUE(wxFileExists(path));
    store->SetPath("/Preferences");
    // A relative key in another letter case, after SetPath, gives the same entry and the same
    // bytes.
    EXPECT_EQ(path, ReadConfigPath(store.get(), "nsishtmlpath", ""));
    store->SetPath("/");
    // A UTF-8 line, a missing key and a value the program wrote since are
    // what they read as.
    EXPECT_EQ(wxString::FromUTF8("/usr/caf\xC3\xA9.api"),
              ReadConfigPath(store.get(), "/Preferences/ApiFile", ""));
    // A missing key gives the caller's default.
    EXPECT_EQ("fallback", ReadConfigPath(store.get(), "/Preferences/WordFile", "fallback"));
    ASSERT_TRUE(store->Write("/Preferences/NsisHtmlPath", wxString::FromUTF8("/x/caf\xC3\xA9")));
    // A value written by the program reads as its UTF-8 text, with no Latin-1 bytes restored.
    EXPECT_EQ("/x/caf\xC3\xA9",
              std::string(ReadConfigPath(store.get(), "/Preferences/NsisHtmlPath", "").fn_str()));
}

// said_before reports whether the same failure was already handed to a caller, so that a repeated
// error can be recognized.
TEST(ConfigStore, AFailureHandedToACallerIsKnownWhenItComesAgain)
{
    std::unique_ptr<wxConfigBase> store = OpenStore(nullptr);
    ASSERT_TRUE(store->Write("/Preferences/FontSize", 12L));
    // A folder in the file's place makes each save fail in the same way.
    ASSERT_EQ(0, ::mkdir(StoreFile().c_str(), 0700)); // the store is a folder
    bool said_before = true;
    // A save that hands out nothing (the window's place, saved quietly)
    // says nothing either.
    EXPECT_FALSE(SaveConfigStore(store.get(), nullptr, &said_before));
    // A save with no error string hands nothing out, so it does not count as already told.
    EXPECT_FALSE(said_before);
    wxString first;
    EXPECT_FALSE(SaveConfigStore(store.get(), &first, &said_before));
    // The first failure handed out is new to the caller.
    EXPECT_FALSE(said_before);
    wxString again;
    EXPECT_FALSE(SaveConfigStore(store.get(), &again, &said_before));
    // The same failure a second time is marked as already said, with the same text.
    EXPECT_TRUE(said_before);
    EXPECT_EQ(first, again);
    ASSERT_EQ(0, ::rmdir(StoreFile().c_str()));
    // Once a save succeeds, the record is cleared and said_before is false.
    EXPECT_TRUE(SaveConfigStore(store.get(), &again, &said_before));
    EXPECT_FALSE(said_before);
}

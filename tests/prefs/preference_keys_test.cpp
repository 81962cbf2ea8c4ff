/*
 * Checks the preference readers on their own, first against an empty store and then against stored
 * values. With nothing stored, each switch, integer and text key is read with each caller's own
 * default, and the colour entries fall back to their table defaults. With values stored, the tests
 * cover the rule that only a stored "1" turns a switch on, the ranges outside which stored numbers
 * fall back to the reader's default, and how the makensis and sessions defaults are found. The
 * fixture tests share one file-backed store opened in SetUp. The free-standing tests change
 * environment variables and restore them through a guard object.
 */
#include "prefs/preference_keys.h"

#include "platform/folders.h"
#include "platform/registry.h"
#include "prefs/style_table.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

// An empty store as the program opens it: a file of its own, no expansion.
class PreferenceKeysTest : public testing::Test {
protected:
    // Opens the store as a local file in the test folder with no global file name, so only what
    // the tests write can be read back.
    void SetUp() override
    {
        m_config = std::make_unique<wxFileConfig>(
            "Orvik Lum", "Tamsel", wxString::FromUTF8(orvik_test::TestFolder() + "/prefs.conf"),
            wxString(), wxCONFIG_USE_LOCAL_FILE);
        // With expansion off, values such as "Own $TEXT" or "-V2 -DX=$Y" come back literally, and
        // that is what the tests compare against.
        m_config->SetExpandEnvVars(false);
    }

    // Owned by the fixture and handed to each reader as a raw pointer; it lives until the fixture
    // is torn down.
    std::unique_ptr<wxFileConfig> m_config;
};

// One switch read: the key, the default one particular caller passes, and the result expected from
// an empty store.
struct SwitchCase {
    const char* key;
    // A long rather than a bool, because ReadSwitch takes its default as a number; the test
    // further down also passes 1 and 0 directly.
    long reader_default;
    bool expected;
};

// One integer read with a caller's default and the value expected when the key is absent.
struct IntegerCase {
    const char* key;
    long reader_default;
    long expected;
};

// One text read; the default may be built at run time from the install folder, PATH or the
// environment.
struct TextCase {
    const char* key;
    wxString reader_default;
    wxString expected;
};

// Restores an environment variable when the test is done with it.
class EnvGuard {
public:
    // Records whether the variable was set, and its old value, before the test changes it.
    explicit EnvGuard(const char* name) : m_name(name) { m_had = wxGetEnv(m_name, &m_old); }
    ~EnvGuard()
    {
        // A variable that was unset before is unset again, rather than left set to an empty
        // string.
        if (m_had)
            wxSetEnv(m_name, m_old);
        else
            wxUnsetEnv(m_name);
    }

private:
    wxString m_name;
    wxString m_old;
    bool m_had = false;
};

} // namespace

TEST_F(PreferenceKeysTest, EmptyStoreGivesEachSwitchReaderItsOwnDefault)
{
    // The same key can appear in several rows, because each caller supplies its own default and
    // that default alone decides the result on an empty store. For example, SaveOnCompile reads
    // false for the dialog and the compile command but true for the Defaults button.
    const SwitchCase cases[] = {
        // Dialog, when loading.
        {kPrefSaveOnCompile, kDialogDefaultSaveOnCompile, false},
        {kPrefUseBrandingText, kDialogDefaultUseBrandingText, false},
        {kPrefCompileStdOut, kDialogDefaultCompileStdOut, true},
        {kPrefBrandingTextIfNeeded, kDialogDefaultBrandingTextIfNeeded, false},
        {kPrefFolding, kDialogDefaultFolding, true},
        {kPrefFoldOnOpen, kDialogDefaultFoldOnOpen, false},
        {kPrefLineNumbers, kDialogDefaultLineNumbers, true},
        {kPrefSmartIndenting, kDialogDefaultSmartIndenting, true},
        {kPrefIndentGuides, kDialogDefaultIndentGuides, true},
        {kPrefOpenMaximized, kDialogDefaultOpenMaximized, false},
        {kPrefShowCallTips, kDialogDefaultShowCallTips, true},
        {kPrefHighlightCurLine, kDialogDefaultHighlightCurLine, false},
        {kPrefNewLineIndenting, kDialogDefaultNewLineIndenting, true},
        {kPrefCommentFirstPos, kDialogDefaultCommentFirstPos, false},
        {kPrefOpenWordWrapped, kDialogDefaultOpenWordWrapped, false},
        {kPrefStyleUserVars, kDialogDefaultStyleUserVars, true},
        {kPrefStyleIgnoreCase, kDialogDefaultStyleIgnoreCase, false},
        {kPrefReloadOnStartup, kDialogDefaultReloadOnStartup, false},
        {kPrefFindReport, kDialogDefaultFindReport, true},
        {kPrefCheckIfDefaultEditor, kDialogDefaultCheckIfDefaultEditor, true},
        // The Defaults button, where it differs.
        {kPrefSaveOnCompile, kDefaultsButtonSaveOnCompile, true},
        {kPrefCompileStdOut, kDefaultsButtonCompileStdOut, false},
        {kPrefBrandingTextIfNeeded, kDefaultsButtonBrandingTextIfNeeded, true},
        // Compile command.
        {kPrefSaveOnCompile, kCompileDefaultSaveOnCompile, false},
        {kPrefCompileStdOut, kCompileDefaultCompileStdOut, true},
        {kPrefUseBrandingText, kCompileDefaultUseBrandingText, false},
        {kPrefBrandingTextIfNeeded, kCompileDefaultBrandingTextIfNeeded, true},
        // Editor set-up.
        {kPrefFolding, kEditorDefaultFolding, true},
        {kPrefLineNumbers, kEditorDefaultLineNumbers, true},
        {kPrefSmartIndenting, kEditorDefaultSmartIndenting, true},
        {kPrefIndentGuides, kEditorDefaultIndentGuides, true},
        {kPrefShowCallTips, kEditorDefaultShowCallTips, true},
        {kPrefNewLineIndenting, kEditorDefaultNewLineIndenting, true},
        {kPrefStyleUserVars, kEditorDefaultStyleUserVars, true},
        {kPrefFoldOnOpen, kEditorDefaultFoldOnOpen, false},
        {kPrefHighlightCurLine, kEditorDefaultHighlightCurLine, false},
        {kPrefOpenWordWrapped, kEditorDefaultOpenWordWrapped, false},
        {kPrefStyleIgnoreCase, kEditorDefaultStyleIgnoreCase, false},
        {kPrefCommentFirstPos, kEditorDefaultCommentFirstPos, true},
        // Start-up, main frame, Preferences command, session saver.
        {kPrefOpenMaximized, kStartupDefaultOpenMaximized, false},
        {kPrefCheckIfDefaultEditor, kStartupDefaultCheckIfDefaultEditor, true},
        {kPrefOpenMaximized, kFrameDefaultOpenMaximized, false},
        {kPrefFindReport, kFrameDefaultFindReport, true},
        {kPrefOpenMaximized, kPrefsCommandDefaultOpenMaximized, false},
        {kPrefReloadOnStartup, kSaverDefaultReloadOnStartup, false},
    };
    // The message names both the key and the default, since a key alone does not identify the row
    // that failed.
    for (const SwitchCase& c : cases)
        EXPECT_EQ(ReadSwitch(m_config.get(), c.key, c.reader_default), c.expected)
            << c.key << " with default " << c.reader_default;
}

TEST_F(PreferenceKeysTest, EmptyStoreGivesEachIntegerReaderItsOwnDefault)
{
    // Font size reads 10 for every caller, and the dialog's X and Y position keys share one
    // default of 100.
    const IntegerCase cases[] = {
        {kPrefTabSpacing, kDialogDefaultTabSpacing, 2},
        {kPrefIndent, kDialogDefaultIndent, 2},
        {kPrefFontSize, kDialogDefaultFontSize, 10},
        {kPrefTabSpacing, kEditorDefaultTabSpacing, 2},
        {kPrefIndent, kEditorDefaultIndent, 2},
        {kPrefFontSize, kEditorDefaultFontSize, 10},
        {kPrefFontSize, kFrameDefaultFontSize, 10},
        {kPrefFontSize, kPrefsCommandDefaultFontSize, 10},
        {kPrefDlgX, kPrefDlgPositionDefault, 100},
        {kPrefDlgY, kPrefDlgPositionDefault, 100},
    };
    // The key is enough to name a failing row here, since the expected value is the same for each
    // caller of a key.
    for (const IntegerCase& c : cases)
        EXPECT_EQ(ReadInteger(m_config.get(), c.key, c.reader_default), c.expected) << c.key;
}

TEST_F(PreferenceKeysTest, EmptyStoreGivesEachTextReaderItsOwnDefault)
{
    // Every install-based path below would otherwise begin at the root, so an empty install folder
    // stops the test.
    const wxString install = InstallFolder();
    ASSERT_FALSE(install.empty());
    // The per-user sessions folder is built from the XDG_DATA_HOME the test environment sets, and
    // it ends in a separator.
    const wxString sessions =
        wxString::FromUTF8(std::getenv("XDG_DATA_HOME")) + "/Orvik Lum/sessions/";
    const wxString help_page = NsisDocFolder() + "/Docs/Chapter4.html";
    // Whatever makensis the PATH search finds is also what each NSIS path reader defaults to.
    const wxString makensis = MakensisOnPath();
    const wxString branding = "Orvik Lum - https://orvik.tamsel.example/";

    // The defaults that are function calls produce paths from the install folder, the NSIS docs
    // folder, PATH or XDG_DATA_HOME, as the expected column shows. A reader whose default is a
    // constant empty string returns "" here.
    const TextCase cases[] = {
        // Dialog, when loading.
        {kPrefNsisPath, DialogDefaultNsisPath(), makensis},
        {kPrefNsisArgs, kDialogDefaultNsisArgs, ""},
        {kPrefNsisHtmlPath, DialogDefaultNsisHtmlPath(), help_page},
        {kPrefBrandingText, DialogDefaultBrandingText(), branding},
        {kPrefCommentChars, kDialogDefaultCommentChars, ";"},
        {kPrefWordFile, DialogDefaultWordFile(), install + "/wordfile.owf"},
        {kPrefFunctionsFile, DialogDefaultFunctionsFile(), install + "/functions.ofp"},
        {kPrefApiFile, DialogDefaultApiFile(), install + "/nsis.api"},
        {kPrefSessionsPath, DialogDefaultSessionsPath(), sessions},
        // Defaults button: no .chm on Linux, so the HTML page.
        {kPrefNsisHtmlPath, DefaultsButtonNsisHtmlPath(), help_page},
        // Compile command and running the installer.
        {kPrefNsisPath, CompileDefaultNsisPath(), makensis},
        {kPrefNsisArgs, kCompileDefaultNsisArgs, ""},
        {kPrefBrandingText, CompileDefaultBrandingText(), branding},
        {kPrefRunArgs, kRunDefaultRunArgs, ""},
        {kPrefRunArgs, kRunArgsCommandDefaultRunArgs, ""},
        // Update check, help, close handling.
        {kPrefNsisPath, UpdateCheckDefaultNsisPath(), makensis},
        {kPrefNsisHtmlPath, HelpDefaultNsisHtmlPath(), help_page},
        {kPrefNsisHtmlPath, CloseDefaultNsisHtmlPath(), help_page},
        // Editor set-up, export, API file loading.
        {kPrefCommentChars, kEditorDefaultCommentChars, ";"},
        {kPrefWordFile, kEditorDefaultWordFile, ""},
        {"/Preferences/Colors/DefaultFore", kExportDefaultDefaultFore, "#000000"},
        {kPrefApiFile, kApiLoadDefaultApiFile, ""},
        // Sessions: the saver and the commands disagree, as do saver and loader.
        {kPrefSessionsPath, SaverDefaultSessionsPath(), install + "/"},
        {kPrefSessionsPath, SessionCommandsDefaultSessionsPath(), sessions},
        {kPrefLoadOnOpen, SaverDefaultLoadOnOpen(), install + "/"},
        {kPrefLoadOnOpen, LoaderDefaultLoadOnOpen(), install + "/OnOpen.ose"},
    };
    // Each row is a separate read from the same empty store, so the order of the rows does not
    // matter.
    for (const TextCase& c : cases)
        EXPECT_EQ(ReadText(m_config.get(), c.key, c.reader_default), c.expected) << c.key;
}

TEST_F(PreferenceKeysTest, EmptyStoreGivesColourEntriesTheirTableDefaults)
{
    // Index i of each table belongs to style i. The loop checks that an absent colour key returns
    // exactly the table entry passed in as its default.
    const wxArrayString fore = GetDefaultForeColours();
    const wxArrayString back = GetDefaultBackColours();
    for (int i = 0; i < kStyleCount; ++i) {
        EXPECT_EQ(ReadText(m_config.get(), StyleForeKey(i), fore[i]), fore[i]) << i;
        EXPECT_EQ(ReadText(m_config.get(), StyleBackKey(i), back[i]), back[i]) << i;
    }
}

TEST_F(PreferenceKeysTest, SwitchIsOnOnlyWhenStoredAsOne)
{
    // Only the exact text "1" counts as on. Other numbers ("2", "-1"), words, empty text and
    // "1abc" all read as off.
    const struct {
        const char* stored;
        bool expected;
    } cases[] = {{"1", true},    {"0", false}, {"2", false},   {"-1", false},
                 {"yes", false}, {"", false},  {"1abc", false}};
    for (const auto& c : cases) {
        // Written as text so that values such as "yes" and "1abc" reach the reader unconverted;
        // each write replaces the previous case.
        m_config->Write(kPrefFolding, wxString(c.stored));
        // The reader's default no longer matters once a value is stored.
        EXPECT_EQ(ReadSwitch(m_config.get(), kPrefFolding, 1), c.expected) << c.stored;
        // Reading with both 1 and 0 as the default shows the stored value decides on its own.
        EXPECT_EQ(ReadSwitch(m_config.get(), kPrefFolding, 0), c.expected) << c.stored;
    }
}

TEST_F(PreferenceKeysTest, StoredValuesWinOverDefaults)
{
    // The stored 14 must win over the editor's default of 10, and the stored text over the compile
    // command's branding default.
    m_config->Write(kPrefFontSize, 14L);
    m_config->Write(kPrefBrandingText, "Own $TEXT");
    EXPECT_EQ(ReadInteger(m_config.get(), kPrefFontSize, kEditorDefaultFontSize), 14);
    EXPECT_EQ(ReadText(m_config.get(), kPrefBrandingText, CompileDefaultBrandingText()),
              "Own $TEXT");
}

// The cases give the accepted ranges: font size 6 to 72, tab spacing 1 to 32, indent 0 to 32.
// Anything outside them, text that is not a number, or a value too large for a long reads as the
// reader's default. So "5" gives 10 while "6" gives 6, and "0" is kept for indent but not for tab
// spacing.
TEST_F(PreferenceKeysTest, DamagedNumbersReadAsTheReadersDefault)
{
    const struct {
        const char* key;
        const char* stored;
        long expected; // with the reader's default 10 for the font, 2 else
    } cases[] = {
        {kPrefFontSize, "0", 10},        {kPrefFontSize, "-12", 10},
        {kPrefFontSize, "99999999", 10}, {kPrefFontSize, "99999999999999999999", 10},
        {kPrefFontSize, "abc", 10},      {kPrefFontSize, "5", 10},
        {kPrefFontSize, "6", 6},         {kPrefFontSize, "72", 72},
        {kPrefFontSize, "73", 10},       {kPrefTabSpacing, "0", 2},
        {kPrefTabSpacing, "-4", 2},      {kPrefTabSpacing, "1", 1},
        {kPrefTabSpacing, "32", 32},     {kPrefTabSpacing, "1000", 2},
        {kPrefIndent, "-1", 2},          {kPrefIndent, "0", 0},
        {kPrefIndent, "33", 2},
    };
    for (const auto& c : cases) {
        m_config->Write(c.key, wxString(c.stored));
        // 10 for the font and 2 for tab spacing and indent, matching the expected column.
        const long reader_default = wxString(c.key) == kPrefFontSize ? 10 : 2;
        EXPECT_EQ(c.expected, ReadInteger(m_config.get(), c.key, reader_default))
            << c.key << "=" << c.stored;
    }
}

TEST(PreferenceDefaults, MakensisIsTakenFromPath)
{
    // PATH is put back on every exit from the test, including an ASSERT that ends it early.
    EnvGuard path("PATH");
    const wxString folder = wxString::FromUTF8(orvik_test::TestFolder() + "/work");
    const wxString bin = folder + "/bin";
    const wxString not_executable = folder + "/plain";
    // The makensis in bin is made executable with mode 0755 below.
    ASSERT_TRUE(orvik_test::WriteFileBytes((bin + "/makensis").utf8_string(), "#!/bin/sh\n"));
    // This makensis is never made executable, so the search must pass over it even though its
    // folder comes first in PATH.
    ASSERT_TRUE(orvik_test::WriteFileBytes((not_executable + "/makensis").utf8_string(), "x"));
    ASSERT_EQ(::chmod((bin + "/makensis").utf8_str(), 0755), 0);

    // The search has to skip the first entry's non-executable file and stop at bin, before
    // /usr/bin is reached.
    wxSetEnv("PATH", not_executable + ":" + bin + ":/usr/bin");
    EXPECT_EQ(MakensisOnPath(), bin + "/makensis");
    EXPECT_EQ(CompileDefaultNsisPath(), bin + "/makensis");

    // Relative and empty entries are never searched, not even from the
    // folder that holds a makensis.
    const wxString old_cwd = wxGetCwd();
    // From inside bin, a search that honoured "." or "../bin" would find the makensis there.
    ASSERT_TRUE(wxSetWorkingDirectory(bin));
    wxSetEnv("PATH", "::.:../bin");
    const wxString from_relative = MakensisOnPath();
    // The working directory is restored before the check, so a failed expectation does not leave
    // it changed.
    wxSetWorkingDirectory(old_cwd);
    // None of the empty or relative entries counts, so the result is the /usr/bin/makensis
    // fallback.
    EXPECT_EQ(from_relative, "/usr/bin/makensis");
    wxUnsetEnv("PATH");
    // An unset PATH gives the same fallback.
    EXPECT_EQ(MakensisOnPath(), "/usr/bin/makensis");
}

TEST(PreferenceDefaults, SessionsFolderIsNeverTheRoot)
{
    EnvGuard data_home("XDG_DATA_HOME");
    EnvGuard home("HOME");
    wxUnsetEnv("XDG_DATA_HOME");
    wxUnsetEnv("HOME");
    // With both XDG_DATA_HOME and HOME unset, the data folder may come back empty.
    const wxString data = AppDataFolder();
    const wxString sessions = SessionCommandsDefaultSessionsPath();
    // An empty data folder must give an empty sessions path, not a path that starts at the root.
    if (data.empty())
        EXPECT_EQ(sessions, "");
    else
        EXPECT_EQ(sessions, data + "/Orvik Lum/sessions/");
}

/*
 * Checks how the install wizard's answers are saved to wizard.ini below the data folder and read
 * back. SampleAnswers and kSampleFile form a pair: the file is the exact text that a save of those
 * answers must write, so the tests compare bytes. Other tests write raw bytes to DefaultPath and
 * then load them, to pin down how values, damaged files and line endings are parsed. The tests
 * that compare against a missing file expect no wizard.ini to exist when they start.
 */
#include "wizard/wizard_settings.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

// Converts through UTF-8 so that comparisons with std::string and failure messages carry non-ASCII
// text as bytes.
std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Needs XDG_DATA_HOME set by the test environment, and must match WizardSettingsPath exactly,
// including the folder name.
std::string DefaultPath()
{
    return std::string(std::getenv("XDG_DATA_HOME")) + "/Orvik Lum/wizard.ini";
}

OrvikInstallAnswers SampleAnswers()
{
    OrvikInstallAnswers a;
    a.modern_ui = true;
    a.uninstaller = true;
    a.license_page = false;
    a.components_page = true;
    a.directory_page = true;
    a.exec_page = true;
    a.section_count = 2;
    a.app_name = "My Application";
    a.app_version = "1.0";
    a.install_dir = "$PROGRAMFILES\\My Application";
    a.license_file = "";
    a.output_file = "OutFile.exe";
    a.branding_text = "";
    a.executable = "$INSTDIR\\app.exe";
    a.compressor = "Auto";
    a.languages.Clear();
    a.languages.Add("English");
    a.languages.Add("German");
    return a;
}

// There is no Page3 section because none of the answers are stored there. Check boxes are written
// as 1 or 0, and every language is followed by a semicolon, the last one too.
const char* const kSampleFile = "[Page1]\n"
                                "ModernUI=1\n"
                                "AddUninstaller=1\n"
                                "LicensePage=0\n"
                                "SelectComponentsPage=1\n"
                                "AppDirPage=1\n"
                                "ExecAppPage=1\n"
                                "NumComponents=2\n"
                                "AppName=My Application\n"
                                "[Page2]\n"
                                "AppVersion=1.0\n"
                                "InstallDir=$PROGRAMFILES\\My Application\n"
                                "LicenseFile=\n"
                                "OutputFile=OutFile.exe\n"
                                "BrandingText=\n"
                                "[Page4]\n"
                                "AppExecutable=$INSTDIR\\app.exe\n"
                                "Compressor=Auto\n"
                                "Languages=English;German;\n";

TEST(WizardSettings, PathIsBelowTheDataFolder)
{
    EXPECT_EQ(Str(WizardSettingsPath()), DefaultPath());
}

TEST(WizardSettings, FirstSaveCreatesFolderAndFile)
{
    wxString error;
    ASSERT_TRUE(SaveWizardSettings(SampleAnswers(), error)) << Str(error);
    EXPECT_EQ(ReadFileBytes(DefaultPath()), kSampleFile);
}

TEST(WizardSettings, RoundTrip)
{
    OrvikInstallAnswers a = SampleAnswers();
    a.modern_ui = false;
    a.license_page = true;
    a.section_count = 12;
    // Separators, doubled blanks and a trailing blank must come back unchanged, so loading neither
    // splits the value on ';' nor trims it. The version made of a single blank checks the same
    // thing.
    a.app_name = "Name with = and ; and  blanks ";
    a.app_version = " ";
    a.license_file = "/home/author/license file.txt";
    // Non-ASCII text with embedded quotes must survive the file's encoding unchanged.
    a.branding_text = wxString::FromUTF8("Caf\xc3\xa9 \"Br\xc3\xa4nd\"");
    a.compressor = "LZMA";
    wxString error;
    ASSERT_TRUE(SaveWizardSettings(a, error)) << Str(error);

    const OrvikWizardSettings s = LoadWizardSettings();
    EXPECT_EQ(s.modern_ui, false);
    EXPECT_EQ(s.add_uninstaller, true);
    EXPECT_EQ(s.license_page, true);
    EXPECT_EQ(s.select_components_page, true);
    EXPECT_EQ(s.app_dir_page, true);
    EXPECT_EQ(s.exec_app_page, true);
    EXPECT_EQ(s.num_components, 12);
    EXPECT_EQ(s.app_name, a.app_name);
    EXPECT_EQ(s.app_version, a.app_version);
    EXPECT_EQ(s.install_dir, a.install_dir);
    EXPECT_EQ(s.license_file, a.license_file);
    EXPECT_EQ(s.output_file, a.output_file);
    EXPECT_EQ(s.branding_text, wxString::FromUTF8("Caf\xc3\xa9 \"Br\xc3\xa4nd\""));
    EXPECT_EQ(s.app_executable, a.executable);
    EXPECT_EQ(s.compressor, a.compressor);
    EXPECT_EQ(s.languages, a.languages);
}

TEST(WizardSettings, NoSelectionsSaved)
{
    OrvikInstallAnswers a = SampleAnswers();
    // An empty executable writes no AppExecutable key at all and loads as no value. Empty
    // Compressor and Languages keys are still written and load as empty.
    a.executable = "";
    a.compressor = "";
    a.languages.Clear();
    wxString error;
    ASSERT_TRUE(SaveWizardSettings(a, error)) << Str(error);
    const std::string text = ReadFileBytes(DefaultPath());
    EXPECT_TRUE(text.ends_with("[Page4]\nCompressor=\nLanguages=\n")) << text;

    const OrvikWizardSettings s = LoadWizardSettings();
    EXPECT_FALSE(s.app_executable.has_value());
    EXPECT_EQ(s.compressor, wxString());
    EXPECT_EQ(s.languages, wxArrayString());
}

TEST(WizardSettings, SaveReplacesTheWholeFile)
{
    // Sections and keys the wizard does not own, and the old ModernUI value, must all be gone
    // after the save.
    ASSERT_TRUE(WriteFileBytes(DefaultPath(), "[Other]\nKey=1\n[Page1]\nExtra=2\nModernUI=0\n"));
    wxString error;
    ASSERT_TRUE(SaveWizardSettings(SampleAnswers(), error)) << Str(error);
    EXPECT_EQ(ReadFileBytes(DefaultPath()), kSampleFile);
}

TEST(WizardSettings, MissingOrDamagedFileReadsAsDefaults)
{
    // Empty, unreadable bytes, a header missing its opening bracket, headers in the wrong case and
    // keys without '=' must each load exactly as the defaults, so section names are matched
    // case-sensitively.
    const std::string damaged[] = {
        "",
        std::string("\0\xff\xfe garbage\x01\n\n=\n", 17),
        "Page1]\nModernUI=1\n",
        "[page1]\nModernUI=1\n[PAGE4]\nCompressor=LZMA\n",
        "[Page1]\nModernUI\nAppName\n[Page2]\n[Page4]\nLanguages\n",
    };
    // The first check runs with no file at all.
    EXPECT_EQ(LoadWizardSettings(), OrvikWizardSettings());
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        ASSERT_TRUE(WriteFileBytes(DefaultPath(), bytes));
        EXPECT_EQ(LoadWizardSettings(), OrvikWizardSettings());
    }
    // A folder where the file should be.
    EXPECT_EQ(LoadWizardSettingsFrom(wxString::FromUTF8(TestFolder())), OrvikWizardSettings());
}

TEST(WizardSettings, MissingKeysStayEmpty)
{
    // The sections are out of order. The empty entry between the semicolons is dropped,
    // NumComponents reads its leading digits so 7x gives 7, and an AppName key with nothing after
    // it loads as an empty string.
    ASSERT_TRUE(WriteFileBytes(DefaultPath(), "[Page4]\nLanguages=German;;Klingon\n"
                                              "[Page1]\nNumComponents=7x\nAppName=\n"));
    const OrvikWizardSettings s = LoadWizardSettings();
    OrvikWizardSettings expected;
    expected.num_components = 7;
    expected.app_name = wxString();
    wxArrayString languages;
    languages.Add("German");
    languages.Add("Klingon");
    expected.languages = languages;
    EXPECT_EQ(s, expected);
}

TEST(WizardSettings, CheckBoxOnlyForOne)
{
    struct Case {
        const char* value;
        bool checked;
    };
    // The number at the start of the value decides. 01 and 1x read as 1 and check the box, while
    // 2, -1, text and an empty value leave it clear.
    const Case cases[] = {
        {"1", true},  {"01", true},   {"1x", true}, {"0", false},
        {"2", false}, {"yes", false}, {"", false},  {"-1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(
            WriteFileBytes(DefaultPath(), std::string("[Page1]\nExecAppPage=") + c.value + "\n"));
        EXPECT_EQ(LoadWizardSettings().exec_app_page, c.checked);
    }
}

TEST(WizardSettings, ReadsCrLfFiles)
{
    std::string crlf;
    // Turns every LF of the sample into CR LF. The string comparisons below fail if a value keeps
    // its trailing CR.
    for (const char* p = kSampleFile; *p; ++p) {
        if (*p == '\n')
            crlf += '\r';
        crlf += *p;
    }
    ASSERT_TRUE(WriteFileBytes(DefaultPath(), crlf));
    const OrvikWizardSettings s = LoadWizardSettings();
    EXPECT_EQ(s.app_name, wxString("My Application"));
    EXPECT_EQ(s.compressor, wxString("Auto"));
    EXPECT_EQ(s.num_components, 2);
}

TEST(WizardSettings, WriteFailureIsReported)
{
    // A plain file placed where a folder must be makes the write fail with "Not a directory".
    const std::string blocker = TestFolder() + "/work/blocker";
    ASSERT_TRUE(WriteFileBytes(blocker, "not a folder"));
    const wxString path = wxString::FromUTF8(blocker + "/wizard.ini");
    wxString error;
    // SaveWizardSettingsTo takes the path directly, so the failure is tested without touching
    // DefaultPath.
    EXPECT_FALSE(SaveWizardSettingsTo(path, SampleAnswers(), error));
    // The file and the reason, as every failed save says them.
    EXPECT_EQ(Str(error), "Unable to write wizard settings to '" + blocker +
                              "/wizard.ini'\n\nCould not write \"" + blocker +
                              "/wizard.ini\": Not a directory");
}

} // namespace

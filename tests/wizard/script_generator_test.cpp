/*
 * Checks the NSIS script that OrvikScriptGenerator writes from a set of wizard answers. Most tests
 * start from FullAnswers and change a few fields. They call Generate with an empty script path for
 * an unsaved script or a .nsi path for a saved one, then look for pieces of the head, body and
 * tail parts or of their Joined text. FullScriptMatchesGoldenText pins the whole output for
 * FullAnswers to kFullScript, so any change to the generator's text shows up there. The remaining
 * tests call RelativeToScript, NsisPlainText, FindAnswersProblem, AddUninstallDir with
 * GetUninstallDirs, and CompareDirsDescending directly.
 */
#include "wizard/script_generator.h"

#include "common/script_tokenizer.h"

#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

// UTF-8 std::string, so gtest prints readable differences and the tests can use find, starts_with
// and ends_with.
std::string Str(const wxString& text)
{
    return std::string(text.utf8_str());
}

// Each item is read as UTF-8, so non-ASCII literals keep their characters.
wxArrayString List(std::initializer_list<const char*> items)
{
    wxArrayString list;
    for (const char* item : items)
        list.Add(wxString::FromUTF8(item));
    return list;
}

// Splits on every newline and always keeps the piece after the last one. "a\nb" gives {"a","b"},
// "a\n" gives {"a",""} and "" gives {""}, so a missing or extra final newline changes the line
// count.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos;
         end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

bool Has(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

// Modern UI, uninstaller, every page, two sections with files and shortcuts,
// two languages and a license: every part of the script is written.
OrvikInstallAnswers FullAnswers(const std::string& folder = "/home/author")
{
    // The default folder also appears literally in kFullScript, so changing it means editing the
    // golden text. files, outpaths and installed_paths are parallel by index, as are links and
    // targets.
    OrvikInstallAnswers a;
    a.app_name = "My App";
    a.modern_ui = true;
    a.uninstaller = true;
    a.license_page = true;
    a.components_page = true;
    a.directory_page = true;
    a.exec_page = true;
    a.section_count = 2;
    a.app_version = "1.0";
    a.install_dir = "$PROGRAMFILES\\My App";
    a.license_file = folder + "/license.txt";
    a.output_file = folder + "/setup.exe";
    a.branding_text = "My Company";
    a.executable = "$INSTDIR\\app.exe";
    a.compressor = "LZMA";
    // English is listed first, and the golden text treats it as the default language, with German
    // after it.
    a.languages = List({"English", "German"});

    OrvikInstallSection& core = a.sections[0];
    core.title = "Core";
    core.description = "The program";
    // The overwrite mode is written as given after SetOverwrite, and read_only adds SectionIn RO.
    core.overwrite = "on";
    core.read_only = true;
    core.files.Add(folder + "/app.exe");
    core.files.Add(folder + "/readme.txt");
    core.files.Add(folder + "/data/a.dat");
    // app.exe and readme.txt share one folder, so the golden text has one SetOutPath for both and
    // a second for data.
    core.outpaths = List({"$INSTDIR\\", "$INSTDIR\\", "$INSTDIR\\data\\"});
    core.installed_paths =
        List({"$INSTDIR\\app.exe", "$INSTDIR\\readme.txt", "$INSTDIR\\data\\a.dat"});
    core.links = List({"$DESKTOP\\My App.lnk", "$SMPROGRAMS\\My App\\My App.lnk",
                       "$SMPROGRAMS\\My App\\Uninstall.lnk"});
    core.targets = List({"$INSTDIR\\app.exe", "$INSTDIR\\app.exe", "$INSTDIR\\uninstall.exe"});

    OrvikInstallSection& extras = a.sections[1];
    extras.title = "Extras";
    extras.description = "Extra files";
    extras.overwrite = "ifnewer";
    extras.files.Add(folder + "/extra/plug.dll");
    extras.outpaths = List({"$INSTDIR\\plugins\\"});
    extras.installed_paths = List({"$INSTDIR\\plugins\\plug.dll"});
    // This link goes into the same Start Menu folder as Core's links, and the golden text shows
    // Extras writing its own CreateDirectory for it.
    extras.links = List({"$SMPROGRAMS\\My App\\Readme.lnk"});
    extras.targets = List({"$INSTDIR\\readme.txt"});
    return a;
}

const char* const kFullScript = "; Script generated with the Orvik Install Wizard\n"
                                "\n"
                                "; Define your application name\n"
                                "!define APPNAME \"My App\"\n"
                                "!define APPNAMEANDVERSION \"My App 1.0\"\n"
                                "\n"
                                "; Main Install settings\n"
                                "Name \"${APPNAMEANDVERSION}\"\n"
                                "InstallDir \"$PROGRAMFILES\\My App\"\n"
                                "InstallDirRegKey HKLM \"Software\\${APPNAME}\" \"\"\n"
                                "OutFile \"/home/author/setup.exe\"\n"
                                "\n"
                                "; Use compression\n"
                                "SetCompressor LZMA\n"
                                "\n"
                                "; Modern interface settings\n"
                                "!include \"MUI.nsh\"\n"
                                "\n"
                                "!define MUI_ABORTWARNING\n"
                                "!define MUI_FINISHPAGE_RUN \"$INSTDIR\\app.exe\"\n"
                                "\n"
                                "!insertmacro MUI_PAGE_WELCOME\n"
                                "!insertmacro MUI_PAGE_LICENSE \"/home/author/license.txt\"\n"
                                "!insertmacro MUI_PAGE_COMPONENTS\n"
                                "!insertmacro MUI_PAGE_DIRECTORY\n"
                                "!insertmacro MUI_PAGE_INSTFILES\n"
                                "!insertmacro MUI_PAGE_FINISH\n"
                                "\n"
                                "!insertmacro MUI_UNPAGE_CONFIRM\n"
                                "!insertmacro MUI_UNPAGE_INSTFILES\n"
                                "\n"
                                "; Set languages (first is default language)\n"
                                "!insertmacro MUI_LANGUAGE \"English\"\n"
                                "!insertmacro MUI_LANGUAGE \"German\"\n"
                                "!insertmacro MUI_RESERVEFILE_LANGDLL\n"
                                "\n"
                                "Section \"Core\" Section1\n"
                                "\n"
                                "\t; Set Section properties\n"
                                "\tSectionIn RO\n"
                                "\tSetOverwrite on\n"
                                "\n"
                                "\t; Set Section Files and Shortcuts\n"
                                "\tSetOutPath \"$INSTDIR\\\"\n"
                                "\tFile \"/home/author/app.exe\"\n"
                                "\tFile \"/home/author/readme.txt\"\n"
                                "\tSetOutPath \"$INSTDIR\\data\\\"\n"
                                "\tFile \"/home/author/data/a.dat\"\n"
                                "\tCreateShortCut \"$DESKTOP\\My App.lnk\" \"$INSTDIR\\app.exe\"\n"
                                "\tCreateDirectory \"$SMPROGRAMS\\My App\"\n"
                                "\tCreateShortCut \"$SMPROGRAMS\\My App\\My App.lnk\" "
                                "\"$INSTDIR\\app.exe\"\n"
                                "\tCreateShortCut \"$SMPROGRAMS\\My App\\Uninstall.lnk\" "
                                "\"$INSTDIR\\uninstall.exe\"\n"
                                "\n"
                                "SectionEnd\n"
                                "\n"
                                "Section \"Extras\" Section2\n"
                                "\n"
                                "\t; Set Section properties\n"
                                "\tSetOverwrite ifnewer\n"
                                "\n"
                                "\t; Set Section Files and Shortcuts\n"
                                "\tSetOutPath \"$INSTDIR\\plugins\\\"\n"
                                "\tFile \"/home/author/extra/plug.dll\"\n"
                                "\tCreateDirectory \"$SMPROGRAMS\\My App\"\n"
                                "\tCreateShortCut \"$SMPROGRAMS\\My App\\Readme.lnk\" "
                                "\"$INSTDIR\\readme.txt\"\n"
                                "\n"
                                "SectionEnd\n"
                                "\n"
                                "Section -FinishSection\n"
                                "\n"
                                "\tWriteRegStr HKLM \"Software\\${APPNAME}\" \"\" \"$INSTDIR\"\n"
                                "\tWriteRegStr HKLM "
                                "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${"
                                "APPNAME}\" \"DisplayName\" \"${APPNAME}\"\n"
                                "\tWriteRegStr HKLM "
                                "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${"
                                "APPNAME}\" \"UninstallString\" \"$INSTDIR\\uninstall.exe\"\n"
                                "\tWriteUninstaller \"$INSTDIR\\uninstall.exe\"\n"
                                "\n"
                                "SectionEnd\n"
                                "\n"
                                "; Modern install component descriptions\n"
                                "!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN\n"
                                "\t!insertmacro MUI_DESCRIPTION_TEXT ${Section1} \"The program\"\n"
                                "\t!insertmacro MUI_DESCRIPTION_TEXT ${Section2} \"Extra files\"\n"
                                "!insertmacro MUI_FUNCTION_DESCRIPTION_END\n"
                                "\n"
                                ";Uninstall section\n"
                                "Section Uninstall\n"
                                "\n"
                                "\t;Remove from registry...\n"
                                "\tDeleteRegValue HKLM \"Software\\${APPNAME}\" \"\"\n"
                                "\tDeleteRegValue HKLM "
                                "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${"
                                "APPNAME}\" \"DisplayName\"\n"
                                "\tDeleteRegValue HKLM "
                                "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${"
                                "APPNAME}\" \"UninstallString\"\n"
                                "\tDeleteRegKey /ifempty HKLM "
                                "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${"
                                "APPNAME}\"\n"
                                "\tDeleteRegKey /ifempty HKLM \"Software\\${APPNAME}\"\n"
                                "\n"
                                "\t; Delete self\n"
                                "\tDelete \"$INSTDIR\\uninstall.exe\"\n"
                                "\n"
                                "\t; Delete Shortcuts\n"
                                "\tDelete \"$DESKTOP\\My App.lnk\"\n"
                                "\tDelete \"$SMPROGRAMS\\My App\\My App.lnk\"\n"
                                "\tDelete \"$SMPROGRAMS\\My App\\Uninstall.lnk\"\n"
                                "\tDelete \"$SMPROGRAMS\\My App\\Readme.lnk\"\n"
                                "\n"
                                "\t; Clean up Core\n"
                                "\tDelete \"$INSTDIR\\app.exe\"\n"
                                "\tDelete \"$INSTDIR\\readme.txt\"\n"
                                "\tDelete \"$INSTDIR\\data\\a.dat\"\n"
                                "\n"
                                "\t; Clean up Extras\n"
                                "\tDelete \"$INSTDIR\\plugins\\plug.dll\"\n"
                                "\n"
                                "\t; Remove remaining directories\n"
                                "\tRMDir \"$SMPROGRAMS\\My App\"\n"
                                "\tRMDir \"$INSTDIR\\plugins\\\"\n"
                                "\tRMDir \"$INSTDIR\\data\\\"\n"
                                "\tRMDir \"$INSTDIR\\\"\n"
                                "\n"
                                "SectionEnd\n"
                                "\n"
                                "; On initialization\n"
                                "Function .onInit\n"
                                "\n"
                                "\t!insertmacro MUI_LANGDLL_DISPLAY\n"
                                "\n"
                                "FunctionEnd\n"
                                "\n"
                                "BrandingText \"My Company\"\n"
                                "\n"
                                "; eof";

TEST(ScriptGenerator, FullScriptMatchesGoldenText)
{
    OrvikScriptGenerator generator;
    const OrvikGeneratedScript script = generator.Generate(FullAnswers(), "");

    const std::vector<std::string> expected = Lines(kFullScript);
    const std::vector<std::string> actual = Lines(Str(script.Joined()));
    // Compares line by line first, with each 1-based line number in the trace, so a mismatch
    // points at the first differing line. The ASSERTs stop the loop once either side runs out of
    // lines.
    for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        ASSERT_LT(i, actual.size());
        ASSERT_LT(i, expected.size());
        EXPECT_EQ(actual[i], expected[i]);
    }
    EXPECT_EQ(Str(script.Joined()), kFullScript);
    // The language selection belongs to the tail, after the uninstall section.
    EXPECT_TRUE(Has(Str(script.tail), "Function .onInit"));
    EXPECT_FALSE(Has(Str(script.head), ".onInit"));
    // The body starts at the first section line, and everything above it belongs to head.
    EXPECT_TRUE(Str(script.body).starts_with("Section \"Core\" Section1\n"));
    EXPECT_TRUE(generator.GetUninstallDirs().empty());
}

TEST(ScriptGenerator, SimplestModernScript)
{
    OrvikInstallAnswers a = FullAnswers();
    // Uninstaller and execute page off, one section, Auto compression, one language, and empty
    // branding and version. Each optional block of the full script should drop out.
    a.uninstaller = false;
    a.exec_page = false;
    a.section_count = 1;
    a.compressor = "Auto";
    a.languages = List({"English"});
    a.branding_text = "";
    a.app_version = "";

    const std::string script = Str(OrvikScriptGenerator().Generate(a, "").Joined());
    // "SetCompress" also matches SetCompressor, so neither command may appear with Auto.
    EXPECT_FALSE(Has(script, "SetCompress"));
    // With a single language, no .onInit and no language selection is written.
    EXPECT_FALSE(Has(script, ".onInit"));
    EXPECT_FALSE(Has(script, "BrandingText"));
    EXPECT_FALSE(Has(script, "MUI_FINISHPAGE_RUN"));
    // An empty version leaves APPNAMEANDVERSION equal to the name alone, with no trailing blank.
    EXPECT_TRUE(Has(script, "!define APPNAMEANDVERSION \"My App\"\n\n"));
    EXPECT_TRUE(Has(script, "\nSection \"Core\" Section1\n\n"));
    EXPECT_FALSE(Has(script, "Extras"));
    // Without .onInit and branding, the script ends right after the description block.
    EXPECT_TRUE(script.ends_with("!insertmacro MUI_FUNCTION_DESCRIPTION_END\n\n; eof"));
}

TEST(ScriptGenerator, CompressorLines)
{
    // lines is the exact text expected between the blank line after OutFile and the Modern UI
    // heading. Auto expects nothing there.
    struct Case {
        const char* compressor;
        const char* lines; // between the OutFile block and the interface settings
    };
    // Off alone is written with SetCompress and its own comment. The others name their compressor
    // after SetCompressor.
    const Case cases[] = {
        {"Auto", ""},
        {"Off", "; Do not use compression\nSetCompress off\n\n"},
        {"Zlib", "; Use compression\nSetCompressor Zlib\n\n"},
        {"BZip2", "; Use compression\nSetCompressor BZip2\n\n"},
        {"LZMA", "; Use compression\nSetCompressor LZMA\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressor);
        OrvikInstallAnswers a = FullAnswers();
        a.compressor = c.compressor;
        // Only head is checked, as the compressor lines sit there.
        const std::string head = Str(OrvikScriptGenerator().Generate(a, "").head);
        EXPECT_TRUE(Has(head, std::string("OutFile \"/home/author/setup.exe\"\n\n") + c.lines +
                                  "; Modern interface settings\n"));
    }
}

TEST(ScriptGenerator, ClassicInterface)
{
    OrvikInstallAnswers a = FullAnswers();
    // Classic interface, with everything else as in FullAnswers.
    a.modern_ui = false;
    const OrvikGeneratedScript script = OrvikScriptGenerator().Generate(a, "");
    const std::string head = Str(script.head);
    const std::string body = Str(script.body);

    // Instead of MUI pages, the license, component and directory texts follow the compressor line,
    // each with a blank line after it, and head ends with the directory text.
    EXPECT_TRUE(Has(head,
                    "SetCompressor LZMA\n\n"
                    "LicenseData \"/home/author/license.txt\"\n"
                    "LicenseText \"If you accept the terms of the agreement, click I Agree to "
                    "continue. You must accept the agreement to install ${APPNAMEANDVERSION}.\"\n\n"
                    "ComponentText \"Choose which features of ${APPNAMEANDVERSION} you want to "
                    "install.\"\n\n"
                    "DirText \"Choose the folder in which to install ${APPNAMEANDVERSION}.\"\n\n"));
    EXPECT_TRUE(head.ends_with("DirText \"Choose the folder in which to install "
                               "${APPNAMEANDVERSION}.\"\n\n"));
    EXPECT_FALSE(Has(head, "MUI"));
    // Classic sections carry no SectionN name; in the golden text those names are used only by the
    // Modern UI description macros.
    EXPECT_TRUE(body.starts_with("Section \"Core\"\n\n"));
    EXPECT_TRUE(Has(body, "\nSection \"Extras\"\n\n"));
    EXPECT_FALSE(Has(body, "MUI_"));
    // The run question goes into the finish section after WriteUninstaller and jumps past Exec on
    // No.
    EXPECT_TRUE(Has(body, "\tWriteUninstaller \"$INSTDIR\\uninstall.exe\"\n\n"
                          "\tMessageBox MB_YESNO \"Would you like to run ${APPNAMEANDVERSION}?\" "
                          "IDNO NoRun\n"
                          "\t\tExec '\"$INSTDIR\\app.exe\"'\n"
                          "\tNoRun:\n\n"
                          "SectionEnd\n\n"));
    // The body ends with un.onInit, which asks before uninstalling and aborts unless the answer is
    // Yes.
    EXPECT_TRUE(body.ends_with("\nSectionEnd\n\n"
                               "Function un.onInit\n\n"
                               "\tMessageBox MB_YESNO|MB_DEFBUTTON2|MB_ICONQUESTION \"Remove "
                               "${APPNAMEANDVERSION} and all of its components?\" IDYES "
                               "DoUninstall\n"
                               "\t\tAbort\n"
                               "\tDoUninstall:\n\n"
                               "FunctionEnd\n\n"));
    // Languages belong to the Modern UI only.
    EXPECT_EQ(Str(script.tail), "BrandingText \"My Company\"\n\n; eof");
}

TEST(ScriptGenerator, ClassicExecLine)
{
    // executable is the value from the pages, and line is the Exec line expected in the run
    // question. "app.exe" becomes $INSTDIR\app.exe. "bin\it's.exe" gets its quote written as $\'
    // because the command sits in single quotes.
    struct Case {
        const char* executable;
        const char* line;
    };
    // Exec takes a command line: the path is quoted inside it, as the install
    // folder usually holds blanks.
    const Case cases[] = {
        {"$INSTDIR\\bin\\app.exe", "\t\tExec '\"$INSTDIR\\bin\\app.exe\"'\n"},
        {"app.exe", "\t\tExec '\"$INSTDIR\\app.exe\"'\n"},
        {"bin\\it's.exe", "\t\tExec '\"$INSTDIR\\bin\\it$\\'s.exe\"'\n"},
        // Only a path relative to nothing is taken from the install folder.
        {"$instdir\\app.exe", "\t\tExec '\"$instdir\\app.exe\"'\n"},
        {"$PROGRAMFILES\\x\\a.exe", "\t\tExec '\"$PROGRAMFILES\\x\\a.exe\"'\n"},
        {"C:\\Tools\\a.exe", "\t\tExec '\"C:\\Tools\\a.exe\"'\n"},
        {"\\\\server\\a.exe", "\t\tExec '\"\\\\server\\a.exe\"'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        OrvikInstallAnswers a = FullAnswers();
        a.modern_ui = false;
        // With the uninstaller off, FinishSection holds nothing but the run question.
        a.uninstaller = false;
        a.executable = c.executable;
        const std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
        // Without an uninstaller the finish section holds only the run question.
        EXPECT_TRUE(Has(body, std::string("Section -FinishSection\n\n\tMessageBox MB_YESNO ") +
                                  "\"Would you like to run ${APPNAMEANDVERSION}?\" IDNO NoRun\n" +
                                  c.line + "\tNoRun:\n\nSectionEnd\n\n"));
    }
}

TEST(ScriptGenerator, WithoutUninstaller)
{
    for (const bool modern : {true, false}) {
        SCOPED_TRACE(modern ? "modern" : "classic");
        OrvikInstallAnswers a = FullAnswers();
        a.uninstaller = false;
        a.modern_ui = modern;
        // The execute page is turned off too. In the classic interface its run question alone
        // would still produce a FinishSection, as ClassicExecLine shows.
        a.exec_page = false;
        OrvikScriptGenerator generator;
        const std::string script = Str(generator.Generate(a, "").Joined());
        EXPECT_FALSE(Has(script, "InstallDirRegKey"));
        EXPECT_FALSE(Has(script, "MUI_UNPAGE"));
        EXPECT_FALSE(Has(script, "FinishSection"));
        EXPECT_FALSE(Has(script, "Section Uninstall"));
        EXPECT_FALSE(Has(script, "WriteUninstaller"));
        EXPECT_FALSE(Has(script, "RMDir"));
        EXPECT_FALSE(Has(script, "un.onInit"));
        EXPECT_TRUE(generator.GetUninstallDirs().empty());
    }
}

TEST(ScriptGenerator, SectionsWithoutContentOrBeyondCountAreSkipped)
{
    OrvikInstallAnswers a = FullAnswers();
    // Three sections count, while slot 3 is filled but lies beyond the count.
    a.section_count = 3;
    std::swap(a.sections[1], a.sections[2]); // the middle section is empty
    a.sections[1].description = "Nothing here";
    // Filled as a written section would be, yet none of it may appear.
    a.sections[3].title = "Beyond";
    a.sections[3].files.Add("/home/author/beyond.txt");
    a.sections[3].outpaths.Add("$INSTDIR\\beyond\\");
    a.sections[3].installed_paths.Add("$INSTDIR\\beyond\\beyond.txt");

    const std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(body, "Section \"Core\" Section1\n"));
    // The middle slot has a description but no files or links, so it is not written.
    EXPECT_FALSE(Has(body, "Section2\n"));
    // Extras, moved to slot 2, is written as Section3: the name follows the slot, not the order of
    // written sections.
    EXPECT_TRUE(Has(body, "Section \"Extras\" Section3\n"));
    // A skipped section defines no ${Section2}, so it has no description;
    // the written ones keep their numbers.
    EXPECT_TRUE(Has(body, "\t!insertmacro MUI_DESCRIPTION_TEXT ${Section1} \"The program\"\n"
                          "\t!insertmacro MUI_DESCRIPTION_TEXT ${Section3} \"Extra files\"\n"
                          "!insertmacro MUI_FUNCTION_DESCRIPTION_END\n"));
    EXPECT_FALSE(Has(body, "Nothing here"));
    EXPECT_FALSE(Has(body, "Beyond"));
    EXPECT_FALSE(Has(body, "beyond"));
    EXPECT_FALSE(Has(body, "Section4"));
}

TEST(ScriptGenerator, ConsecutiveFilesShareSetOutPath)
{
    OrvikInstallAnswers a = FullAnswers();
    a.uninstaller = false;
    OrvikInstallSection& s = a.sections[0];
    // Outpaths A, A, B, A. SetOutPath is written only when a file's folder differs from the
    // previous file's, so A is written again after B.
    s.files = List({"/a/1", "/a/2", "/a/3", "/a/4"});
    s.outpaths = List({"$INSTDIR\\A\\", "$INSTDIR\\A\\", "$INSTDIR\\B\\", "$INSTDIR\\A\\"});
    // Without links, the section ends right after its files.
    s.links.Clear();
    const std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(body, "\t; Set Section Files and Shortcuts\n"
                          "\tSetOutPath \"$INSTDIR\\A\\\"\n"
                          "\tFile \"/a/1\"\n"
                          "\tFile \"/a/2\"\n"
                          "\tSetOutPath \"$INSTDIR\\B\\\"\n"
                          "\tFile \"/a/3\"\n"
                          "\tSetOutPath \"$INSTDIR\\A\\\"\n"
                          "\tFile \"/a/4\"\n"
                          "\n"
                          "SectionEnd\n"));
    // The next section starts with its own SetOutPath even for the same folder.
    a.sections[1].outpaths = List({"$INSTDIR\\A\\"});
    const std::string again = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(again, "\t; Set Section Files and Shortcuts\n"
                           "\tSetOutPath \"$INSTDIR\\A\\\"\n"
                           "\tFile \"/home/author/extra/plug.dll\"\n"));
}

TEST(ScriptGenerator, EachSectionCreatesTheFoldersOfItsLinks)
{
    OrvikInstallAnswers a = FullAnswers();
    // Links placed directly in $DESKTOP or $SMPROGRAMS need no CreateDirectory.
    a.sections[0].links = List({"$DESKTOP\\My App.lnk", "$SMPROGRAMS\\Direct.lnk"});
    a.sections[0].targets = List({"$INSTDIR\\app.exe", "$INSTDIR\\app.exe"});
    // "My App" and "my app" are one folder to the generator. It is created once, under the
    // spelling of the first link.
    a.sections[1].links = List({"$SMPROGRAMS\\My App\\One.lnk", "$SMPROGRAMS\\my app\\Two.lnk"});
    a.sections[1].targets = List({"$INSTDIR\\1.exe", "$INSTDIR\\2.exe"});
    std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
    // The shortcut roots exist on every machine; a folder is made once per
    // section, before its first link.
    EXPECT_TRUE(Has(body, "\tFile \"/home/author/extra/plug.dll\"\n"
                          "\tCreateDirectory \"$SMPROGRAMS\\My App\"\n"
                          "\tCreateShortCut \"$SMPROGRAMS\\My App\\One.lnk\" \"$INSTDIR\\1.exe\"\n"
                          "\tCreateShortCut \"$SMPROGRAMS\\my app\\Two.lnk\" "
                          "\"$INSTDIR\\2.exe\"\n"));
    // find equals rfind only when the text occurs at most once, so the whole body holds a single
    // CreateDirectory.
    EXPECT_EQ(body.find("CreateDirectory"), body.rfind("CreateDirectory"));
    EXPECT_TRUE(Has(body, "\tRMDir \"$SMPROGRAMS\\My App\"\n"));

    // A later section that links into the same folder makes it again: the
    // end user may leave out the first.
    a.sections[0].links.Add("$SMPROGRAMS\\My App\\Tools\\Zero.lnk");
    a.sections[0].targets.Add("$INSTDIR\\app.exe");
    body = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(body, "\tCreateDirectory \"$SMPROGRAMS\\My App\\Tools\"\n"
                          "\tCreateShortCut \"$SMPROGRAMS\\My App\\Tools\\Zero.lnk\""));
    EXPECT_TRUE(Has(body, "\tCreateDirectory \"$SMPROGRAMS\\My App\"\n"
                          "\tCreateShortCut \"$SMPROGRAMS\\My App\\One.lnk\""));
    // Removal goes deepest first, Tools before My App. The shortcut root itself is never removed.
    EXPECT_TRUE(Has(body, "\tRMDir \"$SMPROGRAMS\\My App\\Tools\"\n"
                          "\tRMDir \"$SMPROGRAMS\\My App\"\n"
                          "\tRMDir \"$INSTDIR\\plugins\\\"\n"));
    EXPECT_FALSE(Has(body, "RMDir \"$SMPROGRAMS\"\n"));
}

TEST(ScriptGenerator, RemoveDirectoriesDeepestFirst)
{
    OrvikInstallAnswers a = FullAnswers();
    a.sections[0].files = List({"/a/1", "/a/2"});
    a.sections[0].outpaths = List({"$INSTDIR\\", "$INSTDIR\\Outer\\Inner\\"});
    // Differs from a recorded folder only in case: no second entry.
    a.sections[1].outpaths = List({"$INSTDIR\\outer\\"});
    const std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(body, "\t; Remove remaining directories\n"
                          "\tRMDir \"$SMPROGRAMS\\My App\"\n"
                          "\tRMDir \"$INSTDIR\\Outer\\Inner\\\"\n"
                          "\tRMDir \"$INSTDIR\\Outer\\\"\n"
                          "\tRMDir \"$INSTDIR\\\"\n"
                          "\n"
                          "SectionEnd\n"));
}

TEST(ScriptGenerator, DoubleQuotesInValuesStayInsideTheirStrings)
{
    OrvikInstallAnswers a = FullAnswers();
    a.app_name = "The \"Best\" App";
    a.sections[0].title = "Say \"hi\"";
    a.branding_text = "\"Quoted\"";
    const std::string script = Str(OrvikScriptGenerator().Generate(a, "").Joined());
    // A double quote inside a quoted string is written as $\", in defines, section titles and
    // branding alike.
    EXPECT_TRUE(Has(script, "!define APPNAME \"The $\\\"Best$\\\" App\"\n"));
    EXPECT_TRUE(Has(script, "Section \"Say $\\\"hi$\\\"\" Section1\n"));
    EXPECT_TRUE(Has(script, "BrandingText \"$\\\"Quoted$\\\"\"\n"));
    // Comment lines need no escape.
    EXPECT_TRUE(Has(script, "\t; Clean up Say \"hi\"\n"));
}

TEST(ScriptGenerator, PathsRelativeToSavedScript)
{
    const std::string root = TestFolder() + "/work";
    // Files live under proj, the license in a sibling folder, and the output in a subfolder of
    // proj.
    OrvikInstallAnswers a = FullAnswers(root + "/proj");
    a.license_file = root + "/other/license.txt";
    a.output_file = root + "/proj/out/setup.exe";

    // Unsaved, every author path stays absolute.
    const std::string unsaved = Str(OrvikScriptGenerator().Generate(a, "").Joined());
    EXPECT_TRUE(Has(unsaved, "\tFile \"" + root + "/proj/data/a.dat\"\n"));
    EXPECT_TRUE(Has(unsaved, "OutFile \"" + root + "/proj/out/setup.exe\"\n"));
    EXPECT_TRUE(Has(unsaved, "MUI_PAGE_LICENSE \"" + root + "/other/license.txt\"\n"));

    // Saved as proj/setup.nsi, paths under proj lose that prefix and the license climbs one level:
    // root/other/license.txt becomes ../other/license.txt.
    const std::string saved =
        Str(OrvikScriptGenerator().Generate(a, root + "/proj/setup.nsi").Joined());
    EXPECT_TRUE(Has(saved, "\tFile \"app.exe\"\n"));
    EXPECT_TRUE(Has(saved, "\tFile \"data/a.dat\"\n"));
    EXPECT_TRUE(Has(saved, "\tFile \"extra/plug.dll\"\n"));
    EXPECT_TRUE(Has(saved, "OutFile \"out/setup.exe\"\n"));
    EXPECT_TRUE(Has(saved, "!insertmacro MUI_PAGE_LICENSE \"../other/license.txt\"\n"));
    // NSIS paths on the target machine are never rewritten.
    EXPECT_TRUE(Has(saved, "InstallDir \"$PROGRAMFILES\\My App\"\n"));
    EXPECT_TRUE(Has(saved, "\tSetOutPath \"$INSTDIR\\data\\\"\n"));
    EXPECT_TRUE(Has(saved, "\tDelete \"$INSTDIR\\data\\a.dat\"\n"));
    EXPECT_TRUE(Has(saved, "!define MUI_FINISHPAGE_RUN \"$INSTDIR\\app.exe\"\n"));
}

TEST(ScriptGenerator, RelativeToScript)
{
    // The current folder is read so two cases can put the script in the folder a relative path is
    // taken from, and in one below it.
    const wxString cwd = wxGetCwd();
    struct Case {
        wxString path;
        wxString script;
        wxString expected;
    };
    // An empty script path returns the input unchanged. An absolute path is made relative to the
    // script's folder, e.g. /q/a.exe against /p/sub/setup.nsi gives ../../q/a.exe.
    const Case cases[] = {
        {"/p/a.exe", "", "/p/a.exe"},
        {"rel/a.exe", "", "rel/a.exe"},
        {"/p/a.exe", "/p/setup.nsi", "a.exe"},
        {"/p/bin/a.exe", "/p/setup.nsi", "bin/a.exe"},
        {"/q/a.exe", "/p/sub/setup.nsi", "../../q/a.exe"},
        // A relative input already names the script's folder, wherever this
        // program was started.
        {"rel/a.exe", cwd + "/setup.nsi", "rel/a.exe"},
        {"rel/a.exe", cwd + "/sub/setup.nsi", "rel/a.exe"},
        {"OutFile.exe", "/elsewhere/setup.nsi", "OutFile.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Str(c.path + " against " + c.script));
        EXPECT_EQ(Str(RelativeToScript(c.path, c.script)), Str(c.expected));
    }
}

// makensis follows ".." from the real folder of the script: paths are made
// relative between the folders with their links resolved. A linked file
// keeps its own name, which File installs it under.
TEST(ScriptGenerator, RelativeBetweenRealFolders)
{
    // Layout: home/work links to data/w, data/w/fx links to home/fxok, and data/w/linked.exe links
    // to home/fxok/app.exe, which is never created. The script sits in home/work, whose real
    // folder is data/w.
    const std::string root = TestFolder() + "/real";
    for (const char* folder : {"/data/w", "/home/fxok", "/data/w/sub"})
        std::filesystem::create_directories(root + folder);
    std::filesystem::create_symlink("../data/w", root + "/home/work");
    std::filesystem::create_symlink("../../home/fxok", root + "/data/w/fx");
    std::filesystem::create_symlink("../../home/fxok/app.exe", root + "/data/w/linked.exe");
    const wxString script = wxString::FromUTF8(root + "/home/work/setup.nsi");
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/home/fxok/app.exe", "../../home/fxok/app.exe"},
        {"/home/work/sub/a.exe", "sub/a.exe"},
        {"/data/w/a.exe", "a.exe"},
        {"/data/w/fx/app.exe", "../../home/fxok/app.exe"},
        {"/home/work/linked.exe", "linked.exe"},
        // A folder that is not there yet (the output file's) is taken as
        // written.
        {"/home/work/out/new/setup.exe", "out/new/setup.exe"},
    };
    // Worked case: from the real folder data/w, /home/fxok/app.exe needs two levels up, giving
    // ../../home/fxok/app.exe. /data/w/fx/app.exe reaches the same file and gives the same text,
    // while linked.exe keeps its own name beside the script.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Str(RelativeToScript(wxString::FromUTF8(root + c.path), script)))
            << c.path;
}

// The answers check refuses such names; the generator still keeps them out
// of the uninstaller's Delete and RMDir lines, which take wildcards.
TEST(ScriptGenerator, NoWildcardIsEverRemoved)
{
    OrvikInstallAnswers a = FullAnswers();
    // Two links hold wildcards and one does not; only the plain one may get a Delete line.
    a.sections[0].links = List({"$DESKTOP\\*.lnk", "$DESKTOP\\Q?bert.lnk", "$DESKTOP\\Ok.lnk"});
    a.sections[0].targets = List({"$INSTDIR\\app.exe", "$INSTDIR\\app.exe", "$INSTDIR\\app.exe"});
    a.sections[1].files = List({"/home/author/star", "/home/author/lt"});
    a.sections[1].outpaths = List({"$INSTDIR\\*\\", "$INSTDIR\\x\\"});
    a.sections[1].installed_paths = List({"$INSTDIR\\*\\star", "$INSTDIR\\x\\<lt>"});
    const std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(body, "\tDelete \"$DESKTOP\\Ok.lnk\"\n"));
    EXPECT_TRUE(Has(body, "\tRMDir \"$INSTDIR\\x\\\"\n"));
    for (const char* line :
         {"\tDelete \"$DESKTOP\\*", "\tDelete \"$DESKTOP\\Q?", "\tDelete \"$INSTDIR\\*",
          "\tDelete \"$INSTDIR\\x\\<", "\tRMDir \"$INSTDIR\\*"})
        EXPECT_FALSE(Has(body, line)) << line;
}

// Only $ changes, and it is doubled: "${X}" becomes "$${X}" and "$$" becomes "$$$$". Quotes,
// backslashes, ; and # and non-ASCII text pass through unchanged.
TEST(ScriptGenerator, NsisPlainText)
{
    const struct {
        const char* plain;
        const char* escaped;
    } cases[] = {
        {"", ""},
        {"My App", "My App"},
        {"$0", "$$0"},
        {"cost$1.txt", "cost$$1.txt"},
        {"5$", "5$$"},
        {"$$", "$$$$"},
        {"${X}", "$${X}"},
        {"a{b}$", "a{b}$$"},
        // Quotes belong to the string, not to the text.
        {"\"q\" a\\b ;c #d", "\"q\" a\\b ;c #d"},
        {"caf\xc3\xa9 \xe6\x97\xa5", "caf\xc3\xa9 \xe6\x97\xa5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.escaped, Str(NsisPlainText(wxString::FromUTF8(c.plain)))) << c.plain;
}

TEST(ScriptGenerator, PlainTextIsEscapedNsisPathsAreNot)
{
    OrvikInstallAnswers a = FullAnswers();
    // Plain-text fields get each $ doubled. The name "$0 App" is written "$$0 App", and the
    // version joins it as "$$0 App $$1".
    a.app_name = "$0 App";
    a.app_version = "$1";
    a.branding_text = "$X";
    // A title ending in a backslash. The clean-up comment line below is written without it.
    a.sections[0].title = "Tools\\";
    a.sections[0].description = "Costs $5";
    // install_dir already holds NSIS syntax, so its $$ stays as typed.
    a.install_dir = "$PROGRAMFILES\\$$0 App";
    a.sections[1].files = List({"/home/author/cost$1.txt"});
    a.sections[1].installed_paths = List({"$INSTDIR\\plugins\\cost$$1.txt"});
    a.languages = List({"English"});
    const std::string script = Str(OrvikScriptGenerator().Generate(a, "").Joined());
    EXPECT_TRUE(Has(script, "!define APPNAME \"$$0 App\"\n"
                            "!define APPNAMEANDVERSION \"$$0 App $$1\"\n"));
    EXPECT_TRUE(Has(script, "BrandingText \"$$X\"\n"));
    EXPECT_TRUE(Has(script, "MUI_DESCRIPTION_TEXT ${Section1} \"Costs $$5\"\n"));
    // NSIS paths are written as the pages hold them.
    EXPECT_TRUE(Has(script, "InstallDir \"$PROGRAMFILES\\$$0 App\"\n"));
    EXPECT_TRUE(Has(script, "\tSetOutPath \"$INSTDIR\\\"\n"));
    EXPECT_TRUE(Has(script, "\tDelete \"$INSTDIR\\plugins\\cost$$1.txt\"\n"));
    // makensis reads the author's files while compiling: "$" is literal there.
    EXPECT_TRUE(Has(script, "\tFile \"/home/author/cost$1.txt\"\n"));
    // A comment ending in a backslash would swallow the next line.
    EXPECT_TRUE(Has(script, "\t; Clean up Tools\n\tDelete \"$INSTDIR\\app.exe\"\n"));
}

TEST(ScriptGenerator, UninstallerRemovesOnlyFoldersOfTheInstallFolder)
{
    OrvikInstallAnswers a = FullAnswers();
    a.sections[0].files = List({"/a/1", "/a/2", "/a/3", "/a/4"});
    // Four outpaths: a folder outside $INSTDIR, one that only starts with the same letters, one
    // that climbs out through .., and one real subfolder. Only $INSTDIR\in\, its parent and
    // Extras' plugins are removed.
    a.sections[0].outpaths =
        List({"$DOCUMENTS\\My App\\", "$INSTDIRX\\", "$INSTDIR\\..\\up\\", "$INSTDIR\\in\\"});
    // Links are cleared in both sections, so no Start Menu folder joins the list.
    a.sections[0].links.Clear();
    a.sections[0].targets.Clear();
    a.sections[1].links.Clear();
    const std::string body = Str(OrvikScriptGenerator().Generate(a, "").body);
    EXPECT_TRUE(Has(body, "\tSetOutPath \"$DOCUMENTS\\My App\\\"\n"));
    EXPECT_TRUE(Has(body, "\t; Remove remaining directories\n"
                          "\tRMDir \"$INSTDIR\\plugins\\\"\n"
                          "\tRMDir \"$INSTDIR\\in\\\"\n"
                          "\tRMDir \"$INSTDIR\\\"\n"
                          "\n"
                          "SectionEnd\n"));
}

TEST(ScriptGenerator, ProblemsThatStopTheScript)
{
    // The license is read by makensis: it must be there.
    const std::string folder = TestFolder() + "/author";
    ASSERT_TRUE(WriteFileBytes(folder + "/license.txt", "Use it well.\n"));
    // Each call starts from a fresh FullAnswers in the folder holding the license, applies one
    // change and returns the problem text. An empty string means the answers are accepted.
    const auto problem = [&folder](const std::function<void(OrvikInstallAnswers&)>& change) {
        OrvikInstallAnswers a = FullAnswers(folder);
        change(a);
        return Str(FindAnswersProblem(a));
    };
    EXPECT_EQ("", problem([](OrvikInstallAnswers&) {}));
    // Shortcuts alone are something to install.
    EXPECT_EQ("", problem([](OrvikInstallAnswers& a) {
                  for (OrvikInstallSection& s : a.sections) {
                      s.files.Clear(), s.outpaths.Clear(), s.installed_paths.Clear();
                      s.links.Clear(), s.targets.Clear();
                  }
                  a.sections[1].links = List({"$SMPROGRAMS\\My App\\Uninstall.lnk"});
                  a.sections[1].targets = List({"$INSTDIR\\uninstall.exe"});
              }));
    // With no files and no links in any section, the message starts with the nothing-to-install
    // sentence; the rest of it is not checked.
    EXPECT_TRUE(problem([](OrvikInstallAnswers& a) {
                    for (OrvikInstallSection& s : a.sections)
                        s.files.Clear(), s.outpaths.Clear(), s.links.Clear();
                }).starts_with("The installer has nothing to install."));
    // Sections beyond the count do not count.
    EXPECT_TRUE(Has(problem([](OrvikInstallAnswers& a) {
                        // Extras still has files, but with the count at one only the emptied Core
                        // counts.
                        a.section_count = 1;
                        a.sections[0].files.Clear();
                        a.sections[0].outpaths.Clear();
                        a.sections[0].links.Clear();
                    }),
                    "nothing to install"));
    EXPECT_EQ("You must enter an Application Name to continue.",
              problem([](OrvikInstallAnswers& a) { a.app_name = ""; }));
    // A CR LF pair counts as a line break.
    EXPECT_EQ("The Branding Text must be on one line.",
              problem([](OrvikInstallAnswers& a) { a.branding_text = "a\r\nb"; }));
    // The message names the section by its title.
    EXPECT_EQ("The component section 'Extras' holds a line break.",
              problem([](OrvikInstallAnswers& a) { a.sections[1].description = "a\nb"; }));
    EXPECT_EQ("You must select a License File to continue.",
              problem([](OrvikInstallAnswers& a) { a.license_file = ""; }));
    // Without the license page, an empty license file is accepted.
    EXPECT_EQ("", problem([](OrvikInstallAnswers& a) {
                  a.license_file = "";
                  a.license_page = false;
              }));
    // Languages are used with the Modern UI only.
    EXPECT_EQ("", problem([](OrvikInstallAnswers& a) {
                  a.languages.Clear();
                  a.modern_ui = false;
              }));
}

TEST(UninstallDirs, RecordsFolderAndItsParents)
{
    struct Case {
        std::vector<const char*> recorded;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {{"$INSTDIR\\"}, {"$INSTDIR\\"}},
        {{"$INSTDIR\\bin\\data\\"}, {"$INSTDIR\\", "$INSTDIR\\bin\\", "$INSTDIR\\bin\\data\\"}},
        {{"$WINDIR\\Fonts\\"}, {"$WINDIR\\Fonts\\"}},
        {{"$SYSDIR\\"}, {}},
        {{"$sysdir\\"}, {}},
        {{"${NSISDIR}\\"}, {}},
        {{"$PROGRAMFILES\\Maker\\App\\"},
         {"$PROGRAMFILES\\Maker\\", "$PROGRAMFILES\\Maker\\App\\"}},
        {{"$SMPROGRAMS\\My App"}, {"$SMPROGRAMS\\My App"}},
        {{"\\"}, {"\\"}},
        {{"$INSTDIR\\Bin\\", "$INSTDIR\\bin\\", "$instdir\\BIN\\x\\"},
         {"$INSTDIR\\", "$INSTDIR\\Bin\\", "$instdir\\BIN\\x\\"}},
        // Without a closing backslash the parent is still the folder above.
        {{"$INSTDIR\\a\\b"}, {"$INSTDIR\\", "$INSTDIR\\a\\", "$INSTDIR\\a\\b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded.front());
        OrvikScriptGenerator generator;
        for (const char* folder : c.recorded)
            generator.AddUninstallDir(folder);
        std::vector<std::string> actual;
        for (const wxString& dir : generator.GetUninstallDirs())
            actual.push_back(Str(dir));
        EXPECT_EQ(actual, std::vector<std::string>(c.expected.begin(), c.expected.end()));
    }
}

TEST(UninstallDirs, CompareDirsDescending)
{
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"a", "b", 1},
        {"b", "a", -1},
        {"$INSTDIR\\Data\\", "$instdir\\data\\", 0},
        {"", "", 0},
        {"", "a", 1},
        {"$INSTDIR\\", "$INSTDIR\\bin\\", 1},
        {"$INSTDIR\\bin\\", "$INSTDIR\\", -1},
        // Only A-Z are folded, so "\" and "_" come before every letter.
        {"x\\", "xa", 1},
        {"x_", "XA", 1},
        {"x_", "x\\", -1},
        {"$SMPROGRAMS\\App", "$INSTDIR\\z\\", -1},
        {"\xc3\xa9", "z", -1}, // beyond ASCII: by value, unfolded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareDirsDescending(wxString::FromUTF8(c.a), wxString::FromUTF8(c.b)),
                  c.expected);
    }
}

} // namespace

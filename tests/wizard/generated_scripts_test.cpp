// Answer sets of the install wizard run through the script generator and the
// real makensis: every set the wizard accepts compiles without a warning,
// every other set is refused with its reason.
#include "wizard/script_generator.h"

#include "common/script_tokenizer.h"

#include "platform/child_process.h"
#include "platform/paths.h"
#include "support/test_env.h"
#include "wizard/script_text.h"
#include "wizard/target_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <list>
#include <string>
#include <vector>

namespace {

using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;
using orvik_wizard_test::Has;
using orvik_wizard_test::Str;
using orvik_wizard_test::W;

// Counts matches that do not overlap, because each search resumes just past the previous match.
// For example, "aaa" holds "aa" once, not twice.
int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos;
         at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// A section of files below the row's folder; each file is made on disk and
// installed into outpath.
void AddFiles(OrvikInstallSection& section, const std::string& folder,
              const std::vector<std::string>& names, const std::string& outpath)
{
    // Each name becomes a real file below folder, and its entry goes into files, outpaths and
    // installed_paths at the same index. The generated script and the link checks read these three
    // lists in step.
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        // Each file gets different bytes, so no two test files have the same content.
        WriteFileBytes(path, "content of " + name);
        section.files.Add(W(path));
        section.outpaths.Add(W(outpath));
        // When the name has no '/', rfind returns npos and npos + 1 wraps to 0, so the whole name
        // is kept. For example, "app.exe" stays "app.exe" and "data/a.dat" becomes "a.dat", giving
        // "$INSTDIR\\data\\" plus that plain text.
        const std::string file_name = name.substr(name.rfind('/') + 1);
        section.installed_paths.Add(W(outpath) + NsisPlainText(W(file_name)));
    }
}

void AddLink(OrvikInstallSection& section, const std::string& link, const std::string& target)
{
    // links and targets grow together, so the shortcut at index i points at the target at index i.
    section.links.Add(W(link));
    section.targets.Add(W(target));
}

// What the wizard holds when the user presses Next through every page
// without changing anything.
OrvikInstallAnswers Defaults()
{
    // This set holds no file, so FindAnswersProblem refuses it (the "defaults" row expects
    // "nothing to install"). Rows build on it through Plain, which adds one file.
    OrvikInstallAnswers a;
    a.app_name = "My Application";
    a.install_dir = "$PROGRAMFILES\\My Application";
    a.sections[0].title = "My Application";
    // Titles count from one, as the wizard shows them: s = 1 gives "Components Section 2".
    for (int s = 1; s < kWizardSectionCount; ++s)
        a.sections[s].title = wxString::Format("Components Section %d", s + 1);
    return a;
}

// Every choice on: Modern UI, uninstaller, all pages, two sections with
// files and shortcuts, two languages, a license and branding.
OrvikInstallAnswers EverythingOn(const std::string& folder)
{
    OrvikInstallAnswers a = Defaults();
    a.app_name = "My App";
    a.install_dir = "$PROGRAMFILES\\My App";
    a.modern_ui = a.uninstaller = a.license_page = a.components_page = a.directory_page =
        a.exec_page = true;
    // Only sections[0] and sections[1] are in use, and both get files below.
    a.section_count = 2;
    a.app_version = "1.0";
    a.license_file = W(folder + "/license.txt");
    // The license file is written to disk because a missing license file is refused with "was not
    // found".
    WriteFileBytes(folder + "/license.txt", "Use it well.\n");
    // Not "setup.exe": makensis warns about names Windows treats as setups.
    a.output_file = W(folder + "/MyAppInstaller.exe");
    a.branding_text = "My Company";
    a.executable = "$INSTDIR\\app.exe";
    a.compressor = "LZMA";
    a.languages.Add("German");
    OrvikInstallSection& core = a.sections[0];
    core.title = "Core";
    core.description = "The program";
    core.read_only = true;
    // Core gets three files under two outpaths, so the uninstaller has both $INSTDIR and
    // $INSTDIR\\data to clear.
    AddFiles(core, folder, {"app.exe", "readme.txt"}, "$INSTDIR\\");
    AddFiles(core, folder, {"data/a.dat"}, "$INSTDIR\\data\\");
    AddLink(core, "$DESKTOP\\My App.lnk", "$INSTDIR\\app.exe");
    AddLink(core, "$SMPROGRAMS\\My App\\My App.lnk", "$INSTDIR\\app.exe");
    // This target is accepted only because uninstaller is on. The row "a shortcut to the
    // uninstaller without one" is refused for the same link.
    AddLink(core, "$SMPROGRAMS\\My App\\Uninstall.lnk", "$INSTDIR\\uninstall.exe");
    OrvikInstallSection& extras = a.sections[1];
    extras.title = "Extras";
    extras.description = "Extra files";
    // Only this section sets overwrite, so the script has one section with a SetOverwrite choice
    // and one without.
    extras.overwrite = "ifnewer";
    AddFiles(extras, folder, {"extra/plug.dll"}, "$INSTDIR\\plugins\\");
    return a;
}

// Only what a script needs: one file, nothing else.
OrvikInstallAnswers Plain(const std::string& folder, bool modern_ui)
{
    // Plain is the smallest set that compiles, so each row built on it can change one answer and
    // test just that answer.
    OrvikInstallAnswers a = Defaults();
    a.modern_ui = modern_ui;
    AddFiles(a.sections[0], folder, {"app.exe"}, "$INSTDIR\\");
    return a;
}

// Characters that mean something to NSIS or to a script line, and beyond
// ASCII. "$X" is no variable: unescaped, makensis warns about it.
const std::string kAwkward = "Say \"hi\" $0 $X 5$ a\\b ;c #d caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac";

// One case of the test. Rows are written as positional aggregates in field order: name, answers,
// refused, check, saved, script_name, means. When refused is set, the test stops after
// FindAnswersProblem, so the later fields matter only for accepted sets.
struct Row {
    std::string name;
    // Called with the row's own folder, where it writes every file the answers name.
    std::function<OrvikInstallAnswers(const std::string& folder)> answers;
    // A piece of the reason when the set must be refused, else nullptr.
    const char* refused = nullptr;
    // Checks of the script text beyond compiling.
    std::function<void(const std::string& script)> check = nullptr;
    // When false, Generate receives an empty path, so the script cannot name files relative to its
    // own folder. The file is still written to script_name for makensis.
    bool saved = true; // generated for a script saved in the row's folder
    // Where below the row's folder the script is saved.
    std::string script_name = "setup.nsi";
    // Texts (ASCII) the installer must hold as typed: makensis read them
    // literally. The row turns compression off so that they can be found.
    std::vector<std::string> means = {};
};

// Texts that makensis reads as something else when they are not written
// with care: a define, an environment variable, an escaped dollar, "$\",
// quotes, a comment sign.
const std::string kExpanding = "${NSISDIR} $%PATH% $$ $\\ \"q\" ${__FILE__};#";

// A script holding what the user typed as the same text at run time: one
// of the encodings makensis stores strings in (UTF-16 for a Unicode
// installer, the ANSI code page else) holds it.
bool InstallerHolds(const std::string& installer, const std::string& text)
{
    // For ASCII text, putting a NUL after each byte gives the UTF-16 little-endian form. For
    // example, "ab" becomes "a\0b\0". This is why means takes only ASCII texts.
    std::string utf16;
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    return Has(installer, text) || Has(installer, utf16);
}

// The name as it comes out of the installer: kExpanding without quotes and
// backslash.
std::string ExpandingName()
{
    // Dropping the quotes and the backslash from kExpanding gives "Tool ${NSISDIR} $%PATH% $$ $ q
    // ${__FILE__};#".
    std::string name = "Tool ";
    for (char c : kExpanding)
        if (c != '"' && c != '\\')
            name += c;
    return name;
}

// Answers whose every text holds kExpanding; the names as Windows allows
// them (no quotes, no backslash).
OrvikInstallAnswers Expanding(const std::string& folder, bool modern_ui)
{
    const std::string name = ExpandingName();
    OrvikInstallAnswers a = EverythingOn(folder);
    a.modern_ui = modern_ui;
    // Without compression, the installer bytes hold the texts that InstallerHolds looks for.
    a.compressor = "Off";
    a.app_name = W(name);
    a.app_version = W("1.0 " + kExpanding);
    // install_dir is written in script form after the $PROGRAMFILES variable, so the typed name
    // passes through NsisPlainText. app_name is given as typed.
    a.install_dir = "$PROGRAMFILES\\" + NsisPlainText(W(name));
    a.branding_text = W("Built with " + kExpanding);
    a.sections[0].title = W("Core " + kExpanding);
    a.sections[0].description = W("Says " + kExpanding);
    // The three shortcuts from EverythingOn are replaced by one desktop link named after the
    // expanding name. Its ".lnk" path is one of the texts the rows' means list expects.
    a.sections[0].links.Clear();
    a.sections[0].targets.Clear();
    AddLink(a.sections[0], "$DESKTOP\\" + Str(NsisPlainText(W(name))) + ".lnk",
            "$INSTDIR\\app.exe");
    // The file name is plain text holding ${NSISDIR}. The executable below names the same file in
    // script form, with its dollar doubled, and the rows check that the installer holds "\\run
    // ${NSISDIR}.exe".
    AddFiles(a.sections[0], folder, {"run ${NSISDIR}.exe"}, "$INSTDIR\\");
    a.executable = "$INSTDIR\\run $${NSISDIR}.exe";
    return a;
}


// A name as Windows allows it: kAwkward without its quotes and backslash.
std::string AwkwardName()
{
    // Same filter as ExpandingName. The result starts "Say hi $0 $X 5$ ab ;c #d", which the
    // APPNAME check of the awkward row expects with each dollar doubled.
    std::string name;
    for (char c : kAwkward)
        if (c != '"' && c != '\\')
            name += c;
    return name;
}

std::vector<Row> MakeRows()
{
    // Each entry is the name followed by the answers function. Three-field entries expect refusal,
    // and two-field entries must only compile without warnings.
    std::vector<Row> rows = {
        {"defaults", [](const std::string&) { return Defaults(); }, "nothing to install"},
        {"everything on", EverythingOn, nullptr,
         [](const std::string& script) {
             // The script is saved in the row's folder, so the file is named relative to it, with
             // a forward slash.
             EXPECT_TRUE(Has(script, "\tFile \"data/a.dat\"\n"));
             EXPECT_TRUE(Has(script, "!insertmacro MUI_LANGUAGE \"German\"\n"));
             // The uninstaller also removes the data folder that the installer created for a.dat.
             EXPECT_TRUE(Has(script, "\tRMDir \"$INSTDIR\\data\\\"\n"));
         }},
        {"everything on, not saved", EverythingOn, nullptr,
         [](const std::string& script) {
             // With no script path, a.dat is named by a longer path that ends in /data/a.dat, not
             // by the relative form.
             EXPECT_TRUE(Has(script, "/data/a.dat\"\n"));
             EXPECT_FALSE(Has(script, "\tFile \"data/a.dat\"\n"));
         },
         false},
        {"everything on, classic",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             a.modern_ui = false;
             a.compressor = "Zlib";
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // The version row belongs to the Modern UI.
             EXPECT_TRUE(Has(script, "!define APPNAMEANDVERSION \"My App\"\n"));
             // The run command wraps the double-quoted path in single quotes.
             EXPECT_TRUE(Has(script, "\t\tExec '\"$INSTDIR\\app.exe\"'\n"));
         }},
        {"Modern UI, several languages",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.components_page = true;
             // Assigning an empty array drops whatever languages the answers held, so the script
             // must hold exactly the five added here.
             a.languages = wxArrayString();
             for (const char* language : {"English", "French", "German", "Japanese", "Arabic"})
                 a.languages.Add(language);
             a.compressor = "BZip2";
             return a;
         },
         nullptr,
         [](const std::string& script) {
             EXPECT_EQ(5, Count(script, "!insertmacro MUI_LANGUAGE "));
             EXPECT_TRUE(Has(script, "\t!insertmacro MUI_LANGDLL_DISPLAY\n"));
         }},
        {"Modern UI without uninstaller, license or shortcuts",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.compressor = "Off";
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // These checks rely on the defaults leaving the uninstaller, license page and
             // shortcuts off, since Plain never turns them on.
             EXPECT_FALSE(Has(script, "Uninstall"));
             EXPECT_FALSE(Has(script, "License"));
             EXPECT_FALSE(Has(script, "CreateShortCut"));
             // No components page shows the descriptions.
             EXPECT_FALSE(Has(script, "MUI_FUNCTION_DESCRIPTION"));
         }},
        {"classic without uninstaller, license or shortcuts",
         [](const std::string& folder) { return Plain(folder, false); }},
        {"values with quotes, $, \\, ;, #, accents and CJK",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             // The name is also a folder and a file name: no quotes, no
             // backslash.
             a.app_name = W(AwkwardName());
             // "$1" is a real NSIS variable and "$X" is not. Both must come out as typed text.
             a.app_version = W("1.0 $1 " + kAwkward);
             a.branding_text = W(kAwkward);
             a.install_dir = "$PROGRAMFILES\\" + NsisPlainText(W(AwkwardName()));
             a.sections[0].title = W(kAwkward + " \\");
             a.sections[0].description = W(kAwkward);
             a.sections[1].description = W("$1 costs " + kAwkward);
             AddFiles(a.sections[1], folder,
                      {"cost$1 ${X} caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac;#.txt"},
                      "$INSTDIR\\caf\xc3\xa9 $$5\\");
             AddLink(a.sections[1], "$DESKTOP\\" + Str(NsisPlainText(W(AwkwardName()))) + ".lnk",
                     "$INSTDIR\\app.exe");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // The registry key of the uninstaller is the name, not $0.
             EXPECT_TRUE(Has(script, "!define APPNAME \"Say hi $$0 $$X 5$$ ab ;c #d"));
             // In BrandingText the quotes become $\" and the dollars are doubled, while the
             // backslash of "a\\b" stays single.
             EXPECT_TRUE(Has(script, "BrandingText \"Say $\\\"hi$\\\" $$0 $$X 5$$ a\\b ;c #d"));
             // The File line keeps "$1" single and writes the "{" after a dollar as ${U+7B}, so
             // makensis sees no define. The Delete line below doubles every dollar of the same
             // name.
             EXPECT_TRUE(Has(script, "\tFile \"cost$1 $${U+7B}X} caf"));
             EXPECT_TRUE(
                 Has(script, "\tDelete \"$INSTDIR\\caf\xc3\xa9 $$5\\cost$$1 $$${U+7B}X} caf"));
             // A title ending in a backslash would make its comment swallow
             // the line after it.
             EXPECT_FALSE(Has(script, "\\\n\tDelete"));
         }},
        {"values with awkward characters, classic",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, false);
             a.app_name = W(AwkwardName());
             a.branding_text = W(kAwkward);
             // The uninstaller brings the registry key and the uninstaller lines, so the awkward
             // name also passes through those parts in the classic script.
             a.uninstaller = true;
             return a;
         }},
        // makensis would take them for an environment variable and a define.
        {"a file whose name holds $%...% and ${...}, classic",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, false);
             AddFiles(a.sections[0], folder, {"at $%HOME% of ${__FILE__}.txt"}, "$INSTDIR\\");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // "%" after a dollar is written as ${U+25} and "{" as ${U+7B}, each after a doubled
             // dollar, so neither an environment variable nor a define is read.
             EXPECT_TRUE(Has(script, "\tFile \"at $${U+25}HOME% of $${U+7B}__FILE__}.txt\"\n"));
         }},
        {"long names",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             // The app name gets the longest length the name check allows. The rows built from the
             // names table show that 256 characters are refused.
             a.app_name = W(std::string(kMaxWindowsNameLength, 'N'));
             a.sections[0].title = W(std::string(300, 'T'));
             a.sections[0].description = W(std::string(500, 'D'));
             // A 200-character file name under a 100-character folder makes long File, SetOutPath
             // and Delete lines.
             AddFiles(a.sections[1], folder, {std::string(200, 'f') + ".txt"},
                      "$INSTDIR\\" + std::string(100, 'p') + "\\");
             return a;
         }},
        {"outpaths under $INSTDIR and $DOCUMENTS",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             AddFiles(a.sections[1], folder, {"doc.txt"}, "$DOCUMENTS\\My App\\");
             // A two-level folder under $INSTDIR must be removed deepest first, as the RMDir pair
             // checked below shows.
             AddFiles(a.sections[1], folder, {"deep.txt"}, "$INSTDIR\\a\\b\\");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             EXPECT_TRUE(Has(script, "\tSetOutPath \"$DOCUMENTS\\My App\\\"\n"));
             EXPECT_TRUE(Has(script, "\tDelete \"$DOCUMENTS\\My App\\doc.txt\"\n"));
             // The uninstaller removes only what it made below the install
             // folder and the shortcut folder.
             EXPECT_FALSE(Has(script, "RMDir \"$DOCUMENTS"));
             EXPECT_TRUE(Has(script, "\tRMDir \"$INSTDIR\\a\\b\\\"\n"
                                     "\tRMDir \"$INSTDIR\\a\\\"\n"));
         }},
        {"empty outpath",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // An outpath of a lone backslash counts as no outpath at all.
             AddFiles(a.sections[0], folder, {"x.txt"}, "\\");
             return a;
         },
         "has no Outpath"},
        {"classic run command",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, false);
             a.exec_page = true;
             a.executable = "$INSTDIR\\app.exe";
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // A No answer jumps to the NoRun label past Exec, so the program runs only on Yes.
             EXPECT_TRUE(Has(script, "\tMessageBox MB_YESNO \"Would you like to run "
                                     "${APPNAMEANDVERSION}?\" IDNO NoRun\n"
                                     "\t\tExec '\"$INSTDIR\\app.exe\"'\n"
                                     "\tNoRun:\n"));
         }},
        {"run command without an executable",
         [](const std::string& folder) {
             // exec_page is on but executable stays as Defaults left it, so the set is refused
             // naming the Application Executable field.
             OrvikInstallAnswers a = Plain(folder, false);
             a.exec_page = true;
             return a;
         },
         "Application Executable"},
        {"two sections each with a Start-menu link",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.uninstaller = a.components_page = true;
             a.section_count = 2;
             a.sections[1].title = "Docs";
             AddFiles(a.sections[1], folder, {"manual.txt"}, "$INSTDIR\\docs\\");
             AddLink(a.sections[0], "$SMPROGRAMS\\My Application\\App.lnk", "$INSTDIR\\app.exe");
             AddLink(a.sections[1], "$SMPROGRAMS\\My Application\\Manual.lnk",
                     "$INSTDIR\\docs\\manual.txt");
             // Only sections[1] has a link in the Tools folder, so Tools gets one CreateDirectory
             // while the shared folder gets two.
             AddLink(a.sections[1], "$SMPROGRAMS\\My Application\\Tools\\Help.lnk",
                     "$INSTDIR\\docs\\manual.txt");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // Either section may be left out by the end user.
             EXPECT_EQ(2, Count(script, "\tCreateDirectory \"$SMPROGRAMS\\My Application\"\n"));
             EXPECT_EQ(1,
                       Count(script, "\tCreateDirectory \"$SMPROGRAMS\\My Application\\Tools\"\n"));
             // The uninstaller removes Tools before its parent and never removes $SMPROGRAMS
             // itself.
             EXPECT_TRUE(Has(script, "\tRMDir \"$SMPROGRAMS\\My Application\\Tools\"\n"
                                     "\tRMDir \"$SMPROGRAMS\\My Application\"\n"));
             EXPECT_FALSE(Has(script, "RMDir \"$SMPROGRAMS\"\n"));
         }},
        {"an edit with no overwrite choice",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // With an empty overwrite choice the script must not hold SetOverwrite at all.
             a.sections[0].overwrite = "";
             return a;
         },
         nullptr, [](const std::string& script) { EXPECT_FALSE(Has(script, "SetOverwrite")); }},
        {"a skipped section in a Modern UI script with a components page",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.components_page = true;
             // Three sections are in use, but sections[1] gets no file. The script then has an id
             // only for the third section, still numbered 3, and none for the second.
             a.section_count = 3;
             AddFiles(a.sections[2], folder, {"third.txt"}, "$INSTDIR\\");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             EXPECT_TRUE(Has(script, "${Section3}"));
             EXPECT_FALSE(Has(script, "${Section2}"));
         }},
        {"a line break in a title",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // Titles with a line break are refused before any script is made.
             a.sections[0].title = "Two\nlines";
             return a;
         },
         "line break"},
        {"Modern UI without a language",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // The Modern UI needs at least one language, so emptying the list is refused.
             a.languages.Clear();
             return a;
         },
         "at least one language"},
        {"an install folder Windows does not allow",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // '|' is refused in the install folder, just as it is in names.
             a.install_dir = "$PROGRAMFILES\\My|App";
             return a;
         },
         "The Install Directory may not hold the character '|'"},
        {"a missing license file",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             a.license_file = W(folder + "/gone.txt");
             return a;
         },
         "was not found"},
        {"a license file given by a relative name",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             // A license given by a bare relative name is refused with the same reason as a
             // missing file.
             a.license_file = "license.txt";
             return a;
         },
         "was not found"},
        // makensis reads the backslash as a separator and finds nothing.
        {"a file whose name holds a backslash",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // The backslash is part of the file's own name on disk, so the set is refused before
             // makensis could look for it.
             AddFiles(a.sections[0], folder, {"a\\b.txt"}, "$INSTDIR\\");
             return a;
         },
         "backslash"},
        {"a file whose name Windows does not allow",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.uninstaller = true;
             // The quote would end the quoted File argument, so the set is refused naming the
             // character.
             AddFiles(a.sections[0], folder, {"q\"uote.txt"}, "$INSTDIR\\");
             return a;
         },
         "holds the character '\"'"},
        // Taken for uninstaller sections: their files would never be
        // installed.
        {"a section titled un.Tools",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.components_page = true;
             a.sections[0].title = "un.Tools";
             return a;
         },
         "uninstaller"},
        {"a section titled -!Uninstall",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, false);
             // A title starting with "-" and "!" followed by Uninstall is refused like a "un."
             // title.
             a.sections[0].title = "-!Uninstall";
             return a;
         },
         "uninstaller"},
        {"an unused section titled un.x",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.section_count = 2;
             // The title would be refused in a section with files. This section has none, so the
             // set compiles.
             a.sections[1].title = "un.x";
             return a;
         }},
        {"a section titled like an uninstaller one, but not",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.uninstaller = true;
             // Only the exact "un." prefix counts. "unx" is kept as a normal installer section.
             a.sections[0].title = "unx Uninstaller";
             return a;
         },
         nullptr, [](const std::string& script) { EXPECT_TRUE(Has(script, "Section \"unx")); }},
        {"a relative outpath",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // An outpath must start from a folder of the machine, such as $INSTDIR or a drive.
             AddFiles(a.sections[0], folder, {"lib.dll"}, "bin\\");
             return a;
         },
         "not a folder of the machine"},
        {"an outpath with blanks around it",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // Leading and trailing blanks around an outpath are refused, not trimmed.
             AddFiles(a.sections[0], folder, {"lib.dll"}, " $INSTDIR\\x\\ ");
             return a;
         },
         "blanks around it"},
        // It would get no RMDir: the folders are cut at backslashes.
        {"an outpath with forward slashes",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             AddFiles(a.sections[0], folder, {"lib.dll"}, "$INSTDIR/lib/");
             return a;
         },
         "or a '/'"},
        {"an outpath on a drive",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.uninstaller = true;
             // An outpath on a drive is accepted. The uninstaller deletes the file by its full
             // path but leaves the drive's folders alone.
             AddFiles(a.sections[0], folder, {"lib.dll"}, "C:\\Tools\\");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             EXPECT_TRUE(Has(script, "\tDelete \"C:\\Tools\\lib.dll\"\n"));
             EXPECT_FALSE(Has(script, "RMDir \"C:"));
         }},
        {"a shortcut to a file that is not installed",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // tool.exe is not among the installed files, so the link target fails the check.
             AddLink(a.sections[0], "$DESKTOP\\Tool.lnk", "$INSTDIR\\tool.exe");
             return a;
         },
         "does not install"},
        {"a shortcut to the uninstaller without one",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             AddLink(a.sections[0], "$SMPROGRAMS\\My Application\\Uninstall.lnk",
                     "$INSTDIR\\uninstall.exe");
             return a;
         },
         "does not install"},
        {"a shortcut to a file of a section not in use",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             // The file sits in sections[1], which this set does not use, so the link's target
             // counts as not installed.
             AddFiles(a.sections[1], folder, {"tool.exe"}, "$INSTDIR\\");
             AddLink(a.sections[0], "$DESKTOP\\Tool.lnk", "$INSTDIR\\tool.exe");
             return a;
         },
         "does not install"},
        // Its comment line would end in a backslash and swallow the Delete
        // line after it.
        {"a section titled with a backslash and a blank",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, false);
             a.uninstaller = true;
             // The trailing blank and tab are trimmed from the comment along with the backslash,
             // as the check below shows, so the Delete line stays its own line.
             a.sections[0].title = "Tools\\ \t";
             return a;
         },
         nullptr,
         [](const std::string& script) {
             EXPECT_TRUE(Has(script, "\t; Clean up Tools\n\tDelete \"$INSTDIR\\app.exe\"\n"));
         }},
        // makensis follows ".." from the real folder of the script:
        // work/../fxok is data/fxok there, not home/fxok.
        {"the script saved in a folder reached through a link",
         [](const std::string& folder) {
             std::filesystem::create_directories(folder + "/data/w");
             std::filesystem::create_directories(folder + "/home");
             // home/work points to data/w, so the script saved at home/work/setup.nsi really sits
             // in data/w.
             std::filesystem::create_symlink("../data/w", folder + "/home/work");
             OrvikInstallAnswers a = Defaults();
             a.license_page = true;
             a.license_file = W(folder + "/home/fxok/license.txt");
             WriteFileBytes(folder + "/home/fxok/license.txt", "Use it well.\n");
             a.output_file = W(folder + "/home/fxok/out.exe");
             // Naming the file "fxok/app.exe" below home puts it at home/fxok/app.exe.
             AddFiles(a.sections[0], folder + "/home", {"fxok/app.exe"}, "$INSTDIR\\");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // From data/w, two levels up reach the row folder, and home/fxok/app.exe follows,
             // giving ../../home/fxok/app.exe.
             EXPECT_TRUE(Has(script, "\tFile \"../../home/fxok/app.exe\"\n")) << script;
         },
         true, "home/work/setup.nsi"},
        {"every text holding ${...}, $%...%, $$, $\\ and quotes, Modern UI",
         [](const std::string& folder) { return Expanding(folder, true); }, nullptr,
         [](const std::string& script) {
             // Neither text may be written by just doubling the dollar. The means list below
             // checks what the installer holds instead.
             EXPECT_FALSE(Has(script, "$${NSISDIR}"));
             EXPECT_FALSE(Has(script, "$$%PATH%"));
         },
         true, "setup.nsi",
         {"Built with " + kExpanding, "Core " + kExpanding, "Says " + kExpanding,
          ExpandingName() + " 1.0 " + kExpanding, "Software\\" + ExpandingName(),
          "\\" + ExpandingName() + ".lnk", "\\run ${NSISDIR}.exe"}},
        {"every text holding ${...}, $%...%, $$, $\\ and quotes, classic",
         [](const std::string& folder) { return Expanding(folder, false); }, nullptr, nullptr,
         true, "setup.nsi",
         {"Built with " + kExpanding, "Core " + kExpanding, "Software\\" + ExpandingName(),
          "\\" + ExpandingName() + ".lnk", "\\run ${NSISDIR}.exe"}},
        // The longest texts the fields take, made of the characters whose
        // written form is the widest, stay within makensis's line.
        {"the longest texts of the widest characters",
         [](const std::string& folder) {
             OrvikInstallAnswers a = EverythingOn(folder);
             // Adds whole pieces while the total stays within length. For example, "${" with
             // length 5 gives "${${": 0+2 and 2+2 fit, and 4+2 = 6 does not.
             const auto repeat = [](const std::string& piece, std::size_t length) {
                 std::string text;
                 while (text.size() + piece.size() <= length)
                     text += piece;
                 return W(text);
             };
             a.app_name = repeat("${", kMaxWindowsNameLength);
             a.install_dir = "$PROGRAMFILES\\" + NsisPlainText(a.app_name);
             a.app_version = repeat("${", kMaxScriptText);
             a.branding_text = repeat("$%", kMaxScriptText);
             // Each piece holds a quote as well as "${", so the written title is wider than the
             // typed one.
             a.sections[0].title = repeat("\"${", kMaxScriptText);
             a.sections[0].description = repeat("${", kMaxScriptText);
             a.sections[0].links.Clear();
             a.sections[0].targets.Clear();
             return a;
         }},
        {"the uninstaller removes only the registry values it wrote",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.app_name = "Python";
             a.uninstaller = true;
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // "DeleteRegKey /ifempty HKLM" does not match this text because the flag sits
             // between, so only a full key removal fails here.
             EXPECT_FALSE(Has(script, "DeleteRegKey HKLM"));
             EXPECT_TRUE(Has(script, "\tDeleteRegValue HKLM \"Software\\${APPNAME}\" \"\"\n"));
             EXPECT_TRUE(Has(script, "\tDeleteRegKey /ifempty HKLM \"Software\\${APPNAME}\"\n"));
             // Exactly two named values are removed from the key under Uninstall.
             EXPECT_EQ(2, Count(script, "\tDeleteRegValue HKLM "
                                        "\"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"));
         }},
        // "Tools/Setup" typed as a link name: the link Setup in a folder Tools,
        // which the installer makes and the uninstaller removes.
        {"a link named with a folder",
         [](const std::string& folder) {
             OrvikInstallAnswers a = Plain(folder, true);
             a.uninstaller = true;
             // MakeShortcutLink turns the typed "Tools/Setup" into a link in a Tools folder under
             // the Start menu folder, as the checks below expect.
             AddLink(a.sections[0],
                     Str(MakeShortcutLink("$SMPROGRAMS\\My Application", "Tools/Setup")),
                     "$INSTDIR\\app.exe");
             return a;
         },
         nullptr,
         [](const std::string& script) {
             // CreateDirectory must come directly before CreateShortCut, or the link would have no
             // folder to go into.
             EXPECT_TRUE(Has(script, "\tCreateDirectory \"$SMPROGRAMS\\My Application\\Tools\"\n"
                                     "\tCreateShortCut \"$SMPROGRAMS\\My "
                                     "Application\\Tools\\Setup.lnk\" \"$INSTDIR\\app.exe\"\n"));
             EXPECT_TRUE(Has(script, "\tDelete \"$SMPROGRAMS\\My Application\\Tools\\Setup.lnk\"\n"));
             EXPECT_TRUE(Has(script, "\tRMDir \"$SMPROGRAMS\\My Application\\Tools\"\n"
                                     "\tRMDir \"$SMPROGRAMS\\My Application\"\n"));
         }},
    };
    // Names Windows does not take as a file or folder name, typed as the
    // application name (the install folder, the Start menu folder and the
    // shortcuts), each refused with its reason.
    const struct {
        std::string name;
        const char* reason;
    } names[] = {
        {"AC/DC Player", "may not hold the character '/'"},
        {"AC\\DC Player", "may not hold the character '\\'"},
        {"Player.", "may not end in a blank or a dot"},
        {"Player ", "may not end in a blank or a dot"},
        {"CON", "may not be 'CON'"},
        {"nul.txt", "may not be 'nul.txt'"},
        {"Aux .tar.gz", "may not be 'Aux .tar.gz'"},
        {"COM1", "may not be 'COM1'"},
        {"lpt9.log", "may not be 'lpt9.log'"},
        {std::string(256, 'N'), "may not be longer than 255 characters"},
        {std::string(10000, 'N'), "may not be longer than 255 characters"},
    };
    // Row names keep the first 20 characters, so the 256- and 10000-character names stay readable
    // in the trace.
    for (const auto& n : names)
        rows.push_back({"the application name " + n.name.substr(0, 20),
                        [name = n.name](const std::string& folder) {
                            OrvikInstallAnswers a = Plain(folder, true);
                            a.app_name = W(name);
                            return a;
                        },
                        n.reason});
    // Texts that cannot be written as typed, in each text field.
    const struct {
        // The field name as it appears in the refusal text. The reason strings built below start
        // with it.
        const char* field;
        std::function<void(OrvikInstallAnswers&, const wxString&)> set;
    } fields[] = {
        {"Application Version", [](OrvikInstallAnswers& a, const wxString& t) { a.app_version = t; }},
        {"Branding Text", [](OrvikInstallAnswers& a, const wxString& t) { a.branding_text = t; }},
        {"Component Title",
         [](OrvikInstallAnswers& a, const wxString& t) { a.sections[0].title = t; }},
        {"Component Description",
         [](OrvikInstallAnswers& a, const wxString& t) { a.sections[0].description = t; }},
    };
    // The reasons name their field; they live as long as the rows.
    static std::list<std::string> reasons;
    for (const auto& f : fields) {
        // Two texts per field: one character over kMaxScriptText, and a text ending in "$\\". The
        // second would end a quoted string in an escape.
        const std::pair<wxString, const char*> texts[] = {
            {W(std::string(kMaxScriptText + 1, 'x')), " may hold at most 1024 characters"},
            {"ends in $\\", " may not end in \"$\\\""},
        };
        for (const auto& [text, reason] : texts) {
            reasons.push_back("The " + std::string(f.field) + reason);
            // The row's name is its expected reason, so a failing row shows what it waited for.
            rows.push_back({reasons.back(),
                            [set = f.set, text = text](const std::string& folder) {
                                OrvikInstallAnswers a = Plain(folder, true);
                                set(a, text);
                                return a;
                            },
                            reasons.back().c_str()});
        }
    }
    // A link name holding a character Windows does not allow: the uninstaller
    // would delete with a wildcard, or the link would not be made.
    for (const char* c : {"*", "?", "\"", "<", ">", "|", ":", "\t"}) {
        // The character sits inside the name, for example "Q*bert", so it lands in the middle of
        // the link's file name.
        const std::string name = std::string("Q") + c + "bert";
        rows.push_back({"a link named " + name,
                        [name](const std::string& folder) {
                            OrvikInstallAnswers a = Plain(folder, true);
                            a.uninstaller = true;
                            AddLink(a.sections[0], "$DESKTOP\\" + name + ".lnk",
                                    "$INSTDIR\\app.exe");
                            return a;
                        },
                        c[0] == '\t' ? "a control character (U+0009)" : "holds the character"});
    }
    return rows;
}

const std::vector<Row>& Rows()
{
    // The rows are built once, on first use, and then shared for the rest of the run.
    static const std::vector<Row> rows = MakeRows();
    return rows;
}

// What no script may hold: a comment line that swallows the line after it,
// or an uninstaller line that removes with a wildcard.
void CheckLines(const std::string& script)
{
    // Lines are cut at '\n'. A last line without one is still checked, because end then falls back
    // to the size of the script.
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string::npos)
            end = script.size();
        std::string line = script.substr(start, end - start);
        start = end + 1;
        const std::size_t first = line.find_first_not_of(" \t");
        // Lines that are empty or hold only blanks and tabs are skipped.
        if (first == std::string::npos)
            continue;
        line.erase(line.find_last_not_of(" \t") + 1);
        if (line[first] == ';' || line[first] == '#') {
            EXPECT_NE('\\', line.back()) << line;
        }
        // Only the command word after the leading blanks is compared, so "\tDelete ..." and "RMDir
        // ..." are both caught.
        if (line.compare(first, 7, "Delete ") == 0 || line.compare(first, 6, "RMDir ") == 0) {
            EXPECT_EQ(std::string::npos, line.find_first_of("*?<>|")) << line;
        }
    }
}

TEST(GeneratedScripts, AnswerSetsCompileOrNameTheirReason)
{
    // The test needs a real makensis and fails outright when none is on PATH.
    const wxString makensis = FindExecutableOnPath("makensis");
    ASSERT_FALSE(makensis.empty()) << "makensis is not on PATH";
    int index = 0;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        // index grows for refused rows too, so rowN always matches the row's place in Rows().
        const std::string folder = TestFolder() + "/row" + std::to_string(index++);
        const OrvikInstallAnswers answers = row.answers(folder);
        const wxString problem = FindAnswersProblem(answers);
        if (row.refused) {
            // The refusal only has to contain the row's piece of the reason, not equal it.
            EXPECT_TRUE(Has(Str(problem), row.refused)) << Str(problem);
            continue;
        }
        // An accepted set must have no problem at all. Otherwise the script step below would run
        // on answers the wizard refuses.
        ASSERT_EQ("", Str(problem));

        const std::string script_path = folder + "/" + row.script_name;
        const std::string script =
            Str(OrvikScriptGenerator()
                    .Generate(answers, row.saved ? W(script_path) : wxString())
                    .Joined());
        // The script is written even for unsaved rows, because makensis reads it from disk.
        ASSERT_TRUE(WriteFileBytes(script_path, script));
        CheckLines(script);
        if (row.check)
            row.check(script);

        const std::string log = folder + "/makensis.log";
        // Warnings are errors: a warning names something makensis changed.
        const std::vector<std::string> argv = {Str(makensis), "-V2", "-NOCONFIG", "-O" + log,
                                               "-WX", script_path};
        const auto run = RunCapturingOutput(argv, 120000);
        ASSERT_TRUE(run.has_value());
        EXPECT_FALSE(run->timed_out);
        EXPECT_EQ(0, run->exit_code) << ReadFileBytes(log) << "\n" << script;
        // An output_file starting with "/" is used as is. Any other name is taken relative to the
        // row's folder.
        const wxString output = answers.output_file.StartsWith("/")
                                    ? answers.output_file
                                    : W(folder + "/") + answers.output_file;
        EXPECT_TRUE(IsRegularFile(output)) << ReadFileBytes(log);
        if (!row.means.empty()) {
            // The installer is read only for rows that list texts, since the others may be
            // compressed.
            const std::string installer = ReadFileBytes(Str(output));
            for (const std::string& text : row.means)
                EXPECT_TRUE(InstallerHolds(installer, text)) << text << "\n" << script;
        }
    }
}

} // namespace

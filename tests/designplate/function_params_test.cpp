// Reading a command's parameters from its syntax line and classifying them.
#include "designplate/function_params.h"
#include "designplate/wizard_arguments.h"
#include "editor/api_file.h"
#include "platform/child_process.h"
#include "platform/paths.h"

#include "support/test_env.h"

#include <gtest/gtest.h>

#include <wx/datetime.h>
#include <wx/filename.h>

#include <clocale>
#include <cstdlib>

#include <string>
#include <vector>

namespace {

// Answers the parser's questions about the script with fixed lists. The labels carry the line they
// were asked for, so "done7;retry;" in a test proves that the line given to SetEditor reached the
// lookup.
class FakeLists : public OrvikScriptLists {
public:
    // kVariables begins with this same "$myvar;", so the variable popups expected below put the
    // script's own variables ahead of the built-in ones.
    wxString GetVariableNames() const override { return "$myvar;"; }
    wxString GetFunctionNames() const override { return ".onInit;Helper;"; }
    wxString GetBlockLabels(int line) const override
    {
        return wxString::Format("done%d;retry;", line);
    }
};

// One row of a parsed command in plain types, so a whole list of rows is compared with a single
// EXPECT_EQ; the defaulted == compares every field, the options text included.
struct Param {
    std::string name;
    int level;
    bool optional;
    int value_kind;
    int select_kind;
    std::string options;

    bool operator==(const Param&) const = default;
};

// Lets gtest print a failing Param field by field rather than as raw bytes.
std::ostream& operator<<(std::ostream& out, const Param& p)
{
    return out << "{" << p.name << ", level " << p.level << ", optional " << p.optional
               << ", value " << p.value_kind << ", select " << p.select_kind << ", \"" << p.options
               << "\"}";
}

// Reads rows 0 to GetCount()-1 through the getters, in order, so a row out of place fails the
// comparison as well as a wrong one.
std::vector<Param> Params(const OrvikFunctionParams& params)
{
    std::vector<Param> list;
    for (int i = 0; i < params.GetCount(); ++i)
        list.push_back({params.GetParamName(i).utf8_string(), params.GetLevel(i),
                        params.IsOptional(i), params.GetValueKind(i), params.GetSelectKind(i),
                        params.GetOptions(i).utf8_string()});
    return list;
}

// Only the names, for tests about how a syntax line splits into rows.
std::vector<std::string> Names(const OrvikFunctionParams& params)
{
    std::vector<std::string> names;
    for (int i = 0; i < params.GetCount(); ++i)
        names.push_back(params.GetParamName(i).utf8_string());
    return names;
}

// Builds the rows from a whole syntax line. The command name is the text before the first blank
// and the first newline: "X a [b]" gives "X", and a bare "X" stays "X". The lists are set before
// ParseSyntax because popups for labels and functions are filled from them. EXPECT rather than
// ASSERT lets the caller still check the rows, and the syntax is printed to name the failing case.
OrvikFunctionParams Parse(const wxString& syntax, const OrvikScriptLists* lists = nullptr,
                          int line = 0)
{
    // Starting at a count of 0 leaves the rows to ParseSyntax. The constructor clamps its count:
    // 99 becomes kMaxParams and -3 becomes 0, as the refusal test shows.
    OrvikFunctionParams params(syntax.BeforeFirst(' ').BeforeFirst('\n'), 0);
    params.SetEditor(lists, line);
    EXPECT_TRUE(params.ParseSyntax(syntax)) << syntax;
    return params;
}

// What a variable popup offers with FakeLists: the script's "$myvar" first, then the registers and
// built-in paths, with no semicolon after the last.
const std::string kVariables =
    "$myvar;$0;$1;$2;$3;$4;$5;$6;$7;$8;$9;$R0;$R1;$R2;$R3;$R4;$R5;$R6;$R7;$R8;$R9;$INSTDIR;"
    "$OUTDIR;$CMDLINE;$LANGUAGE";

} // namespace

// Each case gives a syntax line and the names and levels of the rows it must yield. Each bracket
// opened goes one deeper than the last, even after a closed one, so "[b] [c]" gives 1 then 2, and
// "[flags] verb file [more]" gives 1, 0, 0, 2, while a bare word is 0. In "[a] un. un. b [c]" the
// row c lands at 1, not at 2 as it would after "[a]" alone.
TEST(FunctionParams, BracketsGiveDeeperLevelsAndPrefixesAreNoParameters)
{
    struct Case {
        const char* syntax;
        std::vector<std::string> names;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {"X a [b] [c]", {"a", "b", "c"}, {0, 1, 2}},
        {"X [un.]name", {"name"}, {0}},
        {"X [-]name more", {"name", "more"}, {0, 0}},
        // A word outside every bracket is required, whatever came before.
        {"X a [b [c]] d", {"a", "b", "c", "d"}, {0, 1, 2, 0}},
        {"X [flags] verb file [more]", {"flags", "verb", "file", "more"}, {1, 0, 0, 2}},
        // Alternatives after a bar are not offered, but a language string is
        // one parameter, blanks and all.
        {"X a | b c", {"a"}, {0}},
        {"X a | $(lang string) c", {"a", "$(lang string)"}, {0, 0}},
        // An unclosed language string ends with its line.
        {"X a$(unclosed b", {"$(unclosed b"}, {0}},
        {"X a$(unclosed b\nc) d", {"$(unclosed b"}, {0}},
        // Only the first line is read; a bar is never a parameter.
        {"X a b\nmore words [here]", {"a", "b"}, {0, 0}},
        {"X a |\nb", {"a"}, {0}},
        {"X a |", {"a"}, {0}},
        {"X [a |] b", {"a"}, {1}},
        // Prefixes outside brackets never take the level below 0.
        {"X un. a", {"a"}, {0}},
        {"X [a] un. un. b [c]", {"a", "b", "c"}, {1, 0, 1}},
        {"X", {}, {}},
        {"X ", {}, {}},
        // Ten at most.
        {"X a b c d e f g h i j k l",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         std::vector<int>(10, 0)},
    };
    // Each syntax is parsed afresh, and both checks print the syntax so a failing case can be
    // found among the many.
    for (const Case& c : cases) {
        const OrvikFunctionParams params = Parse(c.syntax);
        EXPECT_EQ(c.names, Names(params)) << c.syntax;
        std::vector<int> levels;
        for (int i = 0; i < params.GetCount(); ++i)
            levels.push_back(params.GetLevel(i));
        EXPECT_EQ(c.levels, levels) << c.syntax;
    }
}

// MessageBox is read by its own rule. "[/SD return]" takes kLevelMessageBoxDefault instead of a
// bracket level, and the brackets after it count from 1 again, so the two return checks cascade at
// 1 and 2. The second line is dropped like any other. A switch's option is its own text, so
// choosing it writes the switch.
TEST(FunctionParams, MessageBoxDefaultGroupAndTheCascadeAfterIt)
{
    const OrvikFunctionParams params =
        Parse("MessageBox mb_option_list messagebox_text [/SD return] [return_check jumpto "
              "[return_check_2 jumpto_2]]\nSecond line [ignored]");
    // The choices of each return check: the button ids and then 0. The silent default below gets
    // the same list without the final 0.
    const std::string returns = "IDOK;IDYES;IDNO;IDABORT;IDRETRY;IDCANCEL;IDIGNORE;0";
    const std::vector<Param> expected = {
        {"mb_option_list", 0, false, kValuePlain, kSelectNone, ""},
        {"messagebox_text", 0, false, kValueQuoted, kSelectNone, ""},
        {"/SD", kLevelMessageBoxDefault, true, kValueSwitch, kSelectNone, "/SD"},
        // The silent default cannot be 0.
        {"return", kLevelMessageBoxDefault, true, kValuePlain, kSelectOption,
         "IDOK;IDYES;IDNO;IDABORT;IDRETRY;IDCANCEL;IDIGNORE"},
        {"return_check", 1, true, kValuePlain, kSelectOption, returns},
        {"jumpto", 1, true, kValuePlain, kSelectNone, ""},
        {"return_check_2", 2, true, kValuePlain, kSelectOption, returns},
        {"jumpto_2", 2, true, kValuePlain, kSelectNone, ""},
    };
    EXPECT_EQ(expected, Params(params));
    // Elsewhere "[/" opens no level of its own.
    const OrvikFunctionParams other = Parse("Other a [/SD b] c");
    EXPECT_EQ((std::vector<std::string>{"a", "/SD", "b", "c"}), Names(other));
    EXPECT_EQ(0, other.GetLevel(1));
    EXPECT_EQ(0, other.GetLevel(3));
}

// Outside brackets "/REGEDIT5" is required and gets kLevelNone, so it is written every time; the
// bracketed switches stay optional.
TEST(FunctionParams, ASwitchOutsideBracketsIsAlwaysWritten)
{
    const OrvikFunctionParams params = Parse("WriteRegMultiStr /REGEDIT5 rootkey [/x] [/y z]");
    // ASSERT because the checks below index straight into the rows.
    ASSERT_EQ((std::vector<std::string>{"/REGEDIT5", "rootkey", "/x", "/y", "z"}), Names(params));
    EXPECT_FALSE(params.IsOptional(0));
    EXPECT_EQ(kLevelNone, params.GetLevel(0));
    EXPECT_TRUE(params.IsOptional(2));
    EXPECT_TRUE(params.IsOptional(3));
}

// For a few commands the rows come from a list kept for that command rather than from the syntax.
// File keeps the first form's switches and one file-list row, and drops "/x", the "[...]" repeats
// and the "/oname" form. SectionIn gets a required index and an "RO" switch. InstallColors gets
// "/windows" at kLevelOtherForm and two required colour pickers.
TEST(FunctionParams, FixedListsWhateverTheSyntaxSays)
{
    const OrvikFunctionParams file = Parse("File [/nonfatal] [/a] ([/r] [/x filespec [...]] "
                                           "filespec [...] | /oname=file.dat infile.dat)");
    const std::vector<Param> expected_file = {
        {"/nonfatal", kLevelNone, true, kValueSwitch, kSelectNone, "/nonfatal"},
        {"/a", kLevelNone, true, kValueSwitch, kSelectNone, "/a"},
        {"/r", kLevelNone, true, kValueSwitch, kSelectNone, "/r"},
        {"filespec", 0, false, kValueFileList, kSelectFileListMenu, ""},
    };
    EXPECT_EQ(expected_file, Params(file));

    // makensis refuses a bare SectionIn: the index is required.
    const OrvikFunctionParams section_in = Parse("SectionIn InstTypeIdx [InstTypeIdx [...]]");
    const std::vector<Param> expected_section_in = {
        {"insttype_index's", 0, false, kValuePlain, kSelectNone, ""},
        {"read-only section", kLevelNone, true, kValueSwitch, kSelectNone, "RO"},
    };
    EXPECT_EQ(expected_section_in, Params(section_in));

    // makensis takes "/windows" alone, or two colours: "/windows" is the
    // other form, both colours are required without it.
    const OrvikFunctionParams colours = Parse("InstallColors (/windows | (fg bg))");
    const std::vector<Param> expected_colours = {
        {"/windows", kLevelOtherForm, true, kValueSwitch, kSelectNone, "/windows"},
        {"foreground_color", 0, false, kValuePlain, kSelectColour, ""},
        {"background_color", 0, false, kValuePlain, kSelectColour, ""},
    };
    EXPECT_EQ(expected_colours, Params(colours));

    struct Case {
        const char* name;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"!else", {"ifdef|ifndef|ifmacrodef|ifmacrondef", "symbols"}},
        {"!insertmacro", {"macro_name", "parameters"}},
        {"SpaceTexts", {"required_text", "available_text"}},
        {"InstallColors", {"/windows", "foreground_color", "background_color"}},
        {"BGGradient", {"top_color", "bottom_color", "text_color"}},
        {"UninstPage",
         {"custom|license|components|directory|instfiles|uninstConfirm",
          "custom_creator_function / pre_function", "custom_leave_function / show_function",
          "custom_caption / leave_function"}},
        {"ReserveFile", {"/nonfatal", "/r", "file"}},
    };
    // The rows are chosen by the name given to the constructor, and the words after it are
    // ignored, so " whatever [it] says" changes nothing.
    for (const Case& c : cases) {
        OrvikFunctionParams params(c.name, 0);
        EXPECT_TRUE(params.ParseSyntax(wxString(c.name) + " whatever [it] says"));
        EXPECT_EQ(c.names, Names(params)) << c.name;
    }
    // The page list's alternatives become the choices of one popup.
    OrvikFunctionParams page("Page", 0);
    ASSERT_TRUE(page.ParseSyntax("Page"));
    EXPECT_EQ("custom;license;components;directory;instfiles;uninstConfirm", page.GetOptions(0));
    EXPECT_EQ(kSelectOption, page.GetSelectKind(0));
}

// These four commands have no wizard: ParseSyntax returns false and adds no row. FileErrorText
// keeps only its first row, named plainly "text" without the parenthesized note.
TEST(FunctionParams, CommandsWithoutAWizardAndTheFileErrorTextCut)
{
    for (const char* name : {"DirShow", "LangStringUP", "SubSection", "UninstallExeName"}) {
        OrvikFunctionParams params(name, 0);
        EXPECT_FALSE(params.ParseSyntax(wxString(name) + " a b")) << name;
        EXPECT_EQ(0, params.GetCount());
    }
    const OrvikFunctionParams cut =
        Parse("FileErrorText [text (can contain $0)] [text without ignore (can contain $0)]");
    EXPECT_EQ(1, cut.GetCount());
    EXPECT_EQ("text", cut.GetParamName(0));
}

// Each case adds one token with AddParameter at level 0 to an empty set named after the command. A
// row's kind depends on the token and, for some tokens, on the command: "showmode" offers three
// modes to CreateShortcut and eight to ExecShellWait, and "index" offers variables only to
// ReadRegStr.
TEST(FunctionParams, ClassificationByName)
{
    FakeLists lists;
    const std::string folders =
        "$INSTDIR;$OUTDIR;$PROGRAMFILES;$COMMONFILES;$DESKTOP;$EXEDIR;${NSISDIR};$WINDIR;$SYSDIR;"
        "$TEMP;$STARTMENU;$SMPROGRAMS;$SMSTARTUP;$QUICKLAUNCH;$DOCUMENTS;$SENDTO;$RECENT;"
        "$FAVORITES;$MUSIC;$PICTURES;$VIDEOS;$NETHOOD;$FONTS;$TEMPLATES;$APPDATA;$PRINTHOOD;"
        "$INTERNET_CACHE;$COOKIES;$HISTORY;Browse Folder...;$PROFILE;$ADMINTOOLS;$RESOURCES;"
        "$RESOURCES_LOCALIZED;$CDBURN_AREA;$HWNDPARENT;$PLUGINSDIR;";
    const wxString year = wxDateTime::Now().Format("%Y");
    const std::string copyright =
        wxString::Format(L"\u00A9%s ;\u00A9 %s ;", year, year).utf8_string();
    struct Case {
        const char* command;
        const char* token;
        Param expected;
    };
    const Case cases[] = {
        {"X",
         "/TRIM(LEFT|RIGHT|CENTER)",
         {"/TRIM(LEFT|RIGHT|CENTER)", -1, true, kValuePlain, kSelectOption,
          "/TRIMLEFT;/TRIMRIGHT;/TRIMCENTER"}},
        {"X",
         "(a|b|dlg_id)",
         {"Select option: (a|b|dlg_id)", 0, false, kValuePlain, kSelectOption,
          "a;b;IDD_LICENSE;IDD_DIR;IDD_SELCOM;IDD_INST;IDD_INSTFILES;IDD_UNINST;IDD_VERIFY"}},
        // The show modes each command takes; ShowWindow wants the numbers
        // WinMessages.nsh names.
        {"ShowWindow",
         "show_state",
         {"show_state", 0, false, kValuePlain, kSelectOption,
          "${SW_HIDE};${SW_SHOWNORMAL};${SW_SHOWMINIMIZED};${SW_SHOWMAXIMIZED};${SW_MAXIMIZE};"
          "${SW_SHOWNOACTIVATE};${SW_SHOW};${SW_MINIMIZE};${SW_SHOWMINNOACTIVE};${SW_SHOWNA};"
          "${SW_RESTORE};${SW_SHOWDEFAULT};${SW_FORCEMINIMIZE}"}},
        {"CreateShortcut",
         "showmode",
         {"showmode", 0, false, kValuePlain, kSelectOption,
          "SW_SHOWNORMAL;SW_SHOWMAXIMIZED;SW_SHOWMINIMIZED"}},
        {"ExecShellWait",
         "showmode",
         {"showmode", 0, false, kValuePlain, kSelectOption,
          "SW_SHOWDEFAULT;SW_SHOWNORMAL;SW_SHOWMAXIMIZED;SW_SHOWMINIMIZED;SW_HIDE;SW_SHOW;"
          "SW_SHOWMINNOACTIVE;SW_SHOWNA"}},
        {"!if",
         "comparison",
         {"comparison", 0, false, kValuePlain, kSelectOption,
          "==;!=;S==;S!=;=;<>;<=;<;>;>=;&;&&;||"}},
        {"!system", "comparison", {"comparison", 0, false, kValuePlain, kSelectOption, "=;<>;<;>"}},
        {"X",
         "rootkey",
         {"rootkey", 0, false, kValuePlain, kSelectOption,
          "Browse Registry...;HKEY_CLASSES_ROOT;HKEY_LOCAL_MACHINE;HKEY_CURRENT_USER;HKEY_USERS;"
          "HKEY_CURRENT_CONFIG;HKEY_DYN_DATA;HKEY_PERFORMANCE_DATA"}},
        {"Call",
         "function_name",
         {"function_name", 0, false, kValuePlain, kSelectOption, ".onInit;Helper;"}},
        // In "Function" itself the name is a new one: quoted by its name.
        {"Function", "function_name", {"function_name", 0, false, kValueQuoted, kSelectNone, ""}},
        {"Goto", "label", {"label", 0, false, kValuePlain, kSelectOption, "done7;retry;"}},
        {"IfErrors",
         "jump_if_errors",
         {"jump_if_errors", 0, false, kValuePlain, kSelectOption, "done7;retry;"}},
        {"X", "directory_page", {"directory_page", 0, false, kValueQuoted, kSelectNone, ""}},
        // A folder may hold blanks.
        {"X", "output_path", {"output_path", 0, false, kValueQuoted, kSelectOption, folders}},
        {"ReadRegStr", "index", {"index", 0, false, kValuePlain, kSelectOption, kVariables}},
        {"X", "index", {"index", 0, false, kValuePlain, kSelectNone, ""}},
        {"X",
         "$(user_var: output)",
         {"$(user_var: output)", 0, false, kValuePlain, kSelectOption, kVariables}},
        {"X", "str", {"str", 0, false, kValueQuoted, kSelectOption, kVariables}},
        {"InstProgressFlags",
         "...",
         {"...", 0, false, kValuePlain, kSelectOption, "smooth;colored"}},
        {"SetFileAttributes",
         "...",
         {"attributes", 0, false, kValuePlain, kSelectOptionAppend,
          "NORMAL;ARCHIVE;HIDDEN;OFFLINE;READONLY;SYSTEM;TEMPORARY"}},
        {"X",
         "dialog",
         {"dialog", 0, false, kValuePlain, kSelectOption, "$HWNDPARENT;" + kVariables}},
        {"X",
         "installer_text",
         {"installer_text", 0, false, kValueQuoted, kSelectOption, copyright}},
        {"X",
         "OP",
         {"OP", 0, false, kValuePlain, kSelectOption, "+;-;*;/;%;|;&;^;~;!;||;&&;<<;>>"}},
        {"X",
         "none|bg_color",
         {"none|bg_color", 0, false, kValuePlain, kSelectOption, "none;Select Color..."}},
        {"X", "foreground_color", {"foreground_color", 0, false, kValuePlain, kSelectColour, ""}},
        {"X",
         "top_color",
         {"top_color", 0, false, kValuePlain, kSelectOption, "off;Select Color..."}},
        {"X", "text_color", {"text_color", 0, false, kValuePlain, kSelectColour, ""}},
        {"X", "background_color", {"background_color", 0, false, kValuePlain, kSelectColour, ""}},
        {"X",
         "install_type_name",
         {"install_type_name", 0, false, kValueQuoted, kSelectOption,
          "/NOCUSTOM;/CUSTOMSTRING=;/COMPONENTSONLYONCUSTOM"}},
        {"X",
         "dll_path_on_target.dll",
         {"dll_path_on_target.dll", 0, false, kValueQuoted, kSelectOpenFile, ""}},
        {"X", "base_dir", {"base_dir", 0, false, kValueQuoted, kSelectDirectory, ""}},
        {"X", "filespec", {"filespec", 0, false, kValueQuoted, kSelectOpenFile, ""}},
        {"X",
         "uninstall_exe_name",
         {"uninstall_exe_name", 0, false, kValueQuoted, kSelectOpenFile, ""}},
        {"X", "icon.ico", {"icon.ico", 0, false, kValueQuoted, kSelectOpenFile, ""}},
        {"X", "parameters", {"parameters", 0, false, kValueQuoted, kSelectNone, ""}},
        // A macro's parameters are several words.
        {"!insertmacro", "parameters", {"parameters", 0, false, kValuePlain, kSelectNone, ""}},
        // Free text that may hold blanks.
        {"X", "comment", {"comment", 0, false, kValueQuoted, kSelectNone, ""}},
        {"X", "WindowTitle", {"WindowTitle", 0, false, kValueQuoted, kSelectNone, ""}},
        {"X", "font_face", {"font_face", 0, false, kValueQuoted, kSelectNone, ""}},
        {"X", "Caption", {"Caption", 0, false, kValuePlain, kSelectNone, ""}},
        {"X", "MyText", {"MyText", 0, false, kValueQuoted, kSelectNone, ""}},
        {"X", "subkey", {"subkey", 0, false, kValueQuoted, kSelectNone, ""}},
        {"X", "/REBOOTOK", {"/REBOOTOK", -1, true, kValueSwitch, kSelectNone, "/REBOOTOK"}},
        {"X", "/x", {"/x", 0, true, kValueSwitch, kSelectNone, "/x"}},
        {"X", "!", {"!", -1, true, kValueSwitch, kSelectNone, "!"}},
        // A switch in one of a few forms offers each in full; one with a
        // value of the user's is typed.
        {"X",
         "/CHARSET=(ACP|UTF8)",
         {"/CHARSET=(ACP|UTF8)", -1, true, kValuePlain, kSelectOption,
          "/CHARSET=ACP;/CHARSET=UTF8"}},
        {"X",
         "/RESIZETOFIT(|WIDTH)",
         {"/RESIZETOFIT(|WIDTH)", -1, true, kValuePlain, kSelectOption,
          "/RESIZETOFIT;/RESIZETOFITWIDTH"}},
        {"X", "/LANG=lang_id", {"/LANG=lang_id", -1, true, kValuePlain, kSelectNone, ""}},
        {"X", "anything", {"anything", 0, false, kValuePlain, kSelectNone, ""}},
    };
    for (const Case& c : cases) {
        OrvikFunctionParams params(c.command, 0);
        params.SetEditor(&lists, 7);
        ASSERT_TRUE(params.AddParameter(c.token, 0));
        EXPECT_EQ(std::vector<Param>{c.expected}, Params(params)) << c.command << " " << c.token;
    }
}

// A set made with an empty name reports "ERROR". An empty token and a lone ")" are refused, and
// level 2 makes a row optional. Setters beyond the count return false, and a getter beyond it
// returns an empty name. The loop then fills the set to kMaxParams, so the next token is refused
// and the count stays at the limit.
TEST(FunctionParams, RefusedParametersAndSettersBeyondTheCount)
{
    OrvikFunctionParams params("", 0);
    EXPECT_EQ("ERROR", params.GetName());
    EXPECT_FALSE(params.AddParameter("", 0));
    EXPECT_FALSE(params.AddParameter(")", 0));
    EXPECT_TRUE(params.AddParameter("a", 2));
    EXPECT_TRUE(params.IsOptional(0));
    EXPECT_FALSE(params.SetParamName(1, "b"));
    EXPECT_FALSE(params.SetOptions(-1, "b"));
    EXPECT_TRUE(params.SetParamName(0, "renamed"));
    EXPECT_TRUE(params.SetValueKind(0, kValueQuoted));
    EXPECT_TRUE(params.SetOptional(0, false));
    EXPECT_TRUE(params.SetSelectKind(0, kSelectColour));
    EXPECT_EQ("renamed", params.GetParamName(0));
    EXPECT_EQ("", params.GetParamName(1));
    EXPECT_FALSE(params.IsOptional(0));
    EXPECT_EQ(kValueQuoted, params.GetValueKind(0));
    EXPECT_EQ(kSelectColour, params.GetSelectKind(0));
    for (int i = 1; i < OrvikFunctionParams::kMaxParams; ++i)
        EXPECT_TRUE(params.AddParameter("p", 0));
    EXPECT_FALSE(params.AddParameter("eleventh", 0));
    EXPECT_EQ(OrvikFunctionParams::kMaxParams, params.GetCount());
    EXPECT_EQ(OrvikFunctionParams::kMaxParams, OrvikFunctionParams("X", 99).GetCount());
    EXPECT_EQ(0, OrvikFunctionParams("X", -3).GetCount());
}

// FirstOption picks a row and returns its first choice; NextOption walks on from there with a
// cursor held by the object, so FirstOption on another row restarts it. "a;b;;c" yields a, b, ""
// and then c: the empty choice comes back like any other, and only past the end do the calls keep
// returning "". A row beyond the count gives "" at once.
TEST(FunctionParams, OptionsIterateUpToAnEmptyChoice)
{
    OrvikFunctionParams params("X", 2);
    ASSERT_TRUE(params.SetOptions(0, "a;b;;c"));
    ASSERT_TRUE(params.SetOptions(1, "single"));
    EXPECT_EQ("a", params.FirstOption(0));
    EXPECT_EQ("b", params.NextOption());
    EXPECT_EQ("", params.NextOption()); // the empty choice ends the list for callers
    EXPECT_EQ("c", params.NextOption());
    EXPECT_EQ("", params.NextOption());
    EXPECT_EQ("", params.NextOption());
    EXPECT_EQ("single", params.FirstOption(1));
    EXPECT_EQ("", params.NextOption());
    EXPECT_EQ("", params.FirstOption(2));
    EXPECT_EQ("", params.NextOption());

    // A copy iterates afresh and keeps no script.
    params.FirstOption(0);
    // NextOption on the copy returns "" at once, even though the original stood after its first
    // choice, and FirstOption then works as usual. Assignment behaves the same way, while the
    // options text itself is carried over.
    OrvikFunctionParams copy = params;
    EXPECT_EQ("", copy.NextOption());
    EXPECT_EQ("a", copy.FirstOption(0));
    copy = params;
    EXPECT_EQ("", copy.NextOption());
    EXPECT_EQ(params.GetOptions(0), copy.GetOptions(0));
}

// Loads the command list kept with the tests and parses each command's call tip with the fake
// lists. Commands without a wizard fail ParseSyntax and are skipped. For the rest, each row must
// have a name, a level from kLevelOtherForm to 10, and value and select kinds from the sets
// listed. with_wizard counts the commands that gave at least one row and must exceed 150, so a
// parser that quietly returns nothing fails.
TEST(FunctionParams, EveryCommandOfTheApiFileParses)
{
    OrvikApiFile api;
    wxString error;
    ASSERT_TRUE(api.Load(std::string(ORVIK_TEST_SOURCE_DIR) + "/data/nsis.api", &error)) << error;
    ASSERT_GT(api.GetCommandWords().size(), 200u);
    FakeLists lists;
    int with_wizard = 0;
    for (const wxString& command : api.GetCommandWords()) {
        OrvikFunctionParams params(command, 0);
        params.SetEditor(&lists, 0);
        // The call tip found for the command word is the syntax line the parser reads.
        if (!params.ParseSyntax(api.GetCallTip(api.FindEntry(command))))
            continue;
        with_wizard += params.GetCount() > 0;
        for (int i = 0; i < params.GetCount(); ++i) {
            const wxString where = command + " #" + wxString::Format("%d", i);
            EXPECT_FALSE(params.GetParamName(i).empty()) << where;
            EXPECT_TRUE(params.GetLevel(i) >= kLevelOtherForm && params.GetLevel(i) <= 10) << where;
            const int value = params.GetValueKind(i);
            EXPECT_TRUE(value == 0 || value == 1 || value == 2 || value == 4) << where;
            const int select = params.GetSelectKind(i);
            EXPECT_TRUE(select == 0 || select == 1 || select == 2 || select == 3 || select == 5 ||
                        select == 7 || select == 8)
                << where;
            // A popup always has something to offer.
            if (select == kSelectOption || select == kSelectOptionAppend) {
                // FirstOption is used because an empty first choice would leave the popup showing
                // nothing.
                EXPECT_FALSE(params.FirstOption(i).empty()) << where;
            }
        }
    }
    EXPECT_GT(with_wizard, 150);
}

namespace {

// The character classes of a Turkish locale, built into `folder`; false
// when this system cannot build it.
bool MakeTurkishCtype(const std::string& folder)
{
    // Needs both localedef and the tr_TR locale source; if either is missing the test is skipped
    // rather than failed.
    const wxString localedef = FindExecutableOnPath("localedef");
    if (localedef.empty() || !wxFileName::FileExists("/usr/share/i18n/locales/tr_TR"))
        return false;
    // The source defines only LC_CTYPE, copied from tr_TR, which is all the case-mapping checks
    // need.
    const std::string source = folder + "/tr_ctype";
    if (!orvik_test::WriteFileBytes(source, "LC_CTYPE\ncopy \"tr_TR\"\nEND LC_CTYPE\n"))
        return false;
    // Only LC_CTYPE is defined, so localedef warns about the rest and says
    // so in its exit code; the character classes are written all the same.
    RunCapturingOutput(
        {localedef.utf8_string(), "-c", "-i", source, "-f", "UTF-8", folder + "/tr_TR.UTF-8"},
        120000);
    // Success is judged by the compiled file rather than by localedef's exit code, for the reason
    // given above.
    return wxFileName::FileExists(wxString::FromUTF8(folder + "/tr_TR.UTF-8/LC_CTYPE"));
}

// The Turkish character classes for the life of the object.
class TurkishCtype {
public:
    // Saves the current LC_CTYPE name as a string, because the pointer setlocale returns may be
    // overwritten by the next call. LOCPATH is set before setlocale so that the C library looks
    // for the locale in the given folder. ok() is false when it is not found there.
    explicit TurkishCtype(const std::string& folder)
    {
        const char* old = std::setlocale(LC_CTYPE, nullptr);
        m_old = old ? old : "C";
        ::setenv("LOCPATH", folder.c_str(), 1);
        m_ok = std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr;
    }
    // Puts the saved LC_CTYPE back and drops LOCPATH, so later tests run under the old character
    // classes.
    ~TurkishCtype()
    {
        std::setlocale(LC_CTYPE, m_old.c_str());
        ::unsetenv("LOCPATH");
    }
    bool ok() const { return m_ok; }

private:
    std::string m_old;
    bool m_ok = false;
};

} // namespace

// Under a Turkish locale "I" lowers to a dotless i; command and parameter
// names still compare by their ASCII letters.
TEST(FunctionParams, NamesCompareTheSameInATurkishLocale)
{
    // The locale is built under the test folder; GTEST_SKIP ends the test when it cannot be built.
    const std::string folder = orvik_test::TestFolder() + "/locale";
    if (!MakeTurkishCtype(folder))
        GTEST_SKIP() << "no Turkish locale can be built here";
    TurkishCtype turkish(folder);
    // The guard lives until the end of the test, since every check below needs the Turkish
    // classes.
    ASSERT_TRUE(turkish.ok());
    // The trap is there.
    ASSERT_EQ(wxString::FromUTF8("\xc4\xb1"), wxString("I").Lower());

    // SectionIn's fixed list, the commands without a wizard, FileErrorText's
    // cut, a macro's parameters, and text by its name.
    const OrvikFunctionParams section_in = Parse("SectionIn InstTypeIdx [InstTypeIdx [...]]");
    EXPECT_EQ("read-only section", section_in.GetParamName(1));
    OrvikFunctionParams obsolete("UninstallExeName", 0);
    EXPECT_FALSE(obsolete.ParseSyntax("UninstallExeName "));
    // Upper-case names still hit the lower-case rules. "!INSERTMACRO" takes the macro's fixed
    // rows, whose second row is plain, and MY_TITLE and IN_TEXT are taken as text and quoted.
    EXPECT_EQ(kValuePlain, Parse("!INSERTMACRO whatever").GetValueKind(1));
    EXPECT_EQ(kValueQuoted, Parse("X MY_TITLE").GetValueKind(0));
    EXPECT_EQ(kValueQuoted, Parse("X IN_TEXT").GetValueKind(0));
    // An empty "PARAMETERS" row is still two quotes, not an error.
    const OrvikWizardCommand command =
        BuildWizardCommand("X", {{true, kValueQuoted, "PARAMETERS", ""}});
    // error_row stays 0, and the quoted empty value is written as a pair of quotes after the name.
    EXPECT_EQ(0, command.error_row);
    EXPECT_EQ("X \"\"", command.text);
}

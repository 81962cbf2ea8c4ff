/*
 * Describes the arguments of one script command: its name, a count, and per-slot arrays of names,
 * optional flags, value kinds (how a value is written), select kinds (how a value is picked),
 * levels and option lists. ParseSyntax reads the first line of the command's syntax, or uses a
 * fixed list for a few commands, and hands each word to AddParameter. AddParameter sets the slot's
 * level and optional flag, then calls Classify, which chooses the kinds and options from the word
 * and the command name. Classify reads the script lists and line given by SetEditor at that
 * moment, so SetEditor has to come before parsing. FirstOption and NextOption then walk one slot's
 * ";"-separated options using a cursor kept in the object.
 */
#include "designplate/function_params.h"

#include "common/string_utils.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/intl.h>

#include <algorithm>

namespace {

// The registers and the variables every script has, after the script's own.
constexpr const char kBuiltInVariables[] =
    "$0;$1;$2;$3;$4;$5;$6;$7;$8;$9;$R0;$R1;$R2;$R3;$R4;$R5;$R6;$R7;$R8;$R9;$INSTDIR;$OUTDIR;"
    "$CMDLINE;$LANGUAGE";

// "Browse Folder..." is a command of the option popup, not a value; it
// stands between $HISTORY and $PROFILE.
constexpr const char kFolderChoices[] =
    "$INSTDIR;$OUTDIR;$PROGRAMFILES;$COMMONFILES;$DESKTOP;$EXEDIR;${NSISDIR};$WINDIR;$SYSDIR;"
    "$TEMP;$STARTMENU;$SMPROGRAMS;$SMSTARTUP;$QUICKLAUNCH;$DOCUMENTS;$SENDTO;$RECENT;$FAVORITES;"
    "$MUSIC;$PICTURES;$VIDEOS;$NETHOOD;$FONTS;$TEMPLATES;$APPDATA;$PRINTHOOD;$INTERNET_CACHE;"
    "$COOKIES;$HISTORY;Browse Folder...;$PROFILE;$ADMINTOOLS;$RESOURCES;$RESOURCES_LOCALIZED;"
    "$CDBURN_AREA;$HWNDPARENT;$PLUGINSDIR;";

// The show modes each command takes: makensis knows three names for a
// shortcut and eight for ExecShell; ShowWindow takes the number, which
// WinMessages.nsh defines under these names (a bare name would read as 0).
constexpr const char kShortcutShowModes[] = "SW_SHOWNORMAL;SW_SHOWMAXIMIZED;SW_SHOWMINIMIZED";
constexpr const char kShellShowModes[] =
    "SW_SHOWDEFAULT;SW_SHOWNORMAL;SW_SHOWMAXIMIZED;SW_SHOWMINIMIZED;SW_HIDE;SW_SHOW;"
    "SW_SHOWMINNOACTIVE;SW_SHOWNA";
constexpr const char kWindowShowModes[] =
    "${SW_HIDE};${SW_SHOWNORMAL};${SW_SHOWMINIMIZED};${SW_SHOWMAXIMIZED};${SW_MAXIMIZE};"
    "${SW_SHOWNOACTIVATE};${SW_SHOW};${SW_MINIMIZE};${SW_SHOWMINNOACTIVE};${SW_SHOWNA};"
    "${SW_RESTORE};${SW_SHOWDEFAULT};${SW_FORCEMINIMIZE}";

// Comparisons: of an !if, and of the exit code of a command run while
// compiling.
constexpr const char kIfComparisons[] = "==;!=;S==;S!=;=;<>;<=;<;>;>=;&;&&;||";
// Used for every "comparison" word of a command other than !if.
constexpr const char kExitCodeComparisons[] = "=;<>;<;>";

// Given to the root_key and rootkey words; like "Browse Folder..." in kFolderChoices, its first
// entry is not a key name.
constexpr const char kRootKeys[] =
    "Browse Registry...;HKEY_CLASSES_ROOT;HKEY_LOCAL_MACHINE;HKEY_CURRENT_USER;HKEY_USERS;"
    "HKEY_CURRENT_CONFIG;HKEY_DYN_DATA;HKEY_PERFORMANCE_DATA";

// Given only to the modeflag word, with the append select kind rather than the plain option kind.
constexpr const char kMessageBoxFlags[] =
    "MB_ABORTRETRYIGNORE;MB_OK;MB_OKCANCEL;MB_RETRYCANCEL;MB_YESNO;MB_YESNOCANCEL;"
    "MB_ICONEXCLAMATION;MB_ICONINFORMATION;MB_ICONQUESTION;MB_ICONSTOP;MB_TOPMOST;"
    "MB_SETFOREGROUND;MB_RIGHT";

// Spliced in wherever a bracketed choice holds "dlg_id": "(dlg_id|custom)" becomes
// "IDD_LICENSE;...;IDD_VERIFY;custom" once Classify also turns "|" into ";".
constexpr const char kDialogIds[] =
    "IDD_LICENSE;IDD_DIR;IDD_SELCOM;IDD_INST;IDD_INSTFILES;IDD_UNINST;IDD_VERIFY";

// A case-sensitive substring test: "Title" does not contain "title", which is why DefaultValueKind
// lowers the token for some of its words.
bool Contains(const wxString& text, const char* part)
{
    return text.find(part) != wxString::npos;
}

// A fixed word written unchanged: a "/" option, or the "!" that negates an
// "!if".
bool IsSwitch(const wxString& token)
{
    return token.StartsWith("/") || token == "!";
}

// How the argument is written when no rule decides otherwise.
int DefaultValueKind(const wxString& token)
{
    // A switch wins over every word test: "/message" is a switch, not quoted text.
    if (IsSwitch(token))
        return kValueSwitch;
    // Words that name free text, which may hold blanks.
    const wxString lower = AsciiLower(token);
    // "text", "message", "name" and "string" are matched with case, while "title", "comment" and
    // "face" are matched against the lowered token; "Name" and "Text" therefore stay plain, while
    // "Title" is quoted.
    if (Contains(token, "text") || Contains(token, "message") || Contains(token, "name") ||
        Contains(token, "string") || token == "entry" || token == "subkey" ||
        Contains(lower, "title") || Contains(lower, "comment") || Contains(lower, "face"))
        return kValueQuoted;
    return kValuePlain;
}

// A switch written in one of a few forms, "/TRIM(LEFT|RIGHT)" or
// "/CHARSET=(ACP|OEM)": every form in full ("/TRIMLEFT;/TRIMRIGHT").
std::optional<wxString> SwitchForms(const wxString& token)
{
    // Every switch has already been handed to IsSwitch by its caller; this test only decides
    // whether it has a parenthesised set of endings.
    const std::size_t open = token.find('(');
    if (!token.StartsWith("/") || open == wxString::npos || !token.EndsWith(")"))
        return std::nullopt;
    const wxString name = token.Left(open);
    wxString forms;
    // For "/TRIM(LEFT|RIGHT)" (17 characters) the '(' is at 5, name is "/TRIM", and Mid(6, 17 - 5
    // - 2) yields "LEFT|RIGHT", so forms becomes "/TRIMLEFT;/TRIMRIGHT".
    for (const wxString& form : wxSplit(token.Mid(open + 1, token.length() - open - 2), '|')) {
        if (!forms.empty())
            forms += ";";
        forms += name + form;
    }
    return forms;
}

// A switch with a value of the user's, "/LANG=lang_id".
bool IsValuedSwitch(const wxString& token)
{
    // Classify tests SwitchForms first, so "/CHARSET=(ACP|OEM)" gets its forms and never reaches
    // this test.
    return token.StartsWith("/") && Contains(token, "=");
}

wxString Trimmed(const wxString& text)
{
    wxString trimmed = text;
    // Trim works in place and returns the string itself, so both ends are stripped on the copy.
    trimmed.Trim(true).Trim(false);
    return trimmed;
}

} // namespace

// An empty name becomes "ERROR", and the count is clamped, so -3 gives 0 and anything above
// kMaxParams gives kMaxParams. Every slot, beyond the count too, starts optional, plain,
// unselectable and at level 0.
OrvikFunctionParams::OrvikFunctionParams(const wxString& name, int count)
    : m_name(name.empty() ? wxString("ERROR") : name), m_count(std::clamp(count, 0, kMaxParams))
{
    m_optional.fill(true);
    m_value_kind.fill(kValuePlain);
    m_select_kind.fill(kSelectNone);
    m_level.fill(0);
}

// Copies the command's description only: the script lists, the line and the option walk are left
// to their member initializers.
OrvikFunctionParams::OrvikFunctionParams(const OrvikFunctionParams& other)
    : m_name(other.m_name), m_count(other.m_count), m_optional(other.m_optional),
      m_value_kind(other.m_value_kind), m_select_kind(other.m_select_kind), m_level(other.m_level),
      m_param_name(other.m_param_name), m_options(other.m_options)
{
}

// Like the copy constructor, but this object keeps its own script lists and line, and any option
// walk in progress is ended.
OrvikFunctionParams& OrvikFunctionParams::operator=(const OrvikFunctionParams& other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_count = other.m_count;
    m_optional = other.m_optional;
    m_value_kind = other.m_value_kind;
    m_select_kind = other.m_select_kind;
    m_level = other.m_level;
    m_param_name = other.m_param_name;
    m_options = other.m_options;
    m_option_index = -1;
    m_option_cursor.reset();
    return *this;
}

// The lists may be null; Classify then offers no script functions or labels, and VariableList
// holds only the built-in names.
void OrvikFunctionParams::SetEditor(const OrvikScriptLists* lists, int line)
{
    m_lists = lists;
    m_line = line;
}

// --- Fields ------------------------------------------------------------------

bool OrvikFunctionParams::SetParamName(int index, const wxString& name)
{
    // Each setter refuses an index that ValidIndex rejects, returning false and changing nothing.
    if (!ValidIndex(index))
        return false;
    m_param_name[index] = name;
    return true;
}

bool OrvikFunctionParams::SetValueKind(int index, int kind)
{
    if (!ValidIndex(index))
        return false;
    m_value_kind[index] = kind;
    return true;
}

bool OrvikFunctionParams::SetOptional(int index, bool optional)
{
    if (!ValidIndex(index))
        return false;
    m_optional[index] = optional;
    return true;
}

bool OrvikFunctionParams::SetSelectKind(int index, int kind)
{
    if (!ValidIndex(index))
        return false;
    m_select_kind[index] = kind;
    return true;
}

bool OrvikFunctionParams::SetOptions(int index, const wxString& options)
{
    if (!ValidIndex(index))
        return false;
    m_options[index] = options;
    return true;
}

wxString OrvikFunctionParams::GetParamName(int index) const
{
    // Out of range, the getters answer with neutral values: "", optional, plain, no selection,
    // kLevelNone.
    return ValidIndex(index) ? m_param_name[index] : wxString();
}

bool OrvikFunctionParams::IsOptional(int index) const
{
    return ValidIndex(index) ? m_optional[index] : true;
}

int OrvikFunctionParams::GetValueKind(int index) const
{
    return ValidIndex(index) ? m_value_kind[index] : kValuePlain;
}

int OrvikFunctionParams::GetSelectKind(int index) const
{
    return ValidIndex(index) ? m_select_kind[index] : kSelectNone;
}

int OrvikFunctionParams::GetLevel(int index) const
{
    return ValidIndex(index) ? m_level[index] : kLevelNone;
}

wxString OrvikFunctionParams::GetOptions(int index) const
{
    return ValidIndex(index) ? m_options[index] : wxString();
}

// --- Options -----------------------------------------------------------------

wxString OrvikFunctionParams::FirstOption(int index)
{
    // An invalid index ends any walk in progress and returns "", just as an exhausted walk does.
    m_option_cursor.reset();
    m_option_index = ValidIndex(index) ? index : -1;
    if (m_option_index < 0)
        return wxString();
    m_option_cursor = 0;
    return NextOption();
}

wxString OrvikFunctionParams::NextOption()
{
    // "" without a cursor: the walk has ended or never started.
    if (!m_option_cursor || m_option_index < 0)
        return wxString();
    const wxString& options = m_options[m_option_index];
    const std::size_t from = *m_option_cursor;
    const std::size_t separator = options.find(';', from);
    // For "r;w;a": cursor 0 gives "r" and moves to 2, then "w" moves to 4, then no ';' is left, so
    // "a" is returned and the cursor is dropped. A trailing ';' as in kFolderChoices gives one
    // last "" because from equals the length, and an empty item between two ';' also comes back as
    // "".
    if (separator == wxString::npos) {
        m_option_cursor.reset();
        return from < options.length() ? options.Mid(from) : wxString();
    }
    m_option_cursor = separator + 1;
    return options.Mid(from, separator - from);
}

// --- Parsing -----------------------------------------------------------------

bool OrvikFunctionParams::ParseSyntax(const wxString& syntax)
{
    // Names are compared lowered, so the syntax file's case does not matter here; the refused
    // commands get no parameters at all.
    const wxString command = AsciiLower(m_name);
    // Commands makensis no longer takes in any form, and SectionGroup's old
    // name.
    if (command == "dirshow" || command == "langstringup" || command == "subsection" ||
        command == "uninstallexename")
        return false;

    // A few commands get fixed lists; their syntax lines say too little.
    struct Fixed {
        const char* token;
        int level;
    };
    // The fixed words still go through AddParameter, so the usual level rules and Classify apply
    // to them; the lambda always reports success.
    auto add_all = [this](std::initializer_list<Fixed> list) {
        for (const Fixed& p : list)
            AddParameter(p.token, p.level);
        return true;
    };
    if (command == "!else")
        return add_all({{"ifdef|ifndef|ifmacrodef|ifmacrondef", 1}, {"symbols", 1}});
    if (command == "!macro" || command == "!insertmacro")
        return add_all({{"macro_name", 0}, {"parameters", 1}});
    // makensis refuses a bare SectionIn: the index is asked for, "RO" is
    // added on request.
    if (command == "sectionin" || command == "sectioninsttype")
        return add_all({{"insttype_index's", 0}, {"RO", kLevelNone}});
    if (command == "spacetexts")
        return add_all({{"required_text", 1}, {"available_text", 2}});
    // makensis takes "/windows" alone, or two colours.
    if (command == "installcolors")
        return add_all(
            {{"/windows", kLevelOtherForm}, {"foreground_color", 0}, {"background_color", 0}});
    if (command == "bggradient")
        return add_all({{"top_color", 0}, {"bottom_color", 1}, {"text_color", 2}});
    // Levels 0 to 3: the page type is required, and each later function or caption is one level
    // deeper than the one before it.
    if (command == "page" || command == "uninstpage")
        return add_all({{"custom|license|components|directory|instfiles|uninstConfirm", 0},
                        {"custom_creator_function / pre_function", 1},
                        {"custom_leave_function / show_function", 2},
                        {"custom_caption / leave_function", 3}});
    // The switches take kLevelNone and stay optional; the file spec is required at level 0.
    if (command == "reservefile")
        return add_all({{"/nonfatal", kLevelNone}, {"/r", kLevelNone}, {"file", 0}});
    if (command == "file")
        return add_all(
            {{"/nonfatal", kLevelNone}, {"/a", kLevelNone}, {"/r", kLevelNone}, {"filespec", 0}});

    // Every other command: the words of its syntax line. Brackets open
    // optional levels; "]" never closes one, so [a] [b] gives b the deeper
    // level and the wizard makes b imply a. A word outside every bracket is
    // required, whatever groups came before it ("[flags] verb file").
    const wxString text = syntax.Mid(m_name.length() + 1);
    int level = 0;
    // Holds the outer level across MessageBox's "[/SD return]" group, which gets
    // kLevelMessageBoxDefault in place of a counted level.
    int saved_level = 0;
    int depth = 0;
    auto word_level = [&] { return depth == 0 ? 0 : level; };
    // Set only by a "|" standing alone between blanks: "a | b" adds a and never b, and nothing
    // after it on the line except a language string.
    bool after_bar = false; // alternatives after "|" are not offered
    std::size_t start = 0;
    auto token_to = [&](std::size_t end) { return Trimmed(text.Mid(start, end - start)); };
    // "un." and "-" in brackets are prefixes: they undo the level their "["
    // opened, but never below the outermost level.
    auto lower_level = [&] { level = std::max(level - 1, 0); };
    // A finished word; a bar is never a parameter, even at the line's end.
    auto take = [&](const wxString& token) {
        if (token.empty())
            return;
        // Choices joined without blanks, "a|b", arrive as one token and are handled by Classify's
        // "|" rule instead.
        if (token == "|")
            after_bar = true;
        else if (token == "un.")
            lower_level();
        else if (!after_bar && AddParameter(token, word_level()) && depth == 0 && IsSwitch(token))
            // A switch outside brackets is part of the syntax ("/REGEDIT5").
            SetOptional(m_count - 1, false);
    };

    std::size_t i = 0;
    bool line_ended = false;
    while (i < text.length() && !line_ended) {
        const wxUniChar c = text[i];
        // "$(lang string)" becomes one parameter: the ')' comes before the line's end, so end is
        // just after it. With no ')', or a ')' only on a later line, the word runs to the line's
        // end. find returns npos when there is no '\n', which min turns into the text's length.
        if (c == '$' && i + 1 < text.length() && text[i + 1] == '(') {
            // A language string is one parameter, blanks and all, and is
            // offered even after a "|"; an unclosed one ends with its line.
            const std::size_t line_end = std::min(text.find('\n', i), text.length());
            const std::size_t close = text.find(')', i);
            const std::size_t end = close < line_end ? close + 1 : line_end;
            AddParameter(Trimmed(text.Mid(i, end - i)), word_level());
            i = end;
            start = i;
            continue;
        }
        if (c == '[') {
            // A bracket that opens with '/' counts for depth but adds no level. In "[/x] word" the
            // "/x" keeps level 0, and AddParameter still marks it optional because it is a switch.
            ++depth;
            if (i + 1 < text.length() && text[i + 1] == '/') {
                if (command == "messagebox") {
                    saved_level = level;
                    level = kLevelMessageBoxDefault;
                }
            } else {
                ++level;
            }
            start = i + 1;
        } else if (c == ']') {
            const wxString token = token_to(i);
            // In "[un.]func" the '[' raises level to 1, "un." lowers it to 0 again, and "func" is
            // then taken at level 0 as a required word.
            if (token == "un." || token == "-")
                lower_level();
            else
                take(token);
            // Restored on this ']' even when the MessageBox group ends with "return", since "[/SD
            // return]" holds no inner bracket.
            if (level == kLevelMessageBoxDefault)
                level = saved_level;
            // A stray ']' never takes depth below 0, so later words are still seen as outside
            // every bracket.
            depth = std::max(depth - 1, 0);
            start = i + 1;
        } else if (c == ' ' || c == '\t') {
            take(token_to(i));
            start = i + 1;
        } else if (c == '\n') {
            take(token_to(i));
            // Only the first line of the syntax is read; the words of later lines are never taken.
            line_ended = true;
        }
        ++i;
    }
    // A syntax with no '\n' still has its last word pending here.
    if (!line_ended)
        take(token_to(text.length()));

    // Compared with case; whatever its syntax line gave, this command keeps at most one parameter.
    if (m_name.StartsWith("FileErrorText"))
        m_count = std::min(m_count, 1);
    return true;
}

bool OrvikFunctionParams::AddParameter(const wxString& token, int level)
{
    // A false return also stops take from making a refused word required.
    if (m_count >= kMaxParams || token.empty() || token == ")")
        return false;
    const int k = m_count++;
    // Switches leave the level chain with kLevelNone, except "/SD", "/x" and those given
    // kLevelOtherForm, such as InstallColors' "/windows": AddParameter("/nonfatal", kLevelNone)
    // keeps kLevelNone and is optional.
    m_level[k] = IsSwitch(token) && token != "/SD" && token != "/x" && level != kLevelOtherForm
                     ? kLevelNone
                     : level;
    m_param_name[k] = token;
    m_optional[k] = level != 0 || IsSwitch(token);
    Classify(k, token);
    return true;
}

wxString OrvikFunctionParams::VariableList() const
{
    // The script's names and the built-ins are joined with no separator added between them.
    return (m_lists ? m_lists->GetVariableNames() : wxString()) + kBuiltInVariables;
}

void OrvikFunctionParams::Classify(int k, const wxString& token)
{
    // The first matching rule wins, so order matters: "output_path" is tested before the "path"
    // rule, and "dll_path_on_target.dll" before the "target" rule.
    auto set = [&](int value_kind, int select_kind, const wxString& options) {
        m_value_kind[k] = value_kind;
        m_select_kind[k] = select_kind;
        m_options[k] = options;
    };
    // The value kind follows from the name; the options were set first.
    auto set_default = [&](int select_kind, const wxString& options) {
        // Unlike set, the value kind comes from DefaultValueKind, and a switch gets itself as its
        // only option.
        m_select_kind[k] = select_kind;
        m_options[k] = options;
        m_value_kind[k] = DefaultValueKind(token);
        if (IsSwitch(token))
            m_options[k] = token;
    };

    if (const std::optional<wxString> forms = SwitchForms(token)) {
        set(kValuePlain, kSelectOption, *forms);
    } else if (IsValuedSwitch(token)) {
        set(kValuePlain, kSelectNone, wxString());
    } else if (token == "RO") {
        set(kValueSwitch, kSelectNone, "RO");
        m_param_name[k] = "read-only section";
    } else if (token.StartsWith("(") && token.EndsWith(")")) {
        // The parentheses are dropped, "dlg_id" is expanded, and the remaining bars become option
        // separators.
        wxString options = token.Mid(1, token.length() - 2);
        options.Replace("dlg_id", kDialogIds);
        options.Replace("|", ";");
        set(kValuePlain, kSelectOption, options);
        m_param_name[k] = wxGetTranslation("Select option: ") + token;
    } else if (token == "showmode" || token == "show_state") {
        // "createshortcut" gets the three shortcut names, any "execshell..." command gets the
        // shell list, and every other command gets the ${SW_...} forms.
        const wxString command = AsciiLower(m_name);
        set_default(kSelectOption, command == "createshortcut"       ? kShortcutShowModes
                                   : command.StartsWith("execshell") ? kShellShowModes
                                                                     : kWindowShowModes);
    } else if (token == "comparison") {
        set_default(kSelectOption,
                    AsciiLower(m_name) == "!if" ? kIfComparisons : kExitCodeComparisons);
    } else if (token == "root_key" || token == "rootkey") {
        set_default(kSelectOption, kRootKeys);
    } else if (Contains(token, "function") && m_name != "Function") {
        set(kValuePlain, kSelectOption, m_lists ? m_lists->GetFunctionNames() : wxString());
    } else if (Contains(token, "label") || Contains(token, "jump_if")) {
        set(kValuePlain, kSelectOption, m_lists ? m_lists->GetBlockLabels(m_line) : wxString());
    } else if (token == "modeflag") {
        set(kValuePlain, kSelectOptionAppend, kMessageBoxFlags);
    } else if (Contains(token, "directory_page")) {
        // Only the value kind changes: the slot keeps the select kind and options it already has.
        m_value_kind[k] = kValueQuoted;
    } else if (Contains(token, "return")) {
        // A return check may be 0; the silent default ("/SD return") may not.
        const wxString answers = "IDOK;IDYES;IDNO;IDABORT;IDRETRY;IDCANCEL;IDIGNORE";
        set(kValuePlain, kSelectOption, token == "return" ? answers : answers + ";0");
    } else if (token == "output_path") {
        // Quoted: a folder may hold blanks.
        set(kValueQuoted, kSelectOption, kFolderChoices);
    } else if (Contains(token, "user_var") || token == "hwnd" || token == "output" ||
               token == "val1" || token == "val2" || token == "input" || token == "retval" ||
               (token == "index" && Contains(m_name, "Reg"))) {
        set(kValuePlain, kSelectOption, VariableList());
    } else if (Contains(token, "new_value") || token.StartsWith("str") || token == "text" ||
               token == "value") {
        set(kValueQuoted, kSelectOption, VariableList());
    } else if (token == "flag" || (token == "..." && m_name.StartsWith("InstProgressFlags"))) {
        set(kValuePlain, kSelectOption, "smooth;colored");
    } else if (token == "..." && m_name.StartsWith("SetFileAttributes")) {
        set(kValuePlain, kSelectOptionAppend,
            "NORMAL;ARCHIVE;HIDDEN;OFFLINE;READONLY;SYSTEM;TEMPORARY");
        m_param_name[k] = "attributes";
    } else if (token == "dialog") {
        set(kValuePlain, kSelectOption, "$HWNDPARENT;" + VariableList());
    } else if (token == "installer_text") {
        // The copyright sign before this year, with and without a blank.
        set(kValueQuoted, kSelectOption, wxDateTime::Now().Format(L"\u00A9%Y ;\u00A9 %Y ;"));
    } else if (token == "OP") {
        // DefaultValueKind("OP") is plain, so the operator is written as chosen.
        set_default(kSelectOption, "+;-;*;/;%;|;&;^;~;!;||;&&;<<;>>");
    } else if (Contains(token, "|")) {
        // Reached only by a bar outside parentheses, as in Page's fixed "custom|license|...",
        // which becomes "custom;license;...".
        wxString options = token;
        options.Replace("|", ";");
        options.Replace("bg_color", "Select Color...");
        set_default(kSelectOption, options);
    } else if (token == "top_color") {
        set_default(kSelectOption, "off;Select Color...");
    } else if (token == "openmode") {
        set_default(kSelectOption, "r;w;a");
    } else if (token == "install_type_name") {
        // The custom type's name is typed after "/CUSTOMSTRING=".
        set_default(kSelectOption, "/NOCUSTOM;/CUSTOMSTRING=;/COMPONENTSONLYONCUSTOM");
    } else if (token == "mode") {
        set_default(kSelectOption, "SET;CUR;END");
    } else if (token == "dll_path_on_target.dll") {
        set(kValueQuoted, kSelectOpenFile, wxString());
    } else if (Contains(token, "directory") || Contains(token, "target") || token == "dir" ||
               token == "base_dir") {
        set(kValueQuoted, kSelectDirectory, wxString());
    } else if (token == "filespec" && m_name.StartsWith("File")) {
        set(kValueFileList, kSelectFileListMenu, wxString());
    } else if (Contains(token, "path") || Contains(token, "filename") || Contains(token, "exe") ||
               token == "filespec" || token == "file" || token == "localfile") {
        set(kValueQuoted, kSelectOpenFile, wxString());
    } else if (Contains(token, "_file") || Contains(token, "command") || Contains(token, ".ico") ||
               Contains(token, ".bmp") || Contains(token, ".nlf") || Contains(token, ".lnk")) {
        set(kValueQuoted, kSelectOpenFile, wxString());
    } else if (Contains(token, "color")) {
        set(kValuePlain, kSelectColour, wxString());
    } else if (token == "parameters") {
        // A macro's parameters are several words, written as typed.
        const wxString command = AsciiLower(m_name);
        m_value_kind[k] =
            command == "!macro" || command == "!insertmacro" ? kValuePlain : kValueQuoted;
    } else if (Contains(token, "caption") || Contains(AsciiLower(token), "text")) {
        // The lowered test also catches "Text" and "caption_Text"; the exact word "text" was
        // already taken by the quoted-variable rule above.
        m_value_kind[k] = kValueQuoted;
    } else {
        // No rule matched: the value kind comes from the word alone, with nothing to pick from
        // unless the word is a switch.
        set_default(kSelectNone, wxString());
    }
}

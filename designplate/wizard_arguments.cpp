/*
 * Turns the function wizard's rows into an NSIS command line and decides which check boxes move
 * together. BuildWizardCommand walks the checked rows and writes each one by its kind: the switch
 * text, the file-list marker, or a value. A value may get SwitchPrefix in front, SwitchWithValue
 * around a valued switch, or QuoteArgument around a quoted text. A row that cannot be written
 * yields a Refused command that names the row, counting from 1. CascadeRows and ScriptFilePaths
 * stand apart from the command building.
 */
#include "designplate/wizard_arguments.h"

#include "common/script_tokenizer.h"
#include "common/string_utils.h"
#include "designplate/function_params.h"

#include <wx/filename.h>

#include <algorithm>

wxString QuoteArgument(const wxString& text)
{
    if (text.empty())
        return "\"\"";
    // "$\" before the closing quote would escape it, whichever quote it is.
    if (text.EndsWith("$\\"))
        return wxString();
    // Quotes are tried in the order double, single, backtick, and the first one absent from the
    // text needs no escaping inside. So "it's" goes in double quotes, and a text holding both "
    // and ' goes in backticks.
    for (const wxUniChar quote : {wxUniChar('"'), wxUniChar('\''), wxUniChar('`')}) {
        if (text.find(quote) == wxString::npos)
            return wxString(quote) + NsisStringText(text, false, quote) + wxString(quote);
    }
    return wxString();
}

wxString ColourArgument(unsigned red, unsigned green, unsigned blue)
{
    // Each channel is written as two upper-case hex digits, so 255, 128, 0 gives 0xFF8000.
    return wxString::Format("0x%02X%02X%02X", red, green, blue);
}

std::vector<int> CascadeRows(const std::vector<int>& levels, const std::vector<bool>& optional,
                             int row, bool checked)
{
    std::vector<int> rows;
    // An out-of-range row, or a row of negative level, moves nothing and gets an empty result.
    if (row < 0 || static_cast<std::size_t>(row) >= levels.size())
        return rows;
    const int level = levels[row];
    if (level < 0)
        return rows;
    for (int j = 0; j < static_cast<int>(levels.size()); ++j) {
        const int other = levels[j];
        // A row past the end of the optional vector counts as optional, so a shorter optional list
        // pins no rows.
        const bool required = static_cast<std::size_t>(j) < optional.size() && !optional[j];
        if (j == row || other < 0 || required)
            continue;
        // Checking a level-2 row takes along the rows of levels 0 to 2, and unchecking it takes
        // the rows of level 2 and up. Rows at kLevelMessageBoxDefault pair only with each other,
        // whichever way the box goes.
        const bool follows = level == kLevelMessageBoxDefault
                                 ? other == kLevelMessageBoxDefault
                                 : (checked ? other <= level : other >= level);
        if (follows)
            rows.push_back(j);
    }
    return rows;
}

bool TakesLineBreaks(const wxString& param_name)
{
    const wxString name = AsciiLower(param_name);
    // The excluding words are tested first, so "KeyString" takes no line breaks even though it
    // also contains "string".
    for (const char* not_text : {"name", "file", "key", "entry", "color", "hex", "version",
                                 "dword", "dlg", "function", "label"})
        if (name.Contains(not_text))
            return false;
    for (const char* text : {"text", "message", "string", "value", "caption"})
        if (name.Contains(text))
            return true;
    // A name matched by neither list takes line breaks only when it begins with "str", as "str1"
    // does.
    return name.StartsWith("str");
}

wxString SwitchPrefix(const wxString& param_name)
{
    if (!param_name.StartsWith("/"))
        return wxString();
    const std::size_t equals = param_name.find('=');
    if (equals != wxString::npos)
        return param_name.Left(equals + 1);
    // Without a "(", BeforeFirst returns the whole name, so "/SILENT" stays "/SILENT".
    return param_name.BeforeFirst('(');
}

namespace {

bool IsQuote(wxUniChar ch)
{
    return ch == '"' || ch == '\'' || ch == '`';
}

// The switch a value begins with when the switch takes a value of the
// user's: the row's own ("/LANG=lang_id"), or one its choices offer
// ("/CUSTOMSTRING="); "" for none.
wxString ValuedSwitchOf(const OrvikWizardRow& row, const wxString& value)
{
    const wxString own = SwitchPrefix(row.param_name);
    // The row's own switch counts only when it ends in "=", so it takes a value, and the value
    // already begins with it.
    if (own.EndsWith("=") && value.StartsWith(own))
        return own;
    // A '\0' escape character means no character escapes a ";", so every ";" splits the choices.
    for (const wxString& option : wxSplit(row.options, ';', '\0')) {
        if (option.StartsWith("/") && option.EndsWith("=") && value.StartsWith(option))
            return option;
    }
    return wxString();
}

bool HasLineBreak(const wxString& text)
{
    return text.find_first_of("\r\n") != wxString::npos;
}

constexpr char kNoLineBreak[] =
    "A line break can stand only in a text, not in a name, a path or a number.";

OrvikWizardCommand Refused(int number, const char* reason)
{
    OrvikWizardCommand command;
    command.error_row = number;
    command.error = wxString::Format("Error with argument %d,\n%s", number, reason);
    return command;
}

} // namespace

wxString SwitchWithValue(const wxString& name, const wxString& value)
{
    wxString bare = value;
    // Only a matching pair of the same quote is removed: "x" in double quotes becomes x, while a
    // value opening with " and closing with ' is left as it is.
    if (bare.length() >= 2 && IsQuote(bare[0]) && bare.Last() == bare[0])
        bare = bare.Mid(1, bare.length() - 2);
    const wxString whole = name + bare;
    // The switch and its value stay unquoted unless the value holds a blank or a tab, as in
    // /NAME=a b. QuoteArgument can then still return "".
    return bare.find_first_of(" \t") == wxString::npos ? whole : QuoteArgument(whole);
}

OrvikWizardCommand BuildWizardCommand(const wxString& name, const std::vector<OrvikWizardRow>& rows,
                                      const wxArrayString& files)
{
    OrvikWizardCommand command;
    command.text = name;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OrvikWizardRow& row = rows[i];
        // This first pass looks only for a checked row of the other form; its text alone follows
        // the name, and every other row is ignored.
        if (row.checked && row.level == kLevelOtherForm) {
            if (HasLineBreak(row.text))
                return Refused(static_cast<int>(i) + 1, kNoLineBreak);
            command.text += ' ' + row.text;
            return command;
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OrvikWizardRow& row = rows[i];
        if (!row.checked)
            continue;
        command.text += ' ';
        if (row.value_kind == kValueSwitch) {
            command.text += row.text;
            continue;
        }
        const int number = static_cast<int>(i) + 1;
        if (row.value_kind == kValueFileList) {
            const auto unquotable = [](const wxString& path) { return path.EndsWith("$\\"); };
            if (std::any_of(files.begin(), files.end(), unquotable))
                return Refused(number, "Text is not quotable.");
            // The marker is written once, in double quotes, however many files there are; the
            // files themselves are only checked here.
            command.text += "\"%FILE%\"";
            continue;
        }
        wxString value = row.text;
        // The parameters row is the only row allowed to be empty; it is then written as a quoted
        // empty string below.
        const bool parameters = AsciiLower(row.param_name) == "parameters";
        if (value.empty() && !parameters)
            return Refused(number, "No information entered.");
        // A text's line breaks are written into its quotes; anywhere else a
        // line break would end the command in the middle.
        if (HasLineBreak(value) &&
            !(row.value_kind == kValueQuoted && TakesLineBreaks(row.param_name)))
            return Refused(number, kNoLineBreak);
        // Unquoted, a value that starts like a comment ("/*" too) would end
        // the line.
        const bool comment =
            value.StartsWith("#") || value.StartsWith(";") || value.StartsWith("/*");
        // Only an unquoted value that is not a comment and does not already start with "/" gets
        // the switch prefix.
        if (row.value_kind != kValueQuoted && !comment && !value.StartsWith("/"))
            value = SwitchPrefix(row.param_name) + value;
        if (const wxString valued = ValuedSwitchOf(row, value); !valued.empty())
            value = SwitchWithValue(valued, value.Mid(valued.length()));
        else if (row.value_kind == kValueQuoted || (parameters && value.empty()) || comment)
            value = QuoteArgument(value);
        // Before this point a non-empty value stays non-empty, so an empty value here comes from
        // QuoteArgument or SwitchWithValue finding no quoting.
        if (value.empty())
            return Refused(number, "Text is not quotable.");
        command.text += value;
    }
    return command;
}

wxArrayString ScriptFilePaths(const wxArrayString& files, const wxString& script_path,
                              bool relative)
{
    if (!relative)
        return files;
    // GetPath drops the script's file name, so the script's folder is the base each path is made
    // relative to.
    const wxString folder = wxFileName(script_path).GetPath();
    wxArrayString paths;
    for (const wxString& file : files) {
        wxFileName name(file);
        name.MakeRelativeTo(folder);
        paths.Add(name.GetFullPath());
    }
    return paths;
}

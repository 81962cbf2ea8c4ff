// The function wizard from a command's API entry to the lines it inserts:
// the syntax parser's parameters keep their invariants, the rows that follow
// a check box are sound, and the command built from any typed values reads
// back, word for word, as NSIS splits a line.
#include "common/script_tokenizer.h"
#include "designplate/function_params.h"
#include "designplate/wizard_arguments.h"
#include "editor/editing_commands.h"

#include "fuzz_support.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

class FixedLists : public OrvikScriptLists {
public:
    FixedLists(wxString variables, wxString functions, wxString labels)
        : m_variables(std::move(variables)), m_functions(std::move(functions)),
          m_labels(std::move(labels))
    {
    }
    wxString GetVariableNames() const override { return m_variables; }
    wxString GetFunctionNames() const override { return m_functions; }
    wxString GetBlockLabels(int) const override { return m_labels; }

private:
    wxString m_variables;
    wxString m_functions;
    wxString m_labels;
};

// A command name as the API file's first words are: no blank, quote or
// comment character.
wxString CommandName(const std::string& bytes)
{
    wxString name;
    for (const char c : bytes) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '!' || c == '.' || c == '_')
            name += c;
    }
    return name.empty() ? wxString("Exec") : name;
}

// What a single-line text box can hold: no line break, no NUL.
wxString OneLine(const std::string& bytes)
{
    wxString text = orvik_fuzz::TextOf(bytes);
    for (const wxChar* line_break : {wxS("\r"), wxS("\n")})
        text.Replace(line_break, " ");
    text.Replace(wxString(wxUniChar(0)), wxString());
    return text;
}

void CheckParams(OrvikFunctionParams& params)
{
    const int count = params.GetCount();
    FUZZ_CHECK(count >= 0 && count <= OrvikFunctionParams::kMaxParams);
    for (int i = 0; i < count; ++i) {
        FUZZ_CHECK(!params.GetParamName(i).empty());
        FUZZ_CHECK(params.GetLevel(i) >= kLevelOtherForm);
        if (params.GetLevel(i) > 0)
            FUZZ_CHECK(params.IsOptional(i));
        // The options walk ends, and gives the options text's choices in order.
        const wxString options = params.GetOptions(i);
        const wxArrayString choices = wxSplit(options, ';', '\0');
        std::size_t k = 0;
        for (wxString option = params.FirstOption(i); !option.empty();
             option = params.NextOption(), ++k) {
            FUZZ_CHECK(k < choices.size() && option == choices[k]);
        }
    }
    for (const int outside : {-1, count, OrvikFunctionParams::kMaxParams}) {
        FUZZ_CHECK(params.GetParamName(outside).empty() && params.GetOptions(outside).empty());
        FUZZ_CHECK(params.GetLevel(outside) == kLevelNone && params.IsOptional(outside));
        FUZZ_CHECK(params.FirstOption(outside).empty());
    }
}

void CheckCascade(const std::vector<int>& levels, const std::vector<bool>& optional)
{
    const int rows = static_cast<int>(levels.size());
    for (int row = -1; row <= rows; ++row) {
        for (const bool checked : {true, false}) {
            const std::vector<int> following = CascadeRows(levels, optional, row, checked);
            const std::set<int> distinct(following.begin(), following.end());
            FUZZ_CHECK(distinct.size() == following.size());
            for (const int other : following) {
                FUZZ_CHECK(other >= 0 && other < rows && other != row);
                FUZZ_CHECK(optional[other] && levels[other] >= 0);
            }
        }
    }
}

bool HasQuote(const wxString& text)
{
    return text.find_first_of("\"'`") != wxString::npos;
}

// A comment started by a word after the first of a text.
bool HasInnerComment(const wxString& text)
{
    for (std::size_t i = 1; i < text.length(); ++i) {
        const wxString rest = text.Mid(i);
        if ((text[i - 1] == ' ' || text[i - 1] == '\t') &&
            (rest.StartsWith(";") || rest.StartsWith("#") || rest.StartsWith("/*")))
            return true;
    }
    return false;
}

// A quote or a comment typed into a value written as typed is the user's
// own, and a switch (or a switch's name before a value) is written as the
// API file spells it, "/*" and all: the command then reads as they wrote it.
bool WrittenAsGiven(const std::vector<OrvikWizardRow>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const OrvikWizardRow& row) {
        return row.checked && ((row.value_kind == kValuePlain &&
                                (HasQuote(row.text) || HasInnerComment(row.text))) ||
                               (row.value_kind == kValueSwitch && row.text.StartsWith("/*")) ||
                               row.param_name.StartsWith("/*"));
    });
}

// The switch taking a value of the user's that a row's text begins with: the
// row's own, or one of its choices ("/CUSTOMSTRING="); "" for none.
wxString ValuedSwitch(const OrvikWizardRow& row)
{
    wxArrayString switches = wxSplit(row.options, ';', '\0');
    switches.Add(SwitchPrefix(row.param_name));
    for (const wxString& name : switches) {
        if (name.StartsWith("/") && name.EndsWith("=") && row.text.StartsWith(name))
            return name;
    }
    return wxString();
}

// The word a checked row's value must read back as, when it is one.
std::optional<wxString> ExpectedWord(const OrvikWizardRow& row)
{
    if (!row.checked || row.value_kind == kValueSwitch || row.value_kind == kValueFileList)
        return std::nullopt;
    // The value after such a switch is read without the quotes typed around
    // it.
    if (const wxString name = ValuedSwitch(row); !name.empty()) {
        wxString value = row.text.Mid(name.length());
        if (value.length() >= 2 && HasQuote(value.Left(1)) && value.Last() == value[0])
            value = value.Mid(1, value.length() - 2);
        return name + value;
    }
    if (row.value_kind == kValueQuoted || row.text.StartsWith("#") || row.text.StartsWith(";"))
        return row.text;
    const wxString written =
        row.text.StartsWith("/") ? row.text : SwitchPrefix(row.param_name) + row.text;
    if (written.empty() || written.find_first_of(" \t") != wxString::npos || HasQuote(written))
        return std::nullopt;
    return written;
}

// A word as makensis reads it once the two defines a written path may use
// are expanded, in one pass as makensis does.
wxString WithDefinesExpanded(const wxString& word)
{
    wxString out;
    for (std::size_t i = 0; i < word.length(); ++i) {
        const wxString rest = word.Mid(i, 7);
        if (rest == "${U+7B}" || rest == "${U+25}") {
            out += rest == "${U+7B}" ? '{' : '%';
            i += 6;
        } else {
            out += word[i];
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const wxString name = CommandName(input.String(24));
    const FixedLists lists(orvik_fuzz::TextOf(input.String(48)),
                           orvik_fuzz::TextOf(input.String(48)),
                           orvik_fuzz::TextOf(input.String(48)));
    std::vector<wxString> typed;
    for (int i = 0; i < OrvikFunctionParams::kMaxParams; ++i)
        typed.push_back(OneLine(input.String(24)));
    const wxString file = OneLine(input.String(48));
    const std::uint16_t checks = input.Integral<std::uint16_t>();
    const wxString syntax = name + " " + orvik_fuzz::TextOf(input.Rest());

    OrvikFunctionParams params(name, 0);
    params.SetEditor(&lists, 0);
    if (!params.ParseSyntax(syntax))
        return 0;
    CheckParams(params);
    OrvikFunctionParams copy(params);
    FUZZ_CHECK(copy.GetCount() == params.GetCount() && copy.GetName() == params.GetName());

    std::vector<int> levels;
    std::vector<bool> optional;
    std::vector<OrvikWizardRow> rows;
    for (int i = 0; i < params.GetCount(); ++i) {
        levels.push_back(params.GetLevel(i));
        optional.push_back(params.IsOptional(i));
        OrvikWizardRow row;
        row.checked = !params.IsOptional(i) || (checks >> i & 1) != 0;
        row.value_kind = params.GetValueKind(i);
        row.param_name = params.GetParamName(i);
        row.options = params.GetOptions(i);
        row.level = params.GetLevel(i);
        // A switch shows its first form; any other row takes what was typed.
        row.text = row.value_kind == kValueSwitch ? params.FirstOption(i) : typed[i];
        rows.push_back(row);
    }
    CheckCascade(levels, optional);

    const OrvikWizardCommand command = BuildWizardCommand(name, rows, wxArrayString(1, &file));
    if (command.error_row != 0) {
        FUZZ_CHECK(command.error_row >= 1 && command.error_row <= static_cast<int>(rows.size()));
        const OrvikWizardRow& refused = rows[command.error_row - 1];
        FUZZ_CHECK(refused.checked && !command.error.empty());
        if (refused.value_kind == kValueFileList)
            FUZZ_CHECK(file.EndsWith("$\\"));
        return 0;
    }
    FUZZ_CHECK(command.text.StartsWith(name));

    // Each inserted line is one command whose quotes all close, in which
    // every quoted value, and every value written as one word, is a word.
    const bool expands = command.text.Contains("\"%FILE%\"");
    const wxArrayString lines = ExpandFileList(command.text, wxArrayString(1, &file));
    for (const wxString& line : lines) {
        OrvikScriptTokenizer tokenizer;
        const int status = tokenizer.Parse(line, true);
        if (WrittenAsGiven(rows))
            continue;
        FUZZ_CHECK(status == 0);
        FUZZ_CHECK(tokenizer.GetWord(0) == name);
        const std::vector<wxString>& words = tokenizer.GetWords();
        // A checked row of the command's other form is all that is written.
        const auto other_form = std::find_if(rows.begin(), rows.end(), [](const auto& row) {
            return row.checked && row.level == kLevelOtherForm;
        });
        if (other_form != rows.end()) {
            FUZZ_CHECK(words.size() == 2 && words[1] == other_form->text);
            continue;
        }
        // A quoted "$${" or "$$%" is written with its brace or percent sign
        // as a define, which makensis turns back into it.
        for (const OrvikWizardRow& row : rows) {
            const std::optional<wxString> word = ExpectedWord(row);
            if (word && !(expands && row.text.Contains("%FILE%")))
                FUZZ_CHECK(std::any_of(words.begin(), words.end(), [&](const wxString& w) {
                    return w == *word || WithDefinesExpanded(w) == *word;
                }));
        }
        // The file is one word as NSIS reads it, escapes resolved.
        OrvikScriptTokenizer resolved;
        FUZZ_CHECK(resolved.Parse(line, false) == 0);
        if (expands)
            FUZZ_CHECK(std::any_of(
                resolved.GetWords().begin(), resolved.GetWords().end(),
                [&file](const wxString& word) { return WithDefinesExpanded(word) == file; }));
    }
    return 0;
}

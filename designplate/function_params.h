// What the function wizard must ask for to write one NSIS command: its
// parameters as read from the command's API syntax line, each classified by
// its name (how its argument is entered and written, what its "Select"
// button offers, which choices it lists) and given an optional level from
// the brackets it stands in.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstddef>
#include <optional>

// The lists a parameter's choices come from that depend on the script the
// command goes into. The editor provides them; tests provide fixed ones.
class OrvikScriptLists {
public:
    virtual ~OrvikScriptLists() = default;
    // Each list is ";"-separated.
    virtual wxString GetVariableNames() const = 0;
    virtual wxString GetFunctionNames() const = 0;
    virtual wxString GetBlockLabels(int line) const = 0;
};

// How an argument is entered and written.
enum OrvikValueKind : int {
    kValueSwitch = 0,   // a fixed word (the options text), written unchanged
    kValuePlain = 1,    // written as typed
    kValueQuoted = 2,   // written in quotes
    kValueFileList = 4, // paths; the command is written once per path
};

// What a parameter's "Select" button offers.
enum OrvikSelectKind : int {
    kSelectNone = 0,
    kSelectOpenFile = 1,
    kSelectDirectory = 2,
    kSelectOption = 3,       // a choice replaces the text
    kSelectOptionAppend = 5, // a choice is appended, joined with "|"
    kSelectFileListMenu = 7, // "Directory", "File", "Remove Selected"
    kSelectColour = 8,       // the text becomes 0xRRGGBB
};

// The level of a parameter that takes no part in the optional cascade.
inline constexpr int kLevelNone = -1;
// The level of a message box's "/SD" option group.
inline constexpr int kLevelMessageBoxDefault = 10;
// The level of a switch that is the command's other form ("InstallColors
// /windows" against two colours): checked, it is the whole argument list and
// the other rows are not asked for.
inline constexpr int kLevelOtherForm = -2;

class OrvikFunctionParams {
public:
    static constexpr int kMaxParams = 10;

    OrvikFunctionParams(const wxString& name, int count);
    // The copy's option iteration starts afresh; the script it goes into is
    // not copied.
    OrvikFunctionParams(const OrvikFunctionParams& other);
    OrvikFunctionParams& operator=(const OrvikFunctionParams& other);

    // The script the command will be inserted into, and the line (from 0).
    // The lists must outlive the record's parsing.
    void SetEditor(const OrvikScriptLists* lists, int line);

    const wxString& GetName() const { return m_name; }
    int GetCount() const { return m_count; }

    // False, and nothing changes, for an index at or beyond the count.
    bool SetParamName(int index, const wxString& name);
    bool SetValueKind(int index, int kind);
    bool SetOptional(int index, bool optional);
    bool SetSelectKind(int index, int kind);
    bool SetOptions(int index, const wxString& options);

    // "" for an index at or beyond the count.
    wxString GetParamName(int index) const;
    // 1 (optional), 0 (value kind plain), 0 (no select), kLevelNone and ""
    // for an index at or beyond the count.
    bool IsOptional(int index) const;
    int GetValueKind(int index) const;
    int GetSelectKind(int index) const;
    int GetLevel(int index) const;
    wxString GetOptions(int index) const;

    // Iterates over the ";"-separated options of one parameter. Both return
    // "" at the end; an empty choice also reads as "".
    wxString FirstOption(int index);
    wxString NextOption();

    // Fills the parameters from the command's API entry (its first line
    // starts with the command name and a blank; further lines are ignored).
    // False for the commands that get no wizard.
    bool ParseSyntax(const wxString& syntax);
    // Appends one parameter and classifies it by its name. False, and
    // nothing changes, when all ten are taken, the token is empty or ")".
    bool AddParameter(const wxString& token, int level);

private:
    bool ValidIndex(int index) const { return index >= 0 && index < m_count; }
    wxString VariableList() const;
    void Classify(int index, const wxString& token);

    wxString m_name;
    int m_count = 0;
    std::array<bool, kMaxParams> m_optional{};
    std::array<int, kMaxParams> m_value_kind{};
    std::array<int, kMaxParams> m_select_kind{};
    std::array<int, kMaxParams> m_level{};
    std::array<wxString, kMaxParams> m_param_name;
    std::array<wxString, kMaxParams> m_options;

    // The running option iteration: which options text, and where in it.
    int m_option_index = -1;
    std::optional<std::size_t> m_option_cursor;

    const OrvikScriptLists* m_lists = nullptr;
    int m_line = 0;
};

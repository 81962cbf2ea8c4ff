/*
 * Builds the dialog that asks for one command's arguments, one row per parameter of its own copy
 * of an OrvikFunctionParams, and turns the rows into command text on OK. Each row has a check box,
 * a value control chosen by the value kind and, for any select kind other than none, a "Select"
 * button; all three are found again by window id. Checking a row enables its controls and, through
 * CascadeRows or the other-form rule, sets related rows too. OnOK hands the rows to
 * BuildWizardCommand, reports its error or keeps the text and any chosen files, and RunModal
 * returns wxID_OK only after such an OK.
 */
#include "designplate/function_wizard.h"

#include "common/string_utils.h"
#include "designplate/option_popup.h"
#include "designplate/wizard_arguments.h"
#include "editor/nsis_help.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/resources.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>

namespace {

// Row i's check box, "Select" button and value control; the file-list
// menu's items share their numbers with row 1 but are menu events.
constexpr int kFirstCheckId = 201;
constexpr int kFirstSelectId = 202;
constexpr int kFirstValueId = 203;
constexpr int kIdsPerRow = 3;
// Row 9 (the tenth) gives 201 + 3 * 9 = 228, so the check box range below covers all ten rows; the
// select range likewise ends at 229.
constexpr int kLastCheckId = kFirstCheckId + kIdsPerRow * (OrvikFunctionParams::kMaxParams - 1);
constexpr int kLastSelectId = kFirstSelectId + kIdsPerRow * (OrvikFunctionParams::kMaxParams - 1);
enum { ID_ADD_DIRECTORY = 204, ID_ADD_FILES = 205, ID_REMOVE_SELECTED = 206 };

// Row 2, for example, gets check box 207, "Select" button 208 and value control 209.
int CheckId(int row)
{
    return kFirstCheckId + kIdsPerRow * row;
}

int SelectId(int row)
{
    return kFirstSelectId + kIdsPerRow * row;
}

int ValueId(int row)
{
    return kFirstValueId + kIdsPerRow * row;
}

// A wildcard in the wxWidgets "description|pattern" form.
const char kAllFiles[] = "All files (*)|*";

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikFunctionWizard, wxDialog)
    EVT_BUTTON(wxID_OK, OrvikFunctionWizard::OnOK)
    EVT_HELP(wxID_ANY, OrvikFunctionWizard::OnHelp)
    EVT_MENU(ID_ADD_DIRECTORY, OrvikFunctionWizard::OnAddDirectory)
    EVT_MENU(ID_ADD_FILES, OrvikFunctionWizard::OnAddFiles)
    EVT_MENU(ID_REMOVE_SELECTED, OrvikFunctionWizard::OnRemoveSelected)
    EVT_COMMAND_RANGE(kFirstSelectId, kLastSelectId, wxEVT_BUTTON, OrvikFunctionWizard::OnSelect)
    EVT_COMMAND_RANGE(kFirstCheckId, kLastCheckId, wxEVT_CHECKBOX, OrvikFunctionWizard::OnCheck)
    EVT_SET_FOCUS(OrvikFunctionWizard::OnSetFocus)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikFunctionWizard::OrvikFunctionWizard(wxWindow* parent, const OrvikFunctionParams& params,
                                             wxWindowID id, const wxString& script)
    : wxDialog(parent, id, "FunctionWizard", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU, "dialog"),
      m_params(params), m_script(script)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(3, 3);
    // One row per parameter, with 3-pixel spacers between them; a command with no parameters gets
    // only the buttons.
    for (int i = 0; i < m_params.GetCount(); ++i) {
        sizer->Add(CreateArgumentRow(i), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
        sizer->Add(3, 3);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    // Enter anywhere in the dialog presses it.
    ok->SetDefault();
    buttons->Add(ok, 0, wxBOTTOM | wxLEFT, 3);
    buttons->Add(0, 0, 1, wxEXPAND);
    buttons->Add(new wxStaticText(this, wxID_ANY, "Press F1 for Help"), 0, wxALIGN_CENTER_VERTICAL,
                 0);
    buttons->Add(0, 0, 1, wxEXPAND);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxBOTTOM | wxRIGHT, 3);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizer(sizer);
    // Fits the dialog to the rows, so its size depends on how many there are and what controls
    // they hold.
    sizer->SetSizeHints(this);

    // The program's main window, whichever of its parts asked.
    if (wxWindow* frame = parent ? wxGetTopLevelParent(parent) : nullptr) {
        const wxRect area = frame->GetRect();
        const wxSize size = GetSize();
        wxPoint place(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
        // Centred over the frame, but never off the screen when it is the
        // larger of the two.
        const wxRect screen = wxDisplay(frame).GetClientArea();
        // GetRight is the last pixel, hence the + 1. With a 1920-wide screen at x 0, a 500-wide
        // dialog and place.x 1600, min gives 1420 and max keeps 1420.
        place.x = std::max(screen.x, std::min(place.x, screen.GetRight() + 1 - size.x));
        place.y = std::max(screen.y, std::min(place.y, screen.GetBottom() + 1 - size.y));
        Move(place);
        // The window manager places a new dialog itself; asked again once the
        // dialog is up, it keeps the place asked for.
        Bind(wxEVT_SHOW, [this, place](wxShowEvent& event) {
            if (event.IsShown())
                CallAfter([this, place] { Move(place); });
            event.Skip();
        });
    }
    // GTK leaves the keyboard with the wizard while its popup is open: the
    // keys that work a list go to the popup.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // A key the popup takes is not skipped, so the dialog (for example its default OK on
        // Enter) never sees it.
        if (m_popup && m_popup->IsShown() && m_popup->HandleKey(event.GetKeyCode()))
            return;
        event.Skip();
    });
    SetTitle("Function Wizard - " + m_params.GetName());
    wxIcon icon;
    icon.CopyFromBitmap(LoadProgramIcon(32));
    SetIcon(icon);
}

OrvikFunctionWizard::~OrvikFunctionWizard()
{
    ClosePopup();
}

int OrvikFunctionWizard::RunModal()
{
    // m_result_code becomes wxID_OK only in a successful OnOK; Cancel or closing leaves it at its
    // earlier value.
    ShowModal();
    return m_result_code;
}

void OrvikFunctionWizard::SetIcon(const wxIcon& icon)
{
    if (!icon.IsSameAs(m_icon))
        m_icon = icon;
    SetWindowBigIcon(this, m_icon);
}

wxCheckBox* OrvikFunctionWizard::GetCheckBox(int row) const
{
    // Null when no window has the id or it is not a check box.
    return dynamic_cast<wxCheckBox*>(FindWindow(CheckId(row)));
}

wxWindow* OrvikFunctionWizard::GetValueControl(int row) const
{
    return FindWindow(ValueId(row));
}

wxWindow* OrvikFunctionWizard::GetSelectButton(int row) const
{
    return FindWindow(SelectId(row));
}

// --- Rows --------------------------------------------------------------------

wxSizer* OrvikFunctionWizard::CreateArgumentRow(int row)
{
    ClosePopup();
    const int kTextFlags = wxEXPAND | wxLEFT | wxRIGHT;
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticText(this, wxID_ANY, m_params.GetParamName(row)), 1, kTextFlags, 3);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    auto* check = new wxCheckBox(this, CheckId(row), wxString());
    bottom->Add(check, 0, wxLEFT | wxRIGHT, 3);
    wxWindow* value = nullptr;
    // A switch shows its fixed word, a file list gets a multi-select list box, and plain and
    // quoted arguments get a text control.
    switch (m_params.GetValueKind(row)) {
    case kValueSwitch:
        // FirstOption also starts the params' option iteration on this row.
        value = new wxStaticText(this, ValueId(row), m_params.FirstOption(row), wxDefaultPosition,
                                 wxSize(240, -1));
        break;
    case kValueFileList:
        value = new wxListBox(this, ValueId(row), wxDefaultPosition, wxSize(296, 100), 0, nullptr,
                              wxLB_MULTIPLE | wxLB_ALWAYS_SB);
        break;
    default:
        value = new wxTextCtrl(this, ValueId(row), wxString(), wxDefaultPosition, wxSize(240, -1));
        break;
    }
    // A fixed-pitch face at the control's own point size.
    value->SetFont(wxFont(value->GetFont().GetPointSize(), wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL,
                          wxFONTWEIGHT_NORMAL));
    bottom->Add(value, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
    // With no select kind no button exists, so GetSelectButton returns null for this row and
    // EnableRow and OnSelect must allow that.
    if (m_params.GetSelectKind(row) != kSelectNone)
        bottom->Add(new wxButton(this, SelectId(row), "Select"), 0,
                    wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);

    auto* lines = new wxBoxSizer(wxVERTICAL);
    lines->Add(top, 0, wxEXPAND | wxTOP, 3);
    lines->Add(bottom, 0, wxEXPAND | wxTOP, 2);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(lines, 0, 0, 0);

    // A required argument is always written: its box stays checked.
    if (m_params.IsOptional(row)) {
        // An optional row starts unchecked with its value and button disabled; its check box stays
        // enabled so it can be turned on.
        EnableRow(row, false);
    } else {
        check->SetValue(true);
        check->Disable();
    }
    return sizer;
}

void OrvikFunctionWizard::EnableRow(int row, bool enable)
{
    if (wxWindow* value = GetValueControl(row))
        value->Enable(enable);
    if (wxWindow* select = GetSelectButton(row))
        select->Enable(enable);
}

void OrvikFunctionWizard::OnCheck(wxCommandEvent& event)
{
    // Only offsets that are multiples of 3 from 201 are check boxes; id 207 gives offset 6, row 2.
    const int offset = event.GetId() - kFirstCheckId;
    if (offset % kIdsPerRow != 0)
        return;
    const int row = offset / kIdsPerRow;
    const bool checked = event.IsChecked();
    EnableRow(row, checked);
    // The other-form switch is handled apart from the level cascade.
    if (m_params.GetLevel(row) == kLevelOtherForm)
        FollowOtherForm(checked);
    else
        CascadeLevels(row, checked);
}

void OrvikFunctionWizard::FollowOtherForm(bool checked)
{
    // The other form stands alone: the other rows are not asked for.
    for (int i = 0; i < m_params.GetCount(); ++i) {
        if (m_params.GetLevel(i) == kLevelOtherForm)
            continue;
        wxCheckBox* check = GetCheckBox(i);
        // Required rows keep the disabled, checked box they were built with.
        if (check && m_params.IsOptional(i))
            check->Enable(!checked);
        // Unchecking the other form re-enables a row only if its box is checked, so an optional
        // row left unchecked stays disabled.
        EnableRow(i, !checked && check && check->GetValue());
    }
}

void OrvikFunctionWizard::CascadeLevels(int row, bool checked)
{
    // CascadeRows works on plain copies of each row's level and optional flag and returns the rows
    // to switch to the same state as this one.
    std::vector<int> levels;
    std::vector<bool> optional;
    for (int i = 0; i < m_params.GetCount(); ++i) {
        levels.push_back(m_params.GetLevel(i));
        optional.push_back(m_params.IsOptional(i));
    }
    for (const int other : CascadeRows(levels, optional, row, checked)) {
        if (wxCheckBox* check = GetCheckBox(other))
            check->SetValue(checked);
        EnableRow(other, checked);
    }
}

// --- Select buttons ------------------------------------------------------------

void OrvikFunctionWizard::OnSelect(wxCommandEvent& event)
{
    const int offset = event.GetId() - kFirstSelectId;
    if (offset % kIdsPerRow != 0)
        return;
    const int row = offset / kIdsPerRow;
    wxWindow* value = GetValueControl(row);
    if (!value)
        return;
    // Null for a switch label or a list box; a dialog's result is then dropped.
    auto* text = dynamic_cast<wxTextCtrl*>(value);
    wxWindow* button = GetSelectButton(row);
    const int kind = m_params.GetSelectKind(row);
    switch (kind) {
    case kSelectOpenFile: {
        wxFileDialog dialog(this, "Browse File", wxString(), wxString(), kAllFiles,
                            wxFD_OPEN | wxFD_CHANGE_DIR);
        if (dialog.ShowModal() == wxID_OK && text)
            text->SetValue(dialog.GetPath());
        break;
    }
    case kSelectDirectory: {
        wxDirDialog dialog(this, "Select a Directory", wxString(), wxDD_NEW_DIR_BUTTON);
        if (dialog.ShowModal() == wxID_OK && text)
            text->SetValue(dialog.GetPath());
        break;
    }
    case kSelectOption:
    case kSelectOptionAppend: {
        ClosePopup();
        const wxString first = m_params.FirstOption(row);
        // A parameter with no options opens no popup.
        if (first.empty())
            return;
        // The centre of the button in screen coordinates, or the pointer when the row has no
        // button.
        const wxPoint anchor = button
                                   ? button->GetScreenRect().GetPosition() + button->GetSize() / 2
                                   : wxGetMousePosition();
        m_popup = new OrvikOptionPopup(this, wxID_ANY, anchor);
        // In joining mode a choice is added to the text with "|" instead of replacing it.
        m_popup->SetJoining(kind == kSelectOptionAppend);
        m_popup->SetTarget(text);
        // Deferred so the popup finishes handling the choice before focus moves on.
        m_popup->SetChosenHandler([this, row] { CallAfter([this, row] { FocusAfterRow(row); }); });
        // The loop stops at the first empty option, so options after an empty choice are not
        // listed.
        for (wxString option = first; !option.empty(); option = m_params.NextOption())
            m_popup->AddOption(option);
        m_popup->Popup(m_popup->GetList());
        break;
    }
    case kSelectFileListMenu: {
        if (!button)
            return;
        wxMenu menu;
        menu.Append(ID_ADD_DIRECTORY, "Directory");
        menu.Append(ID_ADD_FILES, "File");
        menu.AppendSeparator();
        menu.Append(ID_REMOVE_SELECTED, "Remove Selected");
        // PopupMenu takes client coordinates, and the button's position is relative to this
        // dialog; the items are handled by the three menu handlers below.
        PopupMenu(&menu, button->GetPosition() + button->GetSize() / 2);
        break;
    }
    case kSelectColour: {
        wxColourDialog dialog(this);
        dialog.SetTitle("Select Color");
        if (dialog.ShowModal() == wxID_OK && text) {
            const wxColour colour = dialog.GetColourData().GetColour();
            text->SetValue(ColourArgument(colour.Red(), colour.Green(), colour.Blue()));
        }
        break;
    }
    default:
        break;
    }
}

void OrvikFunctionWizard::ClosePopup()
{
    if (m_popup) {
        m_popup->Destroy();
        m_popup = nullptr;
    }
}

void OrvikFunctionWizard::FocusAfterRow(int row)
{
    // The first enabled text control after the chosen row gets focus; switch labels and list boxes
    // are passed over, and OK is the fallback.
    for (int next = row + 1; next < m_params.GetCount(); ++next) {
        auto* text = dynamic_cast<wxTextCtrl*>(GetValueControl(next));
        if (text && text->IsEnabled()) {
            text->SetFocus();
            return;
        }
    }
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetFocus();
}

void OrvikFunctionWizard::OnSetFocus(wxFocusEvent& event)
{
    // Skipped so the focus change itself still takes place.
    ClosePopup();
    event.Skip();
}

// --- The file list -------------------------------------------------------------

wxListBox* OrvikFunctionWizard::FileListBox() const
{
    // The first row whose select kind is the file-list menu; null when there is none.
    for (int i = 0; i < m_params.GetCount(); ++i) {
        if (m_params.GetSelectKind(i) == kSelectFileListMenu)
            return dynamic_cast<wxListBox*>(GetValueControl(i));
    }
    return nullptr;
}

void OrvikFunctionWizard::OnAddDirectory(wxCommandEvent&)
{
    wxListBox* list = FileListBox();
    if (!list)
        return;
    wxDirDialog dialog(this, "Select a Directory", wxString(), wxDD_NEW_DIR_BUTTON);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString patterns = wxGetTextFromUser("Enter wild cards to use for selected directory.",
                                                "Orvik Lum", "*.*", this);
    // An empty entry, as from Cancel, adds nothing.
    if (patterns.empty())
        return;
    wxString folder = dialog.GetPath();
    if (!folder.EndsWith("/"))
        folder += "/";
    for (const wxString& pattern : SplitString(patterns, ";"))
        list->Append(folder + pattern);
}

void OrvikFunctionWizard::OnAddFiles(wxCommandEvent&)
{
    wxListBox* list = FileListBox();
    if (!list)
        return;
    wxFileDialog dialog(this, "Browse File", wxString(), wxString(), kAllFiles,
                        wxFD_OPEN | wxFD_MULTIPLE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const wxString& path : paths)
        list->Append(path);
}

void OrvikFunctionWizard::OnRemoveSelected(wxCommandEvent&)
{
    wxListBox* list = FileListBox();
    if (!list)
        return;
    wxArrayInt selections;
    list->GetSelections(selections);
    // From the last, so that the remaining indices stay valid.
    for (size_t i = selections.size(); i-- > 0;)
        list->Delete(selections[i]);
}

// --- OK and help -----------------------------------------------------------------

void OrvikFunctionWizard::OnOK(wxCommandEvent& event)
{
    std::vector<OrvikWizardRow> rows;
    wxListBox* files = nullptr;
    for (int i = 0; i < m_params.GetCount(); ++i) {
        OrvikWizardRow row;
        wxCheckBox* check = GetCheckBox(i);
        // A missing box reads as unchecked.
        row.checked = check && check->GetValue();
        row.value_kind = m_params.GetValueKind(i);
        row.param_name = m_params.GetParamName(i);
        row.options = m_params.GetOptions(i);
        row.level = m_params.GetLevel(i);
        wxWindow* value = GetValueControl(i);
        // A list box leaves the text empty; its paths travel separately.
        if (auto* text = dynamic_cast<wxTextCtrl*>(value))
            row.text = text->GetValue();
        else if (auto* label = dynamic_cast<wxStaticText*>(value))
            row.text = label->GetLabel();
        // If several file-list rows are checked, the last one's list is used.
        if (row.checked && row.value_kind == kValueFileList)
            files = dynamic_cast<wxListBox*>(value);
        rows.push_back(row);
    }
    const OrvikWizardCommand command =
        BuildWizardCommand(m_params.GetName(), rows, files ? files->GetStrings() : wxArrayString());
    // A non-zero error row refuses the OK: the event is not skipped, so the dialog stays open with
    // what was entered.
    if (command.error_row != 0) {
        OrvikMessageBox(command.error, "Orvik", wxOK | wxICON_ERROR, this);
        return;
    }

    // The files are taken only once every argument is right, so a refused
    // OK never leaves a file in the list twice.
    m_chosen_files.clear();
    if (files) {
        const wxString& script = m_script;
        const bool relative =
            !script.empty() && wxFileName::FileExists(script) &&
            OrvikMessageBox("Convert paths relative to your script file location?", "Orvik Lum",
                            wxYES_NO | wxICON_QUESTION, this) == wxYES;
        for (const wxString& path : ScriptFilePaths(files->GetStrings(), script, relative))
            m_chosen_files.Add(path);
    }
    m_command_text = command.text;
    m_result_code = wxID_OK;
    // Skipped so the dialog's own OK handling ends the modal loop.
    event.Skip();
}

void OrvikFunctionWizard::OnHelp(wxHelpEvent&)
{
    // Help opens at the entry for this command's name.
    ShowNsisHelp(this, m_params.GetName());
}

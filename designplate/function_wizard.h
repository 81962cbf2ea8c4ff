// The dialog that asks for a command's arguments before the command is
// inserted into a script: one row per parameter, with a check box that says
// whether the argument is written and, where it helps, a "Select" button.
#pragma once

#include "designplate/function_params.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/icon.h>

#include <vector>

class OrvikOptionPopup;
class wxCheckBox;
class wxListBox;
class wxTextCtrl;

class OrvikFunctionWizard : public wxDialog {
public:
    // Files chosen for the command may be written relative to the script
    // (the file of the script it goes into; "" for one never saved).
    OrvikFunctionWizard(wxWindow* parent, const OrvikFunctionParams& params, wxWindowID id,
                        const wxString& script = wxString());
    ~OrvikFunctionWizard() override;

    // wxID_OK only when OK built the command text.
    int RunModal();
    const wxString& GetCommandText() const { return m_command_text; }
    // The file list's paths, one line each, once OK was pressed.
    const wxArrayString& GetChosenFiles() const { return m_chosen_files; }
    int GetResultCode() const { return m_result_code; }
    // The wizard's own copy of the command's parameters.
    const OrvikFunctionParams& GetParams() const { return m_params; }

    void SetIcon(const wxIcon& icon);

    // Row i's windows (null when the row has none of that kind).
    wxCheckBox* GetCheckBox(int row) const;
    wxWindow* GetValueControl(int row) const;
    wxWindow* GetSelectButton(int row) const;
    OrvikOptionPopup* GetOpenPopup() const { return m_popup; }

private:
    wxSizer* CreateArgumentRow(int row);
    void EnableRow(int row, bool enable);
    void CascadeLevels(int row, bool checked);
    void FollowOtherForm(bool checked);
    wxListBox* FileListBox() const;
    void ClosePopup();
    // After a choice in row `row`'s popup the keyboard goes on to the next
    // row's text, or to OK when no row below takes text, so Enter presses OK.
    void FocusAfterRow(int row);

    void OnOK(wxCommandEvent& event);
    void OnHelp(wxHelpEvent& event);
    void OnAddDirectory(wxCommandEvent& event);
    void OnAddFiles(wxCommandEvent& event);
    void OnRemoveSelected(wxCommandEvent& event);
    void OnSelect(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnSetFocus(wxFocusEvent& event);

    wxArrayString m_chosen_files;
    wxString m_script;
    OrvikFunctionParams m_params;
    int m_result_code = wxID_CANCEL;
    wxIcon m_icon;
    wxString m_command_text;
    OrvikOptionPopup* m_popup = nullptr;

    wxDECLARE_EVENT_TABLE();
};

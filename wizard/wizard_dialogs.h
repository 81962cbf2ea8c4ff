// The small dialogs of the install wizard's components and shortcuts pages.
// They only collect answers; their callers decide what the answers mean.
#pragma once

#include <wx/arrstr.h>
#include <wx/dialog.h>
#include <wx/string.h>

#include <cstddef>

class OrvikPathChoice;
class wxCheckBox;
class wxChoice;
class wxTextCtrl;

// Every text the wizard asks for goes into one string of the script: a text
// it cannot be written as typed (FindFieldTextProblem) is refused with a
// message naming the field, which gets the focus. true when it can.
bool RefuseFieldText(wxWindow* field, const wxString& text, const wxString& field_name);

// Shows the problem and gives the field the focus; true when there is none.
bool RefuseProblem(wxWindow* field, const wxString& problem);

// Says in the field how long its text may be.
void NoteTextLimit(wxWindow* field, std::size_t limit);

class OrvikEditComponentDialog : public wxDialog {
public:
    OrvikEditComponentDialog(wxWindow* parent, bool with_description, wxWindowID id,
                             const wxString& title, long style, const wxString& name);

    // Shows the fields in the controls first; the fields are overwritten from
    // the controls however the dialog ends, so use them only after wxID_OK.
    int ShowModal() override;
    void EndModal(int code) override;

    wxString m_title;
    wxString m_description;
    wxString m_overwrite;
    bool m_readOnly = false;

    wxTextCtrl* GetTitleText() const { return m_titleText; }
    wxTextCtrl* GetDescriptionText() const { return m_descriptionText; }
    wxChoice* GetOverwriteChoice() const { return m_overwriteChoice; }
    wxCheckBox* GetReadOnlyBox() const { return m_readOnlyBox; }

private:
    void OnSave(wxCommandEvent& event);

    wxTextCtrl* m_titleText = nullptr;
    wxTextCtrl* m_descriptionText = nullptr;
    wxChoice* m_overwriteChoice = nullptr;
    wxCheckBox* m_readOnlyBox = nullptr;
};

class OrvikAddFilesDialog : public wxDialog {
public:
    enum { ID_SELECT_FILES = 0, ID_SELECT_DIRECTORY = 1 };

    OrvikAddFilesDialog(wxWindow* parent, wxWindowID id, const wxString& title, long style,
                        const wxString& name);

    wxArrayString m_files;
    // The folder to start browsing in; afterwards the chosen folder, or the
    // folder of the first chosen file with a trailing separator.
    wxString m_folder;
    bool m_folderChosen = false;

    wxTextCtrl* GetOutpathText() const { return m_outpathText; }
    wxCheckBox* GetSubfoldersBox() const { return m_subfoldersBox; }

private:
    void OnSelectFiles(wxCommandEvent& event);
    void OnSelectDirectory(wxCommandEvent& event);
    // Refuses an Outpath that is not a folder of the target machine before
    // any browsing, and shows an accepted one as the script will write it.
    bool CheckOutpath();

    wxTextCtrl* m_outpathText = nullptr;
    wxCheckBox* m_subfoldersBox = nullptr;

    wxDECLARE_EVENT_TABLE();
};

class OrvikCreateShortcutDialog : public wxDialog {
public:
    OrvikCreateShortcutDialog(wxWindow* parent, wxWindowID id, const wxString& title, long style,
                              const wxString& name);

    wxChoice* GetCreateInChoice() const { return m_createInChoice; }
    wxTextCtrl* GetLinkNameText() const { return m_linkNameText; }
    OrvikPathChoice* GetTargetChoice() const { return m_targetChoice; }

private:
    void OnOK(wxCommandEvent& event);

    wxChoice* m_createInChoice = nullptr;
    wxTextCtrl* m_linkNameText = nullptr;
    OrvikPathChoice* m_targetChoice = nullptr;

    wxDECLARE_EVENT_TABLE();
};

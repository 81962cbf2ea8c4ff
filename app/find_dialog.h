// The modeless find and replace dialog; every search ends in the main
// frame's FindInEditor.
#pragma once

#include <wx/fdrepdlg.h>

class OrvikFrame;
class wxStyledTextCtrl;

class OrvikFindReplaceDialog : public wxFindReplaceDialog {
public:
    OrvikFindReplaceDialog(OrvikFrame* frame, wxFindReplaceData* data, const wxString& title,
                           int style);

private:
    void OnFind(wxFindDialogEvent& event);
    void OnFindNext(wxFindDialogEvent& event);
    void OnReplace(wxFindDialogEvent& event);
    void OnReplaceAll(wxFindDialogEvent& event);
    void OnFindClose(wxFindDialogEvent& event);

    OrvikFrame* m_frame;

    wxDECLARE_EVENT_TABLE();
};

// Replace All: from the start of the caret's line to the end, then from the
// top back to that line.
void ReplaceAllInEditor(wxStyledTextCtrl* editor, const wxString& find, const wxString& replace,
                        int flags);

// The one view of a script document: its child frame and editor.
#pragma once

#include <wx/docview.h>

class OrvikChildFrame;
class OrvikTextEditCtrl;

class OrvikTextEditView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool delete_window) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject*) override {}

    OrvikChildFrame* GetChildFrame() const { return m_child_frame; }
    OrvikTextEditCtrl* GetEditor() const { return m_editor; }

private:
    // Edit menu
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnClear(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnUpdateUndo(wxUpdateUIEvent& event);
    void OnUpdateRedo(wxUpdateUIEvent& event);
    void OnUpdateHasSelection(wxUpdateUIEvent& event);
    void OnUpdatePaste(wxUpdateUIEvent& event);
    void OnUpdateSelectAll(wxUpdateUIEvent& event);
    void OnUpdateAlwaysEnabled(wxUpdateUIEvent& event);
    // Call tips
    void OnShowCallTip(wxCommandEvent& event);
    void OnUpdateShowCallTip(wxUpdateUIEvent& event);

    OrvikChildFrame* m_child_frame = nullptr;
    OrvikTextEditCtrl* m_editor = nullptr;

    wxDECLARE_DYNAMIC_CLASS(OrvikTextEditView);
    wxDECLARE_EVENT_TABLE();
};

// The one view of a script document: its child frame and editor.
#pragma once

#include "editor/script_printout.h"

#include <wx/docview.h>

#include <memory>
#include <string>

class OrvikChildFrame;
class OrvikHtmlPrinting;
class OrvikTextEditCtrl;

class OrvikTextEditView : public wxView {
public:
    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool delete_window) override;
    void OnDraw(wxDC*) override {}
    void OnUpdate(wxView*, wxObject*) override {}

    OrvikChildFrame* GetChildFrame() const { return m_child_frame; }
    OrvikTextEditCtrl* GetEditor() const { return m_editor; }
    // The document's window comes forward (restored when minimised) with
    // the keyboard in its editor.
    void BringForward();

    // The document as an HTML page (UTF-8): what Export as HTML writes and
    // what printing and the preview show.
    std::string GetDocumentHtml() const;
    // Writes the page to the file as it is built, in one pass over the text
    // and its styles; the window keeps turning meanwhile, with a progress
    // dialog once it takes longer than a second. `error` names the file and
    // the reason.
    bool WriteDocumentHtml(const wxString& path, std::string* error);
    // An export runs turns of the event loop until it is done: whatever
    // would close the program meanwhile (a termination signal) asks it to
    // stop first. It then stops within one turn, writes no file and leaves
    // nothing of its own behind; WriteDocumentHtml returns false with an
    // empty `error`.
    static bool IsExporting();
    static void StopExport();

private:
    // Help (F1)
    void OnHelp(wxHelpEvent& event);
    // File menu
    void OnExportHtml(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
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
    void OnGoto(wxCommandEvent& event);
    void OnOpenContainingFolder(wxCommandEvent& event);
    void OnUpdateOpenContainingFolder(wxUpdateUIEvent& event);
    void OnBlockComment(wxCommandEvent& event);
    // View menu
    void OnWordWrap(wxCommandEvent& event);
    void OnUpdateWordWrap(wxUpdateUIEvent& event);
    void OnExpandFolds(wxCommandEvent& event);
    void OnCollapseFolds(wxCommandEvent& event);
    void OnCollapseSectionsAndFunctions(wxCommandEvent& event);
    void OnUpdateFolding(wxUpdateUIEvent& event);
    // Call tips
    void OnShowCallTip(wxCommandEvent& event);
    void OnUpdateShowCallTip(wxUpdateUIEvent& event);
    void OnFrameMove(wxMoveEvent& event);

    // The script's text for printing, as it is now.
    OrvikScriptPrintout::Text PrintedText() const;
    // A printout of the text with the main frame's page settings; null
    // without a printing object.
    std::unique_ptr<wxPrintout> MakePrintout(const OrvikScriptPrintout::Text& text) const;
    // The program's printing set-up; null without a main frame.
    OrvikHtmlPrinting* Printing() const;

    OrvikChildFrame* m_child_frame = nullptr;
    OrvikTextEditCtrl* m_editor = nullptr;

    wxDECLARE_DYNAMIC_CLASS(OrvikTextEditView);
    wxDECLARE_EVENT_TABLE();
};

// The main frame: the MDI parent of the document frames, with the document
// tab pane at the top, the Compile Plate at the bottom and the Design Plate
// on the left. It composes them: its partial files (frame_*.cpp) hold its
// menu handlers and what it tells each part.
#pragma once

#include "editor/editor_host.h"
#include "editor/html_printing.h"

#include <wx/docmdi.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class wxFindReplaceData;
class wxSashEvent;
class wxSashLayoutWindow;
class OrvikCompilePlate;
class OrvikDesignPlate;
class OrvikFileNotebook;
class OrvikTextEditCtrl;
class OrvikTextEditView;
class OrvikApiFile;
class OrvikCompile;
class OrvikFindReplaceDialog;
struct OrvikFindCycle;
class wxStyledTextCtrl;
class wxBookCtrlEvent;

// A document to open from the event loop: handed over, or one of those a
// start opens after its window is up.
struct OrvikQueuedOpen {
    wxString path;
    // Comes forward when it opens (a handed-over file); the others open
    // behind the current document.
    bool bring_forward = true;
    // Goes before this document in the manager's order (the start's current
    // document, opened first).
    wxString before;
    // A session's caret and frame size for it.
    bool has_place = false;
    int pos = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

class OrvikFrame : public wxDocMDIParentFrame, public OrvikEditorHost {
public:
    OrvikFrame(wxDocManager* manager, wxFrame* parent, const wxString& title, const wxPoint& pos,
               const wxSize& size, long style);
    ~OrvikFrame() override;

    // Panes
    bool ShowToolBar(bool show);
    bool ShowDesignPlate(bool show);
    void LayoutPanes();
    // Fits the panes' sizes to the frame as it is now, then lays it out:
    // whenever the frame's size, a sash or a pane's showing changes.
    void FitAndLayoutPanes();
    OrvikDesignPlate* GetDesignPlate() const { return m_design_plate; }
    OrvikCompilePlate* GetCompilePlate() const { return m_compile_plate; }
    OrvikFileNotebook* GetFileNotebook() const { return m_file_notebook; }
    wxSashLayoutWindow* GetDesignPlatePane() const { return m_design_plate_pane; }
    wxSashLayoutWindow* GetFileToolbarPane() const { return m_file_toolbar_pane; }
    wxSashLayoutWindow* GetCompilePlatePane() const { return m_compile_plate_pane; }

    OrvikHtmlPrinting* GetPrinting() const override { return m_print.get(); }
    wxFindReplaceData* GetFindData() const { return m_find_data.get(); }
    bool GetFindReport() const { return m_find_report; }
    bool GetOpenMaximized() const { return m_open_maximized; }
    // The compile of the current script, its output and the installer.
    OrvikCompile* GetCompile() const { return m_compile.get(); }

    // The document manager's current view and its editor, when there is one.
    OrvikTextEditView* GetCurrentView() const;
    OrvikTextEditCtrl* GetCurrentEditor() const;

    // Queues the call-tip cancel command when the current editor shows one.
    void CancelCallTipIfActive();
    // Once per start: offers the NSIS download when the compiler is missing,
    // else to make this program the default editor of NSIS files.
    void CheckNsisAndDefaultEditor();
    // An empty hook, run after construction and after the preferences.
    void ApplySettings() {}

    // Documents (the session commands and shut-down use these too).
    bool QueryCloseAll();
    void CloseAll();
    void FocusCurrentEditor();
    void OnInternalIdle() override;
    void LoadSession(const wxString& path);
    // What a session opens, in order; its saved tab order is set up on an
    // empty tab bar first.
    std::vector<OrvikQueuedOpen> PrepareSession(const wxString& path);
    // The documents of a start, once the window shows, in their order, each
    // tab in its place from the start; the last that comes forward ends
    // current.
    void OpenAtStart(std::vector<OrvikQueuedOpen> opens);
    // True while documents wait to be opened from the event loop.
    bool HasQueuedOpens() const { return !m_open_queue.empty(); }
    // True while a document opens behind the current one: its view neither
    // takes the focus nor becomes current.
    bool OpensInBackground() const override { return m_opening_in_background; }
    // An empty path writes the last working files, and says itself when
    // that fails; otherwise `error` (may be null) gets the file and the reason.
    bool SaveSession(const wxString& path, wxString* error = nullptr);
    // Brings the open document of a path forward.
    void ActivateDocument(const wxString& path);
    // Brings forward the document whose tab is the given number of tabs
    // after the current one's (before it for a negative step), wrapping
    // round at the ends.
    void SelectAdjacentDocument(int step);
    // Brings it forward in idle time, after GTK has raised the newest frame;
    // a later call replaces an earlier one.
    void BringForwardWhenIdle(const wxString& path) { m_bring_forward = path; }

    // Find and replace in the current editor.
    bool StartFind(const wxString& text, bool match_case, bool whole_word, bool down);
    bool FindInEditor(const wxString& text, bool match_case, bool whole_word, bool down);
    bool ReplaceSelection(const wxString& find, const wxString& replace);

    void UpdateLineColumnStatus();

    // The API file: call tips, keyword list 0 and the functions list.
    void LoadApiFile();
    int FindApiEntry(const wxString& word) const;
    wxString GetCallTip(int index) const;
    wxString GetApiKeywords() const;
    const OrvikApiFile& GetApiFile() const override { return *m_api; }

    // What the editors ask of the program (frame_editor_host.cpp).
    wxWindow* GetMainWindow() override { return this; }
    OrvikChildFrame* CreateChildFrame(wxDocument* doc, wxView* view, long extra_style) override;
    bool OpensMaximized() const override;
    void QueueOpen(const wxString& path) override;
    bool AddDocumentTab(const wxString& path, bool modified) override;
    void RenameDocumentTab(const wxString& old_path, const wxString& new_path,
                           bool modified) override;
    void RemoveDocumentTab(const wxString& path) override;
    void SelectDocumentTab(const wxString& path, bool modified) override;
    void ShowOutlineOf(OrvikTextEditCtrl* editor) override;
    void UpdateOutlineOf(OrvikTextEditCtrl* editor) override;
    void ForgetEditor(OrvikTextEditCtrl* editor) override;

protected:
    wxStatusBar* OnCreateStatusBar(int number, long style, wxWindowID id,
                                   const wxString& name) override;

private:
    // Idle and interface updates
    void OnIdle(wxIdleEvent& event);
    void OnUpdateNoDocument(wxUpdateUIEvent& event);
    void OnUpdateCompile(wxUpdateUIEvent& event);
    void OnUpdateStopCompile(wxUpdateUIEvent& event);
    void OnUpdateRun(wxUpdateUIEvent& event);
    void OnUpdateNsisUpdate(wxUpdateUIEvent& event);
    void OnUpdateTabs(wxUpdateUIEvent& event);
    void OnUpdateToolbar(wxUpdateUIEvent& event);
    void OnUpdateFileToolbar(wxUpdateUIEvent& event);
    void OnUpdateDesignPlate(wxUpdateUIEvent& event);
    void OnUpdateCompilePlate(wxUpdateUIEvent& event);
    // File menu
    void OnSelectFiles(wxCommandEvent& event);
    void OnCloseAll(wxCommandEvent& event);
    void OnSaveAll(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnLoadSession(wxCommandEvent& event);
    void OnSaveSession(wxCommandEvent& event);
    void OnInstallWizard(wxCommandEvent& event);
    // Edit menu
    void OnFind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    void OnReplace(wxCommandEvent& event);
    // View menu
    void OnToggleToolbar(wxCommandEvent& event);
    void OnToggleFileToolbar(wxCommandEvent& event);
    void OnToggleDesignPlate(wxCommandEvent& event);
    void OnToggleCompilePlate(wxCommandEvent& event);
    void OnRefreshSectionView(wxCommandEvent& event);
    void OnDesignPlatePageChanged(wxBookCtrlEvent& event);
    // Tools menu
    void OnCompile(wxCommandEvent& event);
    void OnStopCompile(wxCommandEvent& event);
    void OnRun(wxCommandEvent& event);
    void OnCompileAndRun(wxCommandEvent& event);
    void OnRunArguments(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    // Help menu
    void OnNsisHelp(wxCommandEvent& event);
    void OnCheckForUpdates(wxCommandEvent& event);
    void OnNsisUpdate(wxCommandEvent& event);
    void OnSuggestions(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Queued requests
    void OnOpenRequest(wxCommandEvent& event);
    // Opens from the queue for a short while; false once it is empty.
    bool OpenQueuedFiles();
    void OpenQueuedFile(const OrvikQueuedOpen& entry);
    // Opens a document and gives it the session's place; null when it did
    // not open (or was open already).
    wxDocument* OpenPlaced(const OrvikQueuedOpen& entry);
    void OnGotoError(wxCommandEvent& event);
    void OnCancelCallTip(wxCommandEvent& event);
    void OnTabSelected(wxBookCtrlEvent& event);
    // Console redirector
    // Window events
    void OnSize(wxSizeEvent& event);
    void OnSashDragged(wxSashEvent& event);
    void OnMove(wxMoveEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCloseWindow(wxCloseEvent& event);

    void FitPanesToFrame();
    void CreatePanes(int tab_pane_height, bool tab_pane_shown, int compile_w, int compile_h,
                     bool compile_shown, int design_w, int design_h);
    void OpenFindDialog(const wxString& title, int style);
    bool PlateHasFocus() const;
    // The text Find searches: the output or the current script; its search
    // state goes to `cycle`.
    wxStyledTextCtrl* FindTarget(OrvikFindCycle** cycle) const;
    void ReadPrinterSettings();
    void WritePrinterSettings();
    // The panes, the window's place and the printer settings into the store.
    void WriteFrameSettings();
    // Writes the settings as the program closes; when they cannot be
    // written, says so and, when the close may still be refused, asks
    // whether to close all the same. False to stay open.
    bool SaveSettingsOnClose(bool can_stay);

    std::unique_ptr<OrvikHtmlPrinting> m_print;
    // A document a loaded session, the command line or a hand-over chose,
    // brought forward once the new frames' own activations are done.
    wxString m_bring_forward;
    // Files handed over (or chosen beyond the first in the Open dialog),
    // opened one per turn of the event loop, so that the hand-overs still
    // coming are answered between two opens.
    std::deque<OrvikQueuedOpen> m_open_queue;
    bool m_opening_queued = false;
    bool m_opening_in_background = false;
    // Counts the open requests that came, so a close can tell whether one
    // came while it asked its questions.
    unsigned m_open_requests = 0;
    // Handed-over names that could not be opened, said together.
    wxArrayString m_unopened;
    OrvikDesignPlate* m_design_plate = nullptr;
    wxSashLayoutWindow* m_design_plate_pane = nullptr;
    wxSashLayoutWindow* m_file_toolbar_pane = nullptr;
    OrvikFileNotebook* m_file_notebook = nullptr;
    bool m_open_maximized = false;
    OrvikCompilePlate* m_compile_plate = nullptr;
    wxSashLayoutWindow* m_compile_plate_pane = nullptr;
    std::unique_ptr<OrvikCompile> m_compile;
    OrvikFindReplaceDialog* m_find_dialog = nullptr;
    // Find works on the Compile Plate's output instead of the script.
    bool m_find_in_plate = false;
    std::unique_ptr<wxFindReplaceData> m_find_data;
    bool m_find_report = true;
    // What the status bar's line and column field shows; -1 for nothing.
    int m_status_line = -1;
    int m_status_column = -1;
    std::unique_ptr<OrvikApiFile> m_api;

    wxDECLARE_EVENT_TABLE();
};

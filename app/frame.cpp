#include "app/frame.h"

#include "app/app.h"
#include "app/file_notebook.h"
#include "app/find_dialog.h"
#include "app/frame_layout.h"
#include "app/menus.h"
#include "common/command_ids.h"
#include "common/hyperlink.h"
#include "common/session_file.h"
#include "common/web_links.h"
#include "compiler/compile.h"
#include "compiler/compile_plate.h"
#include "designplate/design_plate.h"
#include "editor/api_file.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/html_printing.h"
#include "editor/nsis_help.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/compact_style.h"
#include "platform/config_store.h"
#include "platform/mdi.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "prefs/preference_keys.h"
#include "prefs/preferences_dialog.h"
#include "update/update_dialog.h"
#include "wizard/install_wizard.h"

#include <wx/config.h>
#include <wx/fdrepdlg.h>
#include <wx/filedlg.h>
#include <wx/html/htmprint.h>
#include <wx/laywin.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <utility>

namespace {

// The status bar repaints a changed field with the rest of the window. The
// framework's own paints it at once, to show a text before a long operation
// (the program has none on this thread); that paint, made from an idle pass
// before GTK has given a just-opened tab its size, draws the tab bar unsized
// and GTK complains on stderr.
class OrvikStatusBar : public wxStatusBar {
public:
    using wxStatusBar::wxStatusBar;

protected:
    void DoUpdateStatusText(int number) override
    {
        wxRect rect;
        if (GetFieldRect(number, rect))
            RefreshRect(rect);
    }
};

// What the layout takes a pane's size to be: its default length across, the
// other length 0 (the frame gives it that).
wxSize PaneDefaultSize(wxSashLayoutWindow* pane)
{
    wxQueryLayoutInfoEvent query(pane->GetId());
    query.SetEventObject(pane);
    query.SetRequestedLength(0);
    pane->GetEventHandler()->ProcessEvent(query);
    return query.GetSize();
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikFrame, wxDocMDIParentFrame)
    EVT_IDLE(OrvikFrame::OnIdle)
    // Commands that need a document: disabled when no view took them
    EVT_UPDATE_UI(wxID_UNDO, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_REDO, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_CUT, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_COPY, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_CLEAR, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_PASTE, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_PRINT, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_PREVIEW, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_SAVE, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_SAVEAS, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_CLOSE, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(wxID_FIND, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(ID_CLOSE_ALL, OrvikFrame::OnUpdateNoDocument)
    EVT_UPDATE_UI(ID_SAVE_ALL, OrvikFrame::OnUpdateNoDocument)
    // Compile state
    EVT_UPDATE_UI(ID_COMPILE, OrvikFrame::OnUpdateCompile)
    EVT_UPDATE_UI(ID_STOP_COMPILE, OrvikFrame::OnUpdateStopCompile)
    EVT_UPDATE_UI(ID_RUN, OrvikFrame::OnUpdateRun)
    EVT_UPDATE_UI(ID_COMPILE_AND_RUN, OrvikFrame::OnUpdateCompile)
    EVT_UPDATE_UI(ID_FILE_NOTEBOOK, OrvikFrame::OnUpdateTabs)
    EVT_UPDATE_UI(ID_NSIS_UPDATE, OrvikFrame::OnUpdateNsisUpdate)
    // View menu check marks
    EVT_UPDATE_UI(ID_VIEW_TOOLBAR, OrvikFrame::OnUpdateToolbar)
    EVT_UPDATE_UI(ID_VIEW_FILE_TOOLBAR, OrvikFrame::OnUpdateFileToolbar)
    EVT_UPDATE_UI(ID_VIEW_DESIGN_PLATE, OrvikFrame::OnUpdateDesignPlate)
    EVT_UPDATE_UI(ID_VIEW_COMPILE_PLATE, OrvikFrame::OnUpdateCompilePlate)
    // Wizard and queued requests
    EVT_MENU(ID_NEW_SCRIPT_WIZARD, OrvikFrame::OnInstallWizard)
    EVT_MENU(ID_OPEN_REQUEST, OrvikFrame::OnOpenRequest)
    EVT_MENU(ID_GOTO_ERROR, OrvikFrame::OnGotoError)
    // Help menu
    EVT_MENU(ID_SUGGESTIONS, OrvikFrame::OnSuggestions)
    EVT_MENU(ID_ABOUT, OrvikFrame::OnAbout)
    EVT_MENU(ID_NSIS_HELP, OrvikFrame::OnNsisHelp)
    // File menu
    EVT_MENU(ID_SELECT_FILES, OrvikFrame::OnSelectFiles)
    EVT_MENU(ID_CLOSE_ALL, OrvikFrame::OnCloseAll)
    EVT_MENU(ID_SAVE_ALL, OrvikFrame::OnSaveAll)
    EVT_MENU(ID_PAGE_SETUP, OrvikFrame::OnPageSetup)
    EVT_MENU(ID_LOAD_SESSION, OrvikFrame::OnLoadSession)
    EVT_MENU(ID_SAVE_SESSION, OrvikFrame::OnSaveSession)
    EVT_MENU(ID_REFRESH_FS_VIEW, OrvikFrame::OnRefreshSectionView)
    // Compiler
    EVT_MENU(ID_CHECK_FOR_UPDATES, OrvikFrame::OnCheckForUpdates)
    EVT_MENU(ID_NSIS_UPDATE, OrvikFrame::OnNsisUpdate)
    EVT_MENU(ID_COMPILE, OrvikFrame::OnCompile)
    EVT_MENU(ID_STOP_COMPILE, OrvikFrame::OnStopCompile)
    EVT_MENU(ID_RUN, OrvikFrame::OnRun)
    EVT_MENU(ID_COMPILE_AND_RUN, OrvikFrame::OnCompileAndRun)
    EVT_MENU(ID_RUN_ARGUMENTS, OrvikFrame::OnRunArguments)
    EVT_MENU(ID_PREFERENCES, OrvikFrame::OnPreferences)
    // View menu toggles
    EVT_MENU(ID_VIEW_TOOLBAR, OrvikFrame::OnToggleToolbar)
    EVT_MENU(ID_VIEW_FILE_TOOLBAR, OrvikFrame::OnToggleFileToolbar)
    EVT_MENU(ID_VIEW_DESIGN_PLATE, OrvikFrame::OnToggleDesignPlate)
    EVT_MENU(ID_VIEW_COMPILE_PLATE, OrvikFrame::OnToggleCompilePlate)
    // Find
    EVT_MENU(wxID_FIND, OrvikFrame::OnFind)
    EVT_MENU(ID_FIND_NEXT, OrvikFrame::OnFindNext)
    EVT_MENU(ID_REPLACE, OrvikFrame::OnReplace)
    EVT_MENU(ID_CANCEL_CALLTIP, OrvikFrame::OnCancelCallTip)
    // Console redirector
    // Window
    EVT_SIZE(OrvikFrame::OnSize)
    EVT_SASH_DRAGGED_RANGE(ID_DESIGN_PLATE_SASH, ID_COMPILE_PLATE_SASH, OrvikFrame::OnSashDragged)
    EVT_MOVE(OrvikFrame::OnMove)
    wx__DECLARE_EVT1(EVT_FILENOTEBOOK_TAB_SELECTED, ID_FILE_NOTEBOOK,
                     wxBookCtrlEventHandler(OrvikFrame::OnTabSelected))
    EVT_NOTEBOOK_PAGE_CHANGED(ID_DESIGN_PLATE, OrvikFrame::OnDesignPlatePageChanged)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikFrame::OrvikFrame(wxDocManager* manager, wxFrame* parent, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style)
    : wxDocMDIParentFrame(manager, parent, wxID_ANY, title, pos, size,
                          style | wxCLIP_CHILDREN | wxNO_FULL_REPAINT_ON_RESIZE, "OrvikFrame")
{
    // GTK shows MDI children as notebook pages; only our own tab bar may show.
    HideNativeMdiTabs(this);
    // The panes and the documents' area cover the frame, which paints nothing
    // itself: see OrvikChildFrame.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The document frame binds its own close handler, which asks about each
    // document in its own words and knows nothing of a running compile; it
    // is searched before any event table. Bound later, this one runs first
    // and leaves it nothing to ask.
    Bind(wxEVT_CLOSE_WINDOW, &OrvikFrame::OnCloseWindow, this);
    Bind(wxEVT_ACTIVATE, &OrvikFrame::OnActivate, this);

    m_find_data = std::make_unique<wxFindReplaceData>(wxFR_DOWN);
    m_api = std::make_unique<OrvikApiFile>();

    CreateStatusBar(2, wxSTB_SIZEGRIP, 0);
    SetStatusBarPane(-1);
    // Room for six-digit lines and columns, besides the field's borders and
    // the size grip.
    const int position_width = GetStatusBar()->GetTextExtent("Line: 999999, Column: 999999").x +
                               4 * GetStatusBar()->GetCharWidth();
    const int widths[] = {-1, position_width};
    SetStatusWidths(2, widths);
    SetStatusText(_("Welcome to Orvik"), 0);

    wxConfigBase& config = *wxConfigBase::Get();
    const OrvikFrameLayout layout = ReadFrameLayout(config);
    m_find_report = layout.find_report;

    m_print = std::make_unique<OrvikHtmlPrinting>(_("Orvik Print Preview"), this);
    ReadPrinterSettings();

    ShowToolBar(layout.toolbar_shown);
    CreatePanes(layout.file_toolbar_h, layout.file_toolbar_shown, layout.compile_plate_w,
                layout.compile_plate_h, layout.compile_plate_shown, layout.design_plate_w,
                layout.design_plate_h);
    ShowDesignPlate(layout.design_plate_shown);
    const int page = layout.design_plate_page;
    if (page >= 0 && static_cast<size_t>(page) < m_design_plate->GetPageCount())
        m_design_plate->SetSelection(page);

    m_open_maximized = ReadSwitch(&config, kPrefOpenMaximized, kFrameDefaultOpenMaximized);
    m_compile_plate->SetFontSize(
        static_cast<int>(ReadInteger(&config, kPrefFontSize, kFrameDefaultFontSize)));
    // The API file is read once the frame has been shown (OrvikApp).
    ApplySettings();
    m_compile = std::make_unique<OrvikCompile>(
        m_compile_plate, manager, [this](const wxString& status) { SetStatusText(status, 0); });
}

OrvikFrame::~OrvikFrame()
{
    // Nothing may reach the frame through the global from here on.
    ClearMainFrame();
    // Its threads post to it, and it shows in the plate: it ends first.
    m_compile.reset();

    WriteFrameSettings();
    // The find dialog points at the find data: it goes first.
    if (m_find_dialog) {
        m_find_dialog->Destroy();
        m_find_dialog = nullptr;
    }
    m_find_data.reset();
    m_print.reset();
}

void OrvikFrame::WriteFrameSettings()
{
    OrvikFrameLayout layout;
    layout.toolbar_shown = GetToolBar() != nullptr;
    layout.file_toolbar_shown = m_file_toolbar_pane->IsShown();
    layout.file_toolbar_h = m_file_toolbar_pane->GetSize().y;
    // The sizes the panes were fitted to, shown or not; never negative.
    layout.design_plate_shown = m_design_plate_pane->IsShown();
    layout.design_plate_w = PaneDefaultSize(m_design_plate_pane).x;
    layout.design_plate_h = std::max(0, m_design_plate_pane->GetSize().y);
    layout.design_plate_page = m_design_plate->GetSelection();
    layout.compile_plate_shown = m_compile_plate_pane->IsShown();
    layout.compile_plate_w = std::max(0, m_compile_plate_pane->GetSize().x);
    layout.compile_plate_h = PaneDefaultSize(m_compile_plate_pane).y;
    layout.maximized = IsMaximized();
    layout.minimized = IsIconized();

    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        WriteFrameLayout(*config, layout);
        if (!layout.maximized && !layout.minimized) {
            const wxRect rect = GetRect();
            WriteFrameGeometry(*config, {rect.x, rect.y, rect.width, rect.height});
        }
        WritePrinterSettings();
    }
}

bool OrvikFrame::SaveSettingsOnClose(bool can_stay)
{
    wxConfigBase* config = wxConfigBase::Get(false);
    if (!config)
        return true;
    WriteFrameSettings();
    config->SetPath("/FileHistory");
    if (auto* docs = wxDynamicCast(GetDocumentManager(), OrvikDocManager))
        docs->AddWaitingFilesToHistory();
    GetDocumentManager()->FileHistorySave(*config);
    config->SetPath("/");
    wxString error;
    bool said_before = false;
    // A file left as it is was said so as it was read; a failure said while
    // the preferences were saved is not said again.
    if (SaveConfigStore(config, &error, &said_before) || said_before ||
        IsConfigStoreKept(config))
        return true;
    // Said once, while the program is still there to act on it (free some
    // room, mend the folder's rights); the store's last try at exit is
    // silent.
    const wxString message = "The settings could not be saved.\n\n" + error;
    if (!can_stay) {
        OrvikMessageBox(message, "Orvik Lum", wxOK | wxICON_ERROR, this);
        return true;
    }
    return OrvikMessageBox(message + "\n\nExit anyway, losing the changed settings? Choose No "
                                     "to keep Orvik Lum open and try again.",
                           "Orvik Lum", wxYES_NO | wxNO_DEFAULT | wxICON_ERROR,
                           this) == wxYES;
}

void OrvikFrame::CreatePanes(int tab_pane_height, bool tab_pane_shown, int compile_w, int compile_h,
                             bool compile_shown, int design_w, int design_h)
{
    m_file_toolbar_pane =
        new wxSashLayoutWindow(this, ID_FILE_TOOLBAR_SASH, wxDefaultPosition, wxSize(-1, -1),
                               wxCLIP_CHILDREN | wxSW_3DSASH, "layoutWindow");
    m_file_toolbar_pane->SetOrientation(wxLAYOUT_HORIZONTAL);
    m_file_toolbar_pane->SetDefaultSize(wxSize(-1, tab_pane_height));
    m_file_toolbar_pane->SetAlignment(wxLAYOUT_TOP);
    m_file_toolbar_pane->SetSashVisible(wxSASH_BOTTOM, true);
    m_file_toolbar_pane->SetDefaultBorderSize(4);
    m_file_toolbar_pane->SetExtraBorderSize(0);
    m_file_toolbar_pane->SetMinimumSizeY(30);

    long tab_style = wxCLIP_CHILDREN;
    if (TabBarMultilineAtStart(tab_pane_height))
        tab_style |= wxNB_MULTILINE;
    m_file_notebook =
        new OrvikFileNotebook(m_file_toolbar_pane, ID_FILE_NOTEBOOK, wxDefaultPosition,
                              wxSize(-1, 16), tab_style, "filenotebook");
    // The theme's tabs are taller than the pane: the selected tab's mark
    // along their lower edge would be cut off.
    MakeNotebookTabsCompact(m_file_notebook);
    m_file_toolbar_pane->Show(tab_pane_shown);

    m_compile_plate_pane =
        new wxSashLayoutWindow(this, ID_COMPILE_PLATE_SASH, wxDefaultPosition, wxSize(-1, -1),
                               wxCLIP_CHILDREN | wxSW_3DSASH, "layoutWindow");
    m_compile_plate_pane->SetOrientation(wxLAYOUT_HORIZONTAL);
    m_compile_plate_pane->SetDefaultSize(wxSize(compile_w, compile_h));
    m_compile_plate_pane->SetAlignment(wxLAYOUT_BOTTOM);
    m_compile_plate_pane->SetSashVisible(wxSASH_TOP, true);
    m_compile_plate_pane->SetDefaultBorderSize(6);
    m_compile_plate_pane->SetExtraBorderSize(0);
    m_compile_plate_pane->SetMinimumSizeY(kCompilePlateMinHeight);
    // A jump waits for the double click to end.
    const auto goto_error = [this](const wxString& command) {
        auto* event = new wxCommandEvent(wxEVT_MENU, ID_GOTO_ERROR);
        event->SetString(command);
        wxQueueEvent(this, event);
    };
    m_compile_plate =
        new OrvikCompilePlate(m_compile_plate_pane, goto_error, wxID_ANY, wxDefaultPosition,
                              wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_compile_plate_pane->Show(compile_shown);

    m_design_plate_pane = new wxSashLayoutWindow(
        this, ID_DESIGN_PLATE_SASH, wxDefaultPosition, wxSize(200, 30),
        wxCLIP_CHILDREN | wxNO_FULL_REPAINT_ON_RESIZE | wxSW_3D, "layoutWindow");
    m_design_plate_pane->SetOrientation(wxLAYOUT_VERTICAL);
    m_design_plate_pane->SetDefaultSize(wxSize(design_w, design_h));
    m_design_plate_pane->SetAlignment(wxLAYOUT_LEFT);
    m_design_plate_pane->SetSashVisible(wxSASH_RIGHT, true);
    m_design_plate_pane->SetDefaultBorderSize(3);
    m_design_plate = new OrvikDesignPlate(
        m_design_plate_pane, wxDynamicCast(GetDocumentManager(), OrvikDocManager),
        [this] { ShowDesignPlate(false); }, ID_DESIGN_PLATE, wxDefaultPosition, wxDefaultSize,
        wxTAB_TRAVERSAL, "panel");
}

void OrvikFrame::ReadPrinterSettings()
{
    const OrvikPrinterSettings s = ::ReadPrinterSettings(*wxConfigBase::Get());
    if (wxPrintData* data = m_print->GetPrintData()) {
        data->SetCollate(s.collate);
        data->SetColour(s.colour);
        data->SetDuplex(static_cast<wxDuplexMode>(s.duplex));
        data->SetNoCopies(s.copies);
        data->SetOrientation(static_cast<wxPrintOrientation>(s.orientation));
        data->SetPaperId(static_cast<wxPaperSize>(s.paper_id));
        data->SetPrinterName(s.printer_name);
        data->SetQuality(s.quality);
    }
    if (wxPageSetupDialogData* setup = m_print->GetPageSetupData()) {
        setup->SetMarginTopLeft(wxPoint(s.margin_left, s.margin_top));
        setup->SetMarginBottomRight(wxPoint(s.margin_right, s.margin_bottom));
    }
}

void OrvikFrame::WritePrinterSettings()
{
    OrvikPrinterSettings s = ::ReadPrinterSettings(*wxConfigBase::Get());
    if (wxPrintData* data = m_print->GetPrintData()) {
        s.collate = data->GetCollate();
        s.colour = data->GetColour();
        s.duplex = data->GetDuplex();
        s.copies = data->GetNoCopies();
        s.orientation = data->GetOrientation();
        s.paper_id = data->GetPaperId();
        s.printer_name = data->GetPrinterName();
        s.quality = data->GetQuality();
    }
    if (wxPageSetupDialogData* setup = m_print->GetPageSetupData()) {
        s.margin_left = setup->GetMarginTopLeft().x;
        s.margin_top = setup->GetMarginTopLeft().y;
        s.margin_right = setup->GetMarginBottomRight().x;
        s.margin_bottom = setup->GetMarginBottomRight().y;
    }
    ::WritePrinterSettings(*wxConfigBase::Get(), s);
}

// --- Panes -----------------------------------------------------------------

bool OrvikFrame::ShowToolBar(bool show)
{
    wxToolBar* toolbar = GetToolBar();
    if (show && !toolbar) {
        SetToolBar(BuildToolBar(this));
        FitAndLayoutPanes();
        return false;
    }
    if (!show && toolbar) {
        SetToolBar(nullptr);
        delete toolbar;
        FitAndLayoutPanes();
        return true;
    }
    return toolbar != nullptr;
}

bool OrvikFrame::ShowDesignPlate(bool show)
{
    m_design_plate_pane->Show(show);
    FitAndLayoutPanes();
    return true;
}

void OrvikFrame::LayoutPanes()
{
    // Called from construction too, before the panes exist.
    if (!m_design_plate_pane)
        return;
    wxLayoutAlgorithm().LayoutMDIFrame(this);
}

void OrvikFrame::FitPanesToFrame()
{
    if (!m_design_plate_pane)
        return;
    // Sizes stored on a bigger screen, or dragged before the frame shrank,
    // are fitted to the frame as it is now: the documents keep their room
    // and no pane gets a negative size.
    const wxSize area = GetClientSize();
    if (area.x <= 1 || area.y <= 1)
        return;
    const int tabs = m_file_toolbar_pane->IsShown() ? PaneDefaultSize(m_file_toolbar_pane).y : 0;
    wxSize compile = PaneDefaultSize(m_compile_plate_pane);
    compile.y = FitPaneSize(compile.y, kCompilePlateMinHeight, area.y - tabs, kDocumentsMinHeight);
    m_compile_plate_pane->SetDefaultSize(compile);
    wxSize design = PaneDefaultSize(m_design_plate_pane);
    design.x = FitPaneSize(design.x, kDesignPlateMinWidth, area.x, kDocumentsMinWidth);
    m_design_plate_pane->SetDefaultSize(design);
}

void OrvikFrame::FitAndLayoutPanes()
{
    FitPanesToFrame();
    LayoutPanes();
}

void OrvikFrame::OnSize(wxSizeEvent&)
{
    FitAndLayoutPanes();
}

void OrvikFrame::OnSashDragged(wxSashEvent& event)
{
    if (event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE)
        return;
    const wxRect rect = event.GetDragRect();
    switch (event.GetId()) {
    case ID_DESIGN_PLATE_SASH:
        m_design_plate_pane->SetDefaultSize(wxSize(DesignPlateWidthAfterDrag(rect.width), -1));
        break;
    case ID_FILE_TOOLBAR_SASH: {
        const int height = TabPaneHeightAfterDrag(rect.height);
        const long old_style = m_file_notebook->GetWindowStyleFlag();
        long style = old_style;
        if (TabBarMultilineAfterDrag(height))
            style |= wxNB_MULTILINE;
        else
            style &= ~wxNB_MULTILINE;
        if (style != old_style)
            m_file_notebook->SetWindowStyleFlag(style);
        m_file_toolbar_pane->SetDefaultSize(wxSize(-1, height));
        break;
    }
    case ID_COMPILE_PLATE_SASH:
        m_compile_plate_pane->SetDefaultSize(wxSize(-1, CompilePlateHeightAfterDrag(rect.height)));
        break;
    default:
        break;
    }
    FitAndLayoutPanes();
}

void OrvikFrame::OnUpdateToolbar(wxUpdateUIEvent& event)
{
    event.Check(GetToolBar() != nullptr);
}

void OrvikFrame::OnUpdateFileToolbar(wxUpdateUIEvent& event)
{
    event.Check(m_file_toolbar_pane && m_file_toolbar_pane->IsShown());
}

void OrvikFrame::OnUpdateDesignPlate(wxUpdateUIEvent& event)
{
    event.Check(m_design_plate_pane && m_design_plate_pane->IsShown());
}

void OrvikFrame::OnUpdateCompilePlate(wxUpdateUIEvent& event)
{
    event.Check(m_compile_plate_pane && m_compile_plate_pane->IsShown());
}

void OrvikFrame::OnToggleToolbar(wxCommandEvent& event)
{
    ShowToolBar(event.IsChecked());
}

void OrvikFrame::OnToggleFileToolbar(wxCommandEvent& event)
{
    m_file_toolbar_pane->Show(event.IsChecked());
    FitAndLayoutPanes();
}

void OrvikFrame::OnToggleDesignPlate(wxCommandEvent& event)
{
    ShowDesignPlate(event.IsChecked());
}

void OrvikFrame::OnToggleCompilePlate(wxCommandEvent& event)
{
    m_compile_plate_pane->Show(event.IsChecked());
    FitAndLayoutPanes();
}

// --- Idle and interface updates --------------------------------------------

wxStatusBar* OrvikFrame::OnCreateStatusBar(int number, long style, wxWindowID id,
                                           const wxString& name)
{
    auto* status = new OrvikStatusBar(this, id, style, name);
    status->SetFieldsCount(number);
    return status;
}

void OrvikFrame::OnIdle(wxIdleEvent& event)
{
    // Not while an open of the queue waits in a question of its own, nor
    // behind a modal dialog: the user is answering it, and a session
    // question asked while a save question waits could not be answered.
    // The idle time after the dialog has closed comes back here.
    if (!m_open_queue.empty() && !m_opening_queued && !AnyModalWindowShown() && OpenQueuedFiles())
        event.RequestMore();
    m_compile->FlushOutput();
    UpdateLineColumnStatus();
    event.Skip();
}

void OrvikFrame::UpdateLineColumnStatus()
{
    wxStatusBar* status = GetStatusBar();
    if (!status)
        return;
    // Runs on every idle pass, a caret blink's included: the text is made
    // and set, and the bar repainted, only when line or column changed.
    int line = -1;
    int column = -1;
    auto* child = wxDynamicCast(GetActiveChild(), OrvikChildFrame);
    if (child && child->GetEditor()) {
        OrvikTextEditCtrl* editor = child->GetEditor();
        line = editor->GetCurrentLine();
        column = editor->GetCaretColumn();
    }
    if (line == m_status_line && column == m_status_column)
        return;
    m_status_line = line;
    m_status_column = column;
    status->SetStatusText(
        line < 0 ? wxString() : wxString::Format("Line: %d, Column: %d", line + 1, column + 1), 1);
}

void OrvikFrame::OnUpdateNoDocument(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

// --- Documents -------------------------------------------------------------

OrvikTextEditView* OrvikFrame::GetCurrentView() const
{
    wxDocManager* manager = GetDocumentManager();
    return manager ? wxDynamicCast(manager->GetCurrentView(), OrvikTextEditView) : nullptr;
}

OrvikTextEditCtrl* OrvikFrame::GetCurrentEditor() const
{
    auto* docs = wxDynamicCast(GetDocumentManager(), OrvikDocManager);
    return docs ? docs->GetCurrentEditor() : nullptr;
}

bool OrvikFrame::QueryCloseAll()
{
    if (m_compile->IsBusy()) {
        OrvikMessageBox("A script is compiling.  Please stop before closing.", "Orvik Lum",
                        wxOK | wxICON_EXCLAMATION, this);
        return false;
    }
    for (wxDocument* doc : GetDocumentManager()->GetDocumentsVector()) {
        if (!doc->IsModified())
            continue;
        const int answer =
            OrvikMessageBox(wxString::Format("Do you want to save changes to document %s?",
                                             doc->GetUserReadableName()),
                            "Orvik Lum", wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        if (answer == wxCANCEL)
            return false;
        if (answer == wxYES && !doc->Save())
            return false;
    }
    return true;
}

void OrvikFrame::CloseAll()
{
    wxDocManager* manager = GetDocumentManager();
    for (wxDocument* doc : manager->GetDocumentsVector()) {
        if (doc->IsModified())
            doc->Modify(false);
        manager->RemoveDocument(doc);
        doc->Close();
        doc->DeleteAllViews();
    }
}

void OrvikFrame::FocusCurrentEditor()
{
    if (auto* docs = wxDynamicCast(GetDocumentManager(), OrvikDocManager))
        docs->FocusCurrentEditor();
}

void OrvikFrame::OnSelectFiles(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Select Files", wxString(), wxString(),
                        "NSIS files (*.nsi;*.nsh)|*.nsi;*.nsh|All files (*.*)|*",
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_CHANGE_DIR);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const wxString& path : paths)
        GetDocumentManager()->AddFileToHistory(path);
}

void OrvikFrame::OnCloseAll(wxCommandEvent&)
{
    if (QueryCloseAll())
        CloseAll();
}

void OrvikFrame::OnSaveAll(wxCommandEvent&)
{
    // Every document gets its chance; the ones that could not be written are
    // named together afterwards.
    wxString failed;
    for (wxDocument* doc : GetDocumentManager()->GetDocumentsVector()) {
        const bool had_file = doc->GetDocumentSaved();
        if (!doc->Save() && had_file && doc->IsModified())
            failed += "\n" + doc->GetFilename();
    }
    if (!failed.empty())
        OrvikMessageBox("These documents could not be saved:" + failed, "Orvik Lum",
                        wxOK | wxICON_ERROR, this);
}

void OrvikFrame::OnPageSetup(wxCommandEvent&)
{
    if (m_print)
        m_print->PageSetup();
}

void OrvikFrame::OnOpenRequest(wxCommandEvent& event)
{
    if (event.GetString().empty())
        return;
    ++m_open_requests;
    const wxString path = event.GetString();
    if (!CanOpenAsDocument(path)) {
        // The names of one hand-over arrive one by one: one message says
        // all that could not be opened, with the window forward.
        if (m_unopened.empty())
            CallAfter([this] {
                BringToFront(this);
                ShowOpenErrors(std::exchange(m_unopened, wxArrayString()));
            });
        m_unopened.push_back(path);
        return;
    }
    OrvikQueuedOpen entry;
    entry.path = path;
    m_open_queue.push_back(entry);
}

bool OrvikFrame::OpenQueuedFiles()
{
    // A slice of the loop's time: enough files at once that the windows are
    // laid out once for many, short enough that the window answers and the
    // hand-overs still coming are taken between two slices.
    constexpr long kSliceMs = 40;
    const wxLongLong start = wxGetLocalTimeMillis();
    m_opening_queued = true;
    while (!m_open_queue.empty() && wxGetLocalTimeMillis() - start < kSliceMs) {
        const OrvikQueuedOpen entry = m_open_queue.front();
        m_open_queue.pop_front();
        OpenQueuedFile(entry);
        // The program may have been closed while a question of the open (a
        // file that cannot be read) waited.
        if (!GetMainFrame())
            return false;
    }
    m_opening_queued = false;
    if (m_open_queue.empty())
        if (auto* docs = wxDynamicCast(GetDocumentManager(), OrvikDocManager))
            docs->AddWaitingFilesToHistory();
    return !m_open_queue.empty();
}

void OrvikFrame::OpenQueuedFile(const OrvikQueuedOpen& entry)
{
    if (IsSessionPath(entry.path)) {
        BringToFront(this);
        if (QueryCloseAll())
            LoadSession(wxFileName(entry.path).GetFullPath());
        return;
    }
    if (entry.bring_forward) {
        // The file came from outside (a file manager, another start): the
        // window comes forward with it, and the file ends current, also
        // when it was open already.
        BringToFront(this);
        if (wxDocument* doc = GetDocumentManager()->CreateDocument(entry.path, wxDOC_SILENT))
            BringForwardWhenIdle(doc->GetFilename());
        return;
    }
    // Behind the current document, which stays where the user is, with the
    // keyboard when it had it.
    wxView* current = GetDocumentManager()->GetCurrentView();
    OrvikTextEditCtrl* typing = GetCurrentEditor();
    if (typing && wxWindow::FindFocus() != typing)
        typing = nullptr;
    m_opening_in_background = true;
    wxDocument* doc = OpenPlaced(entry);
    m_opening_in_background = false;
    // GTK would raise the newest frame, with the keyboard, in idle time:
    // what the user types meanwhile would land in it.
    m_justInserted = false;
    if (current && GetDocumentManager()->GetCurrentView() != current)
        current->Activate(true);
    if (typing && wxWindow::FindFocus() != typing)
        typing->SetFocus();
    if (!doc) {
        // Its tab was set up for it; with nothing to show it goes again.
        const wxDocVector open = GetDocumentManager()->GetDocumentsVector();
        if (std::none_of(open.begin(), open.end(),
                         [&entry](wxDocument* d) { return d->GetFilename() == entry.path; }))
            m_file_notebook->RemoveTab(entry.path);
        return;
    }
    if (!entry.before.empty())
        for (wxDocument* next : GetDocumentManager()->GetDocumentsVector())
            if (next->GetFilename() == entry.before) {
                static_cast<OrvikDocManager*>(GetDocumentManager())->MoveDocumentBefore(doc, next);
                break;
            }
}

void OrvikFrame::OnSuggestions(wxCommandEvent&)
{
    const wxString address = kMakerWebAddress + wxString("orvik/suggestions/");
    if (!OpenURL(address))
        SayNotOpened("the suggestions page \"" + address + "\"", "Orvik Lum", this);
}

void OrvikFrame::OnAbout(wxCommandEvent&)
{
    ShowDesignPlate(true);
    m_design_plate->ShowAboutPage();
}

void OrvikFrame::CancelCallTipIfActive()
{
    OrvikTextEditCtrl* editor = GetCurrentEditor();
    if (editor && editor->CallTipActive())
        wxQueueEvent(this, new wxCommandEvent(wxEVT_MENU, ID_CANCEL_CALLTIP));
}

void OrvikFrame::OnCancelCallTip(wxCommandEvent&)
{
    if (OrvikTextEditCtrl* editor = GetCurrentEditor())
        editor->CallTipCancel();
}

void OrvikFrame::OnActivate(wxActivateEvent& event)
{
    // Coming back to the window is coming back to the document: whatever
    // had the keyboard before (a dialog now closed, another program), typing
    // goes to the current editor.
    if (event.GetActive() && !IsBeingDeleted())
        FocusCurrentEditor();
    event.Skip();
}

void OrvikFrame::OnMove(wxMoveEvent& event)
{
    CancelCallTipIfActive();
    event.Skip();
}

void OrvikFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        // Files handed over while its save questions waited were asked for
        // after the close: they open, and the program stays. (Those still
        // waiting to open go into the last working files.)
        const unsigned requests = m_open_requests;
        if (!QueryCloseAll() || requests != m_open_requests) {
            event.Veto();
            return;
        }
    } else if (m_compile->IsRunning()) {
        // A close that cannot be refused ends the compile, waiting for it,
        // and goes on.
        m_compile->End();
    }
    m_design_plate->SetUpdatesSuspended(true);
    SaveSession(wxString());
    if (!SaveSettingsOnClose(event.CanVeto())) {
        m_design_plate->SetUpdatesSuspended(false);
        event.Veto();
        return;
    }
    CloseAll();
    event.Skip();
}

// --- Commands whose work lives with their subsystems -------------------------

void OrvikFrame::OnInstallWizard(wxCommandEvent&)
{
    RunInstallWizard(this, GetDocumentManager());
}
void OrvikFrame::OnNsisHelp(wxCommandEvent&)
{
    ShowNsisHelp(this, wxString());
}
void OrvikFrame::OnDesignPlatePageChanged(wxBookCtrlEvent& event)
{
    // The outline is built only while its page shows.
    if (event.GetSelection() == 2)
        m_design_plate->UpdateSectionView(nullptr, false);
    event.Skip();
}
void OrvikFrame::OnRefreshSectionView(wxCommandEvent&)
{
    m_design_plate->UpdateSectionView(nullptr, true);
}
void OrvikFrame::OnCheckForUpdates(wxCommandEvent&)
{
    OrvikUpdateDialog dialog(this);
    dialog.ShowModal();
}
void OrvikFrame::OnPreferences(wxCommandEvent&)
{
    OrvikPreferencesDlg dialog(this, wxID_ANY, wxDefaultPosition, wxSize(410, 355));
    // The dialog writes what it writes itself; whichever way it closed, the
    // stored settings are applied again.
    dialog.ShowModal();
    // The API file first: the editors take their command keywords from it.
    LoadApiFile();
    for (wxDocument* doc : GetDocManager()->GetDocumentsVector()) {
        auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView);
        if (view && view->GetEditor())
            view->GetEditor()->ApplyPreferences();
    }
    wxConfigBase* config = wxConfigBase::Get();
    m_compile_plate->SetFontSize(
        static_cast<int>(ReadInteger(config, kPrefFontSize, kPrefsCommandDefaultFontSize)));
    m_open_maximized = ReadSwitch(config, kPrefOpenMaximized, kPrefsCommandDefaultOpenMaximized);
    ApplySettings();
}

// --- API file and help -------------------------------------------------------

void OrvikFrame::LoadApiFile()
{
    wxString error;
    if (!m_api->Load(ReadPath(wxConfigBase::Get(), kPrefApiFile, kApiLoadDefaultApiFile), &error)) {
        OrvikMessageBox(error, "Orvik Error", wxOK | wxICON_ERROR);
        return;
    }
    m_design_plate->FillFunctionList(m_api->GetCommandWords());
}

int OrvikFrame::FindApiEntry(const wxString& word) const
{
    return m_api->FindEntry(word);
}

wxString OrvikFrame::GetCallTip(int index) const
{
    return m_api->GetCallTip(index);
}

wxString OrvikFrame::GetApiKeywords() const
{
    return m_api->GetKeywords();
}


#include "editor/text_edit_view.h"

#include "common/command_ids.h"
#include "editor/child_frame.h"
#include "editor/doc_manager.h"
#include "editor/editor_host.h"
#include "editor/html_printing.h"
#include "editor/html_writer.h"
#include "editor/script_printout.h"
#include "editor/text_edit_ctrl.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/window.h"

#include <wx/app.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/progdlg.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <memory>

wxIMPLEMENT_DYNAMIC_CLASS(OrvikTextEditView, wxView);

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikTextEditView, wxView)
    EVT_HELP(wxID_ANY, OrvikTextEditView::OnHelp)
    // Menu state
    EVT_UPDATE_UI(wxID_UNDO, OrvikTextEditView::OnUpdateUndo)
    EVT_UPDATE_UI(wxID_REDO, OrvikTextEditView::OnUpdateRedo)
    EVT_UPDATE_UI(wxID_CUT, OrvikTextEditView::OnUpdateHasSelection)
    EVT_UPDATE_UI(wxID_COPY, OrvikTextEditView::OnUpdateHasSelection)
    EVT_UPDATE_UI(wxID_CLEAR, OrvikTextEditView::OnUpdateHasSelection)
    EVT_UPDATE_UI(wxID_PASTE, OrvikTextEditView::OnUpdatePaste)
    EVT_UPDATE_UI(wxID_SELECTALL, OrvikTextEditView::OnUpdateSelectAll)
    EVT_UPDATE_UI(wxID_FIND, OrvikTextEditView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_CLOSE_ALL, OrvikTextEditView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_SAVE_ALL, OrvikTextEditView::OnUpdateAlwaysEnabled)
    EVT_UPDATE_UI(ID_OPEN_CONTAINING_FOLDER, OrvikTextEditView::OnUpdateOpenContainingFolder)
    EVT_UPDATE_UI(ID_WORD_WRAP, OrvikTextEditView::OnUpdateWordWrap)
    EVT_UPDATE_UI(ID_EXPAND_FOLDS, OrvikTextEditView::OnUpdateFolding)
    EVT_UPDATE_UI(ID_COLLAPSE_FOLDS, OrvikTextEditView::OnUpdateFolding)
    EVT_UPDATE_UI(ID_SHOW_CALLTIP, OrvikTextEditView::OnUpdateShowCallTip)
    // File menu
    EVT_MENU(ID_EXPORT_HTML, OrvikTextEditView::OnExportHtml)
    EVT_MENU(wxID_PRINT, OrvikTextEditView::OnPrint)
    EVT_MENU(wxID_PREVIEW, OrvikTextEditView::OnPrintPreview)
    // Edit menu
    EVT_MENU(wxID_UNDO, OrvikTextEditView::OnUndo)
    EVT_MENU(wxID_REDO, OrvikTextEditView::OnRedo)
    EVT_MENU(wxID_CUT, OrvikTextEditView::OnCut)
    EVT_MENU(wxID_COPY, OrvikTextEditView::OnCopy)
    EVT_MENU(wxID_CLEAR, OrvikTextEditView::OnClear)
    EVT_MENU(wxID_PASTE, OrvikTextEditView::OnPaste)
    EVT_MENU(wxID_SELECTALL, OrvikTextEditView::OnSelectAll)
    EVT_MENU(ID_GOTO, OrvikTextEditView::OnGoto)
    EVT_MENU(ID_OPEN_CONTAINING_FOLDER, OrvikTextEditView::OnOpenContainingFolder)
    // View menu
    EVT_MENU(ID_WORD_WRAP, OrvikTextEditView::OnWordWrap)
    EVT_MENU(ID_EXPAND_FOLDS, OrvikTextEditView::OnExpandFolds)
    EVT_MENU(ID_COLLAPSE_FOLDS, OrvikTextEditView::OnCollapseFolds)
    EVT_MENU(ID_COLLAPSE_SECTIONS_FUNCTIONS, OrvikTextEditView::OnCollapseSectionsAndFunctions)
    // Edit menu: comments and call tips
    EVT_MENU(ID_BLOCK_COMMENT, OrvikTextEditView::OnBlockComment)
    EVT_MENU(ID_SHOW_CALLTIP, OrvikTextEditView::OnShowCallTip)
    // The child frame
    EVT_MOVE(OrvikTextEditView::OnFrameMove)
wxEND_EVENT_TABLE()
    // clang-format on

    bool OrvikTextEditView::OnCreate(wxDocument* doc, long)
{
    // A file is never open twice: bring the open one forward instead; the
    // framework then drops this view and its document before reading. The
    // document manager looks first; this catches any other way in.
    const wxString name = doc->GetFilename();
    auto* manager = wxDynamicCast(doc->GetDocumentManager(), OrvikDocManager);
    if (!name.empty() && manager) {
        if (wxDocument* open = manager->FindOpenDocument(name, doc)) {
            if (auto* view = wxDynamicCast(open->GetFirstView(), OrvikTextEditView))
                view->BringForward();
            return false;
        }
    }

    // A view lives in the program's window.
    OrvikEditorHost* host = EditorHostOf(doc);
    if (!host)
        return false;
    m_child_frame = host->CreateChildFrame(doc, this, host->OpensMaximized() ? wxMAXIMIZE : 0);
    m_child_frame->SetTextView(this);
    m_editor = m_child_frame->GetEditor();
    SetFrame(m_child_frame);
    m_child_frame->Show();
    // Opened behind the current document, it stays behind it.
    if (host->OpensInBackground())
        return true;
    Activate(true);
    m_editor->SetFocus();
    return true;
}

void OrvikTextEditView::BringForward()
{
    if (!m_child_frame)
        return;
    if (m_child_frame->IsIconized())
        m_child_frame->Iconize(false);
    m_child_frame->Activate();
    m_child_frame->SetFocus();
    m_editor->SetSTCFocus(true);
}

bool OrvikTextEditView::OnClose(bool delete_window)
{
    if (!wxView::OnClose(delete_window))
        return false;
    Activate(false);
    // wx 3.2 destroys the frame in ~wxView; only drop our pointers here.
    if (delete_window) {
        m_editor = nullptr;
    }
    return true;
}

void OrvikTextEditView::OnUndo(wxCommandEvent&)
{
    m_editor->Undo();
}

void OrvikTextEditView::OnRedo(wxCommandEvent&)
{
    m_editor->Redo();
}

void OrvikTextEditView::OnCut(wxCommandEvent&)
{
    m_editor->Cut();
}

void OrvikTextEditView::OnCopy(wxCommandEvent&)
{
    m_editor->Copy();
}

void OrvikTextEditView::OnPaste(wxCommandEvent&)
{
    m_editor->Paste();
}

void OrvikTextEditView::OnClear(wxCommandEvent&)
{
    m_editor->Clear();
}

void OrvikTextEditView::OnSelectAll(wxCommandEvent&)
{
    m_editor->SelectAll();
}

void OrvikTextEditView::OnUpdateUndo(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->CanUndo());
}

void OrvikTextEditView::OnUpdateRedo(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->CanRedo());
}

void OrvikTextEditView::OnUpdateHasSelection(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->GetSelectionStart() != m_editor->GetSelectionEnd());
}

void OrvikTextEditView::OnUpdatePaste(wxUpdateUIEvent& event)
{
    // Asking the clipboard waits for the X server's answer, and the toolbar
    // asks on every idle pass, a caret blink's included: the answer is kept
    // until the clipboard or the editor changes.
    static unsigned long asked_generation = 0;
    static const OrvikTextEditCtrl* asked_editor = nullptr;
    static bool can_paste = false;
    if (!m_editor) {
        event.Enable(false);
        return;
    }
    const unsigned long generation = ClipboardGeneration();
    if (asked_editor != m_editor || asked_generation != generation) {
        can_paste = m_editor->CanPaste();
        asked_editor = m_editor;
        asked_generation = generation;
    }
    event.Enable(can_paste);
}

void OrvikTextEditView::OnUpdateSelectAll(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && (m_editor->GetSelectionEnd() < m_editor->GetLength() ||
                              m_editor->GetSelectionStart() > 0));
}

void OrvikTextEditView::OnUpdateAlwaysEnabled(wxUpdateUIEvent& event)
{
    event.Enable(true);
}

void OrvikTextEditView::OnShowCallTip(wxCommandEvent&)
{
    m_editor->ShowCallTip(m_editor->GetCurrentLine());
}

void OrvikTextEditView::OnUpdateShowCallTip(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->GetShowCallTips());
}

void OrvikTextEditView::OnFrameMove(wxMoveEvent& event)
{
    if (m_editor)
        m_editor->CancelCallTip();
    event.Skip();
}

// --- Editing commands --------------------------------------------------------

void OrvikTextEditView::OnHelp(wxHelpEvent&)
{
    if (m_editor)
        m_editor->ShowLineHelp(m_editor->GetCurrentLine());
}

void OrvikTextEditView::OnGoto(wxCommandEvent&)
{
    OrvikEditorHost* host = EditorHostOf(this);
    m_editor->GotoLineDialog(host ? host->GetMainWindow() : nullptr);
}

void OrvikTextEditView::OnBlockComment(wxCommandEvent&)
{
    m_editor->ToggleBlockComment();
}

void OrvikTextEditView::OnOpenContainingFolder(wxCommandEvent&)
{
    // A document never saved has no folder to open.
    wxDocument* doc = GetDocument();
    if (!doc || !doc->GetDocumentSaved() || doc->GetFilename().empty())
        return;
    const wxFileName name(doc->GetFilename());
    const wxString folder = name.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    if (!ShellOpen(m_child_frame, folder))
        OrvikMessageBox("Could not show the folder \"" + DisplayFileName(folder) +
                            "\": the desktop has no program to show folders, or it failed.",
                        "Orvik Lum", wxOK | wxICON_ERROR, m_child_frame);
}

void OrvikTextEditView::OnUpdateOpenContainingFolder(wxUpdateUIEvent& event)
{
    wxDocument* doc = GetDocument();
    event.Enable(doc && doc->GetDocumentSaved() && !doc->GetFilename().empty());
}

void OrvikTextEditView::OnWordWrap(wxCommandEvent&)
{
    m_editor->SetWrapMode(m_editor->GetWrapMode() == wxSTC_WRAP_WORD ? wxSTC_WRAP_NONE
                                                                     : wxSTC_WRAP_WORD);
}

void OrvikTextEditView::OnUpdateWordWrap(wxUpdateUIEvent& event)
{
    event.Check(m_editor && m_editor->GetWrapMode() == wxSTC_WRAP_WORD);
}

void OrvikTextEditView::OnExpandFolds(wxCommandEvent&)
{
    m_editor->ExpandAllFolds();
}

void OrvikTextEditView::OnCollapseFolds(wxCommandEvent&)
{
    m_editor->CollapseAllFolds();
}

void OrvikTextEditView::OnCollapseSectionsAndFunctions(wxCommandEvent&)
{
    m_editor->CollapseSectionsAndFunctions();
}

void OrvikTextEditView::OnUpdateFolding(wxUpdateUIEvent& event)
{
    event.Enable(m_editor && m_editor->GetFolding());
}

// --- HTML, printing and preview ----------------------------------------------

namespace {

// The page's settings: colours, font, title, line numbers and tab width.
void SetUpPage(OrvikHtmlWriter& writer, const wxDocument* doc, const OrvikTextEditCtrl* editor)
{
    writer.SetFont("face=\"Courier New, Courier, mono\" ");
    writer.SetStyles(PageStyleAttributes(wxConfigBase::Get()));
    if (doc)
        writer.SetTitle(doc->GetFilename());
    writer.SetLineNumbers(true);
    writer.SetTabWidth(editor->GetTabWidth());
}

// Keeps the program turning while a long export runs: the work goes in
// slices of a few milliseconds (measured, not counted, so that a slow or
// busy machine gets as many turns), with a turn of the event loop between
// them. Every window is disabled meanwhile (no edit may change the text being
// read), the cursor is busy, and once the export takes longer than a second
// a dialog shows how far it got. Showing the dialog redraws much: it gets a
// turn of its own, with no work in it.
class OrvikExportProgress;
// The export running now; the windows are disabled meanwhile, so there is
// at most one.
OrvikExportProgress* g_running_export = nullptr;

class OrvikExportProgress {
public:
    // The work between two turns of the loop, and before the first.
    static constexpr std::chrono::milliseconds kSlice{25};
    static constexpr std::chrono::milliseconds kFirstSlice{10};
    // A piece of lexing: a few fit in a slice.
    static constexpr std::chrono::milliseconds kLexPiece{8};

    OrvikExportProgress(wxWindow* parent, const wxString& path, std::size_t total)
        : m_parent(parent), m_path(path), m_total(std::max<std::size_t>(total, 1))
    {
        g_running_export = this;
    }
    ~OrvikExportProgress() { g_running_export = nullptr; }
    OrvikExportProgress(const OrvikExportProgress&) = delete;
    OrvikExportProgress& operator=(const OrvikExportProgress&) = delete;

    void Stop() { m_stopped = true; }
    bool Stopped() const { return m_stopped; }
    void SetDone(std::size_t done) { m_done = std::min(done, m_total); }

    // Lets the event loop turn once the work since the last turn has taken
    // its slice.
    void Turn()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!m_disabled) {
            // Only now: an export that is over at once leaves the windows,
            // and the keyboard focus, as they are. Soon, though: the loop
            // turns with no window taking input, and the redraw of them all
            // disabled comes after little work.
            if (now - m_last < kFirstSlice)
                return;
            m_disabled = std::make_unique<wxWindowDisabler>();
            m_busy = std::make_unique<wxBusyCursor>();
        } else if (now - m_last < kSlice) {
            return;
        }
        wxTheApp->Yield(true);
        using namespace std::chrono_literals;
        if (!m_dialog && now - m_start >= 1s) {
            m_dialog = std::make_unique<wxProgressDialog>(
                "Export as HTML", "Writing \"" + m_path + "\"", 1000, m_parent,
                wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
            wxTheApp->Yield(true);
        }
        if (m_dialog)
            m_dialog->Update(static_cast<int>(m_done * 1000 / m_total));
        m_last = std::chrono::steady_clock::now();
    }

private:
    wxWindow* m_parent;
    wxString m_path;
    std::size_t m_total;
    std::size_t m_done = 0;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_last = m_start;
    bool m_stopped = false;
    std::unique_ptr<wxWindowDisabler> m_disabled;
    std::unique_ptr<wxBusyCursor> m_busy;
    // Last, so that it goes first.
    std::unique_ptr<wxProgressDialog> m_dialog;
};

} // namespace

std::string OrvikTextEditView::GetDocumentHtml() const
{
    if (!m_editor)
        return std::string();
    OrvikTextEditCtrl* editor = m_editor;
    OrvikHtmlWriter writer(editor->GetTextView(),
                           [editor](size_t start, size_t count, unsigned char* styles) {
                               editor->ReadStyles(start, count, styles);
                           });
    SetUpPage(writer, GetDocument(), editor);
    writer.Build();
    return writer.GetHtml();
}

bool OrvikTextEditView::WriteDocumentHtml(const wxString& path, std::string* error)
{
    if (!m_editor)
        return false;
    OrvikTextEditCtrl* editor = m_editor;
    // The control's own buffer, read where it lies: nothing edits the text
    // while the windows are disabled.
    const std::string_view text = editor->GetTextView();
    OrvikExportProgress progress(m_child_frame, path, text.size());
    // A script just opened is lexed only as far as it showed: the rest is
    // lexed here, a piece at a time, as the page reaches it.
    OrvikHtmlWriter writer(text, [editor, &progress](size_t start, size_t count,
                                                     unsigned char* styles) {
        editor->StyleThroughInPieces(static_cast<int>(start + count),
                                     OrvikExportProgress::kLexPiece, [&progress] { progress.Turn(); });
        editor->ReadStyles(start, count, styles);
    });
    writer.SetTurn([&progress](size_t done) {
        progress.SetDone(done);
        progress.Turn();
    });
    SetUpPage(writer, GetDocument(), editor);
    const bool written = WriteFileAtomically(
        std::string(path.fn_str()),
        [&writer, &progress](const OrvikByteSink& sink) {
            return writer.Build([&sink, &progress](std::string_view piece) {
                return !progress.Stopped() && sink(piece);
            });
        },
        error,
        [&progress] {
            // The page is whole; the disk takes its time.
            progress.SetDone(std::numeric_limits<std::size_t>::max());
            progress.Turn();
        });
    if (!written && progress.Stopped() && error)
        error->clear();
    return written;
}

bool OrvikTextEditView::IsExporting()
{
    return g_running_export != nullptr;
}

void OrvikTextEditView::StopExport()
{
    if (g_running_export)
        g_running_export->Stop();
}

void OrvikTextEditView::OnExportHtml(wxCommandEvent&)
{
    wxDocument* doc = GetDocument();
    if (!doc || !m_editor)
        return;
    const wxString script = doc->GetFilename();
    const wxFileName name(script);
    wxFileDialog dialog(m_child_frame, "Save As", name.GetPath(), name.GetName() + ".html",
                        "HTML files (*.htm;*.html)|*.htm;*.html|All files (*)|*", wxFD_SAVE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = dialog.GetPath();
    // The page must never replace a script that is open, this one or
    // another, under its own name or through a link.
    const OrvikSamePath same_as_path(path);
    for (wxDocument* open : doc->GetDocumentManager()->GetDocumentsVector()) {
        if (!open->GetDocumentSaved() || !same_as_path(open->GetFilename()))
            continue;
        const wxString what = open == doc ? "the script itself" : "an open script";
        OrvikMessageBox("\"" + path + "\" is " + what +
                            ".\n\nChoose another name for the HTML file.",
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION, m_child_frame);
        return;
    }
    if (wxFileName::Exists(path)) {
        const int answer = OrvikMessageBox(
            wxString::Format("File '%s' already exists.\nDo you want to replace it?", path),
            "Orvik Lum", wxYES_NO | wxICON_EXCLAMATION, m_child_frame);
        if (answer != wxYES)
            return;
    }
    std::string error;
    // A stopped export has nothing to say: the program is closing.
    if (!WriteDocumentHtml(path, &error) && !error.empty()) {
        OrvikMessageBox("Could not export \"" + path + "\".\n\n" + wxString::FromUTF8(error),
                        "Orvik Lum", wxOK | wxICON_ERROR, m_child_frame);
    }
}

OrvikHtmlPrinting* OrvikTextEditView::Printing() const
{
    OrvikEditorHost* host = EditorHostOf(this);
    return host ? host->GetPrinting() : nullptr;
}

std::unique_ptr<wxPrintout>
OrvikTextEditView::MakePrintout(const OrvikScriptPrintout::Text& text) const
{
    OrvikHtmlPrinting* printing = Printing();
    wxDocument* doc = GetDocument();
    if (!printing || !doc || !m_editor)
        return nullptr;
    // The print job is named after the document.
    return std::make_unique<OrvikScriptPrintout>(m_editor, text, doc->GetUserReadableName(),
                                                 doc->GetFilename(), *printing->GetPageSetupData());
}

OrvikScriptPrintout::Text OrvikTextEditView::PrintedText() const
{
    return std::make_shared<const std::string>(m_editor ? m_editor->GetTextBytes() : std::string());
}

void OrvikTextEditView::OnPrint(wxCommandEvent&)
{
    if (std::unique_ptr<wxPrintout> printout = MakePrintout(PrintedText()))
        Printing()->Print(std::move(printout));
}

void OrvikTextEditView::OnPrintPreview(wxCommandEvent&)
{
    const OrvikScriptPrintout::Text text = PrintedText();
    std::unique_ptr<wxPrintout> shown = MakePrintout(text);
    if (shown)
        Printing()->Preview(std::move(shown), MakePrintout(text));
}

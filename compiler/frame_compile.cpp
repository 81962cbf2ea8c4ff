// The main frame's compile commands: Compile, Compile and Run, Stop, Run,
// Run Arguments, the NSIS update tool, the compiler's input and output, and
// the go-to-error command of the Compile Plate.
#include "app/frame.h"

#include "common/command_ids.h"
#include "compiler/compile_command.h"
#include "compiler/compile_plate.h"
#include "compiler/redirect.h"
#include "compiler/stdin_feeder.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/mdi.h>
#include <wx/textdlg.h>

namespace {

std::string FileSystemBytes(const wxString& text)
{
    const wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

} // namespace

// --- Compile -----------------------------------------------------------------

void OrvikFrame::OnCompile(wxCommandEvent&)
{
    // GTK updates a menu only when it opens, so a disabled item's shortcut
    // still arrives here.
    if (!m_compiling)
        Compile(false);
}

void OrvikFrame::OnCompileAndRun(wxCommandEvent&)
{
    if (!m_compiling)
        Compile(true);
}

void OrvikFrame::SetCompiling(bool compiling)
{
    m_compiling = compiling;
}

bool OrvikFrame::Compile(bool run)
{
    if (m_feeder) {
        OrvikMessageBox("Last compile call has not completed.\nPlease wait for last process to "
                        "finish before compiling another script.",
                        "Orvik Lum", wxOK | wxICON_INFORMATION);
        return false;
    }
    SetCompiling(true);
    m_output_backlog.clear();
    m_output_ticket.reset();
    m_compile_plate->Clear();
    *m_output_scanner = OrvikOutputPathScanner();
    SetStatusText(wxString(), 0);
    m_installer_path.clear();

    OrvikCompileSettings settings = ReadCompileSettings(wxConfigBase::Get());
    // The child starts in the script's folder: a relative compiler path would
    // name another file there.
    settings.compiler = NormalisePath(settings.compiler);
    if (!IsRegularFile(settings.compiler)) {
        SetCompiling(false);
        OrvikMessageBox("Could not locate makensis.exe", "Orvik Lum", wxOK | wxICON_ERROR);
        return false;
    }

    wxDocument* doc = GetDocumentManager()->GetCurrentDocument();
    if (doc && settings.save_on_compile)
        doc->Save();
    if (!doc) {
        SetCompiling(false);
        return false;
    }
    m_last_script = doc->GetFilename().empty() ? wxString() : NormalisePath(doc->GetFilename());
    if (!IsCompilableScript(m_last_script)) {
        SetCompiling(false);
        OrvikMessageBox("Only nsi files can be compiled.", "Orvik Lum", wxOK | wxICON_ERROR);
        return false;
    }

    std::string input;
    if (settings.stdin_mode) {
        auto* text_doc = wxDynamicCast(doc, OrvikTextEditDocument);
        OrvikTextEditCtrl* editor = text_doc ? text_doc->GetEditor() : nullptr;
        input = StdinText(editor ? editor->GetTextBytes() : std::string(), settings);
    }

    const bool opened = m_redirect->Open(BuildCompileCommand(settings, m_last_script),
                                         wxFileName(m_last_script).GetPath());
    m_run_after_compile = run;
    if (!opened) {
        SetCompiling(false);
        return true;
    }
    if (input.empty()) {
        m_redirect->CloseStdin();
        return true;
    }
    m_feeder =
        std::make_unique<OrvikStdinFeeder>(this, ID_STDIN_LINE, ID_STDIN_DONE, std::move(input));
    const bool created = m_feeder->Create() == wxTHREAD_NO_ERROR;
    if (!created || m_feeder->Run() != wxTHREAD_NO_ERROR) {
        if (created)
            StopFeeder();
        m_feeder.reset();
        // The compiler would wait for its script for ever; its done event
        // follows and ends the compile.
        m_redirect->Close();
        OrvikMessageBox("The script could not be handed to the compiler.", "Orvik Lum",
                        wxOK | wxICON_ERROR);
    }
    return true;
}

void OrvikFrame::OnStopCompile(wxCommandEvent&)
{
    if (m_redirect && m_redirect->IsRunning())
        m_redirect->Close();
}

// --- Running the installer ---------------------------------------------------

void OrvikFrame::OnRun(wxCommandEvent&)
{
    RunInstaller();
}

void OrvikFrame::RunInstaller()
{
    if (!IsRegularFile(m_installer_path))
        return;
    const wxString args = ReadText(wxConfigBase::Get(), kPrefRunArgs, kRunDefaultRunArgs);
    // makensis builds Windows programs.
    const wxString wine = FindExecutableOnPath("wine");
    if (wine.empty()) {
        OrvikMessageBox("Running a Windows installer here needs Wine, and no \"wine\" program "
                        "was found on the PATH.",
                        "Orvik Lum", wxOK | wxICON_ERROR);
        return;
    }
    std::vector<std::string> argv{FileSystemBytes(wine), FileSystemBytes(m_installer_path)};
    for (std::string& word : SplitArguments(args))
        argv.push_back(std::move(word));
    if (!StartDetached(argv))
        OrvikMessageBox(wxString::Format("Could not run \"%s\".", m_installer_path), "Orvik Lum",
                        wxOK | wxICON_ERROR);
}

void OrvikFrame::OnRunArguments(wxCommandEvent&)
{
    wxConfigBase* config = wxConfigBase::Get();
    const wxString value = ReadText(config, kPrefRunArgs, kRunArgsCommandDefaultRunArgs);
    wxTextEntryDialog dialog(this, "Run Install Arguments:", "Orvik Lum", value, wxOK | wxCANCEL);
    if (dialog.ShowModal() == wxID_OK)
        config->Write(kPrefRunArgs, dialog.GetValue());
}

void OrvikFrame::OnNsisUpdate(wxCommandEvent&)
{
    // NSIS on Linux comes without its update tool.
    OrvikMessageBox("Unable to locate NSISUpdate.exe.", "Orvik Lum", wxOK | wxICON_ERROR);
}

// --- Output ------------------------------------------------------------------

wxString OrvikFrame::GetCompileOutput() const
{
    return m_compile_plate->GetText();
}

void OrvikFrame::ReadOutputPath(int exit_code)
{
    // The scanner has read the plate's text as it came; reading a large
    // output back from the control would stall the window.
    const OrvikCompileResult result = CompileResultFromPath(
        m_output_scanner->PrintedPath(), exit_code, wxFileName(m_last_script).GetPath());
    SetStatusText(result.status, 0);
    m_installer_path = result.installer_path;
}

void OrvikFrame::OnRedirectOutput(OrvikRedirectEvent& event)
{
    m_output_scanner->Feed(event.GetText());
    m_output_backlog += event.GetText();
    m_output_ticket = event.TakeTicket();
}

void OrvikFrame::FlushCompileOutput()
{
    if (!m_output_backlog.empty()) {
        m_compile_plate->AppendText(m_output_backlog);
        m_output_backlog.clear();
    }
    m_output_ticket.reset();
}

void OrvikFrame::OnRedirectDone(OrvikRedirectEvent& event)
{
    FlushCompileOutput();
    SetCompiling(false);
    ReadOutputPath(event.GetExitCode());
    // The installer starts here, once, and not from an interface update:
    // GTK updates a menu only when it opens.
    const bool run = m_run_after_compile;
    m_run_after_compile = false;
    if (run && !m_installer_path.empty())
        RunInstaller();
}

void OrvikFrame::OnRedirectError(OrvikRedirectEvent& event)
{
    const wxString text = "ERROR FOLLOWS\r\n" + event.GetText();
    m_output_scanner->Feed(text);
    FlushCompileOutput();
    m_compile_plate->AppendText(text);
}

// --- The compiler's input ----------------------------------------------------

void OrvikFrame::OnFeedLine(wxCommandEvent& event)
{
    // Lines of a compile that has ended are dropped.
    if (!m_redirect->IsRunning())
        return;
    const wxString text = event.GetString();
    const wxScopedCharBuffer line = text.utf8_str();
    m_redirect->WriteStdin(std::string_view(line.data(), line.length()));
}

void OrvikFrame::OnFeedDone(wxCommandEvent&)
{
    m_redirect->CloseStdin();
    StopFeeder();
}

void OrvikFrame::StopFeeder()
{
    if (!m_feeder)
        return;
    // Delete asks a running feeder to stop; Wait joins one that has ended.
    m_feeder->Delete();
    m_feeder->Wait();
    m_feeder.reset();
}

// --- Error lines -------------------------------------------------------------

void OrvikFrame::OnGotoError(wxCommandEvent& event)
{
    const OrvikGotoErrorTarget target = ResolveGotoErrorCommand(event.GetString(), m_last_script);
    if (target.line <= 0 || target.path.empty())
        return;
    wxDocManager* manager = GetDocumentManager();
    for (wxDocument* doc : manager->GetDocumentsVector()) {
        wxView* view = doc->GetFirstView();
        if (!view || !SamePath(doc->GetFilename(), target.path))
            continue;
        if (auto* child = wxDynamicCast(view->GetFrame(), wxMDIChildFrame))
            child->Activate();
        auto* text_view = wxDynamicCast(view, OrvikTextEditView);
        if (OrvikTextEditCtrl* editor = text_view ? text_view->GetEditor() : nullptr) {
            editor->SetFocus();
            editor->SetSTCFocus(true);
            editor->RevealLine(static_cast<int>(target.line - 1));
            editor->GotoLine(static_cast<int>(target.line - 1));
        }
        return;
    }
    if (!IsRegularFile(target.path))
        return;
    // The second handling finds the opened document and goes to the line.
    if (manager->CreateDocument(target.path, wxDOC_SILENT)) {
        auto* again = new wxCommandEvent(wxEVT_MENU, ID_GOTO_ERROR);
        again->SetString(FormatGotoErrorCommand(wxString::Format("%ld", target.line), target.path));
        wxQueueEvent(this, again);
    }
}

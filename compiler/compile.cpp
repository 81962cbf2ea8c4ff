/*
 * Runs one compile at a time through an OrvikRedirect whose events come back to this handler under
 * ID_COMPILE, plus an optional OrvikStdinFeeder thread that posts the script in pieces. Start
 * checks the compiler and the document, records the folders and start time later used to find the
 * installer and included files, then opens the redirect. Output reaches the path scanner at once
 * but the plate in batches through FlushOutput. OnDone flushes, derives the status and installer,
 * and may run the installer. GotoError maps an output line back to an open or newly opened
 * document.
 */
#include "compiler/compile.h"

#include "common/command_ids.h"
#include "compiler/compile_command.h"
#include "compiler/compile_plate.h"
#include "compiler/redirect.h"
#include "compiler/stdin_feeder.h"
#include "editor/script_file.h"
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

namespace {

std::string FileSystemBytes(const wxString& text)
{
    // fn_str gives the text in the file system's encoding; a null buffer yields an empty string.
    const wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

// The compiler the setting names: a bare name is looked for on the PATH, as
// a shell would; "" with the reason when there is none.
wxString LocateCompiler(const wxString& setting, wxString* why)
{
    // Only a nonempty name without a slash is searched on the PATH; an empty setting falls through
    // to NormalisePath and the regular-file test.
    if (!setting.empty() && !setting.Contains("/")) {
        const wxString found = FindExecutableOnPath(setting);
        if (found.empty())
            *why = wxString::Format("Could not locate \"%s\" on the PATH.", setting);
        return found;
    }
    // The child starts in the script's folder: a relative path would name
    // another file there.
    const wxString path = NormalisePath(setting);
    if (IsRegularFile(path))
        return path;
    *why = wxString::Format("Could not locate makensis at \"%s\".", path);
    return wxString();
}

// The text a "!cd" or "!addincludedir" of the script is read from: what the compiler reads.
std::string CompiledText(OrvikTextEditCtrl* editor, bool stdin_mode, const wxString& path)
{
    // In stdin mode the compiler reads the editor's text, unsaved edits included; with no editor
    // that text is empty.
    if (stdin_mode)
        return editor ? editor->GetTextBytes() : std::string();
    std::string bytes;
    // A file that cannot be read gives empty text.
    if (!ReadFileBytes(FileSystemBytes(path), &bytes, nullptr))
        return std::string();
    // The bytes are decoded by DecodeScriptBytes and its UTF-8 form is returned.
    return DecodeScriptBytes(bytes).utf8;
}

} // namespace

OrvikCompile::OrvikCompile(OrvikCompilePlate* plate, wxDocManager* docs,
                           std::function<void(const wxString&)> show_status)
    : m_plate(plate), m_docs(docs), m_show_status(std::move(show_status)),
      m_output_scanner(std::make_unique<OrvikOutputPathScanner>())
{
    // All handlers are bound before the redirect exists, so no event it posts arrives without one.
    Bind(EVT_REDIRECT_STDOUT, &OrvikCompile::OnOutput, this, ID_COMPILE);
    Bind(EVT_REDIRECT_DONE, &OrvikCompile::OnDone, this, ID_COMPILE);
    Bind(EVT_REDIRECT_STDERR, &OrvikCompile::OnError, this, ID_COMPILE);
    Bind(wxEVT_THREAD, &OrvikCompile::OnFeedLine, this, ID_STDIN_LINE);
    Bind(wxEVT_THREAD, &OrvikCompile::OnFeedDone, this, ID_STDIN_DONE);
    m_redirect = std::make_unique<OrvikRedirect>(ID_COMPILE, this);
}

OrvikCompile::~OrvikCompile()
{
    // Their threads post here: they end before this goes.
    StopFeeder();
    // The redirect goes after the feeder, because the feeder's events call into the redirect.
    m_redirect.reset();
}

// --- Compile -----------------------------------------------------------------

bool OrvikCompile::Start(bool run)
{
    // Only an unfinished script hand-over blocks a new compile here.
    if (m_feeder) {
        OrvikMessageBox("Last compile call has not completed.\nPlease wait for last process to "
                        "finish before compiling another script.",
                        "Orvik Lum", wxOK | wxICON_INFORMATION);
        return false;
    }
    // The state of the last compile is cleared before any check, so a start that fails leaves no
    // old output, status or installer behind.
    m_running = true;
    m_stop_requested = false;
    m_output_backlog.clear();
    m_output_ticket.reset();
    m_plate->Clear();
    *m_output_scanner = OrvikOutputPathScanner();
    m_show_status(wxString());
    m_installer_path.clear();

    OrvikCompileSettings settings = ReadCompileSettings(wxConfigBase::Get());
    wxString why;
    // On failure settings.compiler becomes empty and why holds the message shown next.
    settings.compiler = LocateCompiler(settings.compiler, &why);
    if (settings.compiler.empty()) {
        m_running = false;
        OrvikMessageBox(why, "Orvik Lum", wxOK | wxICON_ERROR);
        return false;
    }

    wxDocument* doc = m_docs->GetCurrentDocument();
    // With save_on_compile the document is saved before the checks below, which then see its saved
    // state.
    if (doc && settings.save_on_compile)
        doc->Save();
    if (!doc) {
        m_running = false;
        return false;
    }
    // Recorded even when a later check fails; GotoError and GetLastScript use it.
    m_last_script = doc->GetFilename().empty() ? wxString() : NormalisePath(doc->GetFilename());
    if (!doc->GetDocumentSaved()) {
        m_running = false;
        OrvikMessageBox(wxString::Format("\"%s\" has never been saved.\nSave the script before "
                                         "compiling it.",
                                         doc->GetUserReadableName()),
                        "Orvik Lum", wxOK | wxICON_ERROR);
        return false;
    }
    // The test works on the recorded path alone.
    if (!IsCompilableScript(m_last_script)) {
        m_running = false;
        OrvikMessageBox("Only nsi files can be compiled.", "Orvik Lum", wxOK | wxICON_ERROR);
        return false;
    }
    // The compiler reads the file: edits not saved would be left out unseen.
    if (!settings.stdin_mode && doc->IsModified()) {
        const int answer = OrvikMessageBox(
            wxString::Format("\"%s\" has changes that are not saved.\nSave them before "
                             "compiling?  No compiles the saved file without them.",
                             doc->GetUserReadableName()),
            "Orvik Lum", wxYES_NO | wxCANCEL | wxICON_QUESTION);
        // Cancel, or Yes with a save that fails, abandons the compile; No compiles the file as it
        // is on disk.
        if (answer == wxCANCEL || (answer == wxYES && !doc->Save())) {
            m_running = false;
            return false;
        }
    }

    // Only a text document has an editor; for any other document the input stays empty and the
    // compiler's input is closed at once.
    auto* text_doc = wxDynamicCast(doc, OrvikTextEditDocument);
    OrvikTextEditCtrl* editor = text_doc ? text_doc->GetEditor() : nullptr;
    std::string input;
    if (settings.stdin_mode && editor)
        input = StdinBytes(editor->GetTextBytes(), editor->GetScriptEncoding(), settings);
    const wxString folder = wxFileName(m_last_script).GetPath();
    // The folders come from the same text the compiler reads, so a !cd or !addincludedir found
    // here matches what it sees.
    const std::string compiled = CompiledText(editor, settings.stdin_mode, m_last_script);
    m_compile_folders = CompileFolders(compiled, folder);
    m_include_folders = IncludeFolders(compiled, folder);
    // Taken before the compiler starts, so the installer this compile writes is not older than it.
    m_compile_start = CompileStartTime();

    const bool opened = m_redirect->Open(BuildCompileCommand(settings, m_last_script), folder);
    m_run_after = run;
    if (!opened) {
        m_running = false;
        return true;
    }
    // With no input (file mode, or no editor) the compiler sees end of input at once instead of
    // waiting for a script.
    if (input.empty()) {
        m_redirect->CloseStdin();
        return true;
    }
    // The feeder thread posts pieces as ID_STDIN_LINE and its end as ID_STDIN_DONE, both handled
    // on the thread that owns this handler.
    m_feeder =
        std::make_unique<OrvikStdinFeeder>(this, ID_STDIN_LINE, ID_STDIN_DONE, std::move(input));
    const bool created = m_feeder->Create() == wxTHREAD_NO_ERROR;
    // A feeder created but not running is still stopped and joined before it is freed; one never
    // created is simply freed.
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

void OrvikCompile::Stop()
{
    // The child gets a grace period to end.
    if (m_redirect && m_redirect->IsRunning()) {
        // Set before stopping, so the done event that follows reports "Stopped." instead of a
        // failure.
        m_stop_requested = true;
        m_redirect->Stop();
    }
}

void OrvikCompile::End()
{
    if (!m_redirect)
        return;
    // Only a compile still running counts as stopped; closing one that has already ended leaves
    // its status as it was.
    if (m_redirect->IsRunning())
        m_stop_requested = true;
    m_redirect->Close();
}

// --- Running the installer ---------------------------------------------------

void OrvikCompile::RunInstaller()
{
    // Cleared by Start, and left empty after a stopped compile or one ended by a signal.
    if (m_installer_path.empty()) {
        OrvikMessageBox("The installer that this compile wrote is not known, so it cannot be run.",
                        "Orvik Lum", wxOK | wxICON_INFORMATION);
        return;
    }
    if (!IsRegularFile(m_installer_path)) {
        OrvikMessageBox(wxString::Format("The installer \"%s\" is gone: it was deleted or moved "
                                         "after the compile.",
                                         m_installer_path),
                        "Orvik Lum", wxOK | wxICON_ERROR);
        // Forgotten, so a later request reports the installer as unknown instead of looking for
        // the file again.
        m_installer_path.clear();
        return;
    }
    const wxString args = ReadText(wxConfigBase::Get(), kPrefRunArgs, kRunDefaultRunArgs);
    // makensis builds Windows programs.
    const wxString wine = FindExecutableOnPath("wine");
    if (wine.empty()) {
        OrvikMessageBox("Running a Windows installer here needs Wine, and no \"wine\" program "
                        "was found on the PATH.",
                        "Orvik Lum", wxOK | wxICON_ERROR);
        return;
    }
    // Wine gets the installer as its first argument, then the run arguments split into separate
    // words.
    std::vector<std::string> argv{FileSystemBytes(wine), FileSystemBytes(m_installer_path)};
    for (std::string& word : SplitArguments(args))
        argv.push_back(std::move(word));
    if (!StartDetached(argv))
        OrvikMessageBox(wxString::Format("Could not run \"%s\".", m_installer_path), "Orvik Lum",
                        wxOK | wxICON_ERROR);
}

// --- Output ------------------------------------------------------------------

wxString OrvikCompile::GetOutput() const
{
    return m_plate->GetText();
}

void OrvikCompile::ReadOutputPath(int exit_code, int term_signal)
{
    // The scanner has read the plate's text as it came; reading a large
    // output back from the control would stall the window.
    OrvikCompileResult result = CompileResultFromPath(m_output_scanner->PrintedPath(), exit_code,
                                                      m_compile_folders, m_compile_start);
    // A user's stop and an ending signal take precedence over what the output said; the stop is
    // checked first, so a stopped compiler that dies by a signal still reads "Stopped.".
    if (m_stop_requested)
        result = {false, wxString(), "Stopped."};
    else if (term_signal != 0)
        result = {false, wxString(),
                  wxString::Format("The compiler was ended by %s.",
                                   wxString(SignalDescription(term_signal).c_str(), wxConvLibc))};
    m_show_status(result.status);
    // Empty in both of those cases, so RunInstaller then reports the installer as unknown.
    m_installer_path = result.installer_path;
}

void OrvikCompile::OnOutput(OrvikRedirectEvent& event)
{
    // The scanner sees each piece at once; the plate sees it only at the next FlushOutput.
    m_output_scanner->Feed(event.GetText());
    m_output_backlog += event.GetText();
    // Holding the newest ticket holds back the next piece until FlushOutput drops it; replacing
    // the pointer releases the ticket held before.
    m_output_ticket = event.TakeTicket();
}

void OrvikCompile::FlushOutput()
{
    if (!m_output_backlog.empty()) {
        m_plate->AppendText(m_output_backlog);
        m_output_backlog.clear();
    }
    // Releasing the ticket lets the redirect send its next piece.
    m_output_ticket.reset();
}

void OrvikCompile::OnDone(OrvikRedirectEvent& event)
{
    // Output still in the backlog reaches the plate before the status is shown.
    FlushOutput();
    m_running = false;
    ReadOutputPath(event.GetExitCode(), event.GetTermSignal());
    // The installer starts here, once, and not from an interface update:
    // GTK updates a menu only when it opens. Only a compile that succeeded
    // runs one; one whose installer is unknown says so.
    const bool run = m_run_after;
    // Cleared before the test, so each compile's run request is used at most once.
    m_run_after = false;
    // For example, exit code 0 after the user pressed Stop leaves the installer unrun.
    if (run && event.GetExitCode() == 0 && event.GetTermSignal() == 0 && !m_stop_requested)
        RunInstaller();
}

void OrvikCompile::OnError(OrvikRedirectEvent& event)
{
    // The marker goes through the scanner too, and the backlog is flushed first, so error text
    // lands after the output that came before it.
    const wxString text = "ERROR FOLLOWS\r\n" + event.GetText();
    m_output_scanner->Feed(text);
    FlushOutput();
    m_plate->AppendText(text);
}

// --- The compiler's input ----------------------------------------------------

void OrvikCompile::OnFeedLine(wxThreadEvent& event)
{
    // Pieces of a compile that has ended are dropped.
    if (!m_redirect->IsRunning())
        return;
    // Pieces are written in the order their events arrive.
    m_redirect->WriteStdin(event.GetPayload<std::string>());
}

void OrvikCompile::OnFeedDone(wxThreadEvent&)
{
    // Closing the input tells the compiler the whole script has arrived; the feeder has finished,
    // so it is then joined and freed.
    m_redirect->CloseStdin();
    StopFeeder();
}

void OrvikCompile::StopFeeder()
{
    if (!m_feeder)
        return;
    // Delete asks a running feeder to stop; Wait joins one that has ended.
    m_feeder->Delete();
    m_feeder->Wait();
    m_feeder.reset();
}

// --- Error lines -------------------------------------------------------------

void OrvikCompile::GotoError(const wxString& command)
{
    const OrvikGotoErrorTarget target =
        ResolveGotoErrorCommand(command, m_last_script, m_compile_folders, m_include_folders);
    // A target line of zero or less means the command names no line, and nothing is shown.
    if (target.line <= 0)
        return;
    // Another file of the same name, or the script itself, would take the
    // user's typing in the wrong place.
    if (!target.missing.empty()) {
        OrvikMessageBox(wxString::Format("\"%s\" was not found in the folders the compile used, "
                                         "so its line %ld cannot be shown.",
                                         target.missing, target.line),
                        "Orvik Lum", wxOK | wxICON_INFORMATION);
        return;
    }
    if (!target.macro.empty()) {
        OrvikMessageBox(wxString::Format("makensis counted line %ld within the macro \"%s\" and "
                                         "did not say where the macro is defined or inserted, so "
                                         "the line cannot be shown.",
                                         target.line, target.macro),
                        "Orvik Lum", wxOK | wxICON_INFORMATION);
        return;
    }
    if (target.path.empty())
        return;
    // The first open document with a view and the same path is used, and the search ends there.
    for (wxDocument* doc : m_docs->GetDocumentsVector()) {
        wxView* view = doc->GetFirstView();
        if (!view || !SamePath(doc->GetFilename(), target.path))
            continue;
        if (auto* child = wxDynamicCast(view->GetFrame(), wxMDIChildFrame))
            child->Activate();
        auto* text_view = wxDynamicCast(view, OrvikTextEditView);
        // A view that is not a text view only has its frame activated.
        if (OrvikTextEditCtrl* editor = text_view ? text_view->GetEditor() : nullptr) {
            editor->SetFocus();
            editor->SetSTCFocus(true);
            // The line as makensis counted it in the same text.
            const int line = editor->LineFromPosition(
                static_cast<int>(CompilerLineOffset(editor->GetTextView(), target.line)));
            editor->RevealLine(line);
            editor->GotoLine(line);
        }
        return;
    }
    // A path with no open document and no file on disk is ignored without a message.
    if (!IsRegularFile(target.path))
        return;
    // The second handling finds the opened document and goes to the line.
    if (m_docs->CreateDocument(target.path, wxDOC_SILENT)) {
        // The line goes back into a command with the resolved path, so the second call resolves
        // straight to this file.
        const wxString again =
            FormatGotoErrorCommand(wxString::Format("%ld", target.line), target.path);
        // Deferred with CallAfter so it runs after the current event; the call then finds the
        // opened document in the loop above.
        CallAfter([this, again] { GotoError(again); });
    }
}

/*
 * Builds the five-page wizard, keeps the later pages in step as the user moves forward, and turns
 * the finished answers into a script. The constructor creates and chains the pages and sizes the
 * page area to the largest of them. On Next, OnPageChanging runs one Leave or Check step for the
 * page being left; that step may veto the move, and it passes answers on: the name to every page,
 * the installed paths to the executable choice, the executable to the shortcuts. Going back only
 * sets the title. RunInstallWizard loads the remembered settings and runs the wizard, then copies
 * the answers out before destroying it. It saves the settings and writes the script atomically, or
 * opens it as an unsaved document instead.
 */
#include "wizard/install_wizard.h"

#include "common/command_ids.h"
#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_document.h"
#include "editor/text_edit_view.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "wizard/language_list.h"
#include "wizard/path_choice.h"
#include "wizard/script_generator.h"
#include "wizard/target_names.h"
#include "wizard/wizard_dialogs.h"
#include "wizard/wizard_pages.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The picture at the left of every page, 164 x 314 in 24-bit colour.
wxBitmap MakeWizardBitmap()
{
    // Drawn at run time, not loaded: a vertical gradient over the whole area, then a white outline
    // of a rounded page with three text lines, the last one shorter.
    wxBitmap bitmap(164, 314, 24);
    wxMemoryDC dc(bitmap);
    dc.GradientFillLinear(wxRect(0, 0, 164, 314), wxColour(0x1E, 0x3A, 0x6E),
                          wxColour(0x7F, 0xA8, 0xD8), wxSOUTH);
    dc.SetPen(wxPen(wxColour(0xFF, 0xFF, 0xFF), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(42, 40, 80, 96, 8);
    dc.DrawLine(56, 70, 108, 70);
    dc.DrawLine(56, 88, 108, 88);
    dc.DrawLine(56, 106, 92, 106);
    // Deselecting the bitmap from the memory DC ends the drawing into it before the bitmap is
    // handed to the wizard.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// A template so it serves both wxChoice and OrvikPathChoice, which both have GetSelection and
// GetStringSelection; with no selection it gives "", as the options fields of the answers expect.
template <class Choice> wxString ChoiceText(const Choice* choice)
{
    return choice->GetSelection() == wxNOT_FOUND ? wxString() : choice->GetStringSelection();
}

// The dialog title for pages 1 to 5, e.g. page 3 gives "Orvik Install Wizard: Page 3 of 5".
wxString Title(int page)
{
    return wxString::Format("Orvik Install Wizard: Page %d of 5", page);
}

// A failed write leaves any older file whole.
bool WriteScript(const wxString& path, const OrvikGeneratedScript& script, wxString& error)
{
    // The script is written as UTF-8 bytes; on failure the reason WriteFileAtomically gives is
    // turned into error for the caller's message.
    const wxString text = script.Joined();
    const wxScopedCharBuffer bytes = text.utf8_str();
    std::string reason;
    if (WriteFileAtomically(std::string(path.fn_str()),
                            std::string_view(bytes.data(), bytes.length()), &reason))
        return true;
    error = wxString::FromUTF8(reason);
    return false;
}

void OpenAsNewDocument(wxDocManager* docs, const wxString& text)
{
    // An empty path with wxDOC_NEW asks for an untitled document; when the doc manager makes none,
    // nothing opens.
    wxDocument* doc = docs->CreateDocument(wxString(), wxDOC_NEW);
    if (!doc)
        return;
    // The text goes in only when the first view is an OrvikTextEditView with an editor; otherwise
    // the new document stays empty.
    auto* view = wxDynamicCast(doc->GetFirstView(), OrvikTextEditView);
    if (view && view->GetEditor())
        view->GetEditor()->SetText(text);
}

// Asked once the extension is added, so that "setup" onto an existing
// setup.nsi asks too. An open document of the file is asked about as for
// the editor's own Save As; it goes once the script is written.
bool MayWriteScript(wxDocManager* docs, const wxString& path,
                    std::vector<wxWeakRef<wxDocument>>* replaced)
{
    // The question comes only when a file is at the path. No stops here, before the open documents
    // are asked about; Yes moves on, and the answer of AskToReplaceOtherDocumentsOf then decides.
    if (wxFileName::Exists(path) &&
        OrvikMessageBox(
            wxString::Format("File '%s' already exists.\nDo you want to replace it?", path),
            "Orvik Lum", wxYES_NO | wxICON_EXCLAMATION) != wxYES)
        return false;
    return AskToReplaceOtherDocumentsOf(docs, path, nullptr, replaced);
}

// Where the user wants the script saved, or "" for an unsaved document. A
// path the user will not have written over brings the Save As dialog back.
// The open documents the script replaces are put in `replaced`.
wxString AskScriptPath(wxWindow* frame, wxDocManager* docs,
                       std::vector<wxWeakRef<wxDocument>>* replaced)
{
    const int answer = OrvikMessageBox(
        "Would you like to save your newly generated script now?\n\nDoing so will also convert "
        "the file paths relative to where your script is saved.",
        "Orvik Lum", wxYES_NO | wxICON_QUESTION);
    // No gives "", which makes the caller open the script unsaved.
    if (answer != wxYES)
        return wxString();
    // The first dialog opens in the doc manager's last directory with no name; after a refused
    // path it opens again in that path's folder, with that name filled in.
    wxString folder = docs->GetLastDirectory();
    wxString name;
    for (;;) {
        wxFileDialog dialog(frame, "Save As", folder, name, "NSIS Files (*.nsi)|*.nsi", wxFD_SAVE);
        if (dialog.ShowModal() != wxID_OK)
            return wxString();
        wxFileName path(dialog.GetPath());
        // A name without an extension gets .nsi, e.g. setup becomes setup.nsi; a name with any
        // extension, such as setup.txt, keeps it.
        if (path.GetExt().empty())
            path.SetExt("nsi");
        // Cleared on each round, so documents gathered for a path the user then refused are not
        // closed later.
        replaced->clear();
        if (MayWriteScript(docs, path.GetFullPath(), replaced))
            return path.GetFullPath();
        folder = path.GetPath();
        name = path.GetFullName();
    }
}

} // namespace

OrvikInstallWizard::OrvikInstallWizard(wxWindow* parent)
    : wxWizard(parent, ID_INSTALL_WIZARD, Title(1), MakeWizardBitmap())
{
    // The pages are child windows of the wizard, which destroys them with itself.
    m_general = new OrvikWizardGeneralPage(this);
    m_application = new OrvikWizardApplicationPage(this);
    m_components = new OrvikWizardComponentsPage(this);
    m_options = new OrvikWizardOptionsPage(this, GetNsisLanguages());
    m_shortcuts = new OrvikWizardShortcutsPage(this);
    // The shortcuts page reads the sections of the components page directly.
    m_shortcuts->m_componentsPage = m_components;

    // The page area gets the largest width and the largest height over all five pages, at least 20
    // x 20, so every page fits.
    wxSize size(20, 20);
    for (const wxSize& best :
         {m_general->m_bestSize, m_application->m_bestSize, m_components->m_bestSize,
          m_options->m_bestSize, m_shortcuts->m_bestSize}) {
        size.x = std::max(size.x, best.x);
        size.y = std::max(size.y, best.y);
    }
    // Chain sets each page's next and previous pages, giving the fixed order 1 to 5 that
    // OnPageChanging and the page titles assume.
    wxWizardPageSimple::Chain(m_general, m_application);
    wxWizardPageSimple::Chain(m_application, m_components);
    wxWizardPageSimple::Chain(m_components, m_options);
    wxWizardPageSimple::Chain(m_options, m_shortcuts);
    SetPageSize(size);
    // The first page goes into the page area sizer so the wizard fits the page area around it.
    GetPageAreaSizer()->Add(m_general);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &OrvikInstallWizard::OnPageChanging, this);
    Bind(wxEVT_CHAR_HOOK, &OrvikInstallWizard::OnCharHook, this);
}

void OrvikInstallWizard::OnCharHook(wxKeyEvent& event)
{
    // Enter in a choice presses Next (Finish) as anywhere else on the page,
    // instead of opening the choice's list.
    const int key = event.GetKeyCode();
    // The Next button, which the wizard labels Finish on the last page.
    wxWindow* next = FindWindow(wxID_FORWARD);
    wxWindow* focus = FindFocus();
    auto* path_choice = dynamic_cast<OrvikPathChoice*>(focus);
    // An open list takes Enter for its entry.
    const bool choice =
        dynamic_cast<wxChoice*>(focus) || (path_choice && !path_choice->IsPopupShown());
    // Only plain Enter, with a choice focused and Next enabled, becomes a click. The click is sent
    // to the button itself, so the wizard treats it as a pressed Next and the page-changing checks
    // run. Every other key goes on as usual through Skip.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && choice &&
        next && next->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_FORWARD);
        click.SetEventObject(next);
        next->ProcessWindowEvent(click);
        return;
    }
    event.Skip();
}

bool OrvikInstallWizard::Run()
{
    // RunWizard is true only on Finish; Cancel gives false.
    return RunWizard(m_general);
}

void OrvikInstallWizard::ApplySettings(const OrvikWizardSettings& settings)
{
    // Each setting is optional: only the ones present change a control, and a missing one leaves
    // the page's default.
    const auto check = [](wxCheckBox* box, const std::optional<bool>& value) {
        if (value)
            box->SetValue(*value);
    };
    check(m_general->m_modernUiCheck, settings.modern_ui);
    check(m_general->m_uninstallerCheck, settings.add_uninstaller);
    check(m_general->m_licensePageCheck, settings.license_page);
    check(m_general->m_componentsPageCheck, settings.select_components_page);
    check(m_general->m_directoryPageCheck, settings.app_dir_page);
    check(m_general->m_execPageCheck, settings.exec_app_page);
    // A count from the file outside 1 to 12 is clamped, e.g. 0 gives 1 and 40 gives 12.
    if (settings.num_components)
        m_general->m_sectionCount->SetValue(
            std::clamp(*settings.num_components, 1, kWizardSectionCount));
    const auto text = [](wxTextCtrl* control, const std::optional<wxString>& value) {
        if (value)
            control->SetValue(*value);
    };
    text(m_general->m_nameText, settings.app_name);
    text(m_application->m_versionText, settings.app_version);
    text(m_application->m_installDirText, settings.install_dir);
    text(m_application->m_licenseText, settings.license_file);
    text(m_application->m_outputText, settings.output_file);
    text(m_application->m_brandingText, settings.branding_text);
    // The executable choice gets no entries before the components page is left, so the remembered
    // executable is put in as its only entry and selected. LeaveComponentsPage keeps that
    // selection when the same path is among the installed files.
    if (settings.app_executable && !settings.app_executable->empty()) {
        m_options->m_executableChoice->Clear();
        m_options->m_executableChoice->Append(*settings.app_executable);
        m_options->m_executableChoice->SetSelection(0);
    }
    if (settings.compressor)
        m_options->m_compressorChoice->SetStringSelection(*settings.compressor);
    if (settings.languages) {
        // Empty names and names the list does not hold, matched with case, are skipped.
        for (const wxString& language : *settings.languages) {
            if (language.empty())
                continue;
            const int index = m_options->m_languageList->FindString(language, true);
            if (index != wxNOT_FOUND)
                m_options->m_languageList->SetSelection(index);
        }
    }
}

OrvikInstallAnswers OrvikInstallWizard::CollectAnswers() const
{
    // The record starts with its defaults, and every field is then taken from the controls.
    OrvikInstallAnswers answers;
    answers.app_name = m_general->m_nameText->GetValue();
    answers.modern_ui = m_general->m_modernUiCheck->GetValue();
    answers.uninstaller = m_general->m_uninstallerCheck->GetValue();
    answers.license_page = m_general->m_licensePageCheck->GetValue();
    answers.components_page = m_general->m_componentsPageCheck->GetValue();
    answers.directory_page = m_general->m_directoryPageCheck->GetValue();
    answers.exec_page = m_general->m_execPageCheck->GetValue();
    answers.section_count = m_general->GetSectionCount();
    answers.app_version = m_application->m_versionText->GetValue();
    answers.install_dir = m_application->m_installDirText->GetValue();
    answers.license_file = m_application->m_licenseText->GetValue();
    answers.output_file = m_application->m_outputText->GetValue();
    answers.branding_text = m_application->m_brandingText->GetValue();
    answers.executable = ChoiceText(m_options->m_executableChoice);
    answers.compressor = ChoiceText(m_options->m_compressorChoice);
    // The record's default "English" is dropped first, so languages holds exactly the selected
    // entries and is empty when none is selected.
    answers.languages.clear();
    wxListBox* languages = m_options->m_languageList;
    for (unsigned i = 0; i < languages->GetCount(); ++i)
        if (languages->IsSelected(static_cast<int>(i)))
            answers.languages.Add(languages->GetString(i));
    // All 12 sections are copied, not only the first section_count; section_count tells which of
    // them are in use.
    for (int s = 0; s < kWizardSectionCount; ++s) {
        OrvikInstallSection& section = answers.sections[s];
        section.title = m_components->m_titles[s];
        section.description = m_components->m_descriptions[s];
        section.overwrite = m_components->m_overwriteModes[s];
        section.read_only = m_components->m_readOnly[s];
        section.files = m_components->m_files[s];
        section.outpaths = m_components->m_outpaths[s];
        section.installed_paths = m_components->m_installedPaths[s];
        // The shortcut lists use the same section index as the file lists.
        section.links = m_shortcuts->m_links[s];
        section.targets = m_shortcuts->m_targets[s];
    }
    return answers;
}

void OrvikInstallWizard::SetPageTitle(int page)
{
    SetTitle(Title(page));
}

void OrvikInstallWizard::OnPageChanging(wxWizardEvent& event)
{
    // The page being left.
    wxWizardPage* page = event.GetPage();
    if (!page)
        return;
    // Going back is never vetoed. The title is set to the number of the page before the one being
    // left, e.g. going back from the components page (3) shows page 2.
    if (!event.GetDirection()) {
        if (page == m_application)
            SetPageTitle(1);
        else if (page == m_components)
            SetPageTitle(2);
        else if (page == m_options)
            SetPageTitle(3);
        else if (page == m_shortcuts)
            SetPageTitle(4);
        return;
    }
    // Going forward, each page's step decides. The next page's title is set inside that step once
    // it passes, or here for the application page, so a vetoed move keeps the old title.
    bool allowed = true;
    if (page == m_general) {
        allowed = LeaveGeneralPage();
    } else if (page == m_application) {
        allowed = m_application->ValidateFields();
        if (allowed)
            SetPageTitle(3);
    } else if (page == m_components) {
        // Leaving the components page cannot fail.
        LeaveComponentsPage();
    } else if (page == m_options) {
        allowed = LeaveOptionsPage();
    } else if (page == m_shortcuts) {
        // Forward from the last page is Finish.
        allowed = CheckFinish();
    }
    if (!allowed)
        event.Veto();
}

bool OrvikInstallWizard::LeaveGeneralPage()
{
    const wxString name = m_general->m_nameText->GetValue();
    if (name.empty()) {
        // GTK leaves the title of a box captioned "Message" empty.
        OrvikMessageBox("You must enter an Application Name to continue.", "Orvik Lum",
                        wxOK | wxCENTRE);
        m_general->m_nameText->SetFocus();
        return false;
    }
    // A line break is named as such; the name's own rules, its length among
    // them, before the rules of every text.
    const bool one_line = name.find_first_of("\r\n") == wxString::npos;
    // For a one-line name the Windows name rules come first; a name with a line break skips them,
    // so only RefuseFieldText sees it. Either refusal stops the move.
    if ((one_line &&
         !RefuseProblem(m_general->m_nameText, WindowsNameMessage("Application Name", name))) ||
        !RefuseFieldText(m_general->m_nameText, name, "Application Name"))
        return false;
    // The name is also the first section's title.
    if (IsUninstallerSectionTitle(name)) {
        OrvikMessageBox(UninstallerTitleMessage("Application Name", name), "Orvik Lum",
                        wxOK | wxICON_EXCLAMATION);
        m_general->m_nameText->SetFocus();
        return false;
    }
    // The name and the General choices go into the later pages each time this page is left, so
    // going back and changing them updates those pages too.
    const bool modern_ui = m_general->m_modernUiCheck->GetValue();
    m_application->SetAppName(name);
    m_application->EnableLicenseRow(m_general->m_licensePageCheck->GetValue());
    m_application->EnableVersionRow(modern_ui);
    m_components->SetAppName(name);
    m_components->m_modernUi = modern_ui;
    m_components->SetSectionCount(m_general->GetSectionCount());
    m_shortcuts->SetAppName(name);
    SetPageTitle(2);
    return true;
}

void OrvikInstallWizard::LeaveComponentsPage()
{
    SetPageTitle(4);
    OrvikPathChoice* executable = m_options->m_executableChoice;
    // The executable chosen before is noted because Set clears the selection. It is chosen again
    // only when the same path, matched with case, is still installed; else nothing is selected.
    const wxString noted = ChoiceText(executable);
    const int count = m_general->GetSectionCount();
    wxArrayString installed;
    // The entries of the choice are the installed paths of the sections in use, section by
    // section.
    for (int s = 0; s < count; ++s)
        WX_APPEND_ARRAY(installed, m_components->m_installedPaths[s]);
    executable->Set(installed);
    if (!noted.empty())
        executable->SetSelection(executable->FindString(noted, true));
    m_shortcuts->m_componentsPage = m_components;
    m_shortcuts->SetSections(count);
    // The language list and its label and hint are enabled only with the Modern UI, which
    // LeaveOptionsPage checks the same way.
    const bool modern_ui = m_general->m_modernUiCheck->GetValue();
    m_options->m_languageList->Enable(modern_ui);
    m_options->m_languagesLabel->Enable(modern_ui);
    m_options->m_languagesHint->Enable(modern_ui);
}

bool OrvikInstallWizard::LeaveOptionsPage()
{
    // The languages are used, and the list enabled, with the Modern UI only.
    wxArrayInt selected;
    if (m_general->m_modernUiCheck->GetValue() &&
        m_options->m_languageList->GetSelections(selected) == 0) {
        OrvikMessageBox("You must select at least one language to continue.", "Orvik Lum",
                        wxOK | wxICON_EXCLAMATION);
        return false;
    }
    // An executable is required only when the exec page is asked for.
    if (m_options->m_executableChoice->GetSelection() == wxNOT_FOUND &&
        m_general->m_execPageCheck->GetValue()) {
        OrvikMessageBox("You must select an Application Executable to continue.", "Orvik Lum",
                        wxOK | wxICON_EXCLAMATION);
        m_options->m_executableChoice->SetFocus();
        return false;
    }
    const wxString executable = ChoiceText(m_options->m_executableChoice);
    const bool uninstaller = m_general->m_uninstallerCheck->GetValue();
    // The first time, the default shortcuts are made for the chosen executable and the
    // uninstaller; after that only their targets are updated, so leaving the page again does not
    // add them a second time.
    if (!m_defaultShortcutsAdded) {
        m_shortcuts->m_appExecutable = executable;
        m_shortcuts->AddDefaultShortcuts(uninstaller);
        m_defaultShortcutsAdded = true;
    } else {
        m_shortcuts->SetDefaultTargets(executable, uninstaller);
    }
    SetPageTitle(5);
    return true;
}

bool OrvikInstallWizard::CheckFinish()
{
    // The check runs on the same record that the generator gets; any message it gives is shown,
    // and Finish is refused.
    const wxString problem = FindAnswersProblem(CollectAnswers());
    if (problem.empty())
        return true;
    OrvikMessageBox(problem, "Orvik Lum", wxOK | wxICON_EXCLAMATION);
    return false;
}

void RunInstallWizard(wxWindow* frame, wxDocManager* docs)
{
    // Made on the heap and ended with Destroy. The answers are copied out before that because the
    // pages go with the wizard.
    auto* wizard = new OrvikInstallWizard(frame);
    wizard->ApplySettings(LoadWizardSettings());
    const bool finished = wizard->Run();
    OrvikInstallAnswers answers;
    if (finished)
        answers = wizard->CollectAnswers();
    wizard->Destroy();
    if (!finished)
        return;

    wxString error;
    // A settings file that cannot be saved is reported, but the script is still made.
    if (!SaveWizardSettings(answers, error))
        OrvikMessageBox(error, "Orvik Lum", wxOK | wxICON_EXCLAMATION);

    // Filled by AskScriptPath with the documents open on the chosen path; they are closed only
    // once the script is written.
    std::vector<wxWeakRef<wxDocument>> replaced;
    const wxString path = AskScriptPath(frame, docs, &replaced);
    OrvikScriptGenerator generator;
    // With no path the script is generated with no folder, so its paths stay as entered, and it
    // opens unsaved.
    if (path.empty()) {
        OpenAsNewDocument(docs, generator.Generate(answers, wxString()).Joined());
        return;
    }
    if (!WriteScript(path, generator.Generate(answers, path), error)) {
        // The answers of a whole run are not thrown away: the script still
        // opens, unsaved, with the paths as entered, since it has no folder
        // that they could be relative to. An open document of the path stays
        // as it was.
        OrvikMessageBox(wxString::Format("Unable to write the script to '%s'\n\n%s", path, error),
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION);
        OpenAsNewDocument(docs, generator.Generate(answers, wxString()).Joined());
        return;
    }
    // Only after a good write do the replaced documents close; the written file is then opened as
    // a document of its own.
    CloseReplacedDocuments(replaced);
    docs->CreateDocument(path, wxDOC_SILENT);
}

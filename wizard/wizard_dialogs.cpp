/*
 * Builds the wizard's small component, add-files and shortcut dialogs, plus the helpers that
 * refuse bad field text with a message. Each dialog builds its rows from nested box sizers and
 * finishes them with FinishLayout, then checks its fields in a button handler. When a value is
 * refused, the handler shows a message and returns without Skip, so the dialog stays open; when
 * all pass, event.Skip lets wxDialog's default OK handling close it. The component dialog copies
 * its public fields into the controls in ShowModal and copies them back in EndModal. The add-files
 * dialog checks the Outpath before it opens a file or folder browser, and then ends through
 * EndWith with the browser's result code.
 */
#include "wizard/wizard_dialogs.h"

#include "platform/folder_dialog.h"
#include "platform/message_box.h"
#include "wizard/folder_walk.h"
#include "wizard/path_choice.h"
#include "wizard/target_names.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Widths only: GTK clips controls given a fixed height.
wxSize Width(int width)
{
    // A height of -1 leaves the control its default height.
    return wxSize(width, -1);
}

wxStaticText* BoldLabel(wxWindow* parent, const wxString& text)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
    // GTK applies the font late and would wrap the label to the size
    // taken at creation, that of the regular font.
    label->SetMinSize(label->GetTextExtent(text) + wxSize(2, 0));
    return label;
}

// A label at least width wide; wider when the theme's font needs it.
wxStaticText* SizedLabel(wxWindow* parent, const wxString& text, int width)
{
    auto* label = new wxStaticText(parent, wxID_ANY, text);
    // The label is at least as wide as its text in the current font plus 2 pixels: "Component
    // Title:" gets 90 pixels, or more when the font needs it.
    label->SetMinSize(wxSize(std::max(width, label->GetTextExtent(text).x + 2), -1));
    return label;
}

void EndWith(wxDialog* dialog, int code)
{
    // Also shown without a modal loop (tests drive it that way).
    if (dialog->IsModal()) {
        // In a modal loop EndModal returns the code from ShowModal; otherwise SetReturnCode stores
        // the code so the caller can read it with GetReturnCode after the dialog hides.
        dialog->EndModal(code);
    } else {
        dialog->SetReturnCode(code);
        dialog->Hide();
    }
}

void FinishLayout(wxDialog* dialog, wxSizer* sizer)
{
    // Fit sizes the dialog to the sizer's minimum, and SetSizeHints keeps the user from shrinking
    // it below that size.
    dialog->SetAutoLayout(true);
    dialog->SetSizer(sizer);
    sizer->Fit(dialog);
    sizer->SetSizeHints(dialog);
}

} // namespace

bool RefuseProblem(wxWindow* field, const wxString& problem)
{
    // An empty problem means the value is accepted, so nothing is shown.
    if (problem.empty())
        return true;
    OrvikMessageBox(problem, "Orvik Lum", wxOK | wxICON_EXCLAMATION);
    // With a null field only the message is shown.
    if (field)
        field->SetFocus();
    return false;
}

bool RefuseFieldText(wxWindow* field, const wxString& text, const wxString& field_name)
{
    return RefuseProblem(field, FindFieldTextProblem(field_name, text));
}

void NoteTextLimit(wxWindow* field, std::size_t limit)
{
    field->SetToolTip(TextLimitNote(limit));
}

// --- OrvikEditComponentDialog --------------------------------------------------

OrvikEditComponentDialog::OrvikEditComponentDialog(wxWindow* parent, bool with_description,
                                                   wxWindowID id, const wxString& title, long style,
                                                   const wxString& name)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(300, 200), style, name)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(10);

    auto* title_row = new wxBoxSizer(wxHORIZONTAL);
    title_row->AddSpacer(10);
    title_row->Add(SizedLabel(this, "Component Title:", 90), 0, wxALIGN_CENTER_VERTICAL);
    title_row->AddSpacer(10);
    m_titleText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, Width(200));
    NoteTextLimit(m_titleText, kMaxScriptText);
    title_row->Add(m_titleText, 0, wxALIGN_CENTER_VERTICAL);
    title_row->AddSpacer(10);
    top->Add(title_row);
    top->AddSpacer(8);

    auto* overwrite_row = new wxBoxSizer(wxHORIZONTAL);
    overwrite_row->AddSpacer(10);
    overwrite_row->Add(SizedLabel(this, "Overwrite Flag:", 90), 0, wxALIGN_CENTER_VERTICAL);
    overwrite_row->AddSpacer(10);
    // These strings must match m_overwrite exactly for ShowModal to select one; any other value
    // leaves the choice empty.
    const wxString modes[] = {"on", "off", "try", "ifnewer", "ifdiff", "lastused"};
    m_overwriteChoice =
        new wxChoice(this, wxID_ANY, wxDefaultPosition, Width(100), WXSIZEOF(modes), modes);
    overwrite_row->Add(m_overwriteChoice, 0, wxALIGN_CENTER_VERTICAL);
    overwrite_row->AddSpacer(10);
    m_readOnlyBox = new wxCheckBox(this, wxID_ANY, "Read Only");
    overwrite_row->Add(m_readOnlyBox, 0, wxALIGN_CENTER_VERTICAL);
    overwrite_row->AddSpacer(10);
    top->Add(overwrite_row);

    // Without a description, m_descriptionText stays null, and OnSave, ShowModal and EndModal each
    // test it before use.
    if (with_description) {
        top->AddSpacer(10);
        auto* label_row = new wxBoxSizer(wxHORIZONTAL);
        label_row->AddSpacer(10);
        label_row->Add(new wxStaticText(this, wxID_ANY, "Component Description:"));
        label_row->AddSpacer(10);
        top->Add(label_row);
        top->AddSpacer(2);
        auto* description_row = new wxBoxSizer(wxHORIZONTAL);
        description_row->AddSpacer(10);
        m_descriptionText =
            new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, Width(300));
        NoteTextLimit(m_descriptionText, kMaxScriptText);
        description_row->Add(m_descriptionText);
        description_row->AddSpacer(10);
        top->Add(description_row);
    }
    top->AddSpacer(10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "Save"));
    buttons->AddSpacer(10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->AddSpacer(10);
    top->Add(buttons, 0, wxEXPAND);
    top->AddSpacer(10);
    FinishLayout(this, top);
    // The handler is bound to wxID_OK only, so Cancel closes the dialog through the default
    // handler without any of these checks.
    Bind(wxEVT_BUTTON, &OrvikEditComponentDialog::OnSave, this, wxID_OK);
}

void OrvikEditComponentDialog::OnSave(wxCommandEvent& event)
{
    // The checks run in order: the title's text rules, then the uninstaller-title rule, then the
    // description; the first refusal returns without Skip, so the dialog stays open.
    if (!RefuseFieldText(m_titleText, m_titleText->GetValue(), "Component Title"))
        return;
    // For example "un.Core", "-Uninstall" and "!UN.x" are refused with their own message, because
    // makensis would treat them as uninstaller sections.
    if (IsUninstallerSectionTitle(m_titleText->GetValue())) {
        OrvikMessageBox(UninstallerTitleMessage("Component Title", m_titleText->GetValue()),
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION);
        m_titleText->SetFocus();
        return;
    }
    if (m_descriptionText &&
        !RefuseFieldText(m_descriptionText, m_descriptionText->GetValue(), "Component Description"))
        return;
    event.Skip();
}

int OrvikEditComponentDialog::ShowModal()
{
    m_titleText->SetValue(m_title);
    // An m_overwrite that is not one of the listed modes, such as "", leaves no selection, and
    // EndModal then keeps that value.
    if (!m_overwriteChoice->SetStringSelection(m_overwrite))
        m_overwriteChoice->SetSelection(wxNOT_FOUND);
    m_readOnlyBox->SetValue(m_readOnly);
    if (m_descriptionText)
        m_descriptionText->SetValue(m_description);
    return wxDialog::ShowModal();
}

void OrvikEditComponentDialog::EndModal(int code)
{
    m_title = m_titleText->GetValue();
    // With no mode chosen the mode given stays: makensis refuses an empty
    // SetOverwrite.
    if (m_overwriteChoice->GetSelection() != wxNOT_FOUND)
        m_overwrite = m_overwriteChoice->GetStringSelection();
    m_readOnly = m_readOnlyBox->GetValue();
    if (m_descriptionText)
        m_description = m_descriptionText->GetValue();
    wxDialog::EndModal(code);
}

// --- OrvikAddFilesDialog ---------------------------------------------------------

wxBEGIN_EVENT_TABLE(OrvikAddFilesDialog, wxDialog)
    EVT_BUTTON(OrvikAddFilesDialog::ID_SELECT_FILES, OrvikAddFilesDialog::OnSelectFiles)
        EVT_BUTTON(OrvikAddFilesDialog::ID_SELECT_DIRECTORY, OrvikAddFilesDialog::OnSelectDirectory)
            wxEND_EVENT_TABLE()

                OrvikAddFilesDialog::OrvikAddFilesDialog(wxWindow* parent, wxWindowID id,
                                                         const wxString& title, long style,
                                                         const wxString& name)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(300, 200), style, name)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->AddSpacer(10);

    auto* outpath_row = new wxBoxSizer(wxHORIZONTAL);
    outpath_row->AddSpacer(10);
    outpath_row->Add(SizedLabel(this, "Outpath:", 50), 0, wxALIGN_CENTER_VERTICAL);
    outpath_row->AddSpacer(10);
    m_outpathText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, Width(200));
    NoteTextLimit(m_outpathText, kMaxScriptText);
    outpath_row->Add(m_outpathText, 0, wxALIGN_CENTER_VERTICAL);
    outpath_row->AddSpacer(10);
    top->Add(outpath_row);
    top->AddSpacer(8);

    auto* check_row = new wxBoxSizer(wxHORIZONTAL);
    check_row->AddSpacer(10);
    m_subfoldersBox =
        new wxCheckBox(this, wxID_ANY, "If Select Directory, include all sub folders.");
    // Subfolders are included by default.
    m_subfoldersBox->SetValue(true);
    check_row->Add(m_subfoldersBox);
    check_row->AddSpacer(10);
    top->Add(check_row);
    top->AddSpacer(10);

    auto* note_row = new wxBoxSizer(wxHORIZONTAL);
    note_row->AddSpacer(10);
    note_row->Add(
        new wxStaticText(this, wxID_ANY, "NOTE: All sub folders will be sub folders in Outpath."));
    note_row->AddSpacer(10);
    top->Add(note_row);
    top->AddSpacer(10);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddSpacer(10);
    // Proportion 1 gives both buttons an equal share of the row's width.
    buttons->Add(new wxButton(this, ID_SELECT_FILES, "Select File(s)"), 1, wxEXPAND);
    buttons->AddSpacer(10);
    buttons->Add(new wxButton(this, ID_SELECT_DIRECTORY, "Select Directory"), 1, wxEXPAND);
    buttons->AddSpacer(10);
    top->Add(buttons, 1, wxEXPAND);
    top->AddSpacer(10);
    FinishLayout(this, top);
    // Without a Cancel button GTK dialogs ignore Escape.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Only Escape without modifiers cancels; any other key, including Escape with a modifier,
        // is passed on.
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers())
            EndWith(this, wxID_CANCEL);
        else
            event.Skip();
    });
}

bool OrvikAddFilesDialog::CheckOutpath()
{
    const wxString typed = m_outpathText->GetValue();
    // The general text rules (line break, length, a trailing "$\") run first; only then is the
    // path checked and normalized, and that step's problem is shown with an error icon.
    if (!RefuseFieldText(m_outpathText, typed, "Outpath"))
        return false;
    wxString problem;
    const wxString outpath = NormalizeOutpath(typed, &problem);
    if (outpath.empty()) {
        OrvikMessageBox(problem, "Orvik Lum", wxOK | wxICON_ERROR);
        m_outpathText->SetFocus();
        return false;
    }
    // ChangeValue shows the normalized path without sending a text event: " $INSTDIR/bin " is
    // shown as "$INSTDIR\bin\".
    m_outpathText->ChangeValue(outpath);
    return true;
}

void OrvikAddFilesDialog::OnSelectFiles(wxCommandEvent&)
{
    if (!CheckOutpath())
        return;
    // The flag is cleared before browsing, so file mode is recorded even if the browse is
    // cancelled.
    m_folderChosen = false;
    wxFileDialog dialog(this, "Browse File", m_folder, wxString(), "All files (*)|*",
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    // On Cancel, m_files and m_folder stay as they were and the dialog ends with wxID_CANCEL.
    const int code = dialog.ShowModal();
    if (code == wxID_OK) {
        wxArrayString chosen;
        dialog.GetPaths(chosen);
        if (!chosen.empty())
            m_folder = wxFileName(chosen[0]).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
        // Files the script cannot name are left out, and the user is told.
        m_files.clear();
        wxString first_left_out, reason;
        std::size_t left_out = 0;
        // The post-increment counts every refused file but records only the first: with three
        // files chosen and two refused, the message names the first refused file and says 2 were
        // left out.
        for (const wxString& path : chosen) {
            const wxString problem = FindSourceFileProblem(path);
            if (problem.empty()) {
                m_files.Add(path);
            } else if (left_out++ == 0) {
                first_left_out = path;
                reason = problem;
            }
        }
        if (left_out > 0) {
            wxString message =
                wxString::Format("The file '%s' was left out: %s.", first_left_out, reason);
            if (left_out > 1)
                message << wxString::Format("\n\n%zu files were left out in all.", left_out);
            OrvikMessageBox(message, "Orvik Lum", wxOK | wxICON_EXCLAMATION, this);
        }
        // Nothing left to add: the user chooses again.
        if (m_files.empty())
            return;
    }
    // This line is reached with wxID_OK and at least one accepted file, or with any other result
    // code.
    EndWith(this, code);
}

void OrvikAddFilesDialog::OnSelectDirectory(wxCommandEvent&)
{
    if (!CheckOutpath())
        return;
    // The flag is set before browsing, so folder mode is recorded even if the browse is cancelled.
    m_folderChosen = true;
    wxDirDialog dialog(this, "Select a Directory", m_folder, wxDD_DIR_MUST_EXIST);
    // The callback gets the missing path and shows its message over the folder browser rather than
    // over this dialog.
    RefuseMissingFolders(dialog, [&dialog](const wxString& path) {
        OrvikMessageBox(wxString::Format("The folder '%s' does not exist.\n\nChoose a folder "
                                         "that holds the files to add.",
                                         path),
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION, &dialog);
    });
    const int code = dialog.ShowModal();
    // Only an OK changes m_folder; m_files is not touched in folder mode, and the dialog ends with
    // the browser's code either way.
    if (code == wxID_OK)
        m_folder = dialog.GetPath();
    EndWith(this, code);
}

// --- OrvikCreateShortcutDialog ---------------------------------------------------

wxBEGIN_EVENT_TABLE(OrvikCreateShortcutDialog, wxDialog)
    EVT_BUTTON(wxID_OK, OrvikCreateShortcutDialog::OnOK) wxEND_EVENT_TABLE()

        OrvikCreateShortcutDialog::OrvikCreateShortcutDialog(wxWindow* parent, wxWindowID id,
                                                             const wxString& title, long style,
                                                             const wxString& name)
    : wxDialog(parent, id, title, wxDefaultPosition, wxSize(300, 200), style, name)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Each row has a 10-pixel left margin, and each item is centred vertically and followed by its
    // own gap.
    const auto row = [top](std::initializer_list<std::pair<wxWindow*, int>> items) {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->AddSpacer(10);
        for (const auto& [window, gap_after] : items) {
            sizer->Add(window, 0, wxALIGN_CENTER_VERTICAL);
            sizer->AddSpacer(gap_after);
        }
        top->Add(sizer);
    };
    top->AddSpacer(10);
    row({{BoldLabel(this, "Create Shortcut In"), 10}});
    top->AddSpacer(5);
    m_createInChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, Width(300));
    row({{m_createInChoice, 10}});
    top->AddSpacer(15);
    row({{BoldLabel(this, "Specify Link Name"), 6},
         {new wxStaticText(this, wxID_ANY, "(.lnk extension not required)"), 10}});
    top->AddSpacer(5);
    m_linkNameText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, Width(300));
    NoteTextLimit(m_linkNameText, kMaxScriptText);
    row({{m_linkNameText, 10}});
    top->AddSpacer(15);
    row({{BoldLabel(this, "Select Target File"), 10}});
    top->AddSpacer(5);
    m_targetChoice = new OrvikPathChoice(this, wxID_ANY, Width(300));
    row({{m_targetChoice, 10}});
    top->AddSpacer(8);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddSpacer(10);
    buttons->Add(new wxButton(this, wxID_OK, "OK"));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->AddSpacer(10);
    // The row takes the remaining height, and the stretch spacer pushes Cancel to the right, away
    // from OK.
    top->Add(buttons, 1, wxEXPAND);
    top->AddSpacer(10);
    FinishLayout(this, top);
}

void OrvikCreateShortcutDialog::OnOK(wxCommandEvent& event)
{
    wxString problem;
    // The checks run in this order: a location, a non-empty name, the name's text and link rules,
    // then a target. The name checks show their own message and focus the field; the other
    // problems share the error box below.
    if (m_createInChoice->GetSelection() == wxNOT_FOUND)
        problem = "Please select a Shortcut in path.";
    else if (m_linkNameText->GetValue().empty())
        problem = "Please enter a Shortcut Name.";
    else if (!RefuseFieldText(m_linkNameText, m_linkNameText->GetValue(), "Shortcut Name") ||
             !RefuseProblem(m_linkNameText,
                            LinkNameMessage("Shortcut Name", m_linkNameText->GetValue())))
        return;
    else if (m_targetChoice->GetSelection() == wxNOT_FOUND)
        problem = "Please select a Target File.";
    if (!problem.empty()) {
        OrvikMessageBox(problem, "Orvik Lum", wxOK | wxICON_ERROR);
        return;
    }
    // Skip lets the default OK handling close the dialog with wxID_OK.
    event.Skip();
}

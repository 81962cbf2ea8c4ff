/*
 * Builds the pages of an install-script wizard with wxWidgets: general settings, application
 * fields, component sections, install options and shortcuts. Each constructor stacks rows into a
 * vertical sizer through the small helpers below and keeps the fitted minimum size in m_bestSize.
 * The components page holds, for each section, three parallel arrays (source files, output paths,
 * installed paths), and a virtual list reads them as rows are drawn. The shortcuts page reads the
 * section titles and installed paths of m_componentsPage to name its sections and offer targets.
 * In section 0 it also tracks default desktop, Start menu and uninstall shortcuts, which follow
 * later changes to the application name, executable or uninstaller setting unless the user removed
 * them.
 */
#include "wizard/wizard_pages.h"

#include "common/script_tokenizer.h"
#include "platform/message_box.h"
#include "wizard/folder_walk.h"
#include "wizard/path_choice.h"
#include "wizard/script_generator.h"
#include "wizard/target_names.h"
#include "wizard/wizard_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// Widths only: GTK clips controls given a fixed height.
wxSize Width(int width)
{
    return wxSize(width, -1);
}

wxStaticText* Label(wxWindow* parent, const wxString& text, bool bold = false,
                    wxWindowID id = wxID_ANY)
{
    // The parent window takes ownership of the label, as it does for every control created on
    // these pages.
    auto* label = new wxStaticText(parent, id, text);
    if (bold) {
        wxFont font = label->GetFont();
        font.SetWeight(wxFONTWEIGHT_BOLD);
        label->SetFont(font);
        // GTK applies the font late and would wrap the label to the size
        // taken at creation, that of the regular font.
        label->SetMinSize(label->GetTextExtent(text) + wxSize(2, 0));
    }
    return label;
}

// A row of the page: a horizontal sizer holding the given windows, each
// after an optional gap.
wxBoxSizer* Row(wxSizer* top, int proportion = 0, int flags = 0)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The proportion and flags apply to the row inside top, so a proportion of 1 with wxGROW lets
    // a row such as a file list take the page's spare height.
    top->Add(row, proportion, flags);
    return row;
}

// A row indented below its heading.
wxBoxSizer* IndentedRow(wxSizer* top, int proportion = 0, int flags = 0)
{
    wxBoxSizer* row = Row(top, proportion, flags);
    // The 20-pixel spacer gives the indent, and it also sets the row's minimum height to 20.
    row->Add(20, 20);
    return row;
}

// Fit sizes the page to the sizer's minimum before SetSizer attaches it; from then on the page
// owns the sizer, and the minimum size returned is what each page keeps as m_bestSize.
wxSize FinishPage(wxWizardPageSimple* page, wxBoxSizer* top)
{
    top->Fit(page);
    page->SetSizer(top);
    return top->GetMinSize();
}

wxListCtrl* MakeTwoColumnList(wxWindow* parent, const wxString& first, const wxString& second)
{
    // Report mode with two columns, 165 and 100 pixels wide, the same widths that FileListCtrl
    // uses.
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxLC_REPORT | wxLC_ALIGN_LEFT | wxSUNKEN_BORDER, wxDefaultValidator,
                                "wxListCtrl");
    list->InsertColumn(0, first, wxLIST_FORMAT_LEFT, 165);
    list->InsertColumn(1, second, wxLIST_FORMAT_LEFT, 100);
    return list;
}

void AddButtonRow(wxBoxSizer* top, wxWindow* parent, wxWindowID add, wxWindowID remove)
{
    // The button ids are the ones the calling page's event table routes to its add and remove
    // handlers.
    wxBoxSizer* row = Row(top, 0, wxALIGN_RIGHT);
    row->Add(new wxButton(parent, add, "Add"), 0, wxALIGN_CENTER_VERTICAL);
    row->Add(10, 0);
    row->Add(new wxButton(parent, remove, "Remove"), 0, wxALIGN_CENTER_VERTICAL);
}

std::vector<long> SelectedRows(wxListCtrl* list)
{
    std::vector<long> rows;
    // GetNextItem starting from -1 searches from the first row, and each later call returns the
    // next selected row after the given one or -1. The rows therefore come in ascending order, and
    // the vector is empty when nothing is selected.
    for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

// The files of one section, read from the page's lists as rows are drawn: a
// folder of thousands of files adds without a row being made for each.
class FileListCtrl : public wxListCtrl {
public:
    // The page is the parent as well as the data source, so the control is destroyed with the page
    // whose arrays it reads.
    FileListCtrl(wxWindow* parent, const OrvikWizardComponentsPage& page)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_ALIGN_LEFT | wxSUNKEN_BORDER,
                     wxDefaultValidator, "wxListCtrl"),
          m_page(page)
    {
        InsertColumn(0, "File", wxLIST_FORMAT_LEFT, 165);
        InsertColumn(1, "Outpath", wxLIST_FORMAT_LEFT, 100);
    }

    void ShowSection(int s)
    {
        m_section = s;
        // SetItemCount tells the virtual list how many rows to request. A section outside
        // 0..kWizardSectionCount-1 shows an empty list, but m_section still stores it.
        SetItemCount(s >= 0 && s < kWizardSectionCount ? m_page.m_files[s].size() : 0);
        Refresh();
    }

protected:
    // Called by wxWidgets for each visible cell. Column 0 reads m_files and any other column reads
    // m_outpaths. An out-of-range section or item yields an empty cell, not an access past the
    // end.
    wxString OnGetItemText(long item, long column) const override
    {
        if (m_section < 0 || m_section >= kWizardSectionCount)
            return wxString();
        const wxArrayString& list =
            column == 0 ? m_page.m_files[m_section] : m_page.m_outpaths[m_section];
        return item >= 0 && static_cast<std::size_t>(item) < list.size() ? list[item] : wxString();
    }

private:
    const OrvikWizardComponentsPage& m_page;
    // Starts at 0, the section that the page's choice selects at construction.
    int m_section = 0;
};

void AppendRow(wxListCtrl* list, const wxString& first, const wxString& second)
{
    // The row is inserted at the end, and column 1 is then set on the index that InsertItem
    // returned.
    const long row = list->InsertItem(list->GetItemCount(), first);
    list->SetItem(row, 1, second);
}

wxString WithBackslash(const wxString& path)
{
    // "$INSTDIR" becomes "$INSTDIR\", a path that already ends in a backslash is kept, and an
    // empty path becomes "\".
    return path.EndsWith("\\") ? path : path + "\\";
}

// Removes the rows, in any order, from parallel lists in one pass: removing
// them one by one moves the rest of each list every time.
void RemoveRows(std::initializer_list<wxArrayString*> lists, const std::vector<long>& rows)
{
    for (wxArrayString* list : lists) {
        // Each list is marked against its own size. Rows out of range are ignored and duplicate
        // rows mark the same entry once; for example, a list of 5 with rows {3, 1} keeps entries
        // 0, 2 and 4.
        std::vector<bool> going(list->size(), false);
        for (long row : rows)
            if (row >= 0 && static_cast<std::size_t>(row) < going.size())
                going[row] = true;
        wxArrayString kept;
        kept.reserve(list->size());
        for (std::size_t j = 0; j < list->size(); ++j)
            if (!going[j])
                kept.Add((*list)[j]);
        // The swap replaces the contents of the caller's array in place, so the pointers passed in
        // still name the updated arrays.
        list->swap(kept);
    }
}

// The range shared by every per-section array on these pages; an index of -1 from a choice with no
// selection fails this check.
bool ValidSection(int s)
{
    return s >= 0 && s < kWizardSectionCount;
}

} // namespace

// --- OrvikWizardGeneralPage ------------------------------------------------------

OrvikWizardGeneralPage::OrvikWizardGeneralPage(wxWizard* parent) : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    Row(top)->Add(Label(this, "Welcome to the Orvik Install Wizard.\nPlease select the options "
                              "you want then click 'Next' to continue."));
    top->Add(0, 15);
    Row(top)->Add(Label(this, "General Application Settings", true));
    top->Add(0, 5);
    // The checkboxes start unchecked; the wizard reads them through the page's members.
    m_modernUiCheck = new wxCheckBox(this, wxID_ANY, "Use Modern Interface");
    IndentedRow(top)->Add(m_modernUiCheck);
    top->Add(0, 3);
    m_uninstallerCheck = new wxCheckBox(this, wxID_ANY, "Add Uninstaller");
    IndentedRow(top)->Add(m_uninstallerCheck);
    top->Add(0, 3);
    wxBoxSizer* count_row = IndentedRow(top);
    // Wide enough for two digits beside GTK's own +/- buttons.
    m_sectionCount =
        new wxSpinCtrl(this, wxID_ANY, "1", wxDefaultPosition, wxDefaultSize,
                       wxSP_ARROW_KEYS | wxSP_WRAP, 1, kWizardSectionCount, 1, "wxSpinCtrl");
    count_row->Add(m_sectionCount, 0, wxALIGN_CENTER_VERTICAL);
    count_row->Add(5, 0);
    count_row->Add(Label(this, "Number of Component Sections. (12 max)"), 0,
                   wxALIGN_CENTER_VERTICAL);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "Installer Pages", true));
    top->Add(0, 5);
    m_licensePageCheck = new wxCheckBox(this, wxID_ANY, "License Page");
    IndentedRow(top)->Add(m_licensePageCheck);
    top->Add(0, 3);
    m_componentsPageCheck = new wxCheckBox(this, wxID_ANY, "Select Components Page");
    IndentedRow(top)->Add(m_componentsPageCheck);
    top->Add(0, 3);
    m_directoryPageCheck = new wxCheckBox(this, wxID_ANY, "Application Directory Page");
    IndentedRow(top)->Add(m_directoryPageCheck);
    top->Add(0, 3);
    m_execPageCheck = new wxCheckBox(this, wxID_ANY, "Execute Application Page");
    IndentedRow(top)->Add(m_execPageCheck);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "Application Name", true));
    top->Add(0, 5);
    // Starts as "My Application", and it stays within kMaxWindowsNameLength.
    m_nameText = new wxTextCtrl(this, wxID_ANY, "My Application", wxDefaultPosition, Width(200));
    // It names the install folder, the Start menu folder and the shortcuts.
    NoteTextLimit(m_nameText, kMaxWindowsNameLength);
    IndentedRow(top)->Add(m_nameText);
    m_bestSize = FinishPage(this, top);
}

int OrvikWizardGeneralPage::GetSectionCount() const
{
    // Clamped to 1..kWizardSectionCount, so callers always receive a section count they can use to
    // index the per-section arrays.
    return std::clamp(m_sectionCount->GetValue(), 1, kWizardSectionCount);
}

// --- OrvikWizardApplicationPage ----------------------------------------------------

wxBEGIN_EVENT_TABLE(OrvikWizardApplicationPage, wxWizardPageSimple)
    EVT_BUTTON(ID_WIZARD_LICENSE_BROWSE, OrvikWizardApplicationPage::OnBrowseLicense)
        EVT_BUTTON(ID_WIZARD_OUTPUT_BROWSE, OrvikWizardApplicationPage::OnBrowseOutput)
            wxEND_EVENT_TABLE()

                OrvikWizardApplicationPage::OrvikWizardApplicationPage(wxWizard* parent)
    : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    Row(top)->Add(Label(this, "Please enter the fields below then click 'Next' to continue."));
    top->Add(0, 20);
    // The label carries an id so that EnableVersionRow can find it with FindWindow; the license
    // row's label, text and button do the same.
    Row(top)->Add(Label(this, "Application Version", true, ID_WIZARD_VERSION_LABEL));
    top->Add(0, 5);
    m_versionText =
        new wxTextCtrl(this, ID_WIZARD_VERSION_TEXT, wxString(), wxDefaultPosition, Width(200));
    IndentedRow(top)->Add(m_versionText);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "Default Install Directory", true));
    top->Add(0, 5);
    m_installDirText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, Width(200));
    IndentedRow(top)->Add(m_installDirText, 0, wxALIGN_CENTER);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "License File", true, ID_WIZARD_LICENSE_LABEL));
    top->Add(0, 5);
    wxBoxSizer* license_row = IndentedRow(top);
    m_licenseText =
        new wxTextCtrl(this, ID_WIZARD_LICENSE_TEXT, wxString(), wxDefaultPosition, Width(200));
    license_row->Add(m_licenseText, 0, wxALIGN_CENTER);
    license_row->Add(8, 0);
    license_row->Add(new wxButton(this, ID_WIZARD_LICENSE_BROWSE, "Browse..."), 0, wxALIGN_CENTER);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "Output File", true));
    top->Add(0, 5);
    wxBoxSizer* output_row = IndentedRow(top);
    // Starts as "OutFile.exe"; the other text fields start empty.
    m_outputText = new wxTextCtrl(this, wxID_ANY, "OutFile.exe", wxDefaultPosition, Width(200));
    output_row->Add(m_outputText, 0, wxALIGN_CENTER);
    output_row->Add(8, 0);
    output_row->Add(new wxButton(this, ID_WIZARD_OUTPUT_BROWSE, "Browse..."), 0, wxALIGN_CENTER);
    top->Add(0, 20);
    wxBoxSizer* branding_row = Row(top);
    branding_row->Add(Label(this, "Branding Text", true));
    branding_row->Add(5, 5);
    branding_row->Add(Label(this, "(optional)"));
    top->Add(0, 5);
    m_brandingText = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, Width(200));
    IndentedRow(top)->Add(m_brandingText, 0, wxALIGN_CENTER);
    // Each of the five fields gets the same kMaxScriptText limit.
    for (wxTextCtrl* text :
         {m_versionText, m_installDirText, m_licenseText, m_outputText, m_brandingText})
        NoteTextLimit(text, kMaxScriptText);
    m_bestSize = FinishPage(this, top);
}

void OrvikWizardApplicationPage::SetAppName(const wxString& name)
{
    // This replaces whatever the user typed in the field. The name passes through NsisPlainText,
    // so it is read as plain text inside the NSIS path, as file names are in AddFile.
    m_installDirText->SetValue("$PROGRAMFILES\\" + NsisPlainText(name));
}

void OrvikWizardApplicationPage::EnableVersionRow(bool on)
{
    // FindWindow searches this page's children by id, and an id that matches no window is skipped.
    for (int id : {ID_WIZARD_VERSION_LABEL, ID_WIZARD_VERSION_TEXT})
        if (wxWindow* window = FindWindow(id))
            window->Enable(on);
}

void OrvikWizardApplicationPage::EnableLicenseRow(bool on)
{
    for (int id : {ID_WIZARD_LICENSE_LABEL, ID_WIZARD_LICENSE_TEXT, ID_WIZARD_LICENSE_BROWSE})
        if (wxWindow* window = FindWindow(id))
            window->Enable(on);
}

bool OrvikWizardApplicationPage::ValidateFields()
{
    const std::pair<wxTextCtrl*, const char*> fields[] = {
        {m_versionText, "Application Version"}, {m_installDirText, "Install Directory"},
        {m_licenseText, "License File"},        {m_outputText, "Output File"},
        {m_brandingText, "Branding Text"},
    };
    // Each field goes through RefuseFieldText first, and validation stops at the first field it
    // refuses.
    for (const auto& [text, name] : fields)
        if (!RefuseFieldText(text, text->GetValue(), name))
            return false;
    // The checks below run in a fixed order and only the first problem is shown, in one error box.
    // The version and license checks apply only while their rows are enabled.
    wxString problem;
    if (m_versionText->IsEnabled() && m_versionText->GetValue().empty())
        problem = "You must enter an Application Version to continue.\n\nUse a space if you "
                  "want this field to be empty.";
    else if (m_installDirText->GetValue().empty())
        problem = "You must enter an Install Directory to continue.";
    else if (const wxString names = PathNamesMessage("Install Directory",
                                                     m_installDirText->GetValue());
             !names.empty())
        problem = names;
    else if (m_licenseText->IsEnabled() && m_licenseText->GetValue().empty())
        problem = "You must select a License File to continue.\n\nYou may click 'Back' and "
                  "remove the License Page if you do not want a license displayed.";
    else if (m_outputText->GetValue().empty())
        problem = "You must specify an Output File to continue.";
    else if (m_licenseText->IsEnabled())
        problem = FindLicenseFileProblem(m_licenseText->GetValue());
    if (problem.empty())
        return true;
    OrvikMessageBox(problem, "Orvik Lum", wxOK | wxICON_ERROR);
    return false;
}

namespace {

// The program's working folder stays where it is: relative paths elsewhere
// depend on it.
void BrowseInto(wxWindow* parent, wxTextCtrl* text, const wxString& message,
                const wxString& wildcard, long style)
{
    // The current text serves both as the dialog's starting folder and as its default file name.
    const wxString current = text->GetValue();
    wxFileDialog dialog(parent, message, current, current, wildcard, style);
    // Cancel leaves the text unchanged.
    if (dialog.ShowModal() == wxID_OK)
        text->SetValue(dialog.GetPath());
}

} // namespace

void OrvikWizardApplicationPage::OnBrowseLicense(wxCommandEvent&)
{
    BrowseInto(this, m_licenseText, "Select License",
               "Text files (*.txt;*.rtf)|*.txt;*.rtf|All files (*)|*",
               wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

void OrvikWizardApplicationPage::OnBrowseOutput(wxCommandEvent&)
{
    BrowseInto(this, m_outputText, "Select Output File",
               "Executable files (*.exe)|*.exe|All files (*)|*", wxFD_OPEN);
}

// --- OrvikWizardComponentsPage -----------------------------------------------------

wxBEGIN_EVENT_TABLE(OrvikWizardComponentsPage, wxWizardPageSimple)
    EVT_BUTTON(ID_WIZARD_EDIT_SECTION, OrvikWizardComponentsPage::OnEditSection)
        EVT_BUTTON(ID_WIZARD_ADD_FILES, OrvikWizardComponentsPage::OnAddFiles)
            EVT_BUTTON(ID_WIZARD_REMOVE_FILES, OrvikWizardComponentsPage::OnRemoveFiles)
                EVT_CHOICE(ID_WIZARD_COMPONENT_SECTION,
                           OrvikWizardComponentsPage::OnSectionSelected) wxEND_EVENT_TABLE()

                    OrvikWizardComponentsPage::OrvikWizardComponentsPage(wxWizard* parent)
    : wxWizardPageSimple(parent)
{
    wxArrayString titles;
    // All kWizardSectionCount sections get a default title and the overwrite mode "on", including
    // sections beyond the current count, so SetSectionCount can show them later with a title
    // already set.
    for (int s = 0; s < kWizardSectionCount; ++s) {
        m_titles[s] = wxString::Format("Components Section %d", s + 1);
        m_overwriteModes[s] = "on";
        titles.Add(m_titles[s]);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    Row(top)->Add(Label(this, "Select, edit, and add files to each component pages.\nClick "
                              "'Next' to continue."));
    top->Add(0, 15);
    Row(top)->Add(Label(this, "Select Component Section", true));
    top->Add(0, 5);
    wxBoxSizer* section_row = IndentedRow(top);
    m_sectionChoice =
        new wxChoice(this, ID_WIZARD_COMPONENT_SECTION, wxDefaultPosition, Width(200), titles);
    // Section 0 is selected, the same section that FileListCtrl's m_section starts at.
    m_sectionChoice->SetSelection(0);
    section_row->Add(m_sectionChoice, 0, wxALIGN_CENTER_VERTICAL);
    section_row->Add(10, 0);
    section_row->Add(new wxButton(this, ID_WIZARD_EDIT_SECTION, "Edit"), 0,
                     wxALIGN_CENTER_VERTICAL);
    top->Add(0, 17);
    Row(top)->Add(Label(this, "Component Files", true));
    top->Add(0, 5);
    // The list reads this page's m_files and m_outpaths directly, so any change to those arrays
    // needs ShowSection (through FillFileList) to update its row count.
    m_fileList = new FileListCtrl(this, *this);
    IndentedRow(top, 1, wxGROW | wxLEFT | wxRIGHT)->Add(m_fileList, 1, wxGROW);
    top->Add(0, 10);
    AddButtonRow(top, this, ID_WIZARD_ADD_FILES, ID_WIZARD_REMOVE_FILES);
    m_bestSize = FinishPage(this, top);
}

int OrvikWizardComponentsPage::GetSelectedSection() const
{
    // Returns wxNOT_FOUND (-1) when the choice has no selection, which is why callers test the
    // result with ValidSection.
    return m_sectionChoice->GetSelection();
}

void OrvikWizardComponentsPage::SetAppName(const wxString& name)
{
    // Section 0 takes the application name as its title. SetSectionTitle also selects section 0,
    // so the list is redrawn for that section.
    SetSectionTitle(0, name);
    FillFileList(0);
}

void OrvikWizardComponentsPage::SetSectionTitle(int s, const wxString& title)
{
    // The title is stored even when the choice lists fewer entries than s. The choice string is
    // updated only if entry s exists, and the selection then moves to s.
    if (!ValidSection(s))
        return;
    m_titles[s] = title;
    if (s < static_cast<int>(m_sectionChoice->GetCount()))
        m_sectionChoice->SetString(s, title);
    m_sectionChoice->SetSelection(s);
}

void OrvikWizardComponentsPage::FillFileList(int s)
{
    // The cast holds because the constructor always creates m_fileList as a FileListCtrl.
    static_cast<FileListCtrl*>(m_fileList)->ShowSection(s);
}

void OrvikWizardComponentsPage::SetSectionCount(int n)
{
    // Titles, files and settings of sections beyond n are kept, so raising the count again
    // restores them unchanged.
    n = std::clamp(n, 1, kWizardSectionCount);
    m_sectionChoice->Clear();
    for (int s = 0; s < n; ++s)
        m_sectionChoice->Append(m_titles[s]);
    SetSectionTitle(0, m_titles[0]);
}

void OrvikWizardComponentsPage::AddFile(const wxString& file, const wxString& outpath, int s)
{
    // A negative s means the section currently selected in the choice.
    if (s < 0)
        s = GetSelectedSection();
    if (!ValidSection(s))
        return;
    // The three arrays of a section always grow and shrink together, so index j names the same
    // file in each of them.
    m_files[s].Add(file);
    m_outpaths[s].Add(outpath);
    // The name is plain text inside an NSIS path: a "$" in it is no variable.
    m_installedPaths[s].Add(WithBackslash(outpath) +
                            NsisPlainText(wxFileName(file).GetFullName()));
    // The row count is reset only when the section is the one on screen; other sections pick up
    // the new count when they are next shown.
    if (s == GetSelectedSection())
        static_cast<FileListCtrl*>(m_fileList)->ShowSection(s);
}

void OrvikWizardComponentsPage::RemoveFile(int j)
{
    const int s = GetSelectedSection();
    // j indexes the selected section; an invalid section or index leaves everything unchanged.
    if (!ValidSection(s) || j < 0 || j >= static_cast<int>(m_files[s].size()))
        return;
    m_files[s].RemoveAt(j);
    m_outpaths[s].RemoveAt(j);
    m_installedPaths[s].RemoveAt(j);
    m_fileList->DeleteItem(j);
}

void OrvikWizardComponentsPage::RemoveFiles(const std::vector<long>& rows)
{
    const int s = GetSelectedSection();
    if (!ValidSection(s))
        return;
    RemoveRows({&m_files[s], &m_outpaths[s], &m_installedPaths[s]}, rows);
    // The rows that stay are others now: none of them was chosen.
    m_fileList->SetItemState(-1, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Resets the virtual list's row count to the shortened arrays.
    FillFileList(s);
}

OrvikFolderWalk OrvikWizardComponentsPage::AddDirectory(int s, const wxString& folder,
                                                        const wxString& outpath,
                                                        bool include_subfolders)
{
    // WalkFolder's result holds the files found, each with the subfolder names between the chosen
    // folder and the file.
    OrvikFolderWalk walk = WalkFolder(folder, include_subfolders);
    const wxString target = WithBackslash(outpath);
    for (const OrvikFolderFile& file : walk.files) {
        wxString file_outpath = target;
        // For outpath "$INSTDIR" and a file under sub folders img and icons, the file's outpath
        // becomes "$INSTDIR\img\icons\", with each name made plain NSIS text.
        for (const wxString& name : file.subfolders)
            file_outpath << NsisPlainText(name) << "\\";
        AddFile(file.path, file_outpath, s);
    }
    // Once the files are added, the list is cleared, so the walk returned to the caller still
    // carries its other results, such as stop, without the file list.
    walk.files.clear();
    return walk;
}

void OrvikWizardComponentsPage::OnEditSection(wxCommandEvent&)
{
    const int s = GetSelectedSection();
    if (!ValidSection(s))
        return;
    // The dialog is seeded from the selected section's four settings. On OK all four are written
    // back, and the title goes through SetSectionTitle so the choice shows it too.
    OrvikEditComponentDialog dialog(this, m_modernUi, wxID_ANY, "Edit Component Section",
                                    wxDEFAULT_DIALOG_STYLE, "Edit Component Section");
    dialog.m_title = m_titles[s];
    dialog.m_description = m_descriptions[s];
    dialog.m_overwrite = m_overwriteModes[s];
    dialog.m_readOnly = m_readOnly[s];
    if (dialog.ShowModal() != wxID_OK)
        return;
    SetSectionTitle(s, dialog.m_title);
    m_descriptions[s] = dialog.m_description;
    m_overwriteModes[s] = dialog.m_overwrite;
    m_readOnly[s] = dialog.m_readOnly;
}

void OrvikWizardComponentsPage::OnAddFiles(wxCommandEvent&)
{
    const int s = GetSelectedSection();
    if (!ValidSection(s))
        return;
    // The proposed output path is the last one used in this section, or "$INSTDIR" for an empty
    // section.
    const wxString proposed = m_outpaths[s].empty() ? wxString("$INSTDIR") : m_outpaths[s].Last();
    OrvikAddFilesDialog dialog(this, wxID_ANY, "Add Files Wizard", wxDEFAULT_DIALOG_STYLE,
                               "Add Files Wizard");
    dialog.GetOutpathText()->SetValue(proposed);
    // The last folder chosen is remembered across adds and offered again.
    dialog.m_folder = m_lastFolder;
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_lastFolder = dialog.m_folder;
    const wxString outpath = dialog.GetOutpathText()->GetValue();
    OrvikFolderWalk walk;
    {
        // The busy cursor and Freeze last only for this block, so the list is thawed and the
        // cursor restored before any message box appears.
        wxBusyCursor busy;
        m_fileList->Freeze();
        if (dialog.m_folderChosen) {
            walk = AddDirectory(s, m_lastFolder, outpath, dialog.GetSubfoldersBox()->GetValue());
        } else {
            for (const wxString& path : dialog.m_files)
                AddFile(path, WithBackslash(outpath), s);
        }
        m_fileList->Thaw();
    }
    // The default limits supply the numbers shown in the messages below.
    const OrvikFolderWalkLimits limits;
    const OrvikFolderWalkStop stop = walk.stop;
    // Only a walk that was not stopped is described; DescribeLeftOut returns an empty string when
    // there is nothing to report, and then no box is shown.
    if (stop == OrvikFolderWalkStop::None) {
        const wxString message = DescribeLeftOut(walk, m_lastFolder);
        if (!message.empty())
            OrvikMessageBox(message, "Orvik Lum", wxOK | wxICON_INFORMATION);
    }
    if (stop == OrvikFolderWalkStop::TooManyFiles)
        OrvikMessageBox(wxString::Format("The folder '%s' holds more than %zu files. Nothing was "
                                         "added.\n\nChoose a smaller folder.",
                                         m_lastFolder, limits.max_files),
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION);
    else if (stop == OrvikFolderWalkStop::TooDeep)
        OrvikMessageBox(wxString::Format("The folder '%s' has sub folders nested more than %d "
                                         "levels deep. Nothing was added.\n\nChoose a smaller "
                                         "folder, or leave out its sub folders.",
                                         m_lastFolder, limits.max_depth),
                        "Orvik Lum", wxOK | wxICON_EXCLAMATION);
}

void OrvikWizardComponentsPage::OnRemoveFiles(wxCommandEvent&)
{
    // When nothing is selected the handler returns at once, without asking for confirmation.
    const std::vector<long> rows = SelectedRows(m_fileList);
    if (rows.empty())
        return;
    if (OrvikMessageBox("Remove file(s), are you sure?", "Orvik Lum", wxYES_NO | wxICON_QUESTION) !=
        wxYES)
        return;
    RemoveFiles(rows);
}

void OrvikWizardComponentsPage::OnSectionSelected(wxCommandEvent& event)
{
    // The event's selection is the index of the section just chosen in the choice.
    FillFileList(event.GetSelection());
}

// --- OrvikWizardOptionsPage --------------------------------------------------------

OrvikWizardOptionsPage::OrvikWizardOptionsPage(wxWizard* parent, const wxArrayString& languages)
    : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    Row(top)->Add(Label(this, "Select install options below then click 'Next' to continue."));
    top->Add(0, 15);
    wxBoxSizer* exe_heading = Row(top);
    exe_heading->Add(Label(this, "Application Executable", true));
    exe_heading->Add(5, 5);
    exe_heading->Add(Label(this, "(select to generate shortcuts)"));
    top->Add(0, 5);
    // The user's choice here becomes the target of the default shortcuts.
    m_executableChoice = new OrvikPathChoice(this, wxID_ANY, Width(280));
    IndentedRow(top)->Add(m_executableChoice);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "Set Compressor", true));
    top->Add(0, 5);
    const wxString compressors[] = {"Auto", "Zlib", "BZip2", "LZMA", "Off"};
    m_compressorChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, Width(200),
                                      WXSIZEOF(compressors), compressors);
    // "Auto" is selected by default.
    m_compressorChoice->SetSelection(0);
    IndentedRow(top)->Add(m_compressorChoice);
    top->Add(0, 20);
    wxBoxSizer* language_heading = Row(top);
    m_languagesLabel = Label(this, "Select Languages", true);
    language_heading->Add(m_languagesLabel);
    language_heading->Add(5, 5);
    m_languagesHint = Label(this, "(must select at least one)");
    language_heading->Add(m_languagesHint);
    top->Add(0, 5);
    m_languageList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(200, 140), languages,
                                   wxLB_MULTIPLE);
    // The first language is selected when any exist, which meets the "at least one" hint from the
    // start.
    if (m_languageList->GetCount() > 0)
        m_languageList->SetSelection(0);
    // GTK treats a multiple-choice list as an extended one, where a plain
    // click selects that entry alone; here each click toggles one entry.
    m_languageList->Bind(wxEVT_LEFT_DOWN, &OrvikWizardOptionsPage::OnLanguageClick, this);
    // The second press of a double click already toggled its entry.
    m_languageList->Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    // GTK lays the list out scrolled by a row, with its first entry, English,
    // out of sight. Once it is on screen it is scrolled back, until the user
    // has touched it.
    m_languageList->Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        // Skip lets other idle handlers still run.
        event.Skip();
        if (m_languagesAtTop || m_languagesTouched || !m_languageList->IsShownOnScreen() ||
            m_languageList->GetCount() == 0)
            return;
        // The check repeats on every idle event until the top item reads 0, and only then stops.
        if (m_languageList->GetTopItem() == 0)
            m_languagesAtTop = true;
        else
            m_languageList->SetFirstItem(0);
    });
    m_languageList->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        // A wheel scroll or a key press marks the list as touched, so the idle handler no longer
        // scrolls it back, and Skip keeps the list's own handling.
        m_languagesTouched = true;
        event.Skip();
    });
    m_languageList->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        m_languagesTouched = true;
        event.Skip();
    });
    IndentedRow(top)->Add(m_languageList);
    m_bestSize = FinishPage(this, top);
}

void OrvikWizardOptionsPage::OnLanguageClick(wxMouseEvent& event)
{
    // The event is not skipped, so the list's default click handling does not run. Focus is
    // therefore set here, and the entry under the pointer is toggled by hand; HitTest gives
    // wxNOT_FOUND for a click below the last entry, and such a click changes nothing.
    m_languagesTouched = true;
    m_languageList->SetFocus();
    const int entry = m_languageList->HitTest(event.GetPosition());
    if (entry != wxNOT_FOUND)
        m_languageList->SetSelection(entry, !m_languageList->IsSelected(entry));
}

// --- OrvikWizardShortcutsPage ------------------------------------------------------

wxBEGIN_EVENT_TABLE(OrvikWizardShortcutsPage, wxWizardPageSimple)
    EVT_BUTTON(ID_WIZARD_ADD_SHORTCUT, OrvikWizardShortcutsPage::OnAddShortcut)
        EVT_BUTTON(ID_WIZARD_REMOVE_SHORTCUTS, OrvikWizardShortcutsPage::OnRemoveShortcuts)
            EVT_CHOICE(ID_WIZARD_SHORTCUT_SECTION, OrvikWizardShortcutsPage::OnSectionSelected)
                wxEND_EVENT_TABLE()

                    OrvikWizardShortcutsPage::OrvikWizardShortcutsPage(wxWizard* parent)
    : wxWizardPageSimple(parent)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    Row(top)->Add(Label(this, "Please add desired shortcuts here.\nClick 'Finish' to create "
                              "install script."));
    top->Add(0, 15);
    Row(top)->Add(Label(this, "Select Component Section", true));
    top->Add(0, 5);
    // The choice starts empty; SetSections fills it once the number of sections is known.
    m_sectionChoice = new wxChoice(this, ID_WIZARD_SHORTCUT_SECTION, wxDefaultPosition, Width(200));
    IndentedRow(top)->Add(m_sectionChoice);
    top->Add(0, 20);
    Row(top)->Add(Label(this, "Shortcuts", true));
    top->Add(0, 5);
    m_shortcutList = MakeTwoColumnList(this, "Shortcut", "Target");
    IndentedRow(top, 1, wxGROW | wxLEFT | wxRIGHT)->Add(m_shortcutList, 1, wxGROW);
    top->Add(0, 10);
    AddButtonRow(top, this, ID_WIZARD_ADD_SHORTCUT, ID_WIZARD_REMOVE_SHORTCUTS);
    m_bestSize = FinishPage(this, top);
}

void OrvikWizardShortcutsPage::SetSections(int n)
{
    // Titles come from m_componentsPage when it is set, and are empty strings otherwise. The count
    // is clamped like GetSectionCount.
    m_sectionCount = std::clamp(n, 1, kWizardSectionCount);
    m_sectionChoice->Clear();
    for (int s = 0; s < m_sectionCount; ++s)
        m_sectionChoice->Append(m_componentsPage ? m_componentsPage->m_titles[s] : wxString());
    m_sectionChoice->SetSelection(0);
    FillShortcutList(0);
}

void OrvikWizardShortcutsPage::FillShortcutList(int s)
{
    // The list is hidden while it is refilled and shown again afterwards; an invalid s leaves it
    // empty.
    m_shortcutList->Hide();
    m_shortcutList->DeleteAllItems();
    if (ValidSection(s))
        for (size_t j = 0; j < m_links[s].size(); ++j)
            AppendRow(m_shortcutList, m_links[s][j], m_targets[s][j]);
    m_shortcutList->Show();
}

void OrvikWizardShortcutsPage::AddShortcut(const wxString& link, const wxString& target, int s)
{
    // A negative s means the section selected in the choice. m_targets and m_links grow together,
    // so index j pairs a link with its target.
    if (s < 0)
        s = m_sectionChoice->GetSelection();
    if (!ValidSection(s))
        return;
    m_targets[s].Add(target);
    m_links[s].Add(link);
    AppendRow(m_shortcutList, link, target);
}

void OrvikWizardShortcutsPage::RemoveShortcut(int j)
{
    const int s = m_sectionChoice->GetSelection();
    // j indexes the selected section; an invalid section or index leaves everything unchanged.
    if (!ValidSection(s) || j < 0 || j >= static_cast<int>(m_links[s].size()))
        return;
    m_targets[s].RemoveAt(j);
    m_links[s].RemoveAt(j);
    m_shortcutList->DeleteItem(j);
}

void OrvikWizardShortcutsPage::RemoveShortcuts(const std::vector<long>& rows)
{
    const int s = m_sectionChoice->GetSelection();
    if (!ValidSection(s))
        return;
    // Both arrays are filtered in one pass and the list is rebuilt from them.
    RemoveRows({&m_links[s], &m_targets[s]}, rows);
    FillShortcutList(s);
}

wxString OrvikWizardShortcutsPage::DefaultLink(DefaultShortcut kind, const wxString& app_name)
{
    // With an application name that NsisPlainText leaves as is, such as "Foo", the links are
    // "$DESKTOP\Foo.lnk", "$SMPROGRAMS\Foo\Foo.lnk" and "$SMPROGRAMS\Foo\Uninstall.lnk".
    const wxString name = NsisPlainText(app_name);
    switch (kind) {
    case DefaultShortcut::Desktop:
        return "$DESKTOP\\" + name + ".lnk";
    case DefaultShortcut::StartMenu:
        return "$SMPROGRAMS\\" + name + "\\" + name + ".lnk";
    case DefaultShortcut::Uninstall:
        return "$SMPROGRAMS\\" + name + "\\Uninstall.lnk";
    }
    // Reached only for a value outside the three listed kinds.
    return wxString();
}

void OrvikWizardShortcutsPage::AddDefaultShortcuts(bool with_uninstaller)
{
    m_shortcutList->DeleteAllItems();
    m_defaults.clear();
    m_withUninstaller = with_uninstaller;
    // All three defaults are recorded, in this order, even when absent, so UpdateDefaults can add
    // them later. Desktop and Start menu are present only with a non-empty executable, and the
    // uninstall shortcut only with with_uninstaller.
    for (DefaultShortcut kind :
         {DefaultShortcut::Desktop, DefaultShortcut::StartMenu, DefaultShortcut::Uninstall}) {
        const bool uninstall = kind == DefaultShortcut::Uninstall;
        DefaultEntry entry{kind, DefaultLink(kind, m_appName),
                           uninstall ? kWizardUninstallerPath : m_appExecutable,
                           uninstall ? with_uninstaller : !m_appExecutable.empty()};
        if (entry.present)
            AddShortcut(entry.link, entry.target, 0);
        m_defaults.push_back(entry);
    }
}

void OrvikWizardShortcutsPage::UpdateDefaults(const wxString& name, const wxString& executable,
                                              bool with_uninstaller)
{
    wxArrayString& links = m_links[0];
    wxArrayString& targets = m_targets[0];
    // A default is found by the exact link and target recorded for it last, so a row whose text
    // the user changed no longer counts as that default.
    const auto row_of = [&](const DefaultEntry& entry) {
        for (std::size_t j = 0; j < links.size(); ++j)
            if (links[j] == entry.link && targets[j] == entry.target)
                return static_cast<int>(j);
        return static_cast<int>(wxNOT_FOUND);
    };
    bool changed = false;
    // Where the next shown default goes: after the one before it.
    std::size_t insert_at = 0;
    // For each default, a present one that is now unwanted is removed, a present wanted one is
    // rewritten in place, and an absent wanted one is inserted after the last default seen.
    // Example: rows [Desktop, Start menu] with the uninstaller newly on leave insert_at at 2 after
    // Start menu, so Uninstall goes to row 2.
    for (auto entry = m_defaults.begin(); entry != m_defaults.end();) {
        const bool uninstall = entry->kind == DefaultShortcut::Uninstall;
        const bool wanted = uninstall ? with_uninstaller : !executable.empty();
        const wxString link = DefaultLink(entry->kind, name);
        const wxString target = uninstall ? kWizardUninstallerPath : executable;
        int row = wxNOT_FOUND;
        if (entry->present) {
            row = row_of(*entry);
            if (row == wxNOT_FOUND) {
                // Removed by the user: it stays removed.
                entry = m_defaults.erase(entry);
                continue;
            }
        }
        if (row != wxNOT_FOUND && !wanted) {
            links.RemoveAt(row);
            targets.RemoveAt(row);
            changed = true;
        } else if (row != wxNOT_FOUND) {
            changed = changed || links[row] != link || targets[row] != target;
            links[row] = link;
            targets[row] = target;
            insert_at = row + 1;
        } else if (wanted) {
            // Clamped because an earlier default in this loop may have removed a row and shortened
            // the arrays.
            insert_at = std::min(insert_at, links.size());
            links.Insert(link, insert_at);
            targets.Insert(target, insert_at);
            ++insert_at;
            changed = true;
        }
        *entry = {entry->kind, link, target, wanted};
        ++entry;
    }
    m_appName = name;
    m_appExecutable = executable;
    m_withUninstaller = with_uninstaller;
    // The list is rebuilt only when something changed and section 0 is the one shown.
    if (changed && m_sectionChoice->GetSelection() == 0)
        FillShortcutList(0);
}

void OrvikWizardShortcutsPage::SetAppName(const wxString& name)
{
    // An unchanged name leaves the shortcuts as they are.
    if (name != m_appName)
        UpdateDefaults(name, m_appExecutable, m_withUninstaller);
}

void OrvikWizardShortcutsPage::SetDefaultTargets(const wxString& executable, bool with_uninstaller)
{
    UpdateDefaults(m_appName, executable, with_uninstaller);
}

void OrvikWizardShortcutsPage::OnAddShortcut(wxCommandEvent&)
{
    OrvikCreateShortcutDialog dialog(this, wxID_ANY, "Create Shortcut Wizard",
                                     wxDEFAULT_DIALOG_STYLE, "Create Shortcut Wizard");
    // The targets offered are the installed paths of every section within the current count, read
    // from the components page.
    if (m_componentsPage) {
        wxArrayString targets;
        for (int s = 0; s < m_sectionCount; ++s)
            WX_APPEND_ARRAY(targets, m_componentsPage->m_installedPaths[s]);
        dialog.GetTargetChoice()->Set(targets);
    }
    wxChoice* folders = dialog.GetCreateInChoice();
    // The first folder, the application's own Start menu folder, is selected by default.
    folders->Append("$SMPROGRAMS\\" + NsisPlainText(m_appName));
    folders->Append("$SMPROGRAMS");
    folders->Append("$DESKTOP");
    folders->Append("$QUICKLAUNCH");
    folders->Append("$SMSTARTUP");
    folders->SetSelection(0);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The new shortcut goes to the section selected on this page.
    AddShortcut(
        MakeShortcutLink(folders->GetStringSelection(), dialog.GetLinkNameText()->GetValue()),
        dialog.GetTargetChoice()->GetStringSelection(), -1);
}

void OrvikWizardShortcutsPage::OnRemoveShortcuts(wxCommandEvent&)
{
    const std::vector<long> rows = SelectedRows(m_shortcutList);
    if (rows.empty())
        return;
    if (OrvikMessageBox("Remove shortcut(s), are you sure?", "Orvik Lum",
                        wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    // Runs only after the user confirms with Yes.
    RemoveShortcuts(rows);
}

void OrvikWizardShortcutsPage::OnSectionSelected(wxCommandEvent& event)
{
    // Shows the shortcuts of the section just chosen.
    FillShortcutList(event.GetSelection());
}

#include "designplate/design_plate.h"

// Before common/hyperlink.h: the generic static text it includes would keep
// this header from declaring the native wxStaticText.
#include <wx/stattext.h>

#include "common/hyperlink.h"
#include "common/script_tokenizer.h"
#include "common/string_utils.h"
#include "common/wizard_data_object.h"
#include "designplate/function_list.h"
#include "designplate/function_tips.h"
#include "designplate/insert_function.h"
#include "designplate/section_outline.h"
#include "designplate/tree_panel.h"
#include "designplate/type_ahead.h"
#include "editor/doc_manager.h"
#include "editor/nsis_help.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "platform/compact_style.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "prefs/preference_keys.h"
#include "resources/resources.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>

#include <algorithm>

namespace {

// Commands the list leaves out, in lower case: makensis refuses the first
// two and the last whatever their arguments; the subsections are
// SectionGroup's old names.
const char* const kHiddenFunctions[] = {"dirshow", "langstringup", "subsection", "subsectionend",
                                        "uninstallexename"};

// The tip window clears this when it closes.
OrvikFunctionTips* g_function_tips = nullptr;

OrvikTextEditCtrl* CurrentEditor(const OrvikDocManager* docs)
{
    return docs ? docs->GetCurrentEditor() : nullptr;
}

OrvikSectionTree* SectionTreeOf(OrvikTextEditCtrl* editor)
{
    return editor ? dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree()) : nullptr;
}

bool IsHiddenFunction(const wxString& name)
{
    const wxString lower = AsciiLower(name);
    for (const char* hidden : kHiddenFunctions) {
        if (lower == hidden)
            return true;
    }
    return false;
}

wxPanel* NewPage(wxWindow* plate)
{
    auto* page =
        new wxPanel(plate, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxTAB_TRAVERSAL | wxCLIP_CHILDREN | wxNO_FULL_REPAINT_ON_RESIZE, "panel");
    // The pages' small ids are the frame's command ids too (11 is Save All):
    // the frame's interface updates must not enable or disable these controls.
    page->Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent&) {});
    return page;
}

OrvikCloseButton* NewCloseButton(wxWindow* page)
{
    // A flat button: GTK's frame around a bitmap button would dwarf the cross.
    return new OrvikCloseButton(page, ID_PLATE_CLOSE, wxDefaultPosition, wxSize(12, 12),
                                wxBU_AUTODRAW | wxBORDER_NONE, "staticBitmap");
}

wxStaticText* NewBoldTitle(wxWindow* page, const wxString& label)
{
    auto* title = new wxStaticText(page, wxID_ANY, label);
    title->SetFont(title->GetFont().Bold());
    return title;
}

// A row of the page's layout: a box sizer that starts with a 2-pixel gap.
wxBoxSizer* NewRow()
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(2);
    return row;
}

// The header of the Functions and View pages: the title, the cross at the
// right.
wxBoxSizer* NewHeaderRow(wxWindow* title, wxWindow* cross)
{
    wxBoxSizer* row = NewRow();
    row->Add(title, 1, wxALIGN_CENTER_VERTICAL);
    row->Add(cross, 0, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(2);
    return row;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikDesignPlate, wxNotebook)
    EVT_HELP(wxID_ANY, OrvikDesignPlate::OnHelp)
    EVT_LIST_BEGIN_DRAG(ID_PLATE_FUNCTION_LIST, OrvikDesignPlate::OnListBeginDrag)
    // About page
    EVT_BUTTON(ID_PLATE_CREDITS, OrvikDesignPlate::OnCredits)
    EVT_BUTTON(ID_PLATE_README, OrvikDesignPlate::OnReadme)
    EVT_BUTTON(ID_PLATE_HISTORY, OrvikDesignPlate::OnHistory)
    EVT_BUTTON(ID_PLATE_LICENSE, OrvikDesignPlate::OnLicense)
    // Every page
    EVT_BUTTON(ID_PLATE_CLOSE, OrvikDesignPlate::OnClosePlate)
    // Functions page
    EVT_BUTTON(ID_PLATE_FUNCTION_TIPS, OrvikDesignPlate::OnFunctionTips)
    EVT_SIZE(OrvikDesignPlate::OnSize)
    EVT_LIST_ITEM_ACTIVATED(ID_PLATE_FUNCTION_LIST, OrvikDesignPlate::OnListItemActivated)
    // View page
    EVT_LISTBOX_DCLICK(ID_PLATE_SECTION_TREE, OrvikDesignPlate::OnTreeItemActivated)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikDesignPlate::OrvikDesignPlate(wxWindow* parent, OrvikDocManager* docs,
                                       std::function<void()> hide, wxWindowID id,
                                       const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : wxNotebook(parent, id, pos, size,
                 style | wxNB_BOTTOM | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, name),
      m_docs(docs), m_hide(std::move(hide))
{
    // GTK has no tab padding to set; its theme's tabs are made compact.
    MakeNotebookTabsCompact(this);
    wxFont font = GetFont();
    // A face the system lacks would leave no font at all.
    wxFont arial = font;
    if (arial.SetFaceName("Arial"))
        font = arial;
    font.SetPointSize(font.GetPointSize() - 1);
    SetFont(font);

    // The frame selects the page that was shown last. A page's controls are
    // made when it is first shown: the pages not shown cost the start
    // nothing.
    AddPage(NewPage(this), "About", false);
    AddPage(NewPage(this), "Functions", false);
    AddPage(NewPage(this), "View", false);
    BuildPage(kPlateAboutPage);
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &OrvikDesignPlate::OnPageChanging, this);
    Bind(wxEVT_IDLE, &OrvikDesignPlate::OnIdle, this);
}

void OrvikDesignPlate::BuildPage(size_t index)
{
    if (index >= GetPageCount() || m_built_pages.count(index) != 0)
        return;
    m_built_pages.insert(index);
    auto* page = static_cast<wxPanel*>(GetPage(index));
    switch (index) {
    case kPlateAboutPage:
        BuildAboutPage(page);
        break;
    case kPlateFunctionsPage:
        BuildFunctionsPage(page);
        break;
    case kPlateViewPage:
        BuildViewPage(page);
        break;
    default:
        return;
    }
    page->Layout();
}

int OrvikDesignPlate::DoSetSelection(size_t page, int flags)
{
    BuildPage(page);
    return wxNotebook::DoSetSelection(page, flags);
}

void OrvikDesignPlate::OnPageChanging(wxBookCtrlEvent& event)
{
    // A click on a tab or a key switches pages without DoSetSelection.
    if (event.GetEventObject() == this && event.GetSelection() != wxNOT_FOUND)
        BuildPage(static_cast<size_t>(event.GetSelection()));
    event.Skip();
}

OrvikFunctionList* OrvikDesignPlate::GetFunctionList()
{
    BuildPage(kPlateFunctionsPage);
    return m_function_list;
}

OrvikTreePanel* OrvikDesignPlate::GetTreePanel()
{
    BuildPage(kPlateViewPage);
    return m_tree_panel;
}

void OrvikDesignPlate::BuildAboutPage(wxPanel* page)
{

    OrvikCloseButton* cross = NewCloseButton(page);
    cross->SetToolTip("Close Design Plate");

    auto* logo =
        new wxStaticBitmap(page, wxID_ANY, LoadProgramIcon(32), wxDefaultPosition, wxSize(32, 32));

    auto* title = new wxStaticText(page, wxID_ANY, "Orvik Lum 2.2.5", wxDefaultPosition,
                                   wxDefaultSize, wxST_NO_AUTORESIZE);
    wxFont title_font = title->GetFont().Bold();
    title_font.SetPointSize(title_font.GetPointSize() + 2);
    title->SetFont(title_font);
    // It never resizes itself: its size is taken again for the larger font.
    title->InvalidateBestSize();
    title->SetInitialSize(wxDefaultSize);

    auto* home_label = new wxStaticText(page, wxID_ANY, "Official home of Orvik:");
    const wxString address = kMakerWebAddress;
    const int scheme_end = address.Find("://");
    const wxString shown = scheme_end == wxNOT_FOUND ? address : address.Mid(scheme_end + 3);
    auto* link = new OrvikHyperlink(page, wxID_ANY, shown, wxDefaultPosition, wxDefaultSize, 0,
                                    "statictextlink2", address);
    // The theme's link colour and underlined whether hovered or not; a link
    // starts underlined.
    link->SetHoverEffects(true);
    link->SetHoverUnderline(true);
    const wxColour colour = ThemeLinkColour(page->GetBackgroundColour());
    link->SetLinkColour(colour);
    link->SetVisitedColour(colour);
    link->SetHoverColour(colour);
    link->UpdateLink(true);

    auto* line =
        new wxStaticLine(page, wxID_ANY, wxDefaultPosition, wxSize(165, -1), wxLI_HORIZONTAL);
    const wxSize button_size(75, -1);
    auto* readme = new wxButton(page, ID_PLATE_README, "Readme", wxDefaultPosition, button_size);
    auto* credits = new wxButton(page, ID_PLATE_CREDITS, "Credits", wxDefaultPosition, button_size);
    auto* history = new wxButton(page, ID_PLATE_HISTORY, "History", wxDefaultPosition, button_size);
    auto* license = new wxButton(page, ID_PLATE_LICENSE, "License", wxDefaultPosition, button_size);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(2);
    wxBoxSizer* header = NewRow();
    header->Add(title, 1, wxALIGN_CENTER_VERTICAL);
    header->Add(logo, 0, wxALIGN_CENTER_VERTICAL);
    header->AddSpacer(8);
    header->Add(cross, 0, wxALIGN_TOP);
    header->AddSpacer(2);
    column->Add(header, 0, wxEXPAND);
    column->AddSpacer(2);
    column->AddStretchSpacer(1);
    column->AddSpacer(2);
    wxBoxSizer* label_row = NewRow();
    label_row->Add(home_label);
    column->Add(label_row, 0, wxEXPAND);
    column->AddSpacer(2);
    wxBoxSizer* link_row = NewRow();
    link_row->Add(link);
    column->Add(link_row, 0, wxEXPAND);
    column->AddSpacer(5);
    wxBoxSizer* line_row = NewRow();
    line_row->Add(line, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(line_row, 0, wxEXPAND);
    column->AddSpacer(5);
    wxBoxSizer* first_buttons = NewRow();
    first_buttons->Add(readme);
    first_buttons->AddSpacer(4);
    first_buttons->Add(credits);
    first_buttons->AddStretchSpacer(1);
    column->Add(first_buttons, 0, wxEXPAND);
    column->AddSpacer(5);
    wxBoxSizer* second_buttons = NewRow();
    second_buttons->Add(history);
    second_buttons->AddSpacer(4);
    second_buttons->Add(license);
    second_buttons->AddStretchSpacer(1);
    column->Add(second_buttons, 0, wxEXPAND);
    column->AddSpacer(4);
    page->SetSizer(column);
    page->SetAutoLayout(true);
}

void OrvikDesignPlate::BuildFunctionsPage(wxPanel* page)
{
    wxStaticText* title = NewBoldTitle(page, "Functions");
    OrvikCloseButton* cross = NewCloseButton(page);
    m_function_list = new OrvikFunctionList(
        page, m_docs, ID_PLATE_FUNCTION_LIST, wxDefaultPosition, wxDefaultSize,
        wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxLC_REPORT, "listCtrl");
    auto* tips = new wxButton(page, ID_PLATE_FUNCTION_TIPS, "Function Tips");

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(2);
    column->Add(NewHeaderRow(title, cross), 0, wxEXPAND);
    column->AddSpacer(2);
    wxBoxSizer* list_row = NewRow();
    list_row->Add(m_function_list, 1, wxEXPAND);
    list_row->AddSpacer(2);
    column->Add(list_row, 1, wxEXPAND);
    column->AddSpacer(2);
    wxBoxSizer* button_row = NewRow();
    button_row->Add(tips, 1);
    button_row->AddSpacer(2);
    column->Add(button_row, 0, wxEXPAND);
    column->AddSpacer(4);
    page->SetSizer(column);
    page->SetAutoLayout(true);
    if (!m_function_names.empty())
        FillFunctionList(wxArrayString(m_function_names));
}

void OrvikDesignPlate::BuildViewPage(wxPanel* page)
{
    m_tree_panel = new OrvikTreePanel(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxCLIP_CHILDREN, "panel");
    wxStaticText* title = NewBoldTitle(page, "Function/Section View");
    OrvikCloseButton* cross = NewCloseButton(page);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->AddSpacer(2);
    column->Add(NewHeaderRow(title, cross), 0, wxEXPAND);
    wxBoxSizer* tree_row = NewRow();
    tree_row->Add(m_tree_panel, 1, wxEXPAND);
    tree_row->AddSpacer(2);
    column->Add(tree_row, 1, wxEXPAND);
    column->AddSpacer(4);
    page->SetSizer(column);
    page->SetAutoLayout(true);
}

void OrvikDesignPlate::ShowAboutPage()
{
    SetSelection(kPlateAboutPage);
}

// --- Functions list ------------------------------------------------------------

bool OrvikDesignPlate::FillFunctionList(const wxArrayString& names)
{
    m_function_names = names;
    // Filled when the page is made.
    if (!m_function_list)
        return true;
    m_function_list->Hide();
    m_function_list->ClearAll();
    m_function_list->InsertColumn(0, wxString(), wxLIST_FORMAT_CENTRE);
    long index = 0;
    // Sorted, so that typing a name finds it before the longer names it
    // begins.
    for (const wxString& name : SortedByName(names)) {
        if (!IsHiddenFunction(name))
            m_function_list->InsertItem(index++, name);
    }
    m_function_list->Show();
    FitFunctionColumn();
    return true;
}

void OrvikDesignPlate::FitFunctionColumn()
{
    if (m_function_list && m_function_list->GetColumnCount() > 0)
        // Never negative: -1 and -2 would ask the list to size the column
        // itself.
        m_function_list->SetColumnWidth(0, std::max(GetSize().x - 36, 0));
}

void OrvikDesignPlate::OnSize(wxSizeEvent& event)
{
    FitFunctionColumn();
    event.Skip();
}

wxString OrvikDesignPlate::GetSelectedFunction() const
{
    if (!m_function_list)
        return wxString();
    const long item = m_function_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    return item < 0 ? wxString() : m_function_list->GetItemText(item);
}

void OrvikDesignPlate::OnListItemActivated(wxListEvent&)
{
    const wxString name = GetSelectedFunction();
    OrvikTextEditCtrl* editor = CurrentEditor(m_docs);
    if (editor && !name.empty())
        InsertFunction(editor, m_docs->GetApiFile(), name, editor->GetCurrentLine());
}

void OrvikDesignPlate::OnListBeginDrag(wxListEvent&)
{
    OrvikWizardDataObject data(GetSelectedFunction());
    // Started from the plate, GTK would run its notebook's own tab-drag code,
    // which crashes on a drag that is no tab; the list is where it starts.
    wxDropSource source(data, m_function_list);
    source.DoDragDrop(wxDrag_AllowMove);
}

void OrvikDesignPlate::OnHelp(wxHelpEvent&)
{
    ShowNsisHelp(this, GetSelectedFunction());
}

void OrvikDesignPlate::OnFunctionTips(wxCommandEvent&)
{
    const wxString text = "Drag and Drop:\n"
                          "1. Select the Function you wish to insert into your code.\n"
                          "2. Drag the Function name where you want to insert.\n"
                          "3. Drop the Function by letting go of the mouse button.\n"
                          "\n"
                          "Double Click:\n"
                          "1. Place the cursor on the line you wish to insert.\n"
                          "2. Double click the Function you wish to insert.";
    if (g_function_tips)
        g_function_tips->Close();
    g_function_tips = new OrvikFunctionTips(wxTheApp->GetTopWindow(), text, 300, &g_function_tips);
}

OrvikFunctionTips* GetFunctionTipsWindow()
{
    return g_function_tips;
}

// --- About page ------------------------------------------------------------------

wxString PlateTextFilePath(const wxString& install_folder, const wxString& name)
{
    const wxString folder = wxDirExists(install_folder) ? install_folder : wxGetCwd();
    return wxFileName(folder, name).GetFullPath();
}

void OrvikDesignPlate::OpenTextFile(const wxString& name)
{
    const wxString path =
        PlateTextFilePath(ReadRegistryString("SOFTWARE\\Orvik", "Install_Dir"), name);
    if (!wxFileExists(path)) {
        OrvikMessageBox(wxString::Format("An error occurred opening \"%s\".", path), "Orvik Lum",
                        wxOK | wxICON_ERROR);
        return;
    }
    if (m_docs)
        m_docs->CreateDocument(path, wxDOC_SILENT);
}

void OrvikDesignPlate::OnReadme(wxCommandEvent&)
{
    OpenTextFile("Readme.txt");
}

void OrvikDesignPlate::OnCredits(wxCommandEvent&)
{
    OpenTextFile("Credits.txt");
}

void OrvikDesignPlate::OnHistory(wxCommandEvent&)
{
    OpenTextFile("History.txt");
}

void OrvikDesignPlate::OnLicense(wxCommandEvent&)
{
    OpenTextFile("License.txt");
}

void OrvikDesignPlate::OnClosePlate(wxCommandEvent&)
{
    if (m_hide)
        m_hide();
    // A hidden button would take the keyboard out of sight: the editor gets
    // it back instead.
    wxWindow* readme = FindWindow(ID_PLATE_README);
    if (readme && readme->IsShownOnScreen())
        readme->SetFocus();
    else if (m_docs)
        m_docs->FocusCurrentEditor();
}

// --- Function/Section view ---------------------------------------------------------

void OrvikDesignPlate::UpdateSectionView(OrvikTextEditCtrl* editor, bool force)
{
    if (GetSelection() != kPlateViewPage || m_updates_suspended)
        return;
    if (!editor)
        editor = CurrentEditor(m_docs);
    if (!editor)
        return;
    if (editor != m_shown_editor) {
        ShowSectionTree(editor);
        return;
    }
    OrvikSectionTree* tree = SectionTreeOf(editor);
    if (!tree) {
        tree = new OrvikSectionTree(m_tree_panel, ID_PLATE_SECTION_TREE, wxPoint(0, 0),
                                    m_tree_panel->GetClientSize(), 0, "treeCtrl", editor);
        editor->SetSectionTree(tree);
    }
    tree->NoteLoadCount(editor->GetLoadCount());
    tree->UpdateOutline(force);
}

void OrvikDesignPlate::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (GetSelection() != kPlateViewPage || m_updates_suspended)
        return;
    // Every way a document becomes current activates its view, which shows
    // its outline; should one ever not, the page still follows it here.
    OrvikTextEditCtrl* current = CurrentEditor(m_docs);
    if (current && current != m_shown_editor)
        ShowSectionTree(current);
    if (!m_shown_editor)
        return;
    OrvikSectionTree* tree = SectionTreeOf(m_shown_editor);
    if (!tree)
        return;
    // A large script is lexed and walked a piece at a time between the
    // other events.
    tree->NoteLoadCount(m_shown_editor->GetLoadCount());
    if (!tree->HasPendingWork())
        return;
    tree->UpdateOutline(false);
    if (tree->HasPendingWork())
        event.RequestMore();
}

void OrvikDesignPlate::ShowSectionTree(OrvikTextEditCtrl* editor)
{
    wxWindow* old_tree = m_shown_editor ? m_shown_editor->GetSectionTree() : nullptr;
    m_shown_editor = editor;
    if (editor && !editor->GetSectionTree())
        UpdateSectionView(editor, true);
    wxWindow* tree = editor ? editor->GetSectionTree() : nullptr;
    if (tree)
        tree->Show();
    // Hidden even when the new tree could not be built yet: that happens
    // when the View page is next selected.
    if (old_tree && old_tree != tree)
        old_tree->Hide();
}

void OrvikDesignPlate::OnTreeItemActivated(wxCommandEvent& event)
{
    auto* tree = dynamic_cast<OrvikSectionTree*>(event.GetEventObject());
    OrvikTextEditCtrl* editor = CurrentEditor(m_docs);
    if (!tree || !editor || event.GetInt() < 0 ||
        event.GetInt() >= static_cast<int>(tree->GetRows().size()))
        return;
    const int line = tree->GetRows()[static_cast<std::size_t>(event.GetInt())].line;
    editor->RevealLine(line);
    editor->ScrollToLine(line - 1);
    editor->GotoLine(line);
}

// The Design Plate in the running program: the About page's text files, the
// functions list (tooltips, double click, the column), the close crosses and
// the View page's Function/Section trees.
#include "app/file_notebook.h"
#include "common/command_ids.h"
#include "common/hyperlink.h"
#include "designplate/design_plate.h"
#include "designplate/function_list.h"
#include "designplate/function_tips.h"
#include "designplate/function_wizard.h"
#include "designplate/section_outline.h"
#include "designplate/tree_panel.h"
#include "editor/api_file.h"
#include "editor/text_edit_ctrl.h"
#include "platform/config_store.h"
#include "platform/folders.h"
#include "platform/launcher.h"
#include "prefs/preference_keys.h"

#include "support/program_process.h"
#include "support/program_test.h"
#include "support/screenshot.h"
#include "support/test_env.h"
#include "support/xtest_pointer.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/config.h>
#include <wx/filename.h>
#include <wx/laywin.h>
#include <wx/modalhook.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using orvik_test::ExpectMessage;
using orvik_test::ProgramTest;
using orvik_test::PumpEvents;
using orvik_test::WaitFor;

using orvik_test::SaveScreenshot;

namespace {

class DesignPlateTest : public ProgramTest {
protected:
    // Starts the program with the plate on the given page.
    OrvikDesignPlate* StartOnPage(int page)
    {
        m_frame = Start();
        if (!m_frame)
            return nullptr;
        m_plate = m_frame->GetDesignPlate();
        m_plate->SetSelection(page);
        PumpEvents(50);
        return m_plate;
    }

    // Opens a script as a document and gives its editor the keyboard, as a
    // click into it would.
    OrvikTextEditCtrl* OpenScript(const std::string& name, const std::string& text)
    {
        const std::string path = orvik_test::TestFolder() + "/work/" + name;
        orvik_test::WriteFileBytes(path, text);
        GetDocManager()->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT);
        PumpEvents(100);
        OrvikTextEditCtrl* editor = m_frame->GetCurrentEditor();
        if (editor) {
            m_frame->FocusCurrentEditor();
            WaitFor([editor] { return editor->HasFocus(); });
        }
        return editor;
    }

    static wxString PathOf(const std::string& name)
    {
        return wxString::FromUTF8(orvik_test::TestFolder() + "/work/" + name);
    }

    static OrvikSectionTree* TreeOf(OrvikTextEditCtrl* editor)
    {
        return dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
    }

    // The outline as "<indent>text [image] @line", two blanks a level.
    static std::vector<std::string> Outline(OrvikSectionTree* tree)
    {
        std::vector<std::string> out;
        if (!tree)
            return out;
        for (const OrvikOutlineRow& row : tree->GetRows())
            out.push_back(std::string(static_cast<size_t>(row.level) * 2, ' ') +
                          row.label->text.utf8_string() + " [" + std::to_string(row.label->image) +
                          "] @" + std::to_string(row.line));
        return out;
    }

    // The row showing this text, -1 for none.
    static int FindRow(OrvikSectionTree* tree, const wxString& text)
    {
        const std::vector<OrvikOutlineRow>& rows = tree->GetRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].label->text == text)
                return static_cast<int>(i);
        }
        return -1;
    }

    // A help page of the test's own as the reference: its path, "" when it
    // could not be written.
    static std::string UseHelpPage()
    {
        const std::string help_page = orvik_test::TestFolder() + "/help/Reference.html";
        if (!orvik_test::WriteFileBytes(help_page, "<html></html>"))
            return std::string();
        wxConfigBase::Get()->Write(kPrefNsisHtmlPath, wxString::FromUTF8(help_page));
        return help_page;
    }

    // The screen point in the middle of an item of the functions list.
    static wxPoint ListItemPoint(OrvikFunctionList* list, long item)
    {
        wxRect rect;
        list->GetItemRect(item, rect);
        return list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2));
    }

    // Whether the list has scrolled the item into view and laid it out: it
    // stays put inside the list from one look to the next.
    static bool ItemShows(OrvikFunctionList* list, long item)
    {
        wxRect before;
        wxRect after;
        if (!list->GetItemRect(item, before))
            return false;
        PumpEvents(100);
        return list->GetItemRect(item, after) && after == before &&
               wxRect(list->GetClientSize()).Contains(after);
    }

    static void MoveMouse(const wxPoint& screen_point)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screen_point);
        PumpEvents(100);
    }

    // Moves the pointer onto a point until `arrived` holds: a loaded X server
    // may fold a lone synthetic motion into the next, where a hand sends
    // many, so the pointer is nudged by a pixel and back between tries.
    static bool HoverUntil(const wxPoint& screen_point, const std::function<bool()>& arrived)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            MoveMouse(screen_point + wxPoint(attempt % 2, 0));
            if (WaitFor(arrived, 2000))
                return true;
        }
        return false;
    }

    static void Click(wxWindow* window)
    {
        wxUIActionSimulator sim;
        const wxRect rect = window->GetScreenRect();
        sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
        PumpEvents(50);
        sim.MouseClick();
        PumpEvents(150);
    }

    // What the frame does when the View page becomes the selected one.
    // As a click on the tab does: the frame builds the outline when told of
    // the page change.
    void SelectViewPage()
    {
        m_plate->SetSelection(kPlateViewPage);
        PumpEvents(50);
    }

    OrvikFrame* m_frame = nullptr;
    OrvikDesignPlate* m_plate = nullptr;
};

class RecordingLauncher : public OrvikLauncher {
public:
    bool OpenUrl(const wxString& url) override
    {
        urls.push_back(url.utf8_string());
        return true;
    }
    bool OpenFile(const wxString&) override { return true; }

    std::vector<std::string> urls;
};

// Restores the system launcher however the test ends.
struct LauncherGuard {
    explicit LauncherGuard(OrvikLauncher* launcher) : previous(SetLauncher(launcher)) {}
    ~LauncherGuard() { SetLauncher(previous); }
    OrvikLauncher* previous;
};

std::vector<std::string> ListItems(wxListCtrl* list)
{
    std::vector<std::string> items;
    for (long i = 0; i < list->GetItemCount(); ++i)
        items.push_back(list->GetItemText(i).utf8_string());
    return items;
}

const std::string kUnnamed = "-" + std::string(24, ' ');

const char kScript[] = "; outline\n"
                       "!define VERSION 1.0\n"
                       "Name \"Demo\"\n"
                       "/* block\n"
                       "   comment */\n"
                       "Section \"Install\" SEC01\n"
                       "  DetailPrint \"Function\"\n"
                       "SectionEnd\n"
                       "Section\n"
                       "SectionEnd\n"
                       "Section /o \"Optional part\"\n"
                       "SectionEnd\n"
                       "SectionGroup /e \"Group\"\n"
                       "  Section \"Inner\"\n"
                       "  SectionEnd\n"
                       "SectionGroupEnd\n"
                       "Function .onInit\n"
                       "  !ifdef DEBUG\n"
                       "    Nop\n"
                       "  !else\n"
                       "    Nop\n"
                       "  !endif\n"
                       "FunctionEnd\n"
                       "Function \"quoted name\"\n"
                       "FunctionEnd\n"
                       "!macro Hello who\n"
                       "  DetailPrint \"Hello ${who}\"\n"
                       "!macroend\n"
                       "PageEx license\n"
                       "PageExEnd\n"
                       "!ifndef X\n"
                       "!endif\n";

const std::vector<std::string> kScriptOutline = {
    "VERSION [3] @1",        "Comments [7] @3",    "Install [0] @5",      kUnnamed + " [0] @8",
    "Optional part [0] @10", "Group [8] @12",      "  Inner [0] @13",     ".onInit [1] @16",
    "  DEBUG [5] @17",       "  (end if) [4] @19", "quoted name [1] @23", "Hello [2] @25",
    "license [9] @28",       "X [6] @30",
};

} // namespace

// --- About page -------------------------------------------------------------------

TEST_F(DesignPlateTest, ReadmeTwiceOpensOneDocument)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    auto* readme = wxDynamicCast(plate->FindWindow(ID_PLATE_README), wxButton);
    ASSERT_NE(nullptr, readme);
    EXPECT_EQ("Readme", readme->GetLabel());
    Click(readme);
    ASSERT_TRUE(WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 1; }));
    Click(plate->FindWindow(ID_PLATE_README));
    PumpEvents(100);
    ASSERT_EQ(1u, GetDocManager()->GetDocumentsVector().size());
    const wxString expected = wxFileName(InstallFolder(), "Readme.txt").GetFullPath();
    EXPECT_EQ(expected, GetDocManager()->GetDocumentsVector()[0]->GetFilename());

    // The other three buttons open their own files.
    const struct {
        int id;
        const char* label;
        const char* file;
    } buttons[] = {{ID_PLATE_CREDITS, "Credits", "Credits.txt"},
                   {ID_PLATE_HISTORY, "History", "History.txt"},
                   {ID_PLATE_LICENSE, "License", "License.txt"}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.label);
        auto* button = wxDynamicCast(plate->FindWindow(b.id), wxButton);
        ASSERT_NE(nullptr, button);
        EXPECT_EQ(b.label, button->GetLabel());
        wxCommandEvent click(wxEVT_BUTTON, b.id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
        PumpEvents(100);
        ASSERT_NE(nullptr, GetDocManager()->GetCurrentDocument());
        EXPECT_EQ(wxFileName(InstallFolder(), b.file).GetFullPath(),
                  GetDocManager()->GetCurrentDocument()->GetFilename());
    }
    EXPECT_EQ(4u, GetDocManager()->GetDocumentsVector().size());
}

// The About page's link to the maker has the theme's link colour, readable
// on the page in a light and in a dark theme (the dark shard runs this
// under Adwaita:dark), and is underlined, at rest and under the pointer.
TEST_F(DesignPlateTest, AboutPageLinkStaysReadableAndUnderlined)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    auto* link = dynamic_cast<OrvikHyperlink*>(
        plate->GetPage(kPlateAboutPage)->FindWindowByName("statictextlink2"));
    ASSERT_NE(nullptr, link);
    const wxColour blue = ThemeLinkColour(plate->GetPage(kPlateAboutPage)->GetBackgroundColour());
    EXPECT_GE(ColourContrast(blue, plate->GetPage(kPlateAboutPage)->GetBackgroundColour()), 4.5)
        << blue.GetAsString(wxC2S_HTML_SYNTAX).utf8_string() << " on "
        << plate->GetPage(kPlateAboutPage)
               ->GetBackgroundColour()
               .GetAsString(wxC2S_HTML_SYNTAX)
               .utf8_string();
    EXPECT_EQ(blue, link->GetForegroundColour());
    EXPECT_TRUE(link->GetFont().GetUnderlined());
    EXPECT_FALSE(link->GetFont().GetWeight() == wxFONTWEIGHT_BOLD);

    const wxRect rect = link->GetScreenRect();
    ASSERT_TRUE(HoverUntil(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2),
                           [link] { return link->GetCursor().IsOk(); }));
    EXPECT_EQ(blue, link->GetForegroundColour());
    EXPECT_TRUE(link->GetFont().GetUnderlined());

    MoveMouse(rect.GetPosition() + wxPoint(rect.width / 2, rect.height + 40));
    EXPECT_TRUE(WaitFor([link] { return !link->GetCursor().IsOk(); }));
    EXPECT_EQ(blue, link->GetForegroundColour());
    EXPECT_TRUE(link->GetFont().GetUnderlined());
}

// Every page's close cross shows on its page, light or dark.
TEST_F(DesignPlateTest, CloseCrossIsReadableOnEveryPage)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    std::vector<wxWindow*> windows{plate};
    for (size_t i = 0; i < windows.size(); ++i)
        for (wxWindow* child : windows[i]->GetChildren())
            windows.push_back(child);
    int crosses = 0;
    for (wxWindow* window : windows) {
        auto* button = dynamic_cast<OrvikCloseButton*>(window);
        if (!button)
            continue;
        ++crosses;
        const wxImage cross = button->GetBitmap().ConvertToImage();
        ASSERT_TRUE(cross.IsOk() && cross.HasAlpha());
        // The colour of the cross's solid pixels.
        double r = 0, g = 0, b = 0, n = 0;
        for (int y = 0; y < cross.GetHeight(); ++y)
            for (int x = 0; x < cross.GetWidth(); ++x)
                if (cross.GetAlpha(x, y) > 200) {
                    r += cross.GetRed(x, y);
                    g += cross.GetGreen(x, y);
                    b += cross.GetBlue(x, y);
                    ++n;
                }
        ASSERT_GT(n, 0);
        const wxColour ink(r / n, g / n, b / n);
        EXPECT_GE(ColourContrast(ink, button->GetParent()->GetBackgroundColour()), 3.0)
            << ink.GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
    }
    EXPECT_GE(crosses, 1);
}

TEST_F(DesignPlateTest, MissingTextFileIsReported)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    wxString message;
    wxString caption;
    wxTEST_DIALOG(plate->OpenTextFile("Missing.txt"), ExpectMessage(wxID_OK, &message, &caption));
    const wxString path = wxFileName(InstallFolder(), "Missing.txt").GetFullPath();
    EXPECT_EQ("An error occurred opening \"" + path + "\".", message);
    EXPECT_EQ("Orvik Lum", caption);
    EXPECT_TRUE(GetDocManager()->GetDocumentsVector().empty());

    // Without the install folder the files are looked for where the program
    // runs.
    const wxString missing = wxString::FromUTF8(orvik_test::TestFolder() + "/no/such/folder");
    EXPECT_EQ(wxFileName(wxGetCwd(), "Readme.txt").GetFullPath(),
              PlateTextFilePath(missing, "Readme.txt"));
    EXPECT_EQ(wxFileName(InstallFolder(), "Readme.txt").GetFullPath(),
              PlateTextFilePath(InstallFolder(), "Readme.txt"));
}

TEST_F(DesignPlateTest, EveryCloseCrossHidesThePane)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    wxSashLayoutWindow* pane = m_frame->GetDesignPlatePane();
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        m_frame->ShowDesignPlate(true);
        plate->SetSelection(page);
        PumpEvents(100);
        ASSERT_TRUE(pane->IsShown());
        wxWindow* cross = plate->GetPage(page)->FindWindow(ID_PLATE_CLOSE);
        ASSERT_NE(nullptr, dynamic_cast<OrvikCloseButton*>(cross));
        EXPECT_EQ(plate->GetPage(page), cross->GetParent());
        // Enabled with no document open: the frame disables its Save All
        // command, whose id the crosses share.
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        EXPECT_TRUE(cross->IsEnabled());
        Click(cross);
        EXPECT_TRUE(WaitFor([pane] { return !pane->IsShown(); }));
        // The cross never holds the keyboard.
        EXPECT_NE(cross, wxWindow::FindFocus());
    }
    EXPECT_EQ("Close Design Plate",
              plate->GetPage(0)->FindWindow(ID_PLATE_CLOSE)->GetToolTipText());

    // The keyboard does not go with the pane: the editor keeps it.
    OrvikTextEditCtrl* editor = OpenScript("f.nsi", "Name a\n");
    ASSERT_NE(nullptr, editor);
    m_frame->ShowDesignPlate(true);
    plate->SetSelection(kPlateFunctionsPage);
    m_frame->FocusCurrentEditor();
    ASSERT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
    Click(plate->GetPage(kPlateFunctionsPage)->FindWindow(ID_PLATE_CLOSE));
    EXPECT_TRUE(WaitFor([pane] { return !pane->IsShown(); }));
    EXPECT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));

    // The View menu's command brings it back.
    wxCommandEvent show(wxEVT_MENU, ID_VIEW_DESIGN_PLATE);
    show.SetInt(1);
    m_frame->ProcessWindowEvent(show);
    EXPECT_TRUE(pane->IsShown());
}

// --- Functions page ------------------------------------------------------------------

TEST_F(DesignPlateTest, FunctionsListHoldsTheApiCommandsLessAFew)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikFunctionList* list = plate->GetFunctionList();
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(ID_PLATE_FUNCTION_LIST, list->GetId());
    EXPECT_EQ("listCtrl", list->GetName());
    EXPECT_EQ(1, list->GetColumnCount());

    std::vector<std::string> expected;
    for (const wxString& word : m_frame->GetApiFile().GetCommandWords()) {
        const wxString lower = word.Lower();
        if (lower != "dirshow" && lower != "langstringup" && lower != "subsection" &&
            lower != "subsectionend" && lower != "uninstallexename")
            expected.push_back(word.utf8_string());
    }
    ASSERT_GT(expected.size(), 100u);
    // Sorted by name without regard to case: a name comes before the longer
    // names it begins.
    const std::vector<std::string> items = ListItems(list);
    auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return text;
    };
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [&](const auto& a, const auto& b) { return lower(a) < lower(b); }));
    EXPECT_EQ("!addincludedir", items.front());
    EXPECT_LT(std::find(items.begin(), items.end(), "Delete"),
              std::find(items.begin(), items.end(), "DeleteINISec"));
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> sorted_items = items;
    std::sort(sorted_items.begin(), sorted_items.end());
    EXPECT_EQ(expected, sorted_items);
    EXPECT_EQ(wxNOT_FOUND, list->FindItem(-1, "SubSectionEnd"));
    EXPECT_NE(wxNOT_FOUND, list->FindItem(-1, "SectionGroupEnd"));

    // The names are compared in lower case.
    wxArrayString names;
    for (const char* name : {"Nop", "SubSectionEnd", "SUBSECTIONEND", "subsectionend", "DirShow",
                             "LANGSTRINGUP", "SubSection", "UninstallEXEName", "Abort"})
        names.Add(name);
    EXPECT_TRUE(plate->FillFunctionList(names));
    EXPECT_EQ((std::vector<std::string>{"Abort", "Nop"}), ListItems(list));
    EXPECT_TRUE(list->IsShown());
}

// Typing a command's name in the list selects the command of that name, and
// Enter opens its wizard; "!" names are reached by typing "!".
TEST_F(DesignPlateTest, TypingANameSelectsThatCommand)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript("typed.nsi", "Section\n\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    editor->GotoLine(1);
    OrvikFunctionList* list = plate->GetFunctionList();
    // The wizard that Enter opens, noted and cancelled.
    class NoteWizard : public wxModalDialogHook {
    public:
        NoteWizard() { Register(); }
        ~NoteWizard() override { Unregister(); }
        std::vector<std::string> commands;

    protected:
        int Enter(wxDialog* dialog) override
        {
            auto* wizard = dynamic_cast<OrvikFunctionWizard*>(dialog);
            if (!wizard)
                return wxID_NONE;
            commands.push_back(wizard->GetParams().GetName().utf8_string());
            return wxID_CANCEL;
        }
        void Exit(wxDialog*) override {}
    } wizards;

    // The list takes the keyboard as a click gives it.
    wxUIActionSimulator sim;
    sim.MouseMove(ListItemPoint(list, 0));
    PumpEvents(50);
    sim.MouseClick();
    ASSERT_TRUE(WaitFor([list] {
        const wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == list || focus->GetParent() == list);
    }));
    auto selected = [list] {
        const long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
        return item < 0 ? std::string() : list->GetItemText(item).utf8_string();
    };
    for (const char* name : {"Delete", "InstallDir", "SectionIn", "!define", "StrCmp"}) {
        SCOPED_TRACE(name);
        // Home ends a name typed before.
        sim.Char(WXK_HOME);
        ASSERT_TRUE(WaitFor(
            [list] { return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) == 0; }));
        sim.Text(name);
        EXPECT_TRUE(WaitFor([&] { return selected() == name; })) << selected();
        const std::size_t before = wizards.commands.size();
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(WaitFor([&] { return wizards.commands.size() == before + 1; }));
        EXPECT_EQ(name, wizards.commands.back());
    }
    EXPECT_EQ("Section\n\nSectionEnd\n", editor->GetText());
}

TEST_F(DesignPlateTest, ColumnStaysNarrowerThanThePlate)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    wxSashLayoutWindow* pane = m_frame->GetDesignPlatePane();
    for (int width : {300, 180, 240}) {
        SCOPED_TRACE(width);
        pane->SetDefaultSize(wxSize(width, -1));
        m_frame->LayoutPanes();
        ASSERT_TRUE(WaitFor([plate, width] { return plate->GetSize().x > width - 20; }));
        PumpEvents(50);
        EXPECT_EQ(plate->GetSize().x - 36, plate->GetFunctionList()->GetColumnWidth(0));
    }
    // Narrower than 36 pixels the column has no width left; -1 and -2 would
    // have it sized to its text instead.
    const int border = pane->GetSize().x - plate->GetSize().x;
    for (int width : {35, 34, 20}) {
        SCOPED_TRACE(width);
        pane->SetDefaultSize(wxSize(width + border, -1));
        m_frame->LayoutPanes();
        ASSERT_TRUE(WaitFor([plate, width] { return plate->GetSize().x == width; }))
            << plate->GetSize().x;
        PumpEvents(50);
        EXPECT_EQ(0, plate->GetFunctionList()->GetColumnWidth(0));
    }
}

TEST_F(DesignPlateTest, TooltipFollowsTheMouse)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikFunctionList* list = plate->GetFunctionList();
    wxArrayString names;
    for (const char* name : {"Abort", "Nop", "Nop", "NoSuchCommand"})
        names.Add(name);
    plate->FillFunctionList(names);
    PumpEvents(100);

    const int abort_entry = m_frame->FindApiEntry("Abort");
    const int nop_entry = m_frame->FindApiEntry("Nop");
    ASSERT_GE(abort_entry, 0);
    ASSERT_GE(nop_entry, 0);

    EXPECT_TRUE(HoverUntil(ListItemPoint(list, 0),
                           [list, abort_entry] { return list->GetTipIndex() == abort_entry; }));
    EXPECT_EQ(m_frame->GetCallTip(abort_entry), list->GetToolTipText());

    EXPECT_TRUE(HoverUntil(ListItemPoint(list, 1),
                           [list, nop_entry] { return list->GetTipIndex() == nop_entry; }));
    EXPECT_EQ(m_frame->GetCallTip(nop_entry), list->GetToolTipText());

    // The next item has the same entry: the tooltip is left alone.
    list->SetToolTip("kept");
    MoveMouse(ListItemPoint(list, 2));
    EXPECT_EQ(nop_entry, list->GetTipIndex());
    EXPECT_EQ("kept", list->GetToolTipText());

    // A name without an entry has no tooltip.
    EXPECT_TRUE(HoverUntil(ListItemPoint(list, 3), [list] { return list->GetTipIndex() == -1; }));
    EXPECT_EQ("", list->GetToolTipText());

    EXPECT_TRUE(HoverUntil(ListItemPoint(list, 0),
                           [list, abort_entry] { return list->GetTipIndex() == abort_entry; }));
    // Below the last item.
    wxRect last;
    list->GetItemRect(3, last);
    EXPECT_TRUE(HoverUntil(list->ClientToScreen(wxPoint(last.x + 20, last.GetBottom() + 40)),
                           [list] { return list->GetTipIndex() == -1; }));
    EXPECT_EQ("", list->GetToolTipText());
}

TEST_F(DesignPlateTest, ActivatingACommandInsertsItAtTheCaretLine)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript("a.nsi", "Section a\n  DetailPrint x\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    editor->GotoLine(1);
    OrvikFunctionList* list = plate->GetFunctionList();
    const long nop = list->FindItem(-1, "Nop");
    ASSERT_NE(wxNOT_FOUND, nop);

    // Enter, or a double click, on the selected item.
    list->SetItemState(nop, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_PLATE_FUNCTION_LIST);
    activated.SetEventObject(list);
    list->ProcessWindowEvent(activated);
    PumpEvents(50);
    EXPECT_EQ("Section a\n  Nop\n  DetailPrint x\nSectionEnd\n", editor->GetText().utf8_string());

    // A real double click, with the caret on the last line.
    editor->GotoLine(4);
    list->EnsureVisible(nop);
    ASSERT_TRUE(WaitFor([list, nop] { return ItemShows(list, nop); }));
    orvik_test::DoubleClickAt(ListItemPoint(list, nop));
    WaitFor([editor] { return editor->GetLineCount() > 5; }); // a line came
    PumpEvents(200);
    EXPECT_EQ("Section a\n  Nop\n  DetailPrint x\nSectionEnd\nNop\n",
              editor->GetText().utf8_string());
    EXPECT_TRUE(WaitFor([editor] { return editor->HasFocus(); }));
}

TEST_F(DesignPlateTest, DraggedCommandIsInsertedAtTheDropLine)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript("drag.nsi", "Section a\n  DetailPrint x\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    OrvikFunctionList* list = plate->GetFunctionList();
    const long nop = list->FindItem(-1, "Nop");
    list->EnsureVisible(nop);
    ASSERT_TRUE(WaitFor([list, nop] { return ItemShows(list, nop); }));
    const wxPoint start = ListItemPoint(list, nop);
    const wxPoint target =
        editor->ClientToScreen(editor->PointFromPosition(editor->PositionFromLine(1)));

    orvik_test::XTestPointer pointer;
    ASSERT_TRUE(pointer.IsOk());
    std::thread gesture([&pointer, start, target] {
        pointer.Move(start);
        pointer.Button(true);
        // At a hand's pace: a loaded machine may otherwise see the press
        // and the drop before the drag has begun.
        for (int step = 1; step <= 12; ++step) {
            pointer.Move(start + (target - start) * step / 12);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        pointer.Move(target + wxPoint(4, 4));
        pointer.Button(false);
    });
    const bool inserted =
        WaitFor([editor] { return editor->GetText().StartsWith("Section a\n  Nop\n"); }, 10000);
    gesture.join();
    PumpEvents(200);
    ASSERT_TRUE(inserted);
    EXPECT_EQ("Section a\n  Nop\n  DetailPrint x\nSectionEnd\n", editor->GetText().utf8_string());
}

TEST_F(DesignPlateTest, ActivatingWithoutADocumentInsertsNothing)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikFunctionList* list = plate->GetFunctionList();
    list->SetItemState(list->FindItem(-1, "Nop"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent activated(wxEVT_LIST_ITEM_ACTIVATED, ID_PLATE_FUNCTION_LIST);
    activated.SetEventObject(list);
    list->ProcessWindowEvent(activated);
    PumpEvents(50);
    EXPECT_TRUE(GetDocManager()->GetDocumentsVector().empty());
}

TEST_F(DesignPlateTest, HelpKeyOpensTheSelectedCommandsPage)
{
    RecordingLauncher launcher;
    LauncherGuard guard(&launcher);
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    const std::string help_page = UseHelpPage();
    ASSERT_FALSE(help_page.empty());

    OrvikFunctionList* list = plate->GetFunctionList();
    list->SetItemState(list->FindItem(-1, "Abort"), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->SetFocus();
    PumpEvents(100);
    wxUIActionSimulator sim;
    sim.Char(WXK_F1);
    ASSERT_TRUE(WaitFor([&launcher] { return launcher.urls.size() == 1; }));
    EXPECT_EQ("file://" + help_page + "#abort", launcher.urls[0]);

    // From another page too, the list's selection is the topic.
    plate->SetSelection(kPlateAboutPage);
    plate->FindWindow(ID_PLATE_README)->SetFocus();
    PumpEvents(100);
    sim.Char(WXK_F1);
    ASSERT_TRUE(WaitFor([&launcher] { return launcher.urls.size() == 2; }));
    EXPECT_EQ("file://" + help_page + "#abort", launcher.urls[1]);
}

TEST_F(DesignPlateTest, FunctionTipsOpenAndClose)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    auto* button = wxDynamicCast(plate->FindWindow(ID_PLATE_FUNCTION_TIPS), wxButton);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Function Tips", button->GetLabel());
    Click(button);
    ASSERT_TRUE(WaitFor([] { return GetFunctionTipsWindow() != nullptr; }));
    EXPECT_TRUE(GetFunctionTipsWindow()->IsShown());
    if (const char* folder = std::getenv("ORVIK_SCREENSHOTS")) {
        EXPECT_TRUE(SaveScreenshot(m_frame, std::string(folder) + "/tips.png"));
    }
    GetFunctionTipsWindow()->Close();
    EXPECT_TRUE(WaitFor([] { return GetFunctionTipsWindow() == nullptr; }));
}

TEST_F(DesignPlateTest, ClicksAndKeysCloseTheFunctionTipsAndStillDoTheirJob)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateFunctionsPage);
    ASSERT_NE(nullptr, plate);
    OrvikFunctionList* list = plate->GetFunctionList();
    auto* button = wxDynamicCast(plate->FindWindow(ID_PLATE_FUNCTION_TIPS), wxButton);
    ASSERT_NE(nullptr, button);
    auto selected = [list] {
        return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    };
    auto open_tips = [&] {
        Click(button);
        if (!WaitFor([] { return GetFunctionTipsWindow() != nullptr; }))
            return false;
        OrvikFunctionTips* tips = GetFunctionTipsWindow();
        return WaitFor([tips] { return tips->IsShownOnScreen(); });
    };
    wxUIActionSimulator sim;
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        // A click on the tip itself; the next click selects an item.
        {"click on the tip", [&] { Click(GetFunctionTipsWindow()); }},
        // A click on an item closes the tip and selects the item.
        {"click on an item",
         [&] {
             MoveMouse(ListItemPoint(list, 4));
             sim.MouseClick();
             EXPECT_TRUE(WaitFor([&] { return selected() == 4; })) << selected();
         }},
        {"Escape", [&] { sim.Char(WXK_ESCAPE); }},
    };
    long item = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(open_tips());
        c.close();
        EXPECT_TRUE(WaitFor([] { return GetFunctionTipsWindow() == nullptr; }));
        // The next click counts.
        MoveMouse(ListItemPoint(list, ++item));
        sim.MouseClick();
        EXPECT_TRUE(WaitFor([&] { return selected() == item; })) << selected();
    }
    // The button pressed while the tip is open shows it again.
    ASSERT_TRUE(open_tips());
    OrvikFunctionTips* first = GetFunctionTipsWindow();
    Click(button);
    EXPECT_TRUE(
        WaitFor([first] { return GetFunctionTipsWindow() && GetFunctionTipsWindow() != first; }));
}

// --- View page -----------------------------------------------------------------------

TEST_F(DesignPlateTest, ViewPageShowsTheOutlineOfTheScript)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript("outline.nsi", kScript);
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(WaitFor([editor] { return TreeOf(editor) != nullptr; }));
    OrvikSectionTree* tree = TreeOf(editor);
    EXPECT_EQ(ID_PLATE_SECTION_TREE, tree->GetId());
    EXPECT_EQ("treeCtrl", tree->GetName());
    EXPECT_EQ(plate->GetTreePanel(), tree->GetParent());
    EXPECT_EQ(plate->GetTreePanel()->GetClientSize(), tree->GetSize());
    ASSERT_TRUE(WaitFor([tree] { return Outline(tree) == kScriptOutline; }));
    EXPECT_EQ(kScriptOutline, Outline(tree));
    EXPECT_TRUE(tree->IsShown());
}

// A script saved with carriage returns alone (an old Mac editor), or with
// every kind of line end mixed: makensis reads it line by line, and the View
// page shows its outline; what is typed into it with the file's own line end
// joins the outline.
TEST_F(DesignPlateTest, ViewPageShowsTheOutlineWhateverEndsTheLines)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    const std::vector<orvik_test::LineEndForm>& forms = orvik_test::OtherLineEndForms();
    for (std::size_t i = 0; i < forms.size(); ++i) {
        SCOPED_TRACE(forms[i].name);
        const std::string name = "line_ends" + std::to_string(i) + ".nsi";
        const std::string script = orvik_test::WithLineEnds(kScript, forms[i].ends);
        OrvikTextEditCtrl* editor = OpenScript(name, script);
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(WaitFor([editor] { return Outline(TreeOf(editor)) == kScriptOutline; }))
            << testing::PrintToString(Outline(TreeOf(editor)));

        editor->DocumentEnd();
        wxUIActionSimulator sim;
        sim.Text("Function typed");
        sim.Char(WXK_RETURN);
        sim.Text("FunctionEnd");
        sim.Char(WXK_RETURN);
        EXPECT_TRUE(WaitFor([editor] {
            const std::vector<std::string> now = Outline(TreeOf(editor));
            return !now.empty() && now.back() == "typed [1] @32";
        })) << testing::PrintToString(Outline(TreeOf(editor)));
        if (const char* folder = std::getenv("ORVIK_SCREENSHOTS")) {
            EXPECT_TRUE(SaveScreenshot(m_frame, std::string(folder) + "/outline-" + name + ".png"));
        }
    }
}

TEST_F(DesignPlateTest, OutlineFollowsEditsOnceTheLastBlockCloses)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor =
        OpenScript("edit.nsi", "Function one\nFunctionEnd\nFunction two\nFunctionEnd\n"
                               "Section three\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(WaitFor([editor] { return TreeOf(editor) != nullptr; }));
    OrvikSectionTree* tree = TreeOf(editor);
    ASSERT_TRUE(WaitFor([tree] { return Outline(tree).size() == 3; }));
    const OrvikOutlineLabel* first = tree->GetRows()[0].label.get();

    // Function two goes: one row less, the first kept as it was.
    editor->SetTargetStart(editor->PositionFromLine(2));
    editor->SetTargetEnd(editor->PositionFromLine(4));
    editor->ReplaceTarget("");
    ASSERT_TRUE(WaitFor([tree] { return Outline(tree).size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"one [1] @0", "three [0] @2"}), Outline(tree));
    EXPECT_EQ(first, tree->GetRows()[0].label.get());

    // A block still open at the end of the script holds the outline back
    // for a while...
    const auto appended = std::chrono::steady_clock::now();
    editor->AppendText("Section four\n  !ifdef X\n  !endif");
    PumpEvents(200);
    if (std::chrono::steady_clock::now() - appended < std::chrono::milliseconds(1500)) {
        EXPECT_EQ((std::vector<std::string>{"one [1] @0", "three [0] @2"}), Outline(tree));
    }
    // ...until its last line closes it.
    editor->AppendText("\nSectionEnd");
    ASSERT_TRUE(WaitFor([tree] { return Outline(tree).size() == 4; }));
    EXPECT_EQ((std::vector<std::string>{"one [1] @0", "three [0] @2", "four [0] @4", "  X [5] @5"}),
              Outline(tree));

    // The Refresh F/S View command does not wait for the block to close.
    editor->AppendText("\nFunction five\n  Nop");
    PumpEvents(200);
    EXPECT_EQ(4u, Outline(tree).size());
    wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH_FS_VIEW);
    // Not while another page is shown.
    plate->SetSelection(kPlateFunctionsPage);
    m_frame->ProcessWindowEvent(refresh);
    EXPECT_EQ(4u, Outline(tree).size());
    plate->SetSelection(kPlateViewPage);
    m_frame->ProcessWindowEvent(refresh);
    EXPECT_EQ(5u, Outline(tree).size());
    EXPECT_EQ("five [1] @8", Outline(tree).back());
}

// A Delete that joins a line onto the "!IFDEF" below it, a comment sign alone
// at the end of the first line: the outline kept up to date shows what
// Refresh F/S View reads from the same text.
TEST_F(DesignPlateTest, KeptOutlineAfterAJoiningDeleteIsTheRefreshedOne)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript(
        "joined.nsi", "!define D 1;\n\n SubSection s\n!IFDEF q\n!Else\n!else\n/*!IFDEF q");
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(WaitFor([editor] { return TreeOf(editor) && !TreeOf(editor)->HasPendingWork(); }));
    OrvikSectionTree* tree = TreeOf(editor);

    editor->GotoLine(2);
    wxUIActionSimulator sim;
    sim.Char(WXK_END);
    sim.Char(WXK_DELETE);
    ASSERT_TRUE(WaitFor([editor] { return editor->GetLineCount() == 6; }));
    // The section is left open: the outline waits a while for it to close.
    ASSERT_TRUE(
        WaitFor([tree] { return Outline(tree).size() > 1 && !tree->HasPendingWork(); }, 8000))
        << testing::PrintToString(Outline(tree));
    const std::vector<std::string> kept = Outline(tree);

    wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH_FS_VIEW);
    m_frame->ProcessWindowEvent(refresh);
    ASSERT_TRUE(WaitFor([tree] { return !tree->HasPendingWork(); }));
    EXPECT_EQ(Outline(tree), kept);
    EXPECT_EQ(4u, kept.size());
}

// Real scripts opened in the program, read by its NSIS lexer: their blocks
// nest as their text says, also after an "!else" directly below an "!endif"
// or an "!ifdef" (the lexer leaves everything below such a line a level too
// deep), and a section typed at the end shows without a forced refresh.
TEST_F(DesignPlateTest, RealScriptsNestAsTheirBlocks)
{
    const struct {
        const char* name;
        std::string text;
        // Lines the outline holds, as Outline() writes them.
        std::vector<std::string> items;
    } cases[] = {
        {"else.nsi",
         "!ifdef A\n  !ifdef B\n  !endif\n!else\n!endif\nSection x\nSectionEnd\n"
         "Function f\n  !ifndef C\n  !else\n  !endif\nFunctionEnd\n",
         {"A [5] @0", "  B [5] @1", "(end if) [4] @3", "x [0] @5", "f [1] @7", "  C [6] @8",
          "  (end if) [4] @9"}},
        {"makensis.nsi",
         orvik_test::ReadFileBytes("/usr/share/doc/nsis/Examples/makensis.nsi"),
         {"/FileExists [0] @162", "  /FileExists [0] @163", "(end if) [4] @166",
          "  NO_NSISMENU_HTML [3] @167", "USE_NEW_ZLIB [5] @174", "(end if) [4] @176",
          "User Interfaces [8] @367", "Tools [8] @508", "Plug-ins [8] @529", "-post [0] @778",
          ".onInit [1] @886", "ShowReleaseNotes [1] @1017", "Uninstall [0] @1030",
          "  AssocDeleteFileExtAndProgId [2] @1045"}},
        {"WinVer.nsh",
         orvik_test::ReadFileBytes("/usr/share/nsis/Include/WinVer.nsh"),
         {"___WINVER__NSH___ [6] @106", "  ___WINVER__NSH___ [3] @107", "    NSIS_UNICODE [5] @342",
          "    (end if) [4] @345", "  __WinVer_InitVars [2] @501", "    WinVer_v3_7 [6] @502",
          "    (end if) [4] @504", "  _WinVerAtLeast [2] @511"}},
    };
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.text.empty());
        OrvikTextEditCtrl* editor = OpenScript(c.name, c.text);
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(WaitFor([editor] {
            auto* tree = dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
            return tree && !tree->HasPendingWork();
        }));
        const std::vector<std::string> outline = Outline(TreeOf(editor));
        for (const std::string& item : c.items)
            EXPECT_NE(outline.end(), std::find(outline.begin(), outline.end(), item)) << item;

        // Typed at the end, through the keyboard.
        editor->DocumentEnd();
        wxUIActionSimulator sim;
        sim.Char(WXK_RETURN);
        sim.Text("Section typed");
        sim.Char(WXK_RETURN);
        sim.Text("SectionEnd");
        sim.Char(WXK_RETURN);
        EXPECT_TRUE(WaitFor([editor] {
            const std::vector<std::string> now = Outline(TreeOf(editor));
            return !now.empty() && now.back().rfind("typed [0] @", 0) == 0;
        })) << Outline(TreeOf(editor)).back();
        if (const char* folder = std::getenv("ORVIK_SCREENSHOTS")) {
            EXPECT_TRUE(
                SaveScreenshot(m_frame, std::string(folder) + "/outline-" + c.name + ".png"));
        }
    }
}

// Beside a very long line, typing leaves the lexing of the lines in view to
// the control's paint, which lexes them anyway: the outline, the colours and
// the call tips still follow what is typed, on the line below the long one
// and on a line between two.
TEST_F(DesignPlateTest, TypingBesideAVeryLongLineIsStillFollowed)
{
    std::string long_comment = "; ";
    while (long_comment.size() < 200 * 1024)
        long_comment += "an embedded table of values ";
    const struct {
        const char* name;
        std::string text;
        int line; // typed at the end of it
        std::vector<std::string> outline;
    } cases[] = {
        {"below.nsi", long_comment + "\n", 1, {"typed [0] @1", "  X [5] @3", "  (end if) [4] @4"}},
        {"between.nsi",
         "Name x\n" + long_comment + "\n\n" + long_comment + "\n",
         2,
         {"typed [0] @2", "  X [5] @4", "  (end if) [4] @5"}},
    };
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvikTextEditCtrl* editor = OpenScript(c.name, c.text);
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(WaitFor([editor] {
            auto* tree = dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
            return tree && !tree->HasPendingWork();
        }));
        editor->GotoPos(editor->GetLineEndPosition(c.line));
        wxUIActionSimulator sim;
        sim.Text("Section typed");
        sim.Char(WXK_RETURN);
        sim.Text("  MessageBox");
        ASSERT_TRUE(WaitFor([editor] { return editor->CallTipActive(); }));
        editor->CancelCallTip();
        sim.Char(WXK_RETURN);
        sim.Text("!ifdef X");
        sim.Char(WXK_RETURN);
        // Lowers the fold of the line above it.
        sim.Text("!else");
        sim.Char(WXK_RETURN);
        sim.Text("!endif");
        sim.Char(WXK_RETURN);
        sim.Text("SectionEnd");
        EXPECT_TRUE(WaitFor([editor, &c] { return Outline(TreeOf(editor)) == c.outline; }))
            << ::testing::PrintToString(Outline(TreeOf(editor)));
        const int section = editor->PositionFromLine(c.line);
        EXPECT_EQ(wxSTC_NSIS_SECTIONDEF, editor->GetStyleAt(section));
        // The outline's own lexing, from the start, agrees with what shows.
        const wxMemoryBuffer shown = editor->GetStyledText(0, editor->GetLength());
        std::vector<int> levels;
        for (int line = 0; line < editor->GetLineCount(); ++line)
            levels.push_back(editor->GetFoldLevel(line));
        wxCommandEvent refresh(wxEVT_MENU, ID_REFRESH_FS_VIEW);
        m_frame->ProcessWindowEvent(refresh);
        ASSERT_TRUE(WaitFor([editor] { return !TreeOf(editor)->HasPendingWork(); }));
        EXPECT_EQ(c.outline, Outline(TreeOf(editor)));
        const wxMemoryBuffer fresh = editor->GetStyledText(0, editor->GetLength());
        EXPECT_TRUE(shown.GetDataLen() == fresh.GetDataLen() &&
                    std::memcmp(shown.GetData(), fresh.GetData(), shown.GetDataLen()) == 0);
        for (int line = 0; line < editor->GetLineCount(); ++line)
            EXPECT_EQ(levels[static_cast<std::size_t>(line)], editor->GetFoldLevel(line))
                << "line " << line;
    }
}

// A block that is never closed holds the outline back only for a while.
TEST_F(DesignPlateTest, OutlineOfAScriptLeftOpenStillFollows)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript("open.nsi", "Section a\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(WaitFor([editor] { return Outline(TreeOf(editor)).size() == 1; }));
    editor->AppendText("Function left_open\n  Nop\n");
    EXPECT_TRUE(WaitFor([editor] { return Outline(TreeOf(editor)).size() == 2; }, 8000));
    EXPECT_EQ((std::vector<std::string>{"a [0] @0", "left_open [1] @2"}), Outline(TreeOf(editor)));
}

// A reload replaces the text without the control's change notifications; the
// outline is read again.
TEST_F(DesignPlateTest, OutlineFollowsAReloadedFile)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* editor = OpenScript("reload.nsi", "Section a\nSectionEnd\n");
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(WaitFor([editor] { return Outline(TreeOf(editor)).size() == 1; }));

    const std::string path = PathOf("reload.nsi").utf8_string();
    ASSERT_TRUE(
        orvik_test::WriteFileBytes(path, "Function b\nFunctionEnd\nSection c\nSectionEnd\n"));
    struct stat info {};
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec + 10, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));
    // The user comes back to the editor and says yes to the reload.
    wxFocusEvent focus(wxEVT_SET_FOCUS, editor->GetId());
    focus.SetEventObject(editor);
    wxTEST_DIALOG(editor->ProcessWindowEvent(focus), ExpectMessage(wxID_YES));
    ASSERT_EQ("Function b\nFunctionEnd\nSection c\nSectionEnd\n", editor->GetText());
    EXPECT_TRUE(WaitFor([editor] { return Outline(TreeOf(editor)).size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"b [1] @0", "c [0] @2"}), Outline(TreeOf(editor)));
}

// The outline lexes a large script a piece at a time, and the control's fold
// levels change where a piece ends until the next piece: blocks folded on
// opening stay folded.
TEST_F(DesignPlateTest, OutlineLeavesFoldedBlocksFolded)
{
    ASSERT_TRUE(orvik_test::WriteFileBytes(
        ConfigStorePath().utf8_string(),
        "[Preferences]\nCheckIfDefaultEditor=0\nFolding=1\nFoldOnOpen=1\n"));
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    // Every other line a folded block.
    std::string script;
    for (int i = 0; i < 6000; ++i)
        script += "!ifdef X" + std::to_string(i) + "\n!endif\n";
    OrvikTextEditCtrl* editor = OpenScript("folded.nsi", script);
    ASSERT_NE(nullptr, editor);
    ASSERT_FALSE(editor->GetLineVisible(1));
    std::vector<bool> visible;
    for (int line = 0; line < editor->GetLineCount(); ++line)
        visible.push_back(editor->GetLineVisible(line));

    SelectViewPage();
    ASSERT_TRUE(WaitFor(
        [editor] {
            auto* tree = dynamic_cast<OrvikSectionTree*>(editor->GetSectionTree());
            return tree && !tree->HasPendingWork();
        },
        30000));
    EXPECT_EQ(6000u, Outline(TreeOf(editor)).size());
    int changed = 0;
    for (int line = 0; line < editor->GetLineCount(); ++line)
        changed += editor->GetLineVisible(line) != visible[static_cast<size_t>(line)] ? 1 : 0;
    EXPECT_EQ(0, changed);
}

TEST_F(DesignPlateTest, EachEditorShowsItsOwnTree)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* a = OpenScript("a.nsi", "Section a\nSectionEnd\n");
    ASSERT_NE(nullptr, a);
    ASSERT_TRUE(WaitFor([a] { return TreeOf(a) && Outline(TreeOf(a)).size() == 1; }));
    OrvikTextEditCtrl* b = OpenScript("b.nsi", "Function b\nFunctionEnd\n");
    ASSERT_NE(nullptr, b);
    ASSERT_TRUE(WaitFor([b] { return TreeOf(b) && Outline(TreeOf(b)).size() == 1; }));
    EXPECT_EQ(b, plate->GetShownEditor());
    EXPECT_TRUE(TreeOf(b)->IsShown());
    EXPECT_FALSE(TreeOf(a)->IsShown());
    EXPECT_EQ("b [1] @0", Outline(TreeOf(b))[0]);

    m_frame->ActivateDocument(PathOf("a.nsi"));
    ASSERT_TRUE(WaitFor([plate, a] { return plate->GetShownEditor() == a; }));
    EXPECT_TRUE(TreeOf(a)->IsShown());
    EXPECT_FALSE(TreeOf(b)->IsShown());
    EXPECT_EQ("a [0] @0", Outline(TreeOf(a))[0]);

    // Closing the shown editor's document takes its tree and the plate's
    // hold on it.
    wxDocument* doc_a = GetDocManager()->GetCurrentDocument();
    ASSERT_NE(nullptr, doc_a);
    wxWindow* tree_a = TreeOf(a);
    const size_t trees = plate->GetTreePanel()->GetChildren().size();
    doc_a->Close();
    doc_a->DeleteAllViews();
    PumpEvents(200);
    EXPECT_NE(a, plate->GetShownEditor());
    EXPECT_EQ(trees - 1, plate->GetTreePanel()->GetChildren().size());
    EXPECT_EQ(wxNOT_FOUND, plate->GetTreePanel()->GetChildren().IndexOf(tree_a));
}

// Whenever a document becomes current, whichever way, the View page shows its
// outline at once, with no click into its editor.
TEST_F(DesignPlateTest, ViewPageFollowsTheCurrentDocument)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    auto open = [this](const std::string& name, const std::string& text) {
        orvik_test::WriteFileBytes(orvik_test::TestFolder() + "/work/" + name, text);
        GetDocManager()->CreateDocument(PathOf(name), wxDOC_SILENT);
        PumpEvents(50);
        return m_frame->GetCurrentEditor();
    };
    // The outline on show is the editor's, complete, and no other shows.
    auto shows = [plate](OrvikTextEditCtrl* editor, const std::string& first) {
        if (!editor || plate->GetShownEditor() != editor || !TreeOf(editor) ||
            !TreeOf(editor)->IsShown() || Outline(TreeOf(editor)).empty() ||
            Outline(TreeOf(editor))[0] != first)
            return false;
        for (wxWindow* tree : plate->GetTreePanel()->GetChildren()) {
            if (tree != TreeOf(editor) && tree->IsShown())
                return false;
        }
        return true;
    };
    OrvikTextEditCtrl* a = open("a.nsi", "Section a\nSectionEnd\n");
    OrvikTextEditCtrl* b = open("b.nsi", "Function b\nFunctionEnd\n");
    OrvikTextEditCtrl* c = open("c.nsi", "!macro c\n!macroend\n");
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(WaitFor([&] { return shows(c, "c [2] @0"); }));

    // A click on a document's tab.
    const wxPoint tab = orvik_test::TabCentre(m_frame->GetFileNotebook(), 0);
    ASSERT_NE(wxDefaultPosition, tab);
    wxUIActionSimulator sim;
    sim.MouseMove(tab);
    PumpEvents(50);
    sim.MouseClick();
    EXPECT_TRUE(WaitFor([&] { return shows(a, "a [0] @0"); }));

    // Closing the current document: the one that becomes current shows.
    wxCommandEvent close(wxEVT_MENU, wxID_CLOSE);
    m_frame->ProcessWindowEvent(close);
    ASSERT_TRUE(WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 2; }));
    OrvikTextEditCtrl* now = m_frame->GetCurrentEditor();
    ASSERT_TRUE(now == b || now == c);
    EXPECT_TRUE(WaitFor([&] { return shows(now, now == b ? "b [1] @0" : "c [2] @0"); }));

    // A file handed over by a second start of the program.
    const std::string handed = orvik_test::TestFolder() + "/work/d.nsi";
    ASSERT_TRUE(orvik_test::WriteFileBytes(handed, "PageEx license\nPageExEnd\n"));
    orvik_test::ProgramProcess second({handed});
    ASSERT_TRUE(second.Started());
    // A second start that cannot hand its file over says so in a box of its
    // own, and stays until someone answers it.
    EXPECT_EQ(0, second.WaitForExit())
        << "the second start's windows: " << testing::PrintToString(second.WindowTitles());
    ASSERT_TRUE(WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 3; }));
    OrvikTextEditCtrl* d = m_frame->GetCurrentEditor();
    EXPECT_TRUE(WaitFor([&] { return shows(d, "license [9] @0"); }));

    // A session loaded from the File menu, its chosen file current.
    const wxString session = wxString::FromUTF8(orvik_test::TestFolder() + "/work/bc.ose");
    ASSERT_TRUE(m_frame->SaveSession(session));
    m_frame->CloseAll();
    ASSERT_TRUE(WaitFor([] { return GetDocManager()->GetDocumentsVector().empty(); }));
    // No document: no outline shows.
    EXPECT_EQ(nullptr, plate->GetShownEditor());
    for (wxWindow* tree : plate->GetTreePanel()->GetChildren())
        EXPECT_FALSE(tree->IsShown());
    wxCommandEvent load(wxEVT_MENU, ID_LOAD_SESSION);
    wxTEST_DIALOG(m_frame->ProcessWindowEvent(load), orvik_test::ChooseFile(session));
    ASSERT_TRUE(WaitFor([] { return GetDocManager()->GetDocumentsVector().size() == 3; }));
    OrvikTextEditCtrl* loaded = m_frame->GetCurrentEditor();
    ASSERT_NE(nullptr, loaded);
    const wxString name =
        wxFileName(GetDocManager()->GetCurrentDocument()->GetFilename()).GetName();
    const std::map<wxString, std::string> first_rows = {
        {"b", "b [1] @0"}, {"c", "c [2] @0"}, {"d", "license [9] @0"}};
    ASSERT_EQ(1u, first_rows.count(name));
    EXPECT_TRUE(WaitFor([&] { return shows(loaded, first_rows.at(name)); }));
}

TEST_F(DesignPlateTest, TreeBuiltOnlyWhenTheViewPageIsSelected)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    OrvikTextEditCtrl* a = OpenScript("a.nsi", "Section a\nSectionEnd\n");
    ASSERT_NE(nullptr, a);
    ASSERT_TRUE(WaitFor([a] { return TreeOf(a) != nullptr; }));

    plate->SetSelection(kPlateFunctionsPage);
    OrvikTextEditCtrl* b = OpenScript("b.nsi", "Function b\nFunctionEnd\n");
    ASSERT_NE(nullptr, b);
    plate->ShowSectionTree(b);
    PumpEvents(100);
    EXPECT_EQ(nullptr, b->GetSectionTree());
    EXPECT_FALSE(TreeOf(a)->IsShown());

    SelectViewPage();
    ASSERT_NE(nullptr, TreeOf(b));
    EXPECT_TRUE(TreeOf(b)->IsShown());
    EXPECT_FALSE(TreeOf(a)->IsShown());
    EXPECT_EQ((std::vector<std::string>{"b [1] @0"}), Outline(TreeOf(b)));
}

TEST_F(DesignPlateTest, ActivatingAnItemGoesToItsLine)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateViewPage);
    ASSERT_NE(nullptr, plate);
    std::string script;
    for (int i = 0; i < 10; ++i)
        script += "; line " + std::to_string(i) + "\n";
    script += "Function target\n  !ifdef X\n  !endif\nFunctionEnd\n";
    for (int i = 0; i < 80; ++i)
        script += "; more\n";
    OrvikTextEditCtrl* editor = OpenScript("go.nsi", script);
    ASSERT_NE(nullptr, editor);
    ASSERT_TRUE(
        WaitFor([editor] { return TreeOf(editor) && Outline(TreeOf(editor)).size() == 2; }));
    OrvikSectionTree* tree = TreeOf(editor);
    const int row = FindRow(tree, "target");
    ASSERT_EQ(0, row);
    editor->GotoLine(90);
    PumpEvents(50);

    // Real double clicks on the rows, where they show.
    auto double_click = [&](int at) {
        const wxRect rect = tree->GetRowRect(at);
        orvik_test::DoubleClickAt(tree->ClientToScreen(wxPoint(60, rect.y + rect.height / 2)));
    };
    double_click(row);
    EXPECT_TRUE(WaitFor([editor] { return editor->GetCurrentLine() == 10; }));
    PumpEvents(100);
    EXPECT_EQ(10, editor->GetCurrentLine());
    EXPECT_EQ(9, editor->GetFirstVisibleLine());
    EXPECT_EQ(row, tree->GetSelection());
    // Nothing collapses: the nested row still shows.
    EXPECT_EQ(2u, tree->GetRows().size());

    // The nested row.
    double_click(FindRow(tree, "X"));
    EXPECT_TRUE(WaitFor([editor] { return editor->GetCurrentLine() == 11; }));
    EXPECT_EQ(10, editor->GetFirstVisibleLine());
    // The keyboard stays with the editor.
    EXPECT_TRUE(editor->HasFocus());
}

TEST_F(DesignPlateTest, PagesFitTheirPane)
{
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    OpenScript("shot.nsi", kScript);
    // The screenshots go where ORVIK_SCREENSHOTS names, for a person to look at.
    const char* folder = std::getenv("ORVIK_SCREENSHOTS");
    const char* names[] = {"about", "functions", "view"};
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(names[page]);
        plate->SetSelection(page);
        if (page == kPlateViewPage)
            plate->UpdateSectionView(nullptr, true);
        PumpEvents(200);
        wxWindow* panel = plate->GetPage(page);
        const wxRect inside(panel->GetClientSize());
        std::vector<wxRect> rects;
        for (wxWindow* child : panel->GetChildren()) {
            const wxRect rect = child->GetRect();
            EXPECT_TRUE(inside.Contains(rect))
                << child->GetName() << " " << rect.x << "," << rect.y << " " << rect.width << "x"
                << rect.height << " outside " << inside.width << "x" << inside.height;
            for (const wxRect& other : rects)
                EXPECT_FALSE(other.Intersects(rect)) << child->GetName() << " overlaps";
            rects.push_back(rect);
        }
        if (folder) {
            EXPECT_TRUE(SaveScreenshot(m_frame, std::string(folder) + "/" + names[page] + ".png"));
        }
    }
}

// A page not shown at start is made when a click on its tab first shows it:
// the list then holds the commands read at start and fills its page, and the
// outline shows the open script.
TEST_F(DesignPlateTest, PagesFirstShownByAClickAreComplete)
{
    RecordingLauncher launcher;
    LauncherGuard guard(&launcher);
    OrvikDesignPlate* plate = StartOnPage(kPlateAboutPage);
    ASSERT_NE(nullptr, plate);
    const std::string help_page = UseHelpPage();
    ASSERT_FALSE(help_page.empty());

    // Before the list is made, F1 on the plate has no command for its topic.
    plate->FindWindow(ID_PLATE_README)->SetFocus();
    PumpEvents(100);
    wxUIActionSimulator keys;
    keys.Char(WXK_F1);
    ASSERT_TRUE(WaitFor([&launcher] { return launcher.urls.size() == 1; }));
    EXPECT_EQ("file://" + help_page, launcher.urls[0]);

    OrvikTextEditCtrl* editor = OpenScript("tabs.nsi", kScript);
    ASSERT_NE(nullptr, editor);
    auto click_tab = [plate](int page) {
        const wxPoint tab = orvik_test::TabCentre(plate, page);
        ASSERT_NE(wxDefaultPosition, tab);
        wxUIActionSimulator sim;
        sim.MouseMove(tab);
        PumpEvents(50);
        sim.MouseClick();
        ASSERT_TRUE(WaitFor([plate, page] { return plate->GetSelection() == page; }));
        PumpEvents(100);
    };

    click_tab(kPlateFunctionsPage);
    wxWindow* page = plate->GetPage(kPlateFunctionsPage);
    auto* list = wxDynamicCast(page->FindWindow(ID_PLATE_FUNCTION_LIST), OrvikFunctionList);
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->IsShownOnScreen());
    EXPECT_GT(list->GetItemCount(), 100);
    EXPECT_NE(wxNOT_FOUND, list->FindItem(-1, "SectionGroupEnd"));
    EXPECT_EQ(wxNOT_FOUND, list->FindItem(-1, "SubSectionEnd"));
    // Laid out in its page, not left at a default size.
    EXPECT_GT(list->GetSize().y, page->GetClientSize().y / 2);
    EXPECT_GT(list->GetSize().x, page->GetClientSize().x / 2);

    click_tab(kPlateViewPage);
    ASSERT_TRUE(WaitFor([editor] { return TreeOf(editor) != nullptr; }));
    OrvikSectionTree* tree = TreeOf(editor);
    ASSERT_TRUE(WaitFor([tree] { return Outline(tree) == kScriptOutline; }));
    EXPECT_TRUE(tree->IsShownOnScreen());
    EXPECT_EQ(plate->GetTreePanel()->GetClientSize(), tree->GetSize());
    EXPECT_GT(tree->GetSize().y, plate->GetPage(kPlateViewPage)->GetClientSize().y / 2);
}

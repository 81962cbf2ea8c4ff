/*
 * Checks the menu bars, the recent-files submenus and the toolbar that the program builds. Each
 * wxMenu is flattened into a vector of Item values (id, label with its mnemonic and accelerator,
 * and kind), and that vector is compared in order against a table. MenusTest owns the wxDocManager
 * whose file history feeds the recent-files submenus. It also owns every menu bar passed through
 * Keep, and in TearDown it deletes those bars before the manager. Tests that build a child bar
 * with a recent-files submenu take that submenu out of the history themselves. The toolbar test
 * reads its tools by position into Tool values and compares them the same way.
 */
#include "common/command_ids.h"
#include "app/menus.h"
#include "support/gui_test.h"
#include "support/test_env.h"

#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/stockitem.h>
#include <wx/toolbar.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Records what sort of entry a menu item is; ItemsOf does not descend into a submenu, so a submenu
// is one entry of its own kind.
enum class Kind { Normal, Check, Separator, Submenu };

// One menu entry as it is compared. The label keeps its "&" mnemonic and the text after the tab,
// so a changed shortcut fails the comparison. The defaulted == lets EXPECT_EQ compare whole
// vectors of items.
struct Item {
    int id;
    std::string label;
    Kind kind;

    bool operator==(const Item&) const = default;
};

// Lets gtest print an Item in a failure message. kKinds is indexed by the Kind value, so its names
// must stay in the order of the enum.
void PrintTo(const Item& item, std::ostream* os)
{
    static const char* const kKinds[] = {"normal", "check", "separator", "submenu"};
    *os << "{" << item.id << ", \"" << item.label << "\", " << kKinds[int(item.kind)] << "}";
}

// The value every separator is compared against: ItemsOf replaces a separator's own id with
// wxID_SEPARATOR, so only its label and kind can differ.
const Item kSep = {wxID_SEPARATOR, "", Kind::Separator};

// Separator is tested first and submenu second, so a submenu item that is also checkable counts as
// a submenu.
Kind KindOf(const wxMenuItem* item)
{
    if (item->IsSeparator())
        return Kind::Separator;
    if (item->IsSubMenu())
        return Kind::Submenu;
    return item->IsCheckable() ? Kind::Check : Kind::Normal;
}

// Reads only the top level of the menu, in order; a submenu's own items are not listed.
std::vector<Item> ItemsOf(const wxMenu* menu)
{
    std::vector<Item> items;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        const Kind kind = KindOf(item);
        // The framework's id for a separator is not compared; it is set to wxID_SEPARATOR so that
        // kSep matches.
        const int id = kind == Kind::Separator ? int(wxID_SEPARATOR) : item->GetId();
        items.push_back({id, item->GetItemLabel().utf8_string(), kind});
    }
    return items;
}

// The menu titles in bar order, with their "&" mnemonics as GetMenuLabel gives them.
std::vector<std::string> TitlesOf(const wxMenuBar* bar)
{
    std::vector<std::string> titles;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        titles.push_back(bar->GetMenuLabel(i).utf8_string());
    return titles;
}

// Ids of the items that are not enabled, submenus included.
std::set<int> DisabledIds(const wxMenu* menu)
{
    std::set<int> ids;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        // Separators are skipped. A disabled submenu item adds its own id, and its submenu is
        // searched either way.
        if (!item->IsSeparator() && !item->IsEnabled())
            ids.insert(item->GetId());
        if (item->IsSubMenu()) {
            const std::set<int> inner = DisabledIds(item->GetSubMenu());
            ids.insert(inner.begin(), inner.end());
        }
    }
    return ids;
}

// Collects the disabled ids of all menus of the bar into one set; an id found in two menus appears
// once.
std::set<int> DisabledIds(const wxMenuBar* bar)
{
    std::set<int> ids;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::set<int> inner = DisabledIds(bar->GetMenu(i));
        ids.insert(inner.begin(), inner.end());
    }
    return ids;
}

// The recent-files entries of a submenu: the labels of the wxID_FILE items.
std::vector<std::string> RecentEntries(const wxMenu* menu)
{
    std::vector<std::string> entries;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        // wxID_FILE1 to wxID_FILE9 are the ids the history entries carry here, so Select Files and
        // the separator are left out. GetItemLabelText drops the mnemonics.
        if (item->GetId() >= wxID_FILE1 && item->GetId() <= wxID_FILE9)
            entries.push_back(item->GetItemLabelText().utf8_string());
    }
    return entries;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // False when the tail is longer than the text, so compare is never given a start before the
    // beginning; an empty tail matches any text.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The entries of a recent-files submenu name these files, newest first.
void ExpectRecentFiles(const wxMenu* menu, const std::vector<std::string>& names)
{
    const std::vector<std::string> entries = RecentEntries(menu);
    // ASSERT_EQ leaves this helper, not the calling test, so the loop is skipped when the counts
    // differ while the caller goes on.
    ASSERT_EQ(entries.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(EndsWith(entries[i], names[i])) << entries[i] << " for " << names[i];
}

// Fixture holding the document manager whose file history the menu bars use, together with the
// bars built during a test.
class MenusTest : public orvik_test::GuiTest {
protected:
    void TearDown() override
    {
        // The bars are deleted first and the manager after them, both before the base fixture
        // tears down the GUI.
        m_bars.clear();
        m_manager.reset();
        GuiTest::TearDown();
    }

    // Takes ownership of a built bar so that TearDown deletes it, and returns the same pointer so
    // a call can wrap the construction.
    wxMenuBar* Keep(wxMenuBar* bar)
    {
        m_bars.emplace_back(bar);
        return bar;
    }

    void AddFile(const std::string& name)
    {
        // Adds a path under TestFolder to the manager's history; none of these tests creates the
        // file.
        m_manager->AddFileToHistory(wxString::FromUTF8(orvik_test::TestFolder() + "/" + name));
    }

    // gtest builds a new fixture for each test, so every test starts with an empty history.
    std::unique_ptr<wxDocManager> m_manager = std::make_unique<wxDocManager>();
    std::vector<std::unique_ptr<wxMenuBar>> m_bars;
};

// The main frame's File menu, which has no document: there are no Save, Close or Print entries,
// and the first test also checks this by id.
const std::vector<Item> kMainFile = {
    {wxID_NEW, "&New...\tCtrl-N", Kind::Normal},
    {wxID_OPEN, "&Open...\tCtrl-O", Kind::Normal},
    {ID_NEW_SCRIPT_WIZARD, "New Script Wizard", Kind::Normal},
    kSep,
    {ID_LOAD_SESSION, "Load File Session", Kind::Normal},
    {ID_SAVE_SESSION, "Save File Session", Kind::Normal},
    kSep,
    {ID_PAGE_SETUP, "Page Setup", Kind::Normal},
    kSep,
    {ID_RECENT_FILES, "Recent Files...", Kind::Submenu},
    kSep,
    {wxID_EXIT, "E&xit\tAlt-X", Kind::Normal},
};
// The main View menu holds only the pane toggles; the child's View menu ends with the same four.
const std::vector<Item> kPanes = {
    {ID_VIEW_TOOLBAR, "Toolbar", Kind::Check},
    {ID_VIEW_FILE_TOOLBAR, "File Toolbar", Kind::Check},
    {ID_VIEW_DESIGN_PLATE, "Design Plate", Kind::Check},
    {ID_VIEW_COMPILE_PLATE, "Compile Plate", Kind::Check},
};
const std::vector<Item> kMainTools = {{ID_PREFERENCES, "Preferences...", Kind::Normal}};
const std::vector<Item> kMainHelp = {
    {ID_NSIS_HELP, "NSIS Help", Kind::Normal},
    {ID_CHECK_FOR_UPDATES, "Check for Updates", Kind::Normal},
    {ID_NSIS_UPDATE, "NSISUpdate.exe", Kind::Normal},
    kSep,
    {ID_SUGGESTIONS, "Suggestions", Kind::Normal},
    {ID_ABOUT, "&About Orvik", Kind::Normal},
};

// The child frame adds the save, close, print and export entries around the same session and
// recent-files entries as the main File menu.
const std::vector<Item> kChildFile = {
    {wxID_NEW, "&New...\tCtrl-N", Kind::Normal},
    {wxID_OPEN, "&Open...\tCtrl-O", Kind::Normal},
    {ID_NEW_SCRIPT_WIZARD, "New Script Wizard", Kind::Normal},
    {wxID_SAVE, "&Save\tCtrl-S", Kind::Normal},
    {wxID_SAVEAS, "Save &As...\tCtrl+Shift+S", Kind::Normal},
    {ID_SAVE_ALL, "Save All", Kind::Normal},
    {wxID_CLOSE, "&Close", Kind::Normal},
    {ID_CLOSE_ALL, "Close All", Kind::Normal},
    kSep,
    {ID_LOAD_SESSION, "Load File Session", Kind::Normal},
    {ID_SAVE_SESSION, "Save File Session", Kind::Normal},
    kSep,
    {ID_PAGE_SETUP, "Page Setup", Kind::Normal},
    {wxID_PRINT, "Print", Kind::Normal},
    {wxID_PREVIEW, "Print Preview", Kind::Normal},
    {ID_EXPORT_HTML, "Export as HTML", Kind::Normal},
    kSep,
    {ID_RECENT_FILES, "Recent Files...", Kind::Submenu},
    kSep,
    {wxID_EXIT, "E&xit\tAlt-X", Kind::Normal},
};
const std::vector<Item> kChildEdit = {
    {wxID_UNDO, "&Undo\tCtrl+Z", Kind::Normal},
    {wxID_REDO, "&Redo\tCtrl+Y", Kind::Normal},
    kSep,
    {wxID_CUT, "Cut\tCtrl+X", Kind::Normal},
    {wxID_COPY, "Copy\tCtrl+C", Kind::Normal},
    {wxID_PASTE, "Paste\tCtrl+V", Kind::Normal},
    {wxID_CLEAR, "Delete", Kind::Normal},
    {wxID_SELECTALL, "Select All\tCtrl+A", Kind::Normal},
    kSep,
    {wxID_FIND, "Find\tCtrl+F", Kind::Normal},
    {ID_FIND_NEXT, "Find Next\tF3", Kind::Normal},
    {ID_REPLACE, "Replace\tCtrl+H", Kind::Normal},
    {ID_GOTO, "Goto\tCtrl+G", Kind::Normal},
    {ID_OPEN_CONTAINING_FOLDER, "Open Containing Folder", Kind::Normal},
    kSep,
    {ID_BLOCK_COMMENT, "Block Comment\tCtrl+Q", Kind::Normal},
    {ID_SHOW_CALLTIP, "Show Calltip\tCtrl+Shift+Space", Kind::Normal},
};
// "&&" in a label is the escape for a single "&" shown in the menu.
const std::vector<Item> kChildView = {
    {ID_EXPAND_FOLDS, "Expand Folds", Kind::Normal},
    {ID_COLLAPSE_FOLDS, "Collapse Folds", Kind::Normal},
    {ID_COLLAPSE_SECTIONS_FUNCTIONS, "Collapse Sections && Functions only", Kind::Normal},
    {ID_REFRESH_FS_VIEW, "Refresh F/S View", Kind::Normal},
    kSep,
    {ID_WORD_WRAP, "Word wrap", Kind::Check},
    kSep,
    {ID_VIEW_TOOLBAR, "Toolbar", Kind::Check},
    {ID_VIEW_FILE_TOOLBAR, "File Toolbar", Kind::Check},
    {ID_VIEW_DESIGN_PLATE, "Design Plate", Kind::Check},
    {ID_VIEW_COMPILE_PLATE, "Compile Plate", Kind::Check},
};
const std::vector<Item> kChildTools = {
    {ID_PREFERENCES, "Preferences...", Kind::Normal},
    kSep,
    {ID_COMPILE, "Compile", Kind::Normal},
    {ID_STOP_COMPILE, "Stop Compile", Kind::Normal},
    {ID_RUN, "Run", Kind::Normal},
    {ID_COMPILE_AND_RUN, "Compile and Run", Kind::Normal},
    kSep,
    {ID_RUN_ARGUMENTS, "Run Arguments", Kind::Normal},
};
// Differs from kMainHelp only in two labels: Request Features and &About.
const std::vector<Item> kChildHelp = {
    {ID_NSIS_HELP, "NSIS Help", Kind::Normal},
    {ID_CHECK_FOR_UPDATES, "Check for Updates", Kind::Normal},
    {ID_NSIS_UPDATE, "NSISUpdate.exe", Kind::Normal},
    kSep,
    {ID_SUGGESTIONS, "Request Features", Kind::Normal},
    {ID_ABOUT, "&About", Kind::Normal},
};

} // namespace

TEST_F(MenusTest, MainMenuBarHasFourMenusWithTheirItemsInOrder)
{
    wxMenu* recent = nullptr;
    const wxMenuBar* bar = Keep(CreateMainMenuBar(&recent, m_manager.get()));

    // The titles are compared before the count, so a bar with the wrong menus shows their names in
    // the failure.
    EXPECT_EQ(TitlesOf(bar), (std::vector<std::string>{"&File", "&View", "&Tools", "&Help"}));
    // ASSERT so that GetMenu(3) below is never reached on a bar with fewer than four menus.
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(ItemsOf(bar->GetMenu(0)), kMainFile);
    EXPECT_EQ(ItemsOf(bar->GetMenu(1)), kPanes);
    EXPECT_EQ(ItemsOf(bar->GetMenu(2)), kMainTools);
    EXPECT_EQ(ItemsOf(bar->GetMenu(3)), kMainHelp);
    // Document commands are absent from the main bar, not merely disabled.
    for (const int id : {wxID_SAVE, wxID_SAVEAS, wxID_CLOSE, wxID_PRINT, wxID_UNDO})
        EXPECT_EQ(bar->FindItem(id), nullptr) << id;
    EXPECT_TRUE(DisabledIds(bar).empty());
}

TEST_F(MenusTest, ChildMenuBarHasFiveMenusWithTheirItemsInOrder)
{
    wxMenu* child_recent = nullptr;
    // A null first argument still gives a Recent Files submenu, since the manager's history is
    // passed.
    const wxMenuBar* bar = Keep(CreateChildMenuBar(nullptr, m_manager.get(), &child_recent));

    EXPECT_EQ(TitlesOf(bar),
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Tools", "&Help"}));
    ASSERT_EQ(bar->GetMenuCount(), 5u);
    EXPECT_EQ(ItemsOf(bar->GetMenu(0)), kChildFile);
    EXPECT_EQ(ItemsOf(bar->GetMenu(1)), kChildEdit);
    EXPECT_EQ(ItemsOf(bar->GetMenu(2)), kChildView);
    EXPECT_EQ(ItemsOf(bar->GetMenu(3)), kChildTools);
    EXPECT_EQ(ItemsOf(bar->GetMenu(4)), kChildHelp);
    // Nothing has been compiled yet, so there is nothing to run.
    EXPECT_EQ(DisabledIds(bar), std::set<int>{ID_RUN});
    // The child's submenu leaves the history before TearDown deletes the bar, so the history holds
    // no pointer to a deleted menu.
    m_manager->FileHistoryRemoveMenu(child_recent);
}

// The framework fills in its own help for the stock ids; the program adds none.
TEST_F(MenusTest, MenuItemsCarryNoHelpTextsOfTheirOwn)
{
    wxMenu* recent = nullptr;
    wxMenu* child_recent = nullptr;
    const wxMenuBar* main_bar = Keep(CreateMainMenuBar(&recent, m_manager.get()));
    const wxMenuBar* child_bar = Keep(CreateChildMenuBar(recent, m_manager.get(), &child_recent));
    for (const wxMenuBar* bar : {main_bar, child_bar}) {
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            for (const wxMenuItem* item : bar->GetMenu(i)->GetMenuItems()) {
                // Stock ids are skipped; the framework supplies their help text.
                if (!wxIsStockID(item->GetId())) {
                    EXPECT_EQ(item->GetHelp(), "") << item->GetItemLabel();
                }
            }
        }
    }
    m_manager->FileHistoryRemoveMenu(child_recent);
}

TEST_F(MenusTest, ChildMenuBarWithoutManagerHasNoRecentFiles)
{
    // Starting from a non-null pointer shows that the call writes nullptr when there is no
    // manager.
    wxMenu unset;
    wxMenu* child_recent = &unset;
    const wxMenuBar* bar = Keep(CreateChildMenuBar(nullptr, nullptr, &child_recent));

    EXPECT_EQ(child_recent, nullptr);
    EXPECT_EQ(bar->FindItem(ID_RECENT_FILES), nullptr);
    const std::vector<Item> items = ItemsOf(bar->GetMenu(0));
    // Without the Recent Files entry, File still ends with a separator and Exit; the size check
    // keeps items.size() - 2 in range.
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[items.size() - 2], kSep);
    EXPECT_EQ(items.back().id, wxID_EXIT);
}

TEST_F(MenusTest, MainRecentFilesSubmenuStartsWithSelectFiles)
{
    wxMenu* recent = nullptr;
    const wxMenuBar* bar = Keep(CreateMainMenuBar(&recent, m_manager.get()));

    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(bar->FindItem(ID_RECENT_FILES)->GetSubMenu(), recent);
    // With the history empty, the submenu holds Select Files... alone, with no separator after it.
    EXPECT_EQ(ItemsOf(recent),
              (std::vector<Item>{{ID_SELECT_FILES, "Select Files...", Kind::Normal}}));

    // The first file adds a separator and then the entry wxID_FILE1 below Select Files....
    AddFile("a.nsi");
    const std::vector<Item> items = ItemsOf(recent);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, ID_SELECT_FILES);
    EXPECT_EQ(items[1], kSep);
    EXPECT_EQ(items[2].id, wxID_FILE1);
    ExpectRecentFiles(recent, {"a.nsi"});
}

TEST_F(MenusTest, FileAddedAppearsInEveryMenuBar)
{
    wxMenu* recent = nullptr;
    wxMenu* first_child = nullptr;
    wxMenu* second_child = nullptr;
    Keep(CreateMainMenuBar(&recent, m_manager.get()));
    Keep(CreateChildMenuBar(recent, m_manager.get(), &first_child));

    AddFile("a.nsi");
    ExpectRecentFiles(recent, {"a.nsi"});
    ExpectRecentFiles(first_child, {"a.nsi"});

    // A child frame opened later starts with the entries already listed.
    Keep(CreateChildMenuBar(recent, m_manager.get(), &second_child));
    // The later submenu also starts with Select Files..., and the entry already in the history
    // follows it.
    EXPECT_EQ(ItemsOf(second_child)[0], (Item{ID_SELECT_FILES, "Select Files...", Kind::Normal}));
    ExpectRecentFiles(second_child, {"a.nsi"});

    AddFile("b.nsi");
    // The newest file comes first in all three submenus: b.nsi, then a.nsi.
    for (const wxMenu* menu : {recent, first_child, second_child})
        ExpectRecentFiles(menu, {"b.nsi", "a.nsi"});

    // Only the child submenus are removed here; the main one stays registered until TearDown.
    for (wxMenu* menu : {first_child, second_child})
        m_manager->FileHistoryRemoveMenu(menu);
}

TEST_F(MenusTest, HistoryKeepsWorkingAfterAChildMenuBarIsGone)
{
    wxMenu* recent = nullptr;
    wxMenu* child_recent = nullptr;
    Keep(CreateMainMenuBar(&recent, m_manager.get()));
    // Kept out of Keep so this test can delete the child bar in the middle.
    std::unique_ptr<wxMenuBar> child_bar(
        CreateChildMenuBar(recent, m_manager.get(), &child_recent));
    AddFile("a.nsi");
    ExpectRecentFiles(child_recent, {"a.nsi"});

    // What a child frame does as it goes; the history must not touch the
    // deleted submenu afterwards.
    m_manager->FileHistoryRemoveMenu(child_recent);
    // The bar is deleted only after its submenu has left the history, in the order a child frame
    // goes.
    child_bar.reset();

    // Adding and removing entries makes the history update the menus it lists; the deleted submenu
    // must no longer be one of them.
    AddFile("b.nsi");
    AddFile("c.nsi");
    // Index 0 is the newest entry, c.nsi, so after it is removed b.nsi and a.nsi remain, in that
    // order.
    m_manager->GetFileHistory()->RemoveFileFromHistory(0);
    ExpectRecentFiles(recent, {"b.nsi", "a.nsi"});
}

TEST(CopyRecentFilesMenu, CopiesEveryItemAsAPlainItem)
{
    wxMenu source;
    source.Append(ID_SELECT_FILES, "&Select Files...\tCtrl+L", "pick some");
    source.AppendSeparator();
    // A checked item, which the copy must turn into a plain item.
    source.AppendCheckItem(wxID_FILE1, "&1 /tmp/checked.nsi")->Check(true);
    source.Append(wxID_FILE2, "&2 /tmp/a&&b.nsi");
    source.Append(wxID_FILE3, "&Nested", new wxMenu);

    // Each copied item is a normal item. Its mnemonic and accelerator are gone, "&&" stays, a
    // check mark or submenu is dropped, and the help text is kept, as the expectations below show.
    const std::unique_ptr<wxMenu> copy(CopyRecentFilesMenu(&source));

    const std::vector<Item> expected = {
        {ID_SELECT_FILES, "Select Files...", Kind::Normal},
        kSep,
        {wxID_FILE1, "1 /tmp/checked.nsi", Kind::Normal},
        // The path's own "&" is still shown, not taken as a mnemonic.
        {wxID_FILE2, "2 /tmp/a&&b.nsi", Kind::Normal},
        {wxID_FILE3, "Nested", Kind::Normal},
    };
    EXPECT_EQ(ItemsOf(copy.get()), expected);
    EXPECT_EQ(copy->FindItem(ID_SELECT_FILES)->GetHelp(), "pick some");
    // GetItemLabelText shows the "&&" of the copied label as one "&".
    EXPECT_EQ(copy->FindItem(wxID_FILE2)->GetItemLabelText(), "2 /tmp/a&b.nsi");
}

TEST(CopyRecentFilesMenu, OfNoMenuIsEmpty)
{
    // A null source gives an empty menu rather than a null pointer.
    const std::unique_ptr<wxMenu> copy(CopyRecentFilesMenu(static_cast<const wxMenu*>(nullptr)));
    EXPECT_EQ(copy->GetMenuItemCount(), 0u);
}

namespace {

// One toolbar tool as it is compared: its id, its short help and whether it starts enabled.
struct Tool {
    int id; // wxID_SEPARATOR for a separator
    std::string tooltip;
    bool enabled;

    bool operator==(const Tool&) const = default;
};

void PrintTo(const Tool& tool, std::ostream* os)
{
    *os << "{" << tool.id << ", \"" << tool.tooltip << "\", " << tool.enabled << "}";
}

// The loop pushes this value for any separator without reading its id, so only position matters
// for separators.
const Tool kToolSep = {wxID_SEPARATOR, "", true};

} // namespace

using ToolBarTest = orvik_test::GuiTest;

TEST_F(ToolBarTest, HasItsToolsInOrder)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "toolbar");
    // The frame is the parent of the toolbar, and SetToolBar then makes it the frame's own
    // toolbar.
    wxToolBar* toolbar = BuildToolBar(frame);
    frame->SetToolBar(toolbar);

    EXPECT_EQ(toolbar->GetParent(), frame);
    EXPECT_EQ(toolbar->GetName(), wxToolBarNameStr);
    const long style = toolbar->GetWindowStyle();
    // Both the flat bit and the no-divider bit must be set; other style bits are not checked,
    // except that the bar must not be vertical.
    EXPECT_EQ(style & (wxTB_FLAT | wxTB_NODIVIDER), wxTB_FLAT | wxTB_NODIVIDER);
    EXPECT_FALSE(style & wxTB_VERTICAL);

    // Of the compile tools only Compile starts enabled; Stop Compile, Run and Compile and Run
    // start disabled.
    const std::vector<Tool> expected = {
        {wxID_NEW, "New", true},
        {ID_NEW_SCRIPT_WIZARD, "New Script Wizard", true},
        {wxID_OPEN, "Open", true},
        {wxID_SAVE, "Save", true},
        {ID_SAVE_ALL, "Save All", true},
        {wxID_CLOSE, "Close", true},
        {ID_CLOSE_ALL, "Close All", true},
        kToolSep,
        {wxID_PRINT, "Print", true},
        {wxID_PREVIEW, "Preview", true},
        kToolSep,
        {wxID_CUT, "Cut", true},
        {wxID_COPY, "Copy", true},
        {wxID_PASTE, "Paste", true},
        kToolSep,
        {wxID_UNDO, "Undo", true},
        {wxID_REDO, "Redo", true},
        kToolSep,
        {wxID_FIND, "Find", true},
        kToolSep,
        {ID_COMPILE, "Compile", true},
        {ID_STOP_COMPILE, "Stop Compile", false},
        {ID_RUN, "Run", false},
        {ID_COMPILE_AND_RUN, "Compile and Run", false},
        kToolSep,
        {ID_NSIS_HELP, "NSIS Help", true},
        {ID_ABOUT, "About Orvik", true},
    };
    std::vector<Tool> tools;
    for (size_t i = 0; i < toolbar->GetToolsCount(); ++i) {
        // Reading the tools by position checks their order, not just that they are there.
        const wxToolBarToolBase* tool = toolbar->GetToolByPos(int(i));
        if (tool->IsSeparator()) {
            tools.push_back(kToolSep);
            continue;
        }
        tools.push_back({tool->GetId(), tool->GetShortHelp().utf8_string(), tool->IsEnabled()});
        // Each tool has only a short help, is a plain button, and has a valid bitmap of the
        // toolbar's bitmap size.
        EXPECT_EQ(tool->GetLongHelp(), "") << tool->GetId();
        EXPECT_EQ(tool->GetKind(), wxITEM_NORMAL) << tool->GetId();
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << tool->GetId();
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), toolbar->GetToolBitmapSize()) << tool->GetId();
    }
    EXPECT_EQ(tools, expected);
}

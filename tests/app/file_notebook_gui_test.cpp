// The document tab bar on its own: tabs keyed by path, labels, selection
// events from real clicks, moving tabs, and tab data from another process.
#include "app/file_notebook.h"
#include "common/command_ids.h"

#include "support/gui_test.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>

#include <functional>

namespace {

class FileNotebookTest : public orvik_test::GuiTest {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxPoint(50, 50), wxSize(600, 120));
        m_tabs = new OrvikFileNotebook(m_frame, ID_FILE_NOTEBOOK, wxDefaultPosition, wxSize(-1, 30),
                                       wxCLIP_CHILDREN, "filenotebook");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tabs, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Bind(EVT_FILENOTEBOOK_TAB_SELECTED, [this](wxNotebookEvent& event) {
            m_events.push_back({event.GetSelection(), event.GetOldSelection()});
        });
        m_frame->Bind(wxEVT_MENU,
                      [this](wxCommandEvent& event) { m_commands.push_back(event.GetId()); });
        m_frame->Show();
        ASSERT_TRUE(orvik_test::WaitUntilShownAndActive(m_frame));
    }

    wxPoint TabCentre(int index) { return orvik_test::TabCentre(m_tabs, index); }

    void Click(int index, int button = wxMOUSE_BTN_LEFT)
    {
        const wxPoint point = TabCentre(index);
        ASSERT_NE(wxDefaultPosition, point);
        wxUIActionSimulator sim;
        sim.MouseMove(point);
        orvik_test::PumpEvents(50);
        sim.MouseClick(button);
        orvik_test::PumpEvents(100);
    }

    wxFrame* m_frame = nullptr;
    OrvikFileNotebook* m_tabs = nullptr;
    std::vector<std::pair<int, int>> m_events;
    std::vector<int> m_commands;
};

} // namespace

TEST_F(FileNotebookTest, OnePathOneTabWithTheModifiedMark)
{
    m_tabs->AddTab("/w/a.nsi", false);
    m_tabs->AddTab("/w/b.nsh", true);
    m_tabs->AddTab("/w/a.nsi", true);
    ASSERT_EQ(2u, m_tabs->GetPageCount());
    EXPECT_EQ("a.nsi *", m_tabs->GetPageText(0));
    EXPECT_EQ("b.nsh *", m_tabs->GetPageText(1));
    m_tabs->RelabelTab(0, false);
    EXPECT_EQ("a.nsi", m_tabs->GetPageText(0));
    // Paths differing only in case are different files here.
    m_tabs->AddTab("/w/A.nsi", false);
    EXPECT_EQ(3u, m_tabs->GetPageCount());

    EXPECT_TRUE(m_tabs->RenameTab("/w/b.nsh", "/w/c.nsh", false));
    EXPECT_EQ("c.nsh", m_tabs->GetPageText(1));
    EXPECT_FALSE(m_tabs->RenameTab("/w/missing", "/w/x", false));
    m_tabs->RemoveTab("/w/a.nsi");
    EXPECT_EQ(2u, m_tabs->GetPageCount());
    EXPECT_EQ("/w/c.nsh", m_tabs->GetTabPath(0));
    // Quiet selection sends nothing.
    EXPECT_TRUE(m_tabs->SelectTab(1, false));
    EXPECT_FALSE(m_tabs->SelectTab(-1, false));
    EXPECT_TRUE(m_events.empty());
}

TEST_F(FileNotebookTest, ClicksSendTheSelectionEvent)
{
    for (const char* path : {"/w/one.nsi", "/w/two.nsi", "/w/three.nsi"})
        m_tabs->AddTab(path, false);
    m_tabs->SelectTab(0, false);
    orvik_test::PumpEvents(50);

    // Another tab: the change, then the activation of the clicked tab.
    Click(2);
    ASSERT_TRUE(orvik_test::WaitFor([this] { return m_events.size() >= 2; }));
    ASSERT_EQ(2u, m_events.size());
    EXPECT_EQ(std::make_pair(2, 0), m_events[0]);
    EXPECT_EQ(std::make_pair(2, -1), m_events[1]);
    EXPECT_EQ(2, m_tabs->GetSelection());

    // The selected tab: one event, old selection -1.
    m_events.clear();
    Click(2);
    ASSERT_TRUE(orvik_test::WaitFor([this] { return !m_events.empty(); }));
    ASSERT_EQ(1u, m_events.size());
    EXPECT_EQ(std::make_pair(2, -1), m_events[0]);

    // A middle click closes the current document, whatever tab it is over.
    Click(0, wxMOUSE_BTN_MIDDLE);
    ASSERT_TRUE(orvik_test::WaitFor([this] { return !m_commands.empty(); }));
    EXPECT_EQ(std::vector<int>{wxID_CLOSE}, m_commands);
    EXPECT_EQ(2, m_tabs->GetSelection());
}

TEST_F(FileNotebookTest, MovingTheLastTabFirst)
{
    for (const char* path : {"/w/1.nsi", "/w/2.nsi", "/w/3.nsi"})
        m_tabs->AddTab(path, false);
    m_tabs->MovePage(2, 0);
    EXPECT_EQ("/w/3.nsi", m_tabs->GetTabPath(0));
    EXPECT_EQ("/w/1.nsi", m_tabs->GetTabPath(1));
    EXPECT_EQ("/w/2.nsi", m_tabs->GetTabPath(2));
    EXPECT_EQ("3.nsi", m_tabs->GetPageText(0));
    EXPECT_EQ(0, m_tabs->GetSelection());
    // Moving onto a place past the end lands last.
    m_tabs->MovePage(0, 7);
    EXPECT_EQ("/w/3.nsi", m_tabs->GetTabPath(2));
}

TEST_F(FileNotebookTest, DraggingATabWithThePointerMovesIt)
{
    constexpr int kBelow = -1;    // below the bar
    constexpr int kPastLast = -2; // on the tabs' row, right of the last one
    const struct {
        const char* what;
        int from;
        int onto;       // tab whose centre the drag ends at; kBelow, kPastLast
        wxPoint jitter; // added to the end point
        const char* order;
    } cases[] = {
        {"first onto last", 0, 2, wxPoint(0, 0), "231"},
        {"last onto first", 2, 0, wxPoint(0, 0), "312"},
        {"a shaky click is no drag", 1, 1, wxPoint(1, 1), "123"},
        {"dropped off the bar", 0, kBelow, wxPoint(0, 0), "123"},
        {"first past the last", 0, kPastLast, wxPoint(0, 0), "231"},
        {"middle past the last", 1, kPastLast, wxPoint(0, 3), "132"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (m_tabs->GetPageCount() > 0)
            m_tabs->RemoveTabAt(0);
        for (const char* path : {"/w/1.nsi", "/w/2.nsi", "/w/3.nsi"})
            m_tabs->AddTab(path, false);
        orvik_test::PumpEvents(50);
        const wxPoint start = TabCentre(c.from);
        ASSERT_NE(wxDefaultPosition, start);
        wxPoint end = c.onto >= 0 ? TabCentre(c.onto) : TabCentre(2) + wxPoint(150, 0);
        if (c.onto == kBelow)
            end = m_frame->ClientToScreen(wxPoint(start.x, m_frame->GetClientSize().y + 40));
        end += c.jitter;

        orvik_test::DragWithPointer(start, end);

        wxString order;
        for (const wxString& path : m_tabs->GetTabPaths())
            order += path.substr(3, 1);
        EXPECT_EQ(c.order, order);
        EXPECT_EQ(c.order, [this] {
            wxString labels;
            for (size_t i = 0; i < m_tabs->GetPageCount(); ++i)
                labels += m_tabs->GetPageText(i).substr(0, 1);
            return labels;
        }());
        // The pressed tab is the selected one, wherever it ended.
        EXPECT_EQ(wxString::Format("/w/%d.nsi", c.from + 1),
                  m_tabs->GetTabPath(m_tabs->GetSelection()));
        // The bar lets go of the pointer once the button is up.
        EXPECT_FALSE(m_tabs->HasCapture());
    }
}

TEST_F(FileNotebookTest, TheScrollArrowsAndTheWheelTurnTheTabs)
{
    // More tabs than the bar shows: it has scroll arrows at its ends.
    for (int i = 0; i < 30; ++i)
        m_tabs->AddTab(wxString::Format("/w/script number %02d.nsi", i), false);
    m_tabs->SelectTab(10, false);
    orvik_test::PumpEvents(100);
    ASSERT_EQ(wxDefaultPosition, TabCentre(29)) << "all tabs show: no arrows";
    const wxPoint shown = TabCentre(10);
    ASSERT_NE(wxDefaultPosition, shown);
    const wxRect bar = m_tabs->GetScreenRect();
    wxUIActionSimulator sim;

    struct Step {
        const char* what;
        std::function<void()> act;
        int selected;
    };
    const Step steps[] = {
        {"the forward arrow",
         [&] {
             sim.MouseMove(wxPoint(bar.GetRight() - 6, shown.y));
             orvik_test::PumpEvents(50);
             sim.MouseClick();
         },
         11},
        {"the backward arrow",
         [&] {
             sim.MouseMove(wxPoint(bar.x + 6, shown.y));
             orvik_test::PumpEvents(50);
             sim.MouseClick();
         },
         10},
        {"the wheel turned down", [&] { orvik_test::TurnWheel(TabCentre(10), -2); }, 12},
        {"the wheel turned up", [&] { orvik_test::TurnWheel(TabCentre(12), 1); }, 11},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m_events.clear();
        step.act();
        EXPECT_TRUE(orvik_test::WaitFor([&] { return m_tabs->GetSelection() == step.selected; }));
        // Each tab on the way came as a selection, as a click on it does.
        ASSERT_FALSE(m_events.empty());
        EXPECT_EQ(step.selected, m_events.back().first);
        // The tab turned to comes into sight.
        EXPECT_TRUE(
            orvik_test::WaitFor([&] { return TabCentre(step.selected) != wxDefaultPosition; }));
    }
    // The bar never takes the keyboard.
    EXPECT_FALSE(m_tabs->HasFocus());
}

TEST_F(FileNotebookTest, PopupMenuLists)
{
    std::unique_ptr<wxMenu> menu(CreateTabPopupMenu());
    std::vector<std::pair<int, wxString>> items;
    for (wxMenuItem* item : menu->GetMenuItems())
        items.push_back({item->GetId(), item->GetItemLabelText()});
    const std::vector<std::pair<int, wxString>> expected = {
        {wxID_CLOSE, "Close"},
        {wxID_SEPARATOR, ""},
        {wxID_SAVE, "Save"},
        {wxID_SAVEAS, "Save As"},
        {wxID_SEPARATOR, ""},
        {wxID_FIND, "Find"},
        {ID_REPLACE, "Replace"},
        {ID_GOTO, "Goto"},
        {ID_OPEN_CONTAINING_FOLDER, "Browse Containing Folder"},
        {wxID_SEPARATOR, ""},
        {wxID_PRINT, "Print"},
        {wxID_PREVIEW, "Print Preview"},
    };
    EXPECT_EQ(expected, items);
}

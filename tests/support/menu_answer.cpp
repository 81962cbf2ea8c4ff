/*
 * Answers a pop-up menu with keys: its open event records each item's label and enabled state,
 * starts a two-second timer and queues a first press for once the menu has the keyboard. Each tick
 * presses the prepared keys again until the menu has closed; past the scaled six-second bound the
 * test fails and the GTK menu is popped down. Prepare sets the keys before the menu opens, and
 * WaitClosed pumps events until the close event sets the flag.
 */
#include "support/menu_answer.h"

#include "support/gui_test.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace orvik_test {

MenuAnswer::MenuAnswer(wxWindow* window) : m_window(window)
{
    m_timer.Bind(wxEVT_TIMER, &MenuAnswer::OnTimer, this);
    m_window->Bind(wxEVT_MENU_OPEN, &MenuAnswer::OnOpen, this);
    m_window->Bind(wxEVT_MENU_CLOSE, &MenuAnswer::OnClose, this);
}

MenuAnswer::~MenuAnswer()
{
    m_timer.Stop();
    m_window->Unbind(wxEVT_MENU_OPEN, &MenuAnswer::OnOpen, this);
    m_window->Unbind(wxEVT_MENU_CLOSE, &MenuAnswer::OnClose, this);
}

void MenuAnswer::Prepare(std::vector<int> keys)
{
    m_keys = std::move(keys);
    m_shown.clear();
    m_closed = false;
}

bool MenuAnswer::WaitClosed(int timeout_ms, std::source_location where)
{
    return WaitUntil(
        "the pop-up menu to close", [this] { return m_closed; }, timeout_ms, [] { PumpEvents(5); },
        where);
}

void MenuAnswer::OnOpen(wxMenuEvent& event)
{
    event.Skip();
    if (!event.GetMenu())
        return;
    m_open_menu = event.GetMenu();
    for (wxMenuItem* item : m_open_menu->GetMenuItems())
        m_shown += wxString::Format("%s:%d|", item->GetItemLabelText(), item->IsEnabled());
    // Counts presses for this menu only, so the bound starts afresh for each menu.
    m_presses = 0;
    m_timer.Start(2000);
    // The first keys once the menu has the keyboard.
    m_window->CallAfter([this] {
        wxTimerEvent tick(m_timer);
        OnTimer(tick);
    });
}

void MenuAnswer::OnClose(wxMenuEvent& event)
{
    m_closed = true;
    m_open_menu = nullptr;
    event.Skip();
}

void MenuAnswer::OnTimer(wxTimerEvent&)
{
    if (m_closed || !m_open_menu) {
        m_timer.Stop();
    } else if (++m_presses * 2000 > Scaled(6000)) {
        m_timer.Stop();
        ADD_FAILURE() << "the menu did not take the keys";
        gtk_menu_popdown(GTK_MENU(m_open_menu->m_menu));
    } else {
        wxUIActionSimulator keyboard;
        for (int key : m_keys)
            keyboard.Char(key);
    }
}

} // namespace orvik_test

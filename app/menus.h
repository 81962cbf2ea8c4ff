// The menu bars of the main frame and of the child frames, and the main
// frame's toolbar.
#pragma once

#include "app/app.h"
#include "editor/child_frame.h"

#include <wx/docview.h>

class wxFrame;
class wxMenu;
class wxMenuBar;
class wxToolBar;

// The main frame's menu bar, shown while no document is open. Its "Recent
// Files..." submenu is handed back through `recent_files_menu` and, with a
// `manager`, shows the manager's recent-files list.
wxMenuBar* CreateMainMenuBar(wxMenu** recent_files_menu, wxDocManager* manager);

// A child frame's menu bar. Its "Recent Files..." submenu, made only with a
// `manager`, is a copy of `main_recent_files_menu` that then shows the
// manager's list as well; it is handed back through `child_recent_files_menu`
// (null without a manager), and must be taken off the manager's list before
// the menu bar goes.
wxMenuBar* CreateChildMenuBar(const wxMenu* main_recent_files_menu, wxDocManager* manager,
                              wxMenu** child_recent_files_menu);

// A new menu with plain copies of the items of `recent_files_menu` (which may
// be null).
wxMenu* CopyRecentFilesMenu(const wxMenu* recent_files_menu);

// A new toolbar on `frame`; the caller makes it the frame's toolbar.
wxToolBar* BuildToolBar(wxFrame* frame);

// The forms the application and the child frames call. They are inline so
// that the functions above link without the application object. The
// framework's accessor gives the same document manager as GetDocManager()
// without tying this header to the document manager's class.

inline wxMenuBar* CreateMainMenuBar(OrvikApp* app)
{
    wxMenu* recent_files_menu = nullptr;
    wxMenuBar* bar = CreateMainMenuBar(&recent_files_menu, wxDocManager::GetDocumentManager());
    app->SetRecentFilesMenu(recent_files_menu);
    return bar;
}

inline wxMenu* CopyRecentFilesMenu(OrvikApp* app)
{
    return CopyRecentFilesMenu(app ? app->GetRecentFilesMenu() : nullptr);
}

inline wxMenuBar* CreateChildMenuBar(OrvikChildFrame* frame)
{
    const OrvikApp* app = GetAppObject();
    wxMenu* recent_files_menu = nullptr;
    wxMenuBar* bar = CreateChildMenuBar(app ? app->GetRecentFilesMenu() : nullptr,
                                        wxDocManager::GetDocumentManager(), &recent_files_menu);
    frame->SetRecentFilesMenu(recent_files_menu);
    return bar;
}

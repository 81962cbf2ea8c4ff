/*
 * Builds the main and child menu bars and the main toolbar from static tables. AppendEntries turns
 * each table row into a menu item or separator, and MakeMenu wraps that in a new menu. Both menu
 * bars get a "Recent Files..." submenu. The main one starts with a "Select Files..." item, while
 * the child's copies the main one's items. Either is registered with the document manager's file
 * history when a manager is given. The toolbar is filled from its own table, with bitmaps from the
 * resources, and some tools start disabled.
 */
#include "app/menus.h"

#include "platform/compact_style.h"

#include "common/command_ids.h"
#include "resources/resources.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <span>

namespace {

// One row of a menu table. The label may carry an "&" mnemonic and a tab-separated accelerator.
struct OrvikMenuEntry {
    int id;
    const char* label;
    wxItemKind kind;
};

// Only the kind marks a separator: AppendEntries checks nothing else, so its id and label are
// never used.
const OrvikMenuEntry kSeparator = {wxID_SEPARATOR, "", wxITEM_SEPARATOR};

// Main menu bar, shown while no document is open.
const OrvikMenuEntry kMainFileMenu[] = {
    {wxID_NEW, "&New...\tCtrl-N", wxITEM_NORMAL},
    {wxID_OPEN, "&Open...\tCtrl-O", wxITEM_NORMAL},
    {ID_NEW_SCRIPT_WIZARD, "New Script Wizard", wxITEM_NORMAL},
    kSeparator,
    {ID_LOAD_SESSION, "Load File Session", wxITEM_NORMAL},
    {ID_SAVE_SESSION, "Save File Session", wxITEM_NORMAL},
    kSeparator,
    {ID_PAGE_SETUP, "Page Setup", wxITEM_NORMAL},
    kSeparator,
};
const OrvikMenuEntry kMainHelpMenu[] = {
    {ID_NSIS_HELP, "NSIS Help", wxITEM_NORMAL},
    {ID_CHECK_FOR_UPDATES, "Check for Updates", wxITEM_NORMAL},
    {ID_NSIS_UPDATE, "NSISUpdate.exe", wxITEM_NORMAL},
    kSeparator,
    {ID_SUGGESTIONS, "Suggestions", wxITEM_NORMAL},
    {ID_ABOUT, "&About Orvik", wxITEM_NORMAL},
};

// Child frames' menu bar.
const OrvikMenuEntry kChildFileMenu[] = {
    {wxID_NEW, "&New...\tCtrl-N", wxITEM_NORMAL},
    {wxID_OPEN, "&Open...\tCtrl-O", wxITEM_NORMAL},
    {ID_NEW_SCRIPT_WIZARD, "New Script Wizard", wxITEM_NORMAL},
    {wxID_SAVE, "&Save\tCtrl-S", wxITEM_NORMAL},
    {wxID_SAVEAS, "Save &As...\tCtrl+Shift+S", wxITEM_NORMAL},
    {ID_SAVE_ALL, "Save All", wxITEM_NORMAL},
    {wxID_CLOSE, "&Close", wxITEM_NORMAL},
    {ID_CLOSE_ALL, "Close All", wxITEM_NORMAL},
    kSeparator,
    {ID_LOAD_SESSION, "Load File Session", wxITEM_NORMAL},
    {ID_SAVE_SESSION, "Save File Session", wxITEM_NORMAL},
    kSeparator,
    {ID_PAGE_SETUP, "Page Setup", wxITEM_NORMAL},
    {wxID_PRINT, "Print", wxITEM_NORMAL},
    {wxID_PREVIEW, "Print Preview", wxITEM_NORMAL},
    {ID_EXPORT_HTML, "Export as HTML", wxITEM_NORMAL},
    kSeparator,
};
const OrvikMenuEntry kChildEditMenu[] = {
    {wxID_UNDO, "&Undo\tCtrl+Z", wxITEM_NORMAL},
    {wxID_REDO, "&Redo\tCtrl+Y", wxITEM_NORMAL},
    kSeparator,
    {wxID_CUT, "Cut\tCtrl+X", wxITEM_NORMAL},
    {wxID_COPY, "Copy\tCtrl+C", wxITEM_NORMAL},
    {wxID_PASTE, "Paste\tCtrl+V", wxITEM_NORMAL},
    {wxID_CLEAR, "Delete", wxITEM_NORMAL},
    {wxID_SELECTALL, "Select All\tCtrl+A", wxITEM_NORMAL},
    kSeparator,
    {wxID_FIND, "Find\tCtrl+F", wxITEM_NORMAL},
    {ID_FIND_NEXT, "Find Next\tF3", wxITEM_NORMAL},
    {ID_REPLACE, "Replace\tCtrl+H", wxITEM_NORMAL},
    {ID_GOTO, "Goto\tCtrl+G", wxITEM_NORMAL},
    {ID_OPEN_CONTAINING_FOLDER, "Open Containing Folder", wxITEM_NORMAL},
    kSeparator,
    {ID_BLOCK_COMMENT, "Block Comment\tCtrl+Q", wxITEM_NORMAL},
    {ID_SHOW_CALLTIP, "Show Calltip\tCtrl+Shift+Space", wxITEM_NORMAL},
};
// "&&" shows a single ampersand in the menu, since a lone "&" would mark a mnemonic.
const OrvikMenuEntry kChildViewMenu[] = {
    {ID_EXPAND_FOLDS, "Expand Folds", wxITEM_NORMAL},
    {ID_COLLAPSE_FOLDS, "Collapse Folds", wxITEM_NORMAL},
    {ID_COLLAPSE_SECTIONS_FUNCTIONS, "Collapse Sections && Functions only", wxITEM_NORMAL},
    {ID_REFRESH_FS_VIEW, "Refresh F/S View", wxITEM_NORMAL},
    kSeparator,
    {ID_WORD_WRAP, "Word wrap", wxITEM_CHECK},
    kSeparator,
};
const OrvikMenuEntry kChildToolsMenu[] = {
    {ID_PREFERENCES, "Preferences...", wxITEM_NORMAL},
    kSeparator,
    {ID_COMPILE, "Compile", wxITEM_NORMAL},
    {ID_STOP_COMPILE, "Stop Compile", wxITEM_NORMAL},
    {ID_RUN, "Run", wxITEM_NORMAL},
    {ID_COMPILE_AND_RUN, "Compile and Run", wxITEM_NORMAL},
    kSeparator,
    {ID_RUN_ARGUMENTS, "Run Arguments", wxITEM_NORMAL},
};
const OrvikMenuEntry kChildHelpMenu[] = {
    {ID_NSIS_HELP, "NSIS Help", wxITEM_NORMAL},
    {ID_CHECK_FOR_UPDATES, "Check for Updates", wxITEM_NORMAL},
    {ID_NSIS_UPDATE, "NSISUpdate.exe", wxITEM_NORMAL},
    kSeparator,
    {ID_SUGGESTIONS, "Request Features", wxITEM_NORMAL},
    {ID_ABOUT, "&About", wxITEM_NORMAL},
};

// Both menu bars.
const OrvikMenuEntry kExitEntries[] = {
    {wxID_EXIT, "E&xit\tAlt-X", wxITEM_NORMAL},
};
// Check items that end both View menus. In the main bar they are the whole View menu; in the child
// bar they follow kChildViewMenu.
const OrvikMenuEntry kPaneEntries[] = {
    {ID_VIEW_TOOLBAR, "Toolbar", wxITEM_CHECK},
    {ID_VIEW_FILE_TOOLBAR, "File Toolbar", wxITEM_CHECK},
    {ID_VIEW_DESIGN_PLATE, "Design Plate", wxITEM_CHECK},
    {ID_VIEW_COMPILE_PLATE, "Compile Plate", wxITEM_CHECK},
};
const OrvikMenuEntry kToolsEntries[] = {
    {ID_PREFERENCES, "Preferences...", wxITEM_NORMAL},
};

// One toolbar button. The resource name goes to LoadResourceBitmap, and a false enabled disables
// the tool once it is added.
struct OrvikToolEntry {
    int id; // wxID_SEPARATOR for a separator
    const char* resource;
    const char* tooltip;
    bool enabled;
};

// Table order is toolbar order; each separator row becomes one gap.
const OrvikToolEntry kTools[] = {
    {wxID_NEW, "ICON_NEW", "New", true},
    {ID_NEW_SCRIPT_WIZARD, "ICON_WIZARD", "New Script Wizard", true},
    {wxID_OPEN, "ICON_OPEN", "Open", true},
    {wxID_SAVE, "ICON_SAVE", "Save", true},
    {ID_SAVE_ALL, "ICON_SAVEALL", "Save All", true},
    {wxID_CLOSE, "ICON_CLOSE", "Close", true},
    {ID_CLOSE_ALL, "ICON_CLOSEALL", "Close All", true},
    {wxID_SEPARATOR, nullptr, nullptr, true},
    {wxID_PRINT, "ICON_PRINT", "Print", true},
    {wxID_PREVIEW, "ICON_PREVIEW", "Preview", true},
    {wxID_SEPARATOR, nullptr, nullptr, true},
    {wxID_CUT, "ICON_CUT", "Cut", true},
    {wxID_COPY, "ICON_COPY", "Copy", true},
    {wxID_PASTE, "ICON_PASTE", "Paste", true},
    {wxID_SEPARATOR, nullptr, nullptr, true},
    {wxID_UNDO, "ICON_UNDO", "Undo", true},
    {wxID_REDO, "ICON_REDO", "Redo", true},
    {wxID_SEPARATOR, nullptr, nullptr, true},
    {wxID_FIND, "ICON_FIND", "Find", true},
    {wxID_SEPARATOR, nullptr, nullptr, true},
    {ID_COMPILE, "ICON_BUILD", "Compile", true},
    // Nothing to stop or run until a compile has started or made an installer.
    {ID_STOP_COMPILE, "ICON_STOP", "Stop Compile", false},
    {ID_RUN, "ICON_WALK", "Run", false},
    {ID_COMPILE_AND_RUN, "ICON_BUILDANDRUN", "Compile and Run", false},
    {wxID_SEPARATOR, nullptr, nullptr, true},
    {ID_NSIS_HELP, "ICON_BOOKS", "NSIS Help", true},
    {ID_ABOUT, "ICON_QUESTION", "About Orvik", true},
};

// The size GTK gives toolbar icons; our drawings come in it.
const wxSize kToolBitmapSize(16, 16);

// Every non-separator is appended with an empty help string and the entry's kind, which is what
// makes the wxITEM_CHECK rows checkable.
void AppendEntries(wxMenu* menu, std::span<const OrvikMenuEntry> entries)
{
    for (const OrvikMenuEntry& entry : entries) {
        if (entry.kind == wxITEM_SEPARATOR)
            menu->AppendSeparator();
        else
            menu->Append(entry.id, entry.label, wxEmptyString, entry.kind);
    }
}

// The new menu belongs to the caller until it is appended to a menu bar, which then owns it.
wxMenu* MakeMenu(std::span<const OrvikMenuEntry> entries)
{
    auto* menu = new wxMenu;
    AppendEntries(menu, entries);
    return menu;
}

} // namespace

// The submenu is created here so it can be handed back and registered with the manager before the
// bar is returned. Both pointer arguments may be null.
wxMenuBar* CreateMainMenuBar(wxMenu** recent_files_menu, wxDocManager* manager)
{
    wxMenu* file_menu = MakeMenu(kMainFileMenu);
    auto* recent_menu = new wxMenu;
    recent_menu->Append(ID_SELECT_FILES, "Select Files...");
    file_menu->Append(ID_RECENT_FILES, "Recent Files...", recent_menu);
    // A null out-pointer just skips handing the submenu back.
    if (recent_files_menu)
        *recent_files_menu = recent_menu;
    if (manager)
        manager->FileHistoryUseMenu(recent_menu);
    file_menu->AppendSeparator();
    AppendEntries(file_menu, kExitEntries);

    auto* bar = new wxMenuBar;
    bar->Append(file_menu, "&File");
    bar->Append(MakeMenu(kPaneEntries), "&View");
    bar->Append(MakeMenu(kToolsEntries), "&Tools");
    bar->Append(MakeMenu(kMainHelpMenu), "&Help");
    return bar;
}

// Without a manager there is no recent-files submenu and no separator before Exit, and the
// out-pointer is set to null.
wxMenuBar* CreateChildMenuBar(const wxMenu* main_recent_files_menu, wxDocManager* manager,
                              wxMenu** child_recent_files_menu)
{
    wxMenu* file_menu = MakeMenu(kChildFileMenu);
    wxMenu* recent_menu = nullptr;
    if (manager) {
        // The copy repeats the main submenu's items, including "Select Files..." and any history
        // entries already shown. The manager is then told to keep this menu in step as well.
        recent_menu = CopyRecentFilesMenu(main_recent_files_menu);
        file_menu->Append(ID_RECENT_FILES, "Recent Files...", recent_menu);
        manager->FileHistoryUseMenu(recent_menu);
        file_menu->AppendSeparator();
    }
    if (child_recent_files_menu)
        *child_recent_files_menu = recent_menu;
    AppendEntries(file_menu, kExitEntries);

    wxMenu* view_menu = MakeMenu(kChildViewMenu);
    AppendEntries(view_menu, kPaneEntries);

    wxMenu* tools_menu = MakeMenu(kChildToolsMenu);
    // Only Run starts disabled here; the other compile and run items are left enabled.
    tools_menu->Enable(ID_RUN, false);

    auto* bar = new wxMenuBar;
    bar->Append(file_menu, "&File");
    bar->Append(MakeMenu(kChildEditMenu), "&Edit");
    bar->Append(view_menu, "&View");
    bar->Append(tools_menu, "&Tools");
    bar->Append(MakeMenu(kChildHelpMenu), "&Help");
    return bar;
}

// A null source gives an empty menu rather than null, so callers can always append the result.
wxMenu* CopyRecentFilesMenu(const wxMenu* recent_files_menu)
{
    auto* copy = new wxMenu;
    if (!recent_files_menu)
        return copy;
    for (const wxMenuItem* item : recent_files_menu->GetMenuItems()) {
        if (item->IsSeparator()) {
            copy->AppendSeparator();
            continue;
        }
        // Only the mnemonic marks go: an "&" of the text itself, as in a
        // file's path, has to stay visible.
        wxString label = item->GetItemLabelText();
        // GetItemLabelText drops the mnemonic marks, so the label is re-escaped. A stored
        // "/tmp/a&&b" reads as "/tmp/a&b", becomes "/tmp/a&&b" again, and shows "/tmp/a&b".
        label.Replace("&", "&&");
        // Ids are kept, so the copied items fire the same commands as the originals; check and
        // radio kinds become plain items.
        copy->Append(item->GetId(), label, item->GetHelp(), wxITEM_NORMAL);
    }
    return copy;
}

wxToolBar* BuildToolBar(wxFrame* frame)
{
    auto* toolbar = new wxToolBar(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTB_FLAT | wxTB_NODIVIDER | wxTB_HORIZONTAL, wxToolBarNameStr);
    MakeToolBarCompact(toolbar);
    // Set before any tool is added, so every tool is laid out at 16 by 16.
    toolbar->SetToolBitmapSize(kToolBitmapSize);
    for (const OrvikToolEntry& tool : kTools) {
        if (tool.id == wxID_SEPARATOR) {
            toolbar->AddSeparator();
            continue;
        }
        // No label text and no separate disabled image are given; the tooltip is the only text
        // shown.
        toolbar->AddTool(tool.id, wxEmptyString, LoadResourceBitmap(tool.resource, kToolBitmapSize),
                         wxNullBitmap, wxITEM_NORMAL, tool.tooltip, wxEmptyString);
        if (!tool.enabled)
            toolbar->EnableTool(tool.id, false);
    }
    // The tools only take their places on the bar once Realize has run after the last one is
    // added.
    toolbar->Realize();
    return toolbar;
}

// The Design Plate: the left pane with the About, Functions and View pages.
#pragma once

#include <wx/arrstr.h>
#include <wx/notebook.h>
#include <wx/weakref.h>

#include <functional>
#include <set>

class wxHelpEvent;
class wxIdleEvent;
class wxListEvent;
class wxPanel;
class OrvikDocManager;
class OrvikFunctionList;
class OrvikFunctionTips;
class OrvikTextEditCtrl;
class OrvikTreePanel;

// Window ids on the plate's pages; the close crosses of all pages share one.
enum {
    ID_PLATE_FUNCTION_LIST = 3,
    ID_PLATE_FUNCTION_TIPS = 5,
    ID_PLATE_README = 6,
    ID_PLATE_CREDITS = 7,
    ID_PLATE_HISTORY = 8,
    ID_PLATE_LICENSE = 9,
    ID_PLATE_CLOSE = 11,
    ID_PLATE_SECTION_TREE = 12,
};

// The plate's pages, in order.
enum { kPlateAboutPage = 0, kPlateFunctionsPage = 1, kPlateViewPage = 2 };

class OrvikDesignPlate : public wxNotebook {
public:
    // The plate works on the documents of `docs`; its close cross calls
    // `hide`.
    OrvikDesignPlate(wxWindow* parent, OrvikDocManager* docs, std::function<void()> hide,
                     wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                     const wxString& name);

    void ShowAboutPage();

    // Refills the functions list with these commands, leaving out a few,
    // sorted by name without regard to case.
    bool FillFunctionList(const wxArrayString& names);
    // The list's column spans the plate, less room for the scroll bar.
    void FitFunctionColumn();
    // The list, made with its page if that was never shown.
    OrvikFunctionList* GetFunctionList();

    // Opens one of the program's text files ("Readme.txt", ...) from the
    // install folder as a document.
    void OpenTextFile(const wxString& name);

    // While suspended, the Function/Section view is not refreshed: from the
    // frame's construction to the end of start-up, and from the start of
    // shut-down.
    void SetUpdatesSuspended(bool suspended) { m_updates_suspended = suspended; }
    bool AreUpdatesSuspended() const { return m_updates_suspended; }

    // Brings the outline of the editor (none: the current view's) nearer to
    // its text: what is left of a large script follows in idle time. Runs
    // only while the View page is selected; unforced, the tree waits while
    // the script ends inside a block being typed; forced, the whole script is
    // read again.
    void UpdateSectionView(OrvikTextEditCtrl* editor, bool force);
    // Makes the editor's outline the visible one; none hides the one shown.
    void ShowSectionTree(OrvikTextEditCtrl* editor);
    OrvikTextEditCtrl* GetShownEditor() const { return m_shown_editor; }
    // The child frame calls this as its editor goes away.
    void ClearShownEditor() { m_shown_editor = nullptr; }
    // The panel the outline trees sit on, made with its page if that was
    // never shown.
    OrvikTreePanel* GetTreePanel();

protected:
    int DoSetSelection(size_t page, int flags) override;

private:
    OrvikDocManager* m_docs;
    std::function<void()> m_hide;
    // Makes the controls of a page not made yet.
    void BuildPage(size_t index);
    void BuildAboutPage(wxPanel* page);
    void BuildFunctionsPage(wxPanel* page);
    void BuildViewPage(wxPanel* page);

    void OnPageChanging(wxBookCtrlEvent& event);
    void OnHelp(wxHelpEvent& event);
    void OnListBeginDrag(wxListEvent& event);
    void OnCredits(wxCommandEvent& event);
    void OnReadme(wxCommandEvent& event);
    void OnHistory(wxCommandEvent& event);
    void OnLicense(wxCommandEvent& event);
    void OnClosePlate(wxCommandEvent& event);
    void OnFunctionTips(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnListItemActivated(wxListEvent& event);
    void OnTreeItemActivated(wxCommandEvent& event);
    void OnIdle(wxIdleEvent& event);

    // The text of the list's first selected item, "" when none is.
    wxString GetSelectedFunction() const;

    std::set<size_t> m_built_pages;
    // The commands the list shows, kept for a list not made yet.
    wxArrayString m_function_names;
    OrvikFunctionList* m_function_list = nullptr;
    bool m_updates_suspended = true;
    wxWeakRef<OrvikTextEditCtrl> m_shown_editor;
    OrvikTreePanel* m_tree_panel = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The path of a text file of the program: in the install folder, or in the
// current working folder when the install folder does not exist.
wxString PlateTextFilePath(const wxString& install_folder, const wxString& name);

// The "Function Tips" window while it is open, else null.
OrvikFunctionTips* GetFunctionTipsWindow();

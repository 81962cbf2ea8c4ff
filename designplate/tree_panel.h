// The View page's Function/Section outlines: one per editor, all of them
// children of one panel, where only the current editor's outline is shown.
#pragma once

#include "designplate/section_outline.h"

#include <wx/panel.h>
#include <wx/window.h>

#include <memory>
#include <vector>

class wxImageList;
class wxStyledTextCtrl;
class wxStyledTextEvent;
class OrvikDocManager;
class OrvikOutlineUpdater;

// The container of every editor's outline; the outlines always fill it.
class OrvikTreePanel : public wxPanel {
public:
    OrvikTreePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name);

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The outline of one editor, drawn as a tree whose blocks are all expanded;
// the editor owns it. It follows the editor's changes from its creation on.
// Only the rows in view are drawn, so a script of any size costs a paint no
// more than a short one; a change repaints the rows only where it shows.
// A double click on a row sends wxEVT_LISTBOX_DCLICK with the row's number.
class OrvikSectionTree : public wxWindow {
public:
    OrvikSectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name, wxStyledTextCtrl* editor);
    ~OrvikSectionTree() override;

    // Brings the outline a step nearer to the text (see OrvikOutlineUpdater).
    void UpdateOutline(bool force);
    // Whether the outline still has work to do before it shows the text.
    bool HasPendingWork() const;
    // Whether the outline's entries follow the text as it is now.
    bool IsCurrent() const;
    // The editor counts the loads of its file, which replace the text
    // without change notifications; a new count starts the outline over.
    void NoteLoadCount(unsigned count);

    const OrvikOutlineModel& GetModel() const;
    const std::vector<OrvikOutlineRow>& GetRows() const { return GetModel().GetRows(); }
    // The marked row, -1 for none.
    int GetSelection() const { return m_selection; }
    int GetFirstVisibleRow() const { return m_first_row; }
    // Where a row stands in the window's client area (it may lie outside).
    wxRect GetRowRect(int row) const;
    // The row at a point of the client area, -1 for none.
    int HitTest(const wxPoint& point) const;
    int GetRowHeight() const { return m_row_height; }

    bool AcceptsFocus() const override { return false; }

private:
    // The rows that fit the client area.
    int RowsPerPage() const;
    void ScrollToRow(int row);
    void UpdateScrollbar();
    void OnRowsChanged(const OrvikRowChange& change);
    // For each level up to `levels`, the level of the first row from `row`
    // on that stands at that level or nearer the top (-1 for none): whether
    // the lines of the blocks drawn above `row` go on below it.
    std::vector<int> LevelsFrom(int row, int levels) const;

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    // The keyboard stays with the editor.
    void OnSetFocus(wxFocusEvent& event);
    void OnEditorModified(wxStyledTextEvent& event);

    std::unique_ptr<OrvikOutlineUpdater> m_updater;
    // The documents of the script the outline shows; the keyboard goes back
    // to their current editor.
    OrvikDocManager* m_docs = nullptr;
    std::unique_ptr<wxImageList> m_images;
    unsigned m_load_count = 0;
    int m_row_height = 20;
    int m_first_row = 0;
    int m_selection = -1;
    int m_wheel_rotation = 0;
    // What the last paint took for the rows below the ones in view.
    std::vector<int> m_drawn_below;

    wxDECLARE_EVENT_TABLE();
};

// The outline's view of an editor's lines, for one walk: the text must not
// change while it is used.
class OrvikEditorOutlineLines : public OrvikOutlineLines {
public:
    explicit OrvikEditorOutlineLines(wxStyledTextCtrl* editor) : m_editor(editor) {}

    int GetLineCount() const override;
    int GetFoldLevel(int line) const override;
    wxString GetLineText(int line) const override;
    std::string_view GetLineBytes(int line) const override;
    int GetStyle(int line, int column) const override;
    OrvikFoldSettings GetFoldSettings() const override;

private:
    wxStyledTextCtrl* m_editor;
    mutable const char* m_text = nullptr;
    mutable int m_text_start = 0;
    mutable int m_bytes_line = -2;
    mutable int m_bytes_end = 0;
};

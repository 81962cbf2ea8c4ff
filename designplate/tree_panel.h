// The View page's Function/Section trees: one tree per editor, all of them
// children of one panel, where only the current editor's tree is shown.
#pragma once

#include "designplate/section_outline.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>

class wxStyledTextCtrl;
class wxStyledTextEvent;
class OrvikOutlineUpdater;

// The container of every editor's tree; the trees always fill it.
class OrvikTreePanel : public wxPanel {
public:
    OrvikTreePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name);

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The outline of one editor; the editor owns it. It follows the editor's
// changes from its creation on.
class OrvikSectionTree : public wxTreeCtrl {
public:
    OrvikSectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name, wxStyledTextCtrl* editor);
    ~OrvikSectionTree() override;

    // Brings the outline a step nearer to the text (see OrvikOutlineUpdater).
    void UpdateOutline(bool force);
    // Whether the outline still has work to do before it shows the text.
    bool HasPendingWork() const;
    // The editor counts the loads of its file, which replace the text
    // without change notifications; a new count starts the outline over.
    void NoteLoadCount(unsigned count);

private:
    // The keyboard stays with the editor.
    void OnSetFocus(wxFocusEvent& event);
    void OnEditorModified(wxStyledTextEvent& event);

    std::unique_ptr<OrvikOutlineUpdater> m_updater;
    unsigned m_load_count = 0;

    wxDECLARE_EVENT_TABLE();
};

// The 0-based fold-header line an outline item stands for.
class OrvikSectionItemData : public wxTreeItemData {
public:
    explicit OrvikSectionItemData(int line) : m_line(line) {}
    int GetLine() const { return m_line; }
    void SetLine(int line) { m_line = line; }

private:
    int m_line;
};

// The outline's view of a tree control. Children are visited through the
// control's child iteration, which is cheap only forwards, so the last place
// visited is remembered.
class OrvikSectionTreeItems : public OrvikOutlineTree {
public:
    explicit OrvikSectionTreeItems(wxTreeCtrl* tree) : m_tree(tree) {}
    // Thaws the tree if a change froze it.
    ~OrvikSectionTreeItems() override;
    OrvikSectionTreeItems(const OrvikSectionTreeItems&) = delete;
    OrvikSectionTreeItems& operator=(const OrvikSectionTreeItems&) = delete;

    std::size_t GetChildCount(Item parent) override;
    Item GetChild(Item parent, std::size_t index) override;
    Item InsertItem(Item parent, std::size_t index, const wxString& text, int image,
                    int line) override;
    wxString GetItemText(Item item) override;
    void SetItemText(Item item, const wxString& text) override;
    int GetItemImage(Item item) override;
    void SetItemImage(Item item, int image) override;
    int GetItemLine(Item item) override;
    void SetItemLine(Item item, int line) override;
    bool IsExpanded(Item item) override;
    void Expand(Item item) override;
    void DeleteChildren(Item parent, std::size_t from, std::size_t to) override;

private:
    // The first change freezes the tree: it lays out its items once, after
    // the last change, and is not repainted when nothing changed.
    void BeforeChange();

    wxTreeCtrl* m_tree;
    bool m_frozen = false;
    Item m_visit_parent = nullptr;
    std::size_t m_visit_index = 0;
    wxTreeItemIdValue m_visit_cookie = nullptr;
    Item m_visit_item = nullptr;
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

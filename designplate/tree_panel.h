// The View page's Function/Section trees: one tree per editor, all of them
// children of one panel, where only the current editor's tree is shown.
#pragma once

#include "designplate/section_outline.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

class wxStyledTextCtrl;

// The container of every editor's tree; the trees always fill it.
class OrvikTreePanel : public wxPanel {
public:
    OrvikTreePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                   long style, const wxString& name);

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The outline of one editor; the editor owns it.
class OrvikSectionTree : public wxTreeCtrl {
public:
    OrvikSectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style, const wxString& name);

private:
    // The keyboard stays with the editor.
    void OnSetFocus(wxFocusEvent& event);

    wxDECLARE_EVENT_TABLE();
};

// The 0-based fold-header line an outline item stands for.
class OrvikSectionItemData : public wxTreeItemData {
public:
    explicit OrvikSectionItemData(int line) : m_line(line) {}
    int GetLine() const { return m_line; }

private:
    int m_line;
};

// The outline walk's view of a tree control.
class OrvikSectionTreeItems : public OrvikOutlineTree {
public:
    explicit OrvikSectionTreeItems(wxTreeCtrl* tree) : m_tree(tree) {}

    Item GetFirstChild(Item parent) override;
    Item GetNextSibling(Item item) override;
    bool HasChildren(Item item) override;
    Item AppendItem(Item parent, const wxString& text, int image, int line) override;
    wxString GetItemText(Item item) override;
    void SetItemText(Item item, const wxString& text) override;
    int GetItemImage(Item item) override;
    void SetItemImage(Item item, int image) override;
    int GetItemLine(Item item) override;
    void SetItemLine(Item item, int line) override;
    bool IsExpanded(Item item) override;
    void Expand(Item item) override;
    void Delete(Item item) override;
    void DeleteChildren(Item item) override;

private:
    wxTreeCtrl* m_tree;
};

// The outline walk's view of an editor's lines.
class OrvikEditorOutlineLines : public OrvikOutlineLines {
public:
    explicit OrvikEditorOutlineLines(wxStyledTextCtrl* editor) : m_editor(editor) {}

    int GetLineCount() const override;
    int GetFoldLevel(int line) const override;
    wxString GetLineText(int line) const override;

private:
    wxStyledTextCtrl* m_editor;
};

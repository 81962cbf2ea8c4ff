#include "designplate/tree_panel.h"

#include "app/app.h"
#include "app/frame.h"
#include "resources/resources.h"

#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <memory>

namespace {

// The bitmap resources of the outline's images, in image-list order.
const char* const kOutlineImageNames[kOutlineImageCount] = {
    "ICON_SECTION", "ICON_FUNCTION", "ICON_MACRO",        "ICON_DEFINE",       "ICON_ELSE",
    "ICON_IFDEF",   "ICON_IFNDEF",   "ICON_BLOCKCOMMENT", "ICON_SECTIONGROUP", "ICON_PAGEEX"};

// A stand-in for an image the resources lack: a coloured tile with a letter,
// so the kinds stay apart.
wxBitmap DrawStandInImage(int image)
{
    static const struct {
        char letter;
        unsigned char r, g, b;
    } kLooks[kOutlineImageCount] = {{'S', 0x2A, 0x5D, 0xB0}, {'F', 0x2E, 0x8B, 0x3A},
                                    {'M', 0x7A, 0x3E, 0xA8}, {'D', 0xD0, 0x7A, 0x10},
                                    {'E', 0x70, 0x70, 0x70}, {'I', 0x1A, 0x8A, 0x8A},
                                    {'N', 0x8A, 0x5A, 0x2A}, {'C', 0x50, 0x50, 0x50},
                                    {'G', 0x1E, 0x3A, 0x78}, {'P', 0xB0, 0x30, 0x30}};
    const auto& look = kLooks[image];
    wxImage tile(16, 16);
    tile.InitAlpha();
    std::fill_n(tile.GetAlpha(), 16 * 16, static_cast<unsigned char>(0));
    {
        // Drawn with transparency, so antialiased edges blend with whatever
        // the tree shows behind them.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(tile));
        if (gc) {
            const wxColour colour(look.r, look.g, look.b);
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(colour));
            gc->DrawRoundedRectangle(1, 1, 14, 14, 3);
            gc->SetFont(wxFontInfo(wxSize(0, 10)).Bold().Family(wxFONTFAMILY_SWISS), *wxWHITE);
            const wxString letter(look.letter);
            double width = 0;
            double height = 0;
            gc->GetTextExtent(letter, &width, &height);
            gc->DrawText(letter, (16 - width) / 2, (16 - height) / 2);
        }
    }
    return wxBitmap(tile);
}

wxTreeItemId ToId(OrvikOutlineTree::Item item)
{
    return wxTreeItemId(item);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikTreePanel, wxPanel)
    EVT_SIZE(OrvikTreePanel::OnSize)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(OrvikSectionTree, wxTreeCtrl)
    EVT_SET_FOCUS(OrvikSectionTree::OnSetFocus)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikTreePanel::OrvikTreePanel(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name)
{
}

void OrvikTreePanel::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    for (wxWindow* child : GetChildren())
        child->SetSize(size);
    event.Skip();
}

OrvikSectionTree::OrvikSectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, name)
{
    auto* images = new wxImageList(16, 16, true, kOutlineImageCount);
    for (int image = 0; image < kOutlineImageCount; ++image) {
        wxBitmap bitmap = LoadResourceBitmap(kOutlineImageNames[image], wxSize(16, 16));
        if (!bitmap.IsOk())
            bitmap = DrawStandInImage(image);
        images->Add(bitmap);
    }
    AssignImageList(images);
}

void OrvikSectionTree::OnSetFocus(wxFocusEvent& event)
{
    if (OrvikFrame* frame = GetMainFrame())
        frame->FocusCurrentEditor();
    event.Skip();
}

// --- The walk's view of a tree control ----------------------------------------

OrvikOutlineTree::Item OrvikSectionTreeItems::GetFirstChild(Item parent)
{
    wxTreeItemIdValue cookie;
    return m_tree->GetFirstChild(ToId(parent), cookie).GetID();
}

OrvikOutlineTree::Item OrvikSectionTreeItems::GetNextSibling(Item item)
{
    return m_tree->GetNextSibling(ToId(item)).GetID();
}

bool OrvikSectionTreeItems::HasChildren(Item item)
{
    return m_tree->ItemHasChildren(ToId(item));
}

OrvikOutlineTree::Item OrvikSectionTreeItems::AppendItem(Item parent, const wxString& text,
                                                         int image, int line)
{
    return m_tree->AppendItem(ToId(parent), text, image, image, new OrvikSectionItemData(line))
        .GetID();
}

wxString OrvikSectionTreeItems::GetItemText(Item item)
{
    return m_tree->GetItemText(ToId(item));
}

void OrvikSectionTreeItems::SetItemText(Item item, const wxString& text)
{
    m_tree->SetItemText(ToId(item), text);
}

int OrvikSectionTreeItems::GetItemImage(Item item)
{
    return m_tree->GetItemImage(ToId(item));
}

void OrvikSectionTreeItems::SetItemImage(Item item, int image)
{
    m_tree->SetItemImage(ToId(item), image, wxTreeItemIcon_Normal);
    m_tree->SetItemImage(ToId(item), image, wxTreeItemIcon_Selected);
}

int OrvikSectionTreeItems::GetItemLine(Item item)
{
    const auto* data = static_cast<OrvikSectionItemData*>(m_tree->GetItemData(ToId(item)));
    return data ? data->GetLine() : -1;
}

void OrvikSectionTreeItems::SetItemLine(Item item, int line)
{
    // The tree deletes an item's data only with the item.
    delete m_tree->GetItemData(ToId(item));
    m_tree->SetItemData(ToId(item), new OrvikSectionItemData(line));
}

bool OrvikSectionTreeItems::IsExpanded(Item item)
{
    return m_tree->IsExpanded(ToId(item));
}

void OrvikSectionTreeItems::Expand(Item item)
{
    m_tree->Expand(ToId(item));
}

void OrvikSectionTreeItems::Delete(Item item)
{
    m_tree->Delete(ToId(item));
}

void OrvikSectionTreeItems::DeleteChildren(Item item)
{
    m_tree->DeleteChildren(ToId(item));
}

// --- The walk's view of an editor ----------------------------------------------

int OrvikEditorOutlineLines::GetLineCount() const
{
    return m_editor->GetLineCount();
}

int OrvikEditorOutlineLines::GetFoldLevel(int line) const
{
    return m_editor->GetFoldLevel(line);
}

wxString OrvikEditorOutlineLines::GetLineText(int line) const
{
    return m_editor->GetLine(line);
}

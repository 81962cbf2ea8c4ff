#include "designplate/tree_panel.h"

#include "designplate/outline_updater.h"

#include "app/app.h"
#include "app/frame.h"
#include "resources/resources.h"

#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/stc/stc.h>

#include <algorithm>
#include <memory>
#include <vector>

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
                                   const wxSize& size, long style, const wxString& name,
                                   wxStyledTextCtrl* editor)
    : wxTreeCtrl(parent, id, pos, size, style, wxDefaultValidator, name),
      m_updater(std::make_unique<OrvikOutlineUpdater>(editor, this))
{
    auto* images = new wxImageList(16, 16, true, kOutlineImageCount);
    for (int image = 0; image < kOutlineImageCount; ++image) {
        wxBitmap bitmap = LoadResourceBitmap(kOutlineImageNames[image], wxSize(16, 16));
        if (!bitmap.IsOk())
            bitmap = DrawStandInImage(image);
        images->Add(bitmap);
    }
    AssignImageList(images);
    AddRoot("root");
    // Unbound by the framework when the tree goes first.
    editor->Bind(wxEVT_STC_MODIFIED, &OrvikSectionTree::OnEditorModified, this);
}

OrvikSectionTree::~OrvikSectionTree() = default;

void OrvikSectionTree::UpdateOutline(bool force)
{
    m_updater->Step(force);
}

bool OrvikSectionTree::HasPendingWork() const
{
    return m_updater->HasPendingWork();
}

void OrvikSectionTree::NoteLoadCount(unsigned count)
{
    if (count == m_load_count)
        return;
    m_load_count = count;
    m_updater->Restart();
}

void OrvikSectionTree::OnEditorModified(wxStyledTextEvent& event)
{
    m_updater->OnModified(event);
    event.Skip();
}

void OrvikSectionTree::OnSetFocus(wxFocusEvent& event)
{
    if (OrvikFrame* frame = GetMainFrame())
        frame->FocusCurrentEditor();
    event.Skip();
}

// --- The outline's view of a tree control ---------------------------------------

OrvikSectionTreeItems::~OrvikSectionTreeItems()
{
    if (m_frozen)
        m_tree->Thaw();
}

void OrvikSectionTreeItems::BeforeChange()
{
    if (!m_frozen) {
        m_tree->Freeze();
        m_frozen = true;
    }
}

std::size_t OrvikSectionTreeItems::GetChildCount(Item parent)
{
    return m_tree->GetChildrenCount(ToId(parent), false);
}

OrvikOutlineTree::Item OrvikSectionTreeItems::GetChild(Item parent, std::size_t index)
{
    if (parent != m_visit_parent || !m_visit_item || index < m_visit_index) {
        m_visit_parent = parent;
        m_visit_index = 0;
        m_visit_item = m_tree->GetFirstChild(ToId(parent), m_visit_cookie).GetID();
    }
    while (m_visit_item && m_visit_index < index) {
        m_visit_item = m_tree->GetNextChild(ToId(parent), m_visit_cookie).GetID();
        ++m_visit_index;
    }
    return m_visit_item;
}

OrvikOutlineTree::Item OrvikSectionTreeItems::InsertItem(Item parent, std::size_t index,
                                                         const wxString& text, int image, int line)
{
    BeforeChange();
    m_visit_item = nullptr;
    return m_tree
        ->InsertItem(ToId(parent), index, text, image, image, new OrvikSectionItemData(line))
        .GetID();
}

wxString OrvikSectionTreeItems::GetItemText(Item item)
{
    return m_tree->GetItemText(ToId(item));
}

void OrvikSectionTreeItems::SetItemText(Item item, const wxString& text)
{
    BeforeChange();
    m_tree->SetItemText(ToId(item), text);
}

int OrvikSectionTreeItems::GetItemImage(Item item)
{
    return m_tree->GetItemImage(ToId(item));
}

void OrvikSectionTreeItems::SetItemImage(Item item, int image)
{
    BeforeChange();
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
    if (auto* data = static_cast<OrvikSectionItemData*>(m_tree->GetItemData(ToId(item))))
        data->SetLine(line);
    else
        m_tree->SetItemData(ToId(item), new OrvikSectionItemData(line));
}

bool OrvikSectionTreeItems::IsExpanded(Item item)
{
    return m_tree->IsExpanded(ToId(item));
}

void OrvikSectionTreeItems::Expand(Item item)
{
    BeforeChange();
    m_tree->Expand(ToId(item));
}

void OrvikSectionTreeItems::DeleteChildren(Item parent, std::size_t from, std::size_t to)
{
    BeforeChange();
    m_visit_item = nullptr;
    if (from == 0 && to >= GetChildCount(parent)) {
        m_tree->DeleteChildren(ToId(parent));
        return;
    }
    std::vector<wxTreeItemId> doomed;
    wxTreeItemIdValue cookie;
    std::size_t index = 0;
    for (wxTreeItemId child = m_tree->GetFirstChild(ToId(parent), cookie);
         child.IsOk() && index < to; child = m_tree->GetNextChild(ToId(parent), cookie), ++index) {
        if (index >= from)
            doomed.push_back(child);
    }
    // From the end: each deletion looks its item up among the siblings.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
        m_tree->Delete(*it);
}

// --- The outline's view of an editor -------------------------------------------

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

std::string_view OrvikEditorOutlineLines::GetLineBytes(int line) const
{
    // The walk reads its lines in order: the start of a line is the end of
    // the line read before it.
    const int start = line == m_bytes_line + 1 ? m_bytes_end : m_editor->PositionFromLine(line);
    const int end = line == m_bytes_line ? m_bytes_end : m_editor->PositionFromLine(line + 1);
    const int length = m_editor->GetLength();
    const int line_end = end > start ? end : length;
    m_bytes_line = line;
    m_bytes_end = line_end;
    if (line_end <= start)
        return {};
    // A pointer into the control's own buffer, taken once for the rest of
    // the text; its text moves only when the range spans the spot being
    // edited.
    if (!m_text || start < m_text_start) {
        m_text = m_editor->GetRangePointer(start, length - start);
        m_text_start = start;
    }
    if (!m_text)
        return {};
    return std::string_view(m_text + (start - m_text_start),
                            static_cast<std::size_t>(line_end - start));
}

int OrvikEditorOutlineLines::GetStyle(int line, int column) const
{
    return m_editor->GetStyleAt(m_editor->PositionFromLine(line) + column);
}

OrvikFoldSettings OrvikEditorOutlineLines::GetFoldSettings() const
{
    return {m_editor->GetPropertyInt("fold.at.else", 0) == 1,
            m_editor->GetPropertyInt("nsis.ignorecase", 0) == 1};
}

/*
 * Draws one editor's outline as an always-expanded tree in a window of its own, and gives the
 * outline walk its view of the editor's lines. The tree forwards the editor's change notifications
 * to an OrvikOutlineUpdater, and the updater calls OnRowsChanged with each change of rows; that
 * keeps the selection, the scrollbar and the repaint in step. OnPaint draws only the rows from
 * m_first_row that fit, takes the dotted block lines from the rows below them through LevelsFrom,
 * and keeps in m_drawn_below what it took for the rows past the view, so a later change down there
 * can skip the repaint. OrvikEditorOutlineLines reads lines in order, starting each line where the
 * last one ended and reading through one pointer into the control's text.
 */
#include "designplate/tree_panel.h"

#include "designplate/outline_updater.h"

#include "editor/doc_manager.h"
#include "editor/text_edit_ctrl.h"
#include "editor/text_edit_view.h"
#include "resources/resources.h"

#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/settings.h>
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
    // One look per image, indexed by the OrvikOutlineImage value, so `image` must be below
    // kOutlineImageCount.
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
    // Every pixel starts fully transparent; if no graphics context can be made, the tile stays
    // blank rather than failing.
    std::fill_n(tile.GetAlpha(), 16 * 16, static_cast<unsigned char>(0));
    {
        // Drawn with transparency, so antialiased edges blend with whatever
        // the tree shows behind them.
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(tile));
        if (gc) {
            const wxColour colour(look.r, look.g, look.b);
            gc->SetPen(*wxTRANSPARENT_PEN);
            gc->SetBrush(wxBrush(colour));
            // A 14 by 14 tile with a one-pixel border and a corner radius of 3, filled in the
            // kind's colour.
            gc->DrawRoundedRectangle(1, 1, 14, 14, 3);
            gc->SetFont(wxFontInfo(wxSize(0, 10)).Bold().Family(wxFONTFAMILY_SWISS), *wxWHITE);
            const wxString letter(look.letter);
            double width = 0;
            double height = 0;
            gc->GetTextExtent(letter, &width, &height);
            // The letter is centred from its measured extent; for example, a letter 7 wide starts
            // at x = 4.5.
            gc->DrawText(letter, (16 - width) / 2, (16 - height) / 2);
        }
    }
    return wxBitmap(tile);
}

// The indentation of a level, and the room before the first.
constexpr int kIndent = 16;
constexpr int kMargin = 2;
constexpr int kImageSize = 16;
constexpr int kImageGap = 4;

// The x of the vertical line drawn for a level; for example, level 2 gives 2 + 32 + 8 = 42.
int ColumnCentre(int level)
{
    return kMargin + level * kIndent + kIndent / 2;
}

// An image sits one indent to the right of its level's line; for example, level 2 gives 2 + 48 =
// 50, just past line column 42.
int ImageLeft(int level)
{
    return kMargin + (level + 1) * kIndent;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikTreePanel, wxPanel)
    EVT_SIZE(OrvikTreePanel::OnSize)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(OrvikSectionTree, wxWindow)
    EVT_PAINT(OrvikSectionTree::OnPaint)
    EVT_SIZE(OrvikSectionTree::OnSize)
    EVT_SCROLLWIN(OrvikSectionTree::OnScroll)
    EVT_MOUSEWHEEL(OrvikSectionTree::OnMouseWheel)
    EVT_LEFT_DOWN(OrvikSectionTree::OnLeftDown)
    EVT_LEFT_DCLICK(OrvikSectionTree::OnLeftDClick)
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
    // Every outline gets the whole client area, and only the current one is meant to show.
    for (wxWindow* child : GetChildren())
        child->SetSize(size);
    event.Skip();
}

OrvikSectionTree::OrvikSectionTree(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name,
                                   wxStyledTextCtrl* editor)
{
    // Painted whole by OnPaint, through a buffer.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, style | wxVSCROLL | wxBORDER_THEME, name);
    // Any other editor type leaves the tree with no document manager and gives the updater no
    // lexed text.
    auto* script_editor = dynamic_cast<OrvikTextEditCtrl*>(editor);
    OrvikTextEditView* view = script_editor ? script_editor->GetView() : nullptr;
    m_docs = view ? wxDynamicCast(view->GetDocumentManager(), OrvikDocManager) : nullptr;
    m_updater = std::make_unique<OrvikOutlineUpdater>(
        editor, [this](const OrvikRowChange& change) { OnRowsChanged(change); },
        script_editor ? script_editor->GetLexedText() : nullptr);
    m_images = std::make_unique<wxImageList>(kImageSize, kImageSize, true, kOutlineImageCount);
    for (int image = 0; image < kOutlineImageCount; ++image) {
        // An image the resources lack is drawn as a lettered tile instead, so the image list
        // always holds kOutlineImageCount images in enum order.
        wxBitmap bitmap = LoadResourceBitmap(kOutlineImageNames[image], wxSize(16, 16));
        if (!bitmap.IsOk())
            bitmap = DrawStandInImage(image);
        m_images->Add(bitmap);
    }
    int text_height = 0;
    GetTextExtent("Ag", nullptr, &text_height);
    // Rows are at least as tall as an image plus 4; for example, text 15 high gives max(15, 16) +
    // 4 = 20.
    m_row_height = std::max(text_height, kImageSize) + 4;
    UpdateScrollbar();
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

bool OrvikSectionTree::IsCurrent() const
{
    return m_updater->IsCurrent();
}

void OrvikSectionTree::NoteLoadCount(unsigned count)
{
    // The same count means the text was not reloaded, so the outline built so far is kept.
    if (count == m_load_count)
        return;
    m_load_count = count;
    m_updater->Restart();
}

const OrvikOutlineModel& OrvikSectionTree::GetModel() const
{
    return m_updater->GetModel();
}

void OrvikSectionTree::OnEditorModified(wxStyledTextEvent& event)
{
    m_updater->OnModified(event);
    event.Skip();
}

void OrvikSectionTree::OnSetFocus(wxFocusEvent& event)
{
    if (m_docs)
        m_docs->FocusCurrentEditor();
    event.Skip();
}

// --- Rows ------------------------------------------------------------------------

int OrvikSectionTree::RowsPerPage() const
{
    return std::max(1, GetClientSize().y / m_row_height);
}

wxRect OrvikSectionTree::GetRowRect(int row) const
{
    // Rows above the first visible one get a negative y.
    return wxRect(0, (row - m_first_row) * m_row_height, GetClientSize().x, m_row_height);
}

int OrvikSectionTree::HitTest(const wxPoint& point) const
{
    if (point.y < 0)
        return -1;
    // For example, with rows 20 high and row 5 at the top, y = 45 hits row 5 + 2 = 7; points below
    // the last row give -1.
    const int row = m_first_row + point.y / m_row_height;
    return row < static_cast<int>(GetRows().size()) ? row : -1;
}

void OrvikSectionTree::UpdateScrollbar()
{
    const int count = static_cast<int>(GetRows().size());
    const int page = RowsPerPage();
    // The top row is kept where a full page still fits; for example, 10 rows with a page of 4 and
    // a top of 8 clamp the top to 6. The window repaints because the rows shift.
    const int first = std::clamp(m_first_row, 0, std::max(0, count - page));
    if (first != m_first_row) {
        m_first_row = first;
        Refresh();
    }
    // The scrollbar is only set again when its position, thumb or range differ.
    if (GetScrollPos(wxVERTICAL) != m_first_row || GetScrollThumb(wxVERTICAL) != page ||
        GetScrollRange(wxVERTICAL) != count)
        SetScrollbar(wxVERTICAL, m_first_row, page, count);
}

void OrvikSectionTree::ScrollToRow(int row)
{
    const int count = static_cast<int>(GetRows().size());
    // Past the end the top row clamps, so a page of rows stays filled when there are enough.
    row = std::clamp(row, 0, std::max(0, count - RowsPerPage()));
    if (row == m_first_row)
        return;
    m_first_row = row;
    UpdateScrollbar();
    Refresh();
}

std::vector<int> OrvikSectionTree::LevelsFrom(int row, int levels) const
{
    const std::vector<OrvikOutlineRow>& rows = GetRows();
    // first[k] stays -1 when no row from `row` on stands at level k or above.
    std::vector<int> first(static_cast<std::size_t>(levels) + 1, -1);
    int unknown = levels;
    // The scan stops once every level is answered; for example, levels 1, 2, 0 from `row` with
    // levels = 2 give [0, 1, 1], since the level-1 row answers levels 1 and 2.
    for (auto i = static_cast<std::size_t>(std::max(row, 0)); i < rows.size() && unknown >= 0;
         ++i) {
        // Levels from `unknown` down to the row's are answered by this row.
        for (int k = std::max(rows[i].level, 0); k <= unknown; ++k)
            first[static_cast<std::size_t>(k)] = rows[i].level;
        // A deeper row below answers nothing more; only a shallower row can end a block still
        // open.
        unknown = std::min(unknown, rows[i].level - 1);
    }
    return first;
}

void OrvikSectionTree::OnRowsChanged(const OrvikRowChange& change)
{
    if (change.IsEmpty())
        return;
    const auto moved = static_cast<int>(change.added) - static_cast<int>(change.removed);
    const auto first = static_cast<int>(change.first);
    // A selection past the replaced rows moves with them, and one among the rows removed beyond
    // those added is dropped. A selection within the first `added` rows keeps its number.
    if (m_selection >= first + static_cast<int>(change.removed))
        m_selection += moved;
    else if (m_selection >= first + static_cast<int>(change.added))
        m_selection = -1;
    UpdateScrollbar();
    // The paint draws up to two rows past a full page, and this is the first row it did not draw.
    const int end_of_view = m_first_row + RowsPerPage() + 1;
    if (first < end_of_view) {
        Refresh();
        return;
    }
    // Below the rows in view only the lines of their blocks can change.
    if (LevelsFrom(end_of_view, static_cast<int>(m_drawn_below.size()) - 1) != m_drawn_below)
        Refresh();
}

// --- Events ----------------------------------------------------------------------

void OrvikSectionTree::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    // The whole client area is cleared first, because the background style leaves all painting to
    // this handler.
    const wxColour background = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOX);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetFont(GetFont());

    const std::vector<OrvikOutlineRow>& rows = GetRows();
    const int count = static_cast<int>(rows.size());
    const int first = std::min(m_first_row, count);
    // Two extra rows cover a row cut off at the bottom; for example, a height of 205 with rows of
    // 20 draws up to 12 rows.
    const int end = std::min(count, m_first_row + client.y / m_row_height + 2);
    int deepest = 0;
    for (int i = first; i < end; ++i)
        deepest = std::max(deepest, rows[static_cast<std::size_t>(i)].level);
    // From the bottom up: whether the line of each block goes on below a row.
    m_drawn_below = LevelsFrom(end, deepest);
    // below[k] starts as the level of the first row past the view that stands at level k or above,
    // and is moved up one row at a time.
    std::vector<int> below = m_drawn_below;
    std::vector<std::vector<bool>> goes_on(static_cast<std::size_t>(std::max(end - first, 0)));
    for (int i = end - 1; i >= first; --i) {
        const int level = rows[static_cast<std::size_t>(i)].level;
        std::vector<bool>& lines = goes_on[static_cast<std::size_t>(i - first)];
        for (int k = 0; k <= level; ++k)
            lines.push_back(below[static_cast<std::size_t>(k)] == k);
        for (int k = level; k <= deepest; ++k)
            below[static_cast<std::size_t>(k)] = level;
    }

    const wxColour text_colour = wxSystemSettings::GetColour(wxSYS_COLOUR_LISTBOXTEXT);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT), 1, wxPENSTYLE_DOT));
    const bool focused = HasFocus();
    for (int i = first; i < end; ++i) {
        const OrvikOutlineRow& row = rows[static_cast<std::size_t>(i)];
        const std::vector<bool>& lines = goes_on[static_cast<std::size_t>(i - first)];
        const int top = (i - m_first_row) * m_row_height;
        const int middle = top + m_row_height / 2;
        const int bottom = top + m_row_height;
        for (int k = 0; k < row.level; ++k) {
            if (lines[static_cast<std::size_t>(k)])
                dc.DrawLine(ColumnCentre(k), top, ColumnCentre(k), bottom);
        }
        const int centre = ColumnCentre(row.level);
        // Up to the block above, or the item before at the top.
        if (row.level > 0 || i > 0)
            dc.DrawLine(centre, top, centre, middle);
        // The lower half is only drawn when a later item of the same block follows.
        if (lines[static_cast<std::size_t>(row.level)])
            dc.DrawLine(centre, middle, centre, bottom);
        const int image_left = ImageLeft(row.level);
        dc.DrawLine(centre, middle, image_left - 1, middle);

        // The image is centred in the row; for example, a row 20 high puts it at top + 2.
        m_images->Draw(row.label->image, dc, image_left, top + (m_row_height - kImageSize) / 2,
                       wxIMAGELIST_DRAW_TRANSPARENT);
        const int text_left = image_left + kImageSize + kImageGap;
        const wxSize text = dc.GetTextExtent(row.label->text);
        // The selection box pads the text by 2 pixels on each side.
        const wxRect label(text_left - 2, top, text.x + 4, m_row_height);
        wxColour colour = text_colour;
        if (i == m_selection) {
            // Without focus, the selection is drawn in the renderer's unfocused form.
            const int flags = focused ? wxCONTROL_SELECTED | wxCONTROL_FOCUSED : wxCONTROL_SELECTED;
            wxRendererNative::Get().DrawItemSelectionRect(this, dc, label, flags);
            colour = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT);
        }
        dc.SetTextForeground(colour);
        dc.DrawText(row.label->text, text_left, top + (m_row_height - text.y) / 2);
    }
}

void OrvikSectionTree::OnSize(wxSizeEvent& event)
{
    UpdateScrollbar();
    Refresh();
    event.Skip();
}

void OrvikSectionTree::OnScroll(wxScrollWinEvent& event)
{
    if (event.GetOrientation() != wxVERTICAL)
        return;
    const wxEventType type = event.GetEventType();
    const int page = RowsPerPage();
    int row = m_first_row;
    // Bottom asks for the row count, and ScrollToRow clamps that to the last full page; thumb
    // events take the position they carry.
    if (type == wxEVT_SCROLLWIN_TOP)
        row = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        row = static_cast<int>(GetRows().size());
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        row -= 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        row += 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        row -= page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        row += page;
    else
        row = event.GetPosition();
    ScrollToRow(row);
}

void OrvikSectionTree::OnMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() <= 0) {
        event.Skip();
        return;
    }
    // Rotation smaller than a notch is kept for the next event; for example, with a delta of 120,
    // two turns of 60 make one notch. A positive rotation moves the view toward row 0 by the lines
    // per action.
    m_wheel_rotation += event.GetWheelRotation();
    const int notches = m_wheel_rotation / event.GetWheelDelta();
    m_wheel_rotation -= notches * event.GetWheelDelta();
    ScrollToRow(m_first_row - notches * event.GetLinesPerAction());
}

void OrvikSectionTree::OnLeftDown(wxMouseEvent& event)
{
    const int row = HitTest(event.GetPosition());
    // A click past the last row clears the selection.
    if (row != m_selection) {
        m_selection = row;
        Refresh();
    }
    // The event goes on to the default handling after the selection is set.
    event.Skip();
}

void OrvikSectionTree::OnLeftDClick(wxMouseEvent& event)
{
    const int row = HitTest(event.GetPosition());
    // A double click outside the rows does nothing and sends nothing.
    if (row < 0)
        return;
    m_selection = row;
    Refresh();
    wxCommandEvent activated(wxEVT_LISTBOX_DCLICK, GetId());
    activated.SetEventObject(this);
    activated.SetInt(row);
    // The event reaches this window's own handlers first, and being a command event it can then go
    // on to the parents.
    ProcessWindowEvent(activated);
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
    // When the next line's position is not past the start, as for the last line, the line runs to
    // the end of the text.
    const int line_end = end > start ? end : length;
    m_bytes_line = line;
    m_bytes_end = line_end;
    // A line with no bytes, or one at or past the end of the text, reads as empty.
    if (line_end <= start)
        return {};
    // A pointer into the control's own buffer, taken once for the rest of
    // the text; its text moves only when the range spans the spot being
    // edited.
    if (!m_text || start < m_text_start) {
        // One pointer runs from `start` to the end of the text, and later lines at or after
        // m_text_start reuse it. Only a line before it takes a new pointer.
        m_text = m_editor->GetRangePointer(start, length - start);
        m_text_start = start;
    }
    // With no pointer from the control, the line reads as empty.
    if (!m_text)
        return {};
    return std::string_view(m_text + (start - m_text_start),
                            static_cast<std::size_t>(line_end - start));
}

int OrvikEditorOutlineLines::GetStyle(int line, int column) const
{
    // `column` is a byte offset from the start of the line.
    return m_editor->GetStyleAt(m_editor->PositionFromLine(line) + column);
}

OrvikFoldSettings OrvikEditorOutlineLines::GetFoldSettings() const
{
    // A property that is not set reads as 0, so both settings are off unless the property is
    // exactly 1.
    return {m_editor->GetPropertyInt("fold.at.else", 0) == 1,
            m_editor->GetPropertyInt("nsis.ignorecase", 0) == 1};
}

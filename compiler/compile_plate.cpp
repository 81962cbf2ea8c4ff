#include "compiler/compile_plate.h"

#include "common/command_ids.h"
#include "compiler/compile_command.h"
#include "compiler/plate_text.h"
#include "editor/text_edit_ctrl.h"
#include "platform/compact_style.h"
#include "platform/styled_text.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <wx/sizer.h>

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikCompileText, wxStyledTextCtrl)
    EVT_LEFT_DCLICK(OrvikCompileText::OnDoubleClick)
    EVT_RIGHT_DOWN(OrvikCompileText::OnRightDown)
    EVT_CONTEXT_MENU(OrvikCompileText::OnContextMenu)
    EVT_KEY_DOWN(OrvikCompileText::OnKeyDown)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikCompileText::OrvikCompileText(wxWindow* parent, wxWindowID id, const wxString& value,
                                       const wxPoint& pos, const wxSize& size, long style,
                                       const wxString& name)
    : wxStyledTextCtrl(parent, id, pos, size, style, name)
{
    SetLexer(wxSTC_LEX_NULL);
    // Output is never undone, and nothing listens to its changes.
    SetUndoCollection(false);
    SetModEventMask(0);
    for (int margin = 0; margin <= wxSTC_MAX_MARGIN; ++margin)
        SetMarginWidth(margin, 0);
    SetMarginLeft(2);
    SetEOLMode(wxSTC_EOL_LF);
    SetWrapMode(wxSTC_WRAP_NONE);
    SetScrollWidth(1);
    SetScrollWidthTracking(true);
    // Every line drawn is measured again at each paint unless its layout is
    // kept; output grows at the end while the lines in view stay the same.
    SetLayoutCache(wxSTC_CACHE_PAGE);
    StyleSetForeground(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    StyleSetBackground(wxSTC_STYLE_DEFAULT, wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    StyleClearAll();
    // The control's own menu offers editing that read-only output never
    // takes (Undo, Cut, Paste, Delete).
    UsePopUp(wxSTC_POPUP_NEVER);
    AppendOutput(value);
}

namespace {

// Clipboard data held as the UTF-8 bytes GTK hands to the pasting client;
// the clipboard and the primary selection may share them.
class OrvikUtf8TextData : public wxDataObjectSimple {
public:
    explicit OrvikUtf8TextData(std::shared_ptr<const std::string> bytes)
        : wxDataObjectSimple(wxDataFormat(wxDF_UNICODETEXT)), m_bytes(std::move(bytes))
    {
    }
    size_t GetDataSize() const override { return m_bytes->size(); }
    bool GetDataHere(void* buffer) const override
    {
        std::memcpy(buffer, m_bytes->data(), m_bytes->size());
        return true;
    }
    bool SetData(size_t length, const void* buffer) override
    {
        m_bytes = std::make_shared<const std::string>(static_cast<const char*>(buffer), length);
        return true;
    }

private:
    std::shared_ptr<const std::string> m_bytes;
};

} // namespace

void OrvikCompileText::AppendOutput(const wxString& text)
{
    if (text.empty())
        return;
    // Lines too long to lay out quickly are cut into display lines.
    const std::size_t length = static_cast<std::size_t>(GetLength());
    std::string bytes;
    // The converted bytes belong to the string converted.
    auto append = [&bytes](const wxString& part) {
        const wxScopedCharBuffer utf8 = part.utf8_str();
        bytes.append(utf8.data(), utf8.length());
    };
    std::size_t run = m_last_line_chars;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.length(); ++at) {
        if (text[at] == '\n' || text[at] == '\r') {
            run = 0;
            continue;
        }
        if (run == kDisplayLineChars) {
            append(text.Mid(copied, at - copied));
            m_display_breaks.push_back(length + bytes.size());
            bytes += '\n';
            copied = at;
            run = 0;
        }
        ++run;
    }
    if (copied == 0)
        append(text);
    else
        append(text.Mid(copied));
    m_last_line_chars = run;

    // The end shows when the last line is in view; a reader who scrolled up
    // is left there.
    const bool follow = GetFirstVisibleLine() + std::max(LinesOnScreen(), 1) >= GetLineCount();
    ReserveFor(bytes.size());
    SetReadOnly(false);
    AppendTextRaw(bytes.data(), static_cast<int>(bytes.size()));
    SetReadOnly(true);
    if (follow)
        SetFirstVisibleLine(std::max(GetLineCount() - std::max(LinesOnScreen(), 1), 0));
}

std::string OrvikCompileText::OutputBytes(int start, int end) const
{
    // The control's own buffer: one copy of the bytes, no conversions.
    const int length = GetLength();
    const std::string_view text(length > 0 ? GetCharacterPointer() : "",
                                static_cast<std::size_t>(length));
    return TextWithoutBreaks(text, m_display_breaks, static_cast<std::size_t>(start),
                             static_cast<std::size_t>(end));
}

std::string OrvikCompileText::SelectedOutput()
{
    return OutputBytes(GetSelectionStart(), GetSelectionEnd());
}

wxString OrvikCompileText::OutputText() const
{
    return wxString::FromUTF8(OutputBytes(0, GetLength()));
}

wxString OrvikCompileText::OutputLineText(int line) const
{
    // The display lines that a long output line was cut into.
    auto continues = [this](int display_line) {
        return std::binary_search(m_display_breaks.begin(), m_display_breaks.end(),
                                  static_cast<std::size_t>(GetLineEndPosition(display_line)));
    };
    int first = line;
    while (first > 0 && continues(first - 1))
        --first;
    int last = line;
    while (last + 1 < GetLineCount() && continues(last))
        ++last;
    return wxString::FromUTF8(OutputBytes(PositionFromLine(first), GetLineEndPosition(last)));
}

int OrvikCompileText::SearchOutput(bool down, int flags, const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    OrvikBreakSearch search;
    search.needle = std::string_view(utf8.data(), utf8.length());
    search.match_case = (flags & wxSTC_FIND_MATCHCASE) != 0;
    search.whole_word = (flags & wxSTC_FIND_WHOLEWORD) != 0;
    search.first = down;
    if (search.needle.empty())
        return -1;
    const int length = GetLength();
    const std::string_view output(length > 0 ? GetCharacterPointer() : "",
                                  static_cast<std::size_t>(length));
    const auto& breaks = m_display_breaks;
    auto is_break = [&breaks](std::size_t at) {
        return std::binary_search(breaks.begin(), breaks.end(), at);
    };
    // The control finds what lies between the inserted breaks; what runs
    // across one is looked for at each break up to the control's hit.
    const std::size_t reach = 4 * search.needle.size() + 4;
    int from = GetSelectionStart();
    std::optional<OrvikTextMatch> hit;
    for (;;) {
        int end = 0;
        const int found = FindScriptText(this, from, down ? length : 0, text, flags, &end);
        if (down) {
            search.min_start = static_cast<std::size_t>(from);
            const std::size_t limit = found < 0 ? output.size() : found + reach;
            for (auto at = std::lower_bound(breaks.begin(), breaks.end(), search.min_start);
                 at != breaks.end() && *at < limit && !hit; ++at)
                hit = FindAcrossBreak(output, breaks, *at, search);
            if (hit && found >= 0 && static_cast<std::size_t>(found) < hit->start)
                hit.reset();
        } else {
            search.max_end = static_cast<std::size_t>(from);
            const std::size_t limit = found < 0 ? 0 : static_cast<std::size_t>(found);
            for (auto at = std::lower_bound(breaks.begin(), breaks.end(), search.max_end);
                 at != breaks.begin() && *std::prev(at) > limit && !hit; --at)
                hit = FindAcrossBreak(output, breaks, *std::prev(at), search);
            if (hit && found >= 0 && static_cast<std::size_t>(found) > hit->start)
                hit.reset();
        }
        if (hit || found < 0)
            break;
        const auto start = static_cast<std::size_t>(found);
        const auto stop = static_cast<std::size_t>(end);
        // Next to an inserted break the control takes a word for whole
        // that goes on in the next display line.
        if (!search.whole_word || (!(start > 0 && is_break(start - 1)) && !is_break(stop)) ||
            IsWholeWordAsPrinted(output, breaks, start, stop)) {
            hit = OrvikTextMatch{start, stop};
            break;
        }
        from = down ? found + 1 : end - 1;
    }
    if (!hit)
        return -1;
    // As the control selects a hit: the caret at its start.
    SetAnchor(static_cast<int>(hit->end));
    SetCurrentPos(static_cast<int>(hit->start));
    return static_cast<int>(hit->start);
}

void OrvikCompileText::Offer(std::shared_ptr<const std::string> bytes, bool primary)
{
    wxTheClipboard->UsePrimarySelection(primary);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new OrvikUtf8TextData(std::move(bytes)));
        wxTheClipboard->Close();
    }
    wxTheClipboard->UsePrimarySelection(false);
}

void OrvikCompileText::CopySelection()
{
    const int start = GetSelectionStart();
    const int end = GetSelectionEnd();
    if (start == end)
        return;
    // Select All then Copy holds the text once.
    std::shared_ptr<const std::string> bytes = m_primary_bytes.lock();
    if (!bytes || start != m_primary_start || end != m_primary_end)
        bytes = std::make_shared<const std::string>(SelectedOutput());
    Offer(std::move(bytes), false);
}

void OrvikCompileText::SelectAllOutput()
{
    // One range, set without the control's selection offer.
    SetEmptySelection(0);
    if (GetLength() == 0)
        return;
    SetSelectionNCaret(0, GetLength());
    auto bytes = std::make_shared<const std::string>(SelectedOutput());
    m_primary_bytes = bytes;
    m_primary_start = 0;
    m_primary_end = GetLength();
    Offer(std::move(bytes), true);
}

void OrvikCompileText::ReserveFor(std::size_t more)
{
    // The control keeps the text, and a style byte for each of its bytes, in
    // buffers that it grows by copying them whole into new memory. Writing
    // fresh pages is what costs: growing a buffer of a large output stalls
    // the window for seconds. So both are made once, at the first output, as
    // large as an output is expected to get. That is only address space,
    // whose pages are used once written: the cost stays linear in the
    // output's size. Beyond it the control grows them itself.
    if (m_reserved || more == 0)
        return;
    Allocate(static_cast<int>(kReserve));
    m_reserved = true;
}

void OrvikCompileText::ClearOutput()
{
    SetReadOnly(false);
    ClearAll();
    SetReadOnly(true);
    // Clearing everything gives the buffers back.
    m_reserved = false;
    m_last_line_chars = 0;
    m_display_breaks.clear();
    m_primary_bytes.reset();
    m_find_cycle = OrvikFindCycle();
    SetScrollWidth(1);
}

wxString OrvikCompileText::GotoErrorCommandForLine(long line) const
{
    if (line < 0 || line >= GetNumberOfLines())
        return wxString();
    wxString text = OutputLineText(static_cast<int>(line));
    // An error inside a macro leads to the line that inserted it, which the
    // lines after it name.
    for (int next = static_cast<int>(line) + 1; IsMacroErrorLine(text) && next < GetLineCount();
         ++next)
        text = OutputLineText(next);
    const std::optional<OrvikErrorLocation> location = ParseErrorLine(text);
    return location ? FormatGotoErrorCommand(location->line_number, location->file) : wxString();
}

void OrvikCompileText::OnRightDown(wxMouseEvent& event)
{
    // Not passed on: the control would move the caret to the click, and a
    // click beside the text would drop the selection.
    SetFocus();
    ShowMenu(event.GetPosition());
}

void OrvikCompileText::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard the position is unset: the menu opens at the pointer.
    ShowMenu(event.GetPosition() == wxDefaultPosition ? wxDefaultPosition
                                                      : ScreenToClient(event.GetPosition()));
}

void OrvikCompileText::ShowMenu(const wxPoint& at)
{
    wxMenu menu;
    menu.Append(wxID_COPY, "Copy");
    menu.Append(wxID_SELECTALL, "Select All");
    menu.Enable(wxID_COPY, GetSelectionStart() != GetSelectionEnd());
    menu.Enable(wxID_SELECTALL, GetLength() > 0);
    // The choice comes back as a value, so the frame's own Copy and Select
    // All commands never see it.
    switch (GetPopupMenuSelectionFromUser(menu, at)) {
    case wxID_COPY:
        CopySelection();
        break;
    case wxID_SELECTALL:
        SelectAllOutput();
        break;
    default:
        break;
    }
}

void OrvikCompileText::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    const bool control = event.GetModifiers() == wxMOD_CONTROL;
    if (control && (key == 'C' || key == WXK_INSERT))
        CopySelection();
    else if (control && key == 'A')
        SelectAllOutput();
    else
        event.Skip();
}

void OrvikCompileText::OnDoubleClick(wxMouseEvent& event)
{
    // The line under the pointer: the caret is wherever the streaming output
    // last left it. Space below the last line names no line.
    const wxPoint at = event.GetPosition();
    const int line = LineFromPosition(PositionFromPoint(at));
    const int top = PointFromPosition(PositionFromLine(line)).y;
    if (at.y < top || at.y >= top + TextHeight(line))
        return;
    // The control selects the word under a double click; the click only
    // points at a line.
    const int position = PositionFromPoint(at);
    CallAfter([this, position] { SetSelection(position, position); });
    const wxString command = GotoErrorCommandForLine(line);
    if (!command.empty() && m_goto_error)
        m_goto_error(command);
}

OrvikCompilePlate::OrvikCompilePlate(wxWindow* parent,
                                     std::function<void(const wxString&)> goto_error, wxWindowID id,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : wxNotebook(parent, id, pos, size,
                 style | wxNB_BOTTOM | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, name)
{
    MakeNotebookTabsCompact(this);
    SetPadding(wxSize(4, 3));
    wxFont font = GetFont();
    // A face the system lacks would leave no font at all.
    wxFont arial = font;
    if (arial.SetFaceName("Arial"))
        font = arial;
    font.SetPointSize(font.GetPointSize() - 1);
    SetFont(font);

    auto* page =
        new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                    wxTAB_TRAVERSAL | wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, "panel");
    m_text = new OrvikCompileText(page, 1, "", wxDefaultPosition, wxDefaultSize,
                                  wxNO_FULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN, "text");
    m_text->SetGotoErrorHandler(std::move(goto_error));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_text, 1, wxEXPAND);
    page->SetSizer(sizer);
    AddPage(page, "Compile Results");
}

void OrvikCompilePlate::Clear()
{
    m_text->ClearOutput();
}

void OrvikCompilePlate::AppendText(const wxString& text)
{
    if (text.find('\r') == wxString::npos) {
        m_text->AppendOutput(text);
        return;
    }
    wxString lines = text;
    lines.Replace("\r\n", "\n");
    m_text->AppendOutput(lines);
}

wxString OrvikCompilePlate::GetText() const
{
    return m_text->OutputText();
}

void OrvikCompilePlate::SetFontSize(int points)
{
    const wxFont font(points, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false,
                      wxString(), wxFONTENCODING_DEFAULT);
    SetStyleFont(*m_text, wxSTC_STYLE_DEFAULT, font);
    m_text->StyleClearAll();
}

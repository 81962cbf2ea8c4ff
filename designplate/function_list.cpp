#include "designplate/function_list.h"

#include "editor/api_file.h"
#include "editor/doc_manager.h"
#include "resources/resources.h"

#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <memory>

namespace {

// A stand-in when the resources lack the cross: two strokes in the theme's
// text colour on a transparent ground.
wxBitmap DrawCross(const wxSize& size)
{
    wxImage image(size);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size.x * size.y, static_cast<unsigned char>(0));
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        if (gc) {
            gc->SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), 2));
            gc->StrokeLine(2, 2, size.x - 2, size.y - 2);
            gc->StrokeLine(size.x - 2, 2, 2, size.y - 2);
        }
    }
    return wxBitmap(image);
}

wxBitmap CrossBitmap(const wxSize& size)
{
    const wxBitmap bitmap = LoadResourceBitmap("ICON_CROSS", size);
    if (!bitmap.IsOk())
        return DrawCross(size);
    // In the theme's text colour, so that it shows on a dark theme too; the
    // image's alpha keeps its shape.
    wxImage image = bitmap.ConvertToImage();
    if (!image.HasAlpha())
        return bitmap;
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    unsigned char* rgb = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
        rgb[3 * i] = text.Red();
        rgb[3 * i + 1] = text.Green();
        rgb[3 * i + 2] = text.Blue();
    }
    return wxBitmap(image);
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikFunctionList, wxListCtrl)
    EVT_MOTION(OrvikFunctionList::OnMouseMove)
    EVT_CHAR(OrvikFunctionList::OnChar)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(OrvikCloseButton, wxBitmapButton)
    EVT_SET_FOCUS(OrvikCloseButton::OnSetFocus)
wxEND_EVENT_TABLE()
    // clang-format on

    OrvikFunctionList::OrvikFunctionList(wxWindow* parent, const OrvikDocManager* docs,
                                         wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style, const wxString& name)
    : wxListCtrl(parent, id, pos, size, style, wxDefaultValidator, name), m_docs(docs)
{
}

void OrvikFunctionList::OnMouseMove(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    const long item = HitTest(event.GetPosition(), flags);
    if (item < 0) {
        if (!GetToolTipText().empty()) {
            m_tip_index = -1;
            SetToolTip(wxString());
        }
        return;
    }
    const OrvikApiFile* api = m_docs ? m_docs->GetApiFile() : nullptr;
    const int entry = api ? api->FindEntry(GetItemText(item)) : -1;
    if (entry < 0) {
        m_tip_index = -1;
        SetToolTip(wxString());
        return;
    }
    if (entry == m_tip_index)
        return;
    const wxString tip = api->GetCallTip(entry);
    // A tip that is up keeps its old text unless the tooltip is attached anew.
    if (GetToolTip() && GetToolTipText() != tip)
        UnsetToolTip();
    SetToolTip(tip);
    m_tip_index = entry;
}

void OrvikFunctionList::OnChar(wxKeyEvent& event)
{
    // The list's own search takes letters, digits and "_" only, so "!"
    // names could not be reached, and it stops at the first name that
    // begins with what was typed in the list's order.
    const wxChar ch = event.GetUnicodeKey();
    if (event.HasModifiers() || ch == WXK_NONE || ch <= ' ' || ch == WXK_DELETE) {
        m_type_ahead.Reset();
        event.Skip();
        return;
    }
    const long current = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    const int item = m_type_ahead.Type(ch, OrvikTypeAhead::Clock::now(), static_cast<int>(current),
                                       GetItemCount(), [this](int i) { return GetItemText(i); });
    if (item < 0)
        return;
    // Focused too: Enter activates the focused item.
    SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                 wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    EnsureVisible(item);
}

OrvikCloseButton::OrvikCloseButton(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxBitmapButton(parent, id, CrossBitmap(size), pos, wxDefaultSize, style, wxDefaultValidator,
                     name)
{
    // `size` is the cross's; GTK clips a button held to it, so the button
    // takes the size its theme needs around the cross.
    // GTK moves the focus to a clicked button before any handler runs; a
    // button that cannot take it never holds it.
    SetCanFocus(false);
}

void OrvikCloseButton::OnSetFocus(wxFocusEvent& event)
{
    if (GetParent())
        GetParent()->SetFocus();
    event.Skip();
}

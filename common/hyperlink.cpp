/*
 * Makes a generic static text act as a focusable web link, plus colour helpers. The constructor
 * binds paint, focus and key handlers, and the event table adds mouse events and the Copy menu
 * item; a click, Return or Space all go through Open, which marks the link visited only when the
 * browser opens. Colour setters only store values: SetVisited and UpdateLink apply the state
 * colour, and SetUnderline and UpdateLink rebuild the font, so stored settings need one of these
 * afterwards. The free functions read settings-style colour text, compute contrast, pick a
 * readable theme link colour and give About links their orange look.
 */
#include "common/hyperlink.h"

#include "common/web_links.h"
#include "platform/message_box.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <cmath>

namespace {

// Base-16 value of up to two characters, ending at the first non-hex digit.
int HexPrefixValue(const wxString& pair)
{
    int value = 0;
    for (wxUniChar c : pair) {
        const wxUniChar::value_type v = c.GetValue();
        // Example: "a7" gives 10 * 16 + 7 = 167, while "1G" stops at "G" and gives 1.
        int digit;
        if (v >= '0' && v <= '9')
            digit = v - '0';
        else if (v >= 'a' && v <= 'f')
            digit = v - 'a' + 10;
        else if (v >= 'A' && v <= 'F')
            digit = v - 'A' + 10;
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

OrvikHyperlink::OrvikHyperlink(wxWindow* parent, wxWindowID id, const wxString& label,
                               const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name, const wxString& url)
    : m_url(url.empty() ? label : url), m_link_colour("BLUE"), m_visited_colour("VIOLET")
{
    // Created here rather than by the base constructor, so that GTK sets the
    // window up with our AcceptsFocus() and lets it into the tab order.
    Create(parent, id, label, pos, size, style, name);
    // Bound after the base's painting, so this one runs instead.
    Bind(wxEVT_PAINT, &OrvikHyperlink::OnPaint, this);
    Bind(wxEVT_SET_FOCUS, &OrvikHyperlink::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &OrvikHyperlink::OnFocus, this);
    Bind(wxEVT_KEY_DOWN, &OrvikHyperlink::OnKeyDown, this);
    SetToolTip(m_url);
    SetUnderline(true);
    // Gives the link colour its first foreground, replacing the base's default text colour.
    SetVisited(false);
    // A static call: it switches tooltips on for the whole application, not only this link.
    wxToolTip::Enable(true);
}

void OrvikHyperlink::SetURL(const wxString& url)
{
    m_url = url;
    // The tooltip always shows what a click would open.
    SetToolTip(m_url);
}

void OrvikHyperlink::SetVisited(bool visited)
{
    m_visited = visited;
    SetForegroundColour(StateColour());
    Refresh(true);
}

void OrvikHyperlink::SetUnderline(bool underline)
{
    // Kept so that leaving a hover can restore the underline the link had before.
    m_underline = underline;
    RebuildFont(m_underline);
    Refresh(false);
}

void OrvikHyperlink::UpdateLink(bool erase_background)
{
    SetForegroundColour(StateColour());
    RebuildFont(m_underline);
    Refresh(erase_background);
}

void OrvikHyperlink::RebuildFont(bool underline)
{
    // Starts from the current font, so the face and size survive and only underline and bold
    // change.
    wxFont font = GetFont();
    font.SetUnderlined(underline);
    // Weight is never set back: a bold link stays bold.
    if (m_bold)
        font.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(font);
}

void OrvikHyperlink::OnMouse(wxMouseEvent& event)
{
    if (event.Entering()) {
        SetCursor(wxCursor(wxCURSOR_HAND));
        if (m_hover_effects) {
            SetForegroundColour(m_hover_colour);
            RebuildFont(m_hover_underline);
            Refresh(true);
        }
    } else if (event.Leaving()) {
        SetCursor(wxNullCursor);
        // Restores the state colour and m_underline rather than a copy saved on entry, so a
        // SetVisited during the hover is kept.
        if (m_hover_effects) {
            SetForegroundColour(StateColour());
            RebuildFont(m_underline);
            Refresh(true);
        }
    } else if (event.LeftUp()) {
        Open();
    } else if (event.RightUp()) {
        wxMenu menu;
        menu.Append(ID_HYPERLINK_COPY, "Copy", "");
        // The menu's command comes back to this window, where the event table sends
        // ID_HYPERLINK_COPY to OnCopy.
        PopupMenu(&menu, event.GetPosition());
    }
    // Skipped so the base class still sees every mouse event.
    event.Skip();
}

void OrvikHyperlink::Open()
{
    if (!IsWebAddress(m_url)) {
        // Not a browser's failure: the address is not one this program opens.
        OrvikMessageBox("The address \"" + m_url +
                            "\" was not opened: only http and https web addresses are.",
                        "Hyperlink Error", wxOK | wxICON_ERROR | wxCENTRE);
    } else if (OpenURL(m_url)) {
        SetVisited(true);
    } else {
        OrvikMessageBox("Error loading the web browser.\n"
                        "A default web browser may not be installed or properly setup.\n\n"
                        "Right 'click' on link and left click on \"Copy\".\n"
                        "Paste location into the address bar of your browser.",
                        "Hyperlink Error", wxOK | wxICON_ERROR | wxCENTRE);
    }
}

void OrvikHyperlink::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxRect rect = GetClientRect();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    // The label sits inside the margin, while the focus rectangle takes the whole client area
    // around it.
    dc.DrawLabel(WXGetVisibleLabel(), wxRect(rect).Deflate(FocusMargin()), GetAlignment());
    // The keyboard reaches the link: it must show where the keyboard is.
    if (HasFocus())
        wxRendererNative::Get().DrawFocusRect(this, dc, rect);
}

int OrvikHyperlink::FocusMargin() const
{
    return FromDIP(2);
}

wxSize OrvikHyperlink::DoGetBestClientSize() const
{
    // Room around the text for the focus mark, which would otherwise cross
    // the letters.
    return wxGenericStaticText::DoGetBestClientSize() + 2 * wxSize(FocusMargin(), FocusMargin());
}

void OrvikHyperlink::OnFocus(wxFocusEvent& event)
{
    // Only redraws, to add or remove the focus mark; skipping leaves normal focus handling intact.
    Refresh();
    event.Skip();
}

void OrvikHyperlink::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (!event.HasAnyModifiers() &&
        (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_SPACE)) {
        Open();
        // Not skipped, so a key that opened the link goes no further.
        return;
    }
    event.Skip();
}

void OrvikHyperlink::OnCopy(wxCommandEvent& WXUNUSED(event))
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object.
    wxTheClipboard->SetData(new wxTextDataObject(m_url));
    wxTheClipboard->Close();
}

wxColour ParseColour(const wxString& text)
{
    // Unlike OrvikColour::FromString, nothing pads or limits the digits: "#FF9900" gives 255, 153,
    // 0, and "#FF" gives 255, 0, 0 because a missing pair counts 0.
    static const wxString kKept = "1234567890abcdefgABCDEFG";
    wxString digits;
    for (wxUniChar c : text) {
        if (kKept.Find(c) != wxNOT_FOUND)
            digits += c;
    }
    const auto component = [&digits](size_t first) {
        if (first >= digits.length())
            return static_cast<unsigned char>(0);
        // A lone last digit is a pair of one: "#FFF" gives 255, 15, 0.
        return static_cast<unsigned char>(HexPrefixValue(digits.Mid(first, 2)));
    };
    return wxColour(component(0), component(2), component(4));
}

double ColourContrast(const wxColour& a, const wxColour& b)
{
    const auto luminance = [](const wxColour& c) {
        const auto linear = [](unsigned char v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.Red()) + 0.7152 * linear(c.Green()) + 0.0722 * linear(c.Blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 terms keep the ratio finite: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour ThemeLinkColour(const wxColour& background)
{
    wxColour colour = wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT);
    if (!colour.IsOk())
        colour = wxColour("BLUE");
    if (!background.IsOk())
        return colour;
    // Themes give one link colour for light and dark variants alike.
    const bool dark = ColourContrast(background, *wxBLACK) < ColourContrast(background, *wxWHITE);
    // Each step changes lightness by 10 percent; after 20 steps the colour is returned even if
    // still below 4.5:1.
    for (int step = 0; step < 20 && ColourContrast(colour, background) < 4.5; ++step)
        colour = colour.ChangeLightness(dark ? 110 : 90);
    return colour;
}

void StyleOrangeLink(OrvikHyperlink* link, bool on_white)
{
    const wxColour orange = ParseColour("#FF9900");
    if (on_white) {
        link->SetBackgroundColour(*wxWHITE);
        // Bold is only stored here; the UpdateLink call at the end rebuilds the font with it.
        link->SetBold(true);
    }
    link->SetUnderline(false);
    link->SetHoverUnderline(true);
    link->SetLinkColour(orange);
    link->SetVisitedColour(orange);
    link->SetHoverColour(orange);
    link->SetHoverEffects(true);
    link->UpdateLink(true);
}

// clang-format off
wxBEGIN_EVENT_TABLE(OrvikHyperlink, wxGenericStaticText)
    EVT_MOUSE_EVENTS(OrvikHyperlink::OnMouse)
    EVT_MENU(ID_HYPERLINK_COPY, OrvikHyperlink::OnCopy)
wxEND_EVENT_TABLE()

void SayNotOpened(const wxString& what, const wxString& caption, wxWindow* parent)
{
    OrvikMessageBox("Orvik Lum could not open " + what +
                        ": the desktop has no program to open it, or that program failed.",
                    caption, wxOK | wxICON_ERROR, parent);
}

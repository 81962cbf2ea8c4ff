// A static text that behaves as a web link: address as tooltip, link and
// visited colours, optional hover look, left click opens the address, right
// click offers "Copy".
#pragma once

#include <wx/colour.h>
#include <wx/string.h>
// Before the generic header, which would keep the native wxStaticText from
// being declared for anyone including this one first.
#include <wx/stattext.h>

#include <wx/generic/stattextg.h>

enum { ID_HYPERLINK_COPY = 1000 };

// Built on the generic static text: the native GTK label has no window of its
// own and would never see the mouse.
class OrvikHyperlink : public wxGenericStaticText {
public:
    // An empty `url` makes the label the address.
    OrvikHyperlink(wxWindow* parent, wxWindowID id, const wxString& label,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxString& name = wxASCII_STR(wxStaticTextNameStr),
                   const wxString& url = wxString());

    bool AcceptsFocus() const override { return true; }

    // Stored only; UpdateLink() applies them.
    void SetLinkColour(const wxColour& colour) { m_link_colour = colour; }
    void SetVisitedColour(const wxColour& colour) { m_visited_colour = colour; }
    void SetHoverColour(const wxColour& colour) { m_hover_colour = colour; }
    void SetHoverEffects(bool on) { m_hover_effects = on; }
    void SetHoverUnderline(bool on) { m_hover_underline = on; }
    // Takes effect at the next font rebuild.
    void SetBold(bool on) { m_bold = on; }

    void SetURL(const wxString& url);
    void SetVisited(bool visited);
    void SetUnderline(bool underline);
    // Applies the colour and underline of the current state.
    void UpdateLink(bool erase_background);

    const wxString& GetURL() const { return m_url; }
    bool IsVisited() const { return m_visited; }
    const wxColour& GetLinkColour() const { return m_link_colour; }
    const wxColour& GetVisitedColour() const { return m_visited_colour; }
    const wxColour& GetHoverColour() const { return m_hover_colour; }

    void OnMouse(wxMouseEvent& event);
    void OnCopy(wxCommandEvent& event);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    // Between the text and the edge, where the focus mark is drawn.
    int FocusMargin() const;
    const wxColour& StateColour() const { return m_visited ? m_visited_colour : m_link_colour; }
    void RebuildFont(bool underline);
    // What a click, Return or Space does: opens the address, or says why not.
    void Open();
    // The label, with a focus mark while the link has the keyboard focus.
    void OnPaint(wxPaintEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    wxString m_url;
    wxColour m_link_colour;
    wxColour m_visited_colour;
    wxColour m_hover_colour; // not valid until set
    bool m_underline = true;
    bool m_visited = false;
    bool m_hover_effects = false;
    bool m_hover_underline = false;
    bool m_bold = false;

    wxDECLARE_EVENT_TABLE();
};

// The contrast ratio of two colours as WCAG defines it, 1 to 21.
double ColourContrast(const wxColour& a, const wxColour& b);

// The desktop theme's colour for links, made lighter (on a dark
// background) or darker until it reads on the background at 4.5:1.
wxColour ThemeLinkColour(const wxColour& background);

// "#RRGGBB" read like OrvikColour (only "0-9a-gA-G" count, in pairs), each
// pair converted as base 16 up to its first non-hex digit ("G" ends it).
wxColour ParseColour(const wxString& text);

// The orange look of the About page's links; `on_white` also gives a white
// background and bold text.
void StyleOrangeLink(OrvikHyperlink* link, bool on_white);

// Says, in a message box over `parent`, that the desktop could not open
// `what` (named for the user: "the NSIS help page \"...\"").
void SayNotOpened(const wxString& what, const wxString& caption, wxWindow* parent);

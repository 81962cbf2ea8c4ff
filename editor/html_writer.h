// The HTML page of a script, built from its styled text: what Export as
// HTML writes and what printing and the print preview show.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "platform/atomic_file.h"

#include <functional>
#include <string>
#include <string_view>

class wxConfigBase;

// Fills `styles` with the lexer styles of the `count` bytes from `start`.
using OrvikStyleReader =
    std::function<void(size_t start, size_t count, unsigned char* styles)>;

class OrvikHtmlWriter {
public:
    // `text` is the script's text as the editor holds it (UTF-8 bytes);
    // `style_at` gives the lexer style of the byte at a position.
    OrvikHtmlWriter(std::string_view text, std::function<int(size_t)> style_at);
    // The same with the styles read in large blocks, in one pass from the
    // start of the text to its end.
    OrvikHtmlWriter(std::string_view text, OrvikStyleReader styles);
    virtual ~OrvikHtmlWriter() = default;

    void SetFont(const wxString& attributes) { m_font = attributes; }
    void SetStyles(const wxArrayString& attributes) { m_styles = attributes; }
    void SetTitle(const wxString& title) { m_title = title; }
    void SetLineNumbers(bool on) { m_line_numbers = on; }
    // Tabs become the blanks up to their next stop, as the editor shows them.
    void SetTabWidth(int width) { m_tab_width = width; }
    // Called every few kilobytes of text with the bytes done so far, so that
    // a caller building a large page can let its event loop turn.
    void SetTurn(std::function<void(size_t done)> turn) { m_turn = std::move(turn); }

    bool Build();
    // The page, UTF-8.
    const std::string& GetHtml() const { return m_out; }
    // Builds the page in one pass, handing it to the sink in large pieces as
    // it goes; false when the sink refused a piece.
    bool Build(const OrvikByteSink& sink);

    void WriteHeader();
    void WriteFooter();
    void OpenStyle(int style);
    void CloseStyle();
    void WriteLineNumber(int number, int width);

private:
    void Write(const wxString& text);
    // The line number as WriteLineNumber writes it, at width 4, without
    // formatting it through wxString for every line.
    void AppendLineNumber(int number, const std::string& before, const std::string& after);

    std::string m_out;
    wxString m_title;
    std::string_view m_text;
    OrvikStyleReader m_styles_of;
    std::function<void(size_t done)> m_turn;
    bool m_line_numbers = false;
    int m_tab_width = 8;
    wxString m_font = "face=\"Courier New, Courier, mono\" size=\"-1\"";
    wxArrayString m_styles;
};

// Text made safe inside HTML: & < > and the double quote become entities.
wxString EscapeHtml(const wxString& text);

// The foreground colour ("#RRGGBB") of each of the 40 styles of a page: the
// colours the editor shows the styles in, read the way it reads them.
wxArrayString PageStyleColours(wxConfigBase* config);
// The 40 style attributes of a page: each style's colour of
// PageStyleColours as a font tag's attribute.
wxArrayString PageStyleAttributes(wxConfigBase* config);

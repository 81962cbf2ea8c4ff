#include "editor/html_writer.h"

#include "common/colour.h"
#include "editor/script_pages.h"
#include "prefs/style_table.h"

#include <wx/config.h>

#include <algorithm>

OrvikHtmlWriter::OrvikHtmlWriter(std::string_view text, std::function<int(size_t)> style_at)
    : m_text(text), m_style_at(std::move(style_at))
{
}

void OrvikHtmlWriter::Write(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    m_out.append(utf8.data(), utf8.length());
}

wxString EscapeHtml(const wxString& text)
{
    wxString escaped;
    escaped.reserve(text.length());
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void OrvikHtmlWriter::WriteHeader()
{
    m_out.clear();
    Write("<html>\r\n <head>\r\n");
    // The text is UTF-8; without this, browsers guess another encoding.
    Write("   <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
    Write("   <title>" + EscapeHtml(m_title) + "</title>\r\n");
    Write(" </head>\r\n");
    Write(" <body bgcolor=\"#FFFFFF\" text=\"#000000\">  <font " + m_font + ">\r\n");
}

void OrvikHtmlWriter::WriteFooter()
{
    Write("  </font>\r\n </body>\r\n</html>\r\n");
}

void OrvikHtmlWriter::OpenStyle(int style)
{
    m_out += "<font";
    if (style < 0)
        Write(" " + m_font);
    else if (static_cast<size_t>(style) < m_styles.size())
        Write(" " + m_styles[style]);
    m_out += ">";
}

void OrvikHtmlWriter::CloseStyle()
{
    m_out += "</font>";
}

void OrvikHtmlWriter::WriteLineNumber(int number, int width)
{
    if (!m_line_numbers)
        return;
    wxString text = wxString::Format(wxString::Format("<b>%%%dd </b>", width), number);
    text.Replace(" ", "&nbsp;");
    if (m_styles.size() > 33)
        Write("<font " + m_styles[33] + ">" + text + "</font>");
    else
        Write(text);
}

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

} // namespace

bool OrvikHtmlWriter::Build()
{
    WriteHeader();
    int last_style = -1;
    bool font_open = false;
    bool line_started = false;
    int line = 0;
    // Cells of the line so far, where a tab counts from.
    int column = 0;
    size_t pos = 0;
    while (pos < m_text.size()) {
        const char byte = m_text[pos];
        if (!line_started) {
            line_started = true;
            WriteLineNumber(line + 1, 4);
        }
        // CR, LF and CR LF each end a line, as they do in the editor.
        if (byte == '\r' || byte == '\n') {
            if (font_open)
                CloseStyle();
            font_open = false;
            last_style = -1;
            m_out += "<br>\r\n";
            ++line;
            column = 0;
            line_started = false;
            pos += byte == '\r' && pos + 1 < m_text.size() && m_text[pos + 1] == '\n' ? 2 : 1;
            continue;
        }
        const int style = m_style_at(pos);
        if (style != last_style) {
            if (font_open)
                CloseStyle();
            OpenStyle(style);
            font_open = true;
            last_style = style;
        }
        char32_t code = 0;
        const size_t size = DecodeUtf8Character(m_text.substr(pos), &code);
        if (size == 0 || !IsShownCharacter(code)) {
            // NULs, controls and stray bytes would make the page invalid, and
            // a printout would stop at a NUL: they show as the replacement
            // character instead. A stray byte is replaced on its own.
            m_out += kReplacementCharacter;
            pos += std::max<size_t>(size, 1);
            ++column;
            continue;
        }
        column += code == '\t' ? 0 : CharacterColumns(code);
        switch (code) {
        case '\t':
            // A browser shows a tab as one blank; the editor moves to its
            // next tab stop.
            for (int blank = TabBlanks(column, m_tab_width); blank > 0; --blank) {
                m_out += "&nbsp;";
                ++column;
            }
            break;
        case ' ':
            m_out += "&nbsp;";
            break;
        case '"':
            m_out += "&quot;";
            break;
        case '&':
            m_out += "&amp;";
            break;
        case '<':
            m_out += "&lt;";
            break;
        case '>':
            m_out += "&gt;";
            break;
        default:
            m_out.append(m_text.substr(pos, size));
        }
        pos += size;
    }
    if (font_open)
        CloseStyle();
    WriteFooter();
    return true;
}

wxArrayString PageStyleColours(wxConfigBase* config)
{
    const OrvikStyleColours colours = ReadStyleColours(config);
    wxArrayString page;
    for (int style = 0; style < 40; ++style) {
        const int entry = StyleEntryOf(style);
        const OrvikColour colour(colours.fore[entry < 0 ? kStyleDefault : entry]);
        page.push_back(wxString::Format("#%02X%02X%02X", colour.GetRed(), colour.GetGreen(),
                                        colour.GetBlue()));
    }
    return page;
}

wxArrayString PageStyleAttributes(wxConfigBase* config)
{
    wxArrayString attributes;
    for (const wxString& colour : PageStyleColours(config))
        attributes.push_back("color=\"" + colour + "\"");
    return attributes;
}

#include "editor/html_writer.h"

#include "prefs/preference_keys.h"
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

// Characters an HTML page may not hold: controls other than the white space
// of a text, and the noncharacters.
bool IsAllowedInHtml(char32_t code)
{
    if (code < 0x20)
        return code == '\t' || code == '\n' || code == '\f' || code == '\r';
    if (code >= 0x7F && code <= 0x9F)
        return false;
    if (code >= 0xFDD0 && code <= 0xFDEF)
        return false;
    return (code & 0xFFFE) != 0xFFFE;
}

// The length of the UTF-8 sequence at the start of `bytes` and its code
// point; 0 when the bytes there are no valid sequence.
std::size_t DecodeUtf8(std::string_view bytes, char32_t* code)
{
    const auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }
    std::size_t size = 0;
    char32_t value = 0;
    char32_t lowest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        value = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        value = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        value = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < size)
        return 0;
    for (std::size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        value = value << 6 | (byte(i) & 0x3F);
    }
    if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *code = value;
    return size;
}

} // namespace

bool OrvikHtmlWriter::Build()
{
    WriteHeader();
    int last_style = -1;
    bool font_open = false;
    bool line_started = false;
    int line = 0;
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
        const size_t size = DecodeUtf8(m_text.substr(pos), &code);
        if (size == 0 || !IsAllowedInHtml(code)) {
            // NULs, controls and stray bytes would make the page invalid, and
            // a printout would stop at a NUL: they show as the replacement
            // character instead. A stray byte is replaced on its own.
            m_out += kReplacementCharacter;
            pos += std::max<size_t>(size, 1);
            continue;
        }
        switch (code) {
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

namespace {

// A colour from the settings, or the fallback when it is not "#rrggbb".
wxString ValidColour(const wxString& text, const wxString& fallback)
{
    if (text.length() != 7 || text[0] != '#')
        return fallback;
    for (size_t i = 1; i < 7; ++i) {
        if (!wxIsxdigit(text[i]))
            return fallback;
    }
    return text;
}

} // namespace

wxArrayString PageStyleAttributes(wxConfigBase* config)
{
    const wxString base_colour =
        ValidColour(ReadText(config, "/Preferences/Colors/DefaultFore", kExportDefaultDefaultFore),
                    kExportDefaultDefaultFore);
    auto attribute = [](const wxString& colour) { return "color=\"" + colour + "\""; };
    auto read = [&](const char* key) {
        return attribute(ValidColour(ReadText(config, key, base_colour), base_colour));
    };
    wxArrayString styles;
    for (int i = 0; i < 40; ++i)
        styles.push_back(attribute(base_colour));
    styles[33] = read("/Preferences/Colors/LineNumbersFore");
    styles[1] = read("/Preferences/Colors/CommentFore");
    styles[2] = styles[3] = styles[4] = read("/Preferences/Colors/StringFore");
    styles[13] = read("/Preferences/Colors/StringVarFore");
    styles[5] = read("/Preferences/Colors/FunctionFore");
    styles[6] = read("/Preferences/Colors/VarFore");
    styles[7] = read("/Preferences/Colors/LabelFore");
    styles[8] = read("/Preferences/Colors/UserFore");
    styles[9] = styles[10] = styles[11] = styles[12] = styles[5];
    // Numbers take the colour the editor shows them in: the style table's
    // entry displayed as "Numbers", whose key name is "Folding".
    styles[14] = read("/Preferences/Colors/FoldingFore");
    styles[15] = styles[16] = styles[17] = styles[5];
    styles[18] = styles[1];
    return styles;
}

/*
 * Turns a script's UTF-8 text and the lexer style of each byte into an HTML page for export,
 * printing and preview. Build walks the text once and reads styles in blocks through m_styles_of.
 * It opens a font tag whenever the style changes, closes it at each line end, and escapes or
 * replaces characters as it goes. The result either stays whole in m_out or goes to a sink in
 * pieces. The style attributes come from SetStyles, usually filled by PageStyleAttributes; the
 * attribute at index 33, when present, also colours the line numbers.
 */
#include "editor/html_writer.h"

#include "common/colour.h"
#include "editor/script_pages.h"
#include "prefs/style_table.h"

#include <wx/config.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Adapts the per-position callback to the block reader by calling it once for each byte of the
// block.
OrvikHtmlWriter::OrvikHtmlWriter(std::string_view text, std::function<int(size_t)> style_at)
    : m_text(text),
      m_styles_of([style_at = std::move(style_at)](size_t start, size_t count,
                                                   unsigned char* styles) {
          for (size_t i = 0; i < count; ++i)
              styles[i] = static_cast<unsigned char>(style_at(start + i));
      })
{
}

OrvikHtmlWriter::OrvikHtmlWriter(std::string_view text, OrvikStyleReader styles)
    : m_text(text), m_styles_of(std::move(styles))
{
}

// m_out holds bytes, so wxString text is converted to UTF-8 before it is appended.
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
    // Clearing here makes the header the start of a new page; anything written before it is lost.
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

// A negative style takes the page font, and a style beyond m_styles gives a bare "<font>". Either
// way the tag is opened and needs a CloseStyle.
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
    // Builds the format first, then the number: width 4 and number 7 give "<b>   7 </b>", and each
    // blank then becomes &nbsp;.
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

void OrvikHtmlWriter::AppendLineNumber(int number, const std::string& before,
                                       const std::string& after)
{
    // "%4d " with every blank a non-breaking space.
    char digits[16];
    // Only numbers shorter than four digits are padded: 7 gets three &nbsp; before it, while 12345
    // gets none.
    const int length = std::snprintf(digits, sizeof digits, "%d", number);
    m_out += before;
    for (int pad = length; pad < 4; ++pad)
        m_out += "&nbsp;";
    m_out.append(digits, static_cast<size_t>(length));
    m_out += "&nbsp;</b>";
    m_out += after;
}

bool OrvikHtmlWriter::Build()
{
    return Build(OrvikByteSink());
}

bool OrvikHtmlWriter::Build(const OrvikByteSink& sink)
{
    // Handed on in pieces of about this size; without a sink the page stays
    // whole in m_out.
    constexpr size_t kPiece = 1 << 20;
    // Styles are read this many bytes at a time.
    constexpr size_t kStyleBlock = 256 * 1024;
    // The caller's turn comes after about this many bytes of text.
    constexpr size_t kTurnBytes = 16 * 1024;

    WriteHeader();
    // Every tag the pass writes, made once.
    std::vector<std::string> open_tags(256);
    // Swapping m_out out makes OpenStyle write into an empty string, and swapping back keeps the
    // header. There are 256 tags because a style is stored as an unsigned char.
    for (int style = 0; style < 256; ++style) {
        m_out.swap(open_tags[style]);
        m_out.clear();
        OpenStyle(style);
        m_out.swap(open_tags[style]);
    }
    std::string number_before = "<b>";
    std::string number_after;
    if (m_styles.size() > 33) {
        const wxScopedCharBuffer attribute = m_styles[33].utf8_str();
        number_before = "<font " + std::string(attribute.data(), attribute.length()) + "><b>";
        number_after = "</font>";
    }

    // style_at reloads only when pos reaches block_end, so it relies on positions being asked for
    // in ascending order. For example, once [0, 262144) is used up, the next request at 262144
    // loads [262144, 524288).
    std::vector<unsigned char> styles(std::min(kStyleBlock, m_text.size()));
    size_t block_start = 0;
    size_t block_end = 0;
    const auto style_at = [&](size_t pos) -> int {
        if (pos >= block_end) {
            block_start = pos;
            block_end = std::min(pos + kStyleBlock, m_text.size());
            m_styles_of(block_start, block_end - block_start, styles.data());
        }
        return styles[pos - block_start];
    };

    int last_style = -1;
    bool font_open = false;
    bool line_started = false;
    int line = 0;
    // Cells of the line so far, where a tab counts from.
    int column = 0;
    size_t pos = 0;
    size_t next_turn = kTurnBytes;
    while (pos < m_text.size()) {
        // Passes the bytes done so far and schedules the next turn kTurnBytes later.
        if (m_turn && pos >= next_turn) {
            m_turn(pos);
            next_turn = pos + kTurnBytes;
        }
        // Checked before each byte, so a piece handed on can exceed kPiece by the output of one
        // byte.
        if (sink && m_out.size() >= kPiece) {
            if (!sink(m_out))
                return false;
            m_out.clear();
        }
        const char byte = m_text[pos];
        // The number is written at a line's first byte, so a text ending in a line end gets no
        // number for the empty line after it.
        if (!line_started) {
            line_started = true;
            if (m_line_numbers)
                AppendLineNumber(line + 1, number_before, number_after);
        }
        // CR, LF and CR LF each end a line, as they do in the editor.
        if (byte == '\r' || byte == '\n') {
            // Closing the font and forgetting the style makes every line reopen its own tag, so no
            // tag spans a <br>.
            if (font_open)
                CloseStyle();
            font_open = false;
            last_style = -1;
            m_out += "<br>\r\n";
            ++line;
            column = 0;
            line_started = false;
            // CR LF is consumed as one line end by advancing two bytes; a CR at the very end
            // advances one.
            pos += byte == '\r' && pos + 1 < m_text.size() && m_text[pos + 1] == '\n' ? 2 : 1;
            continue;
        }
        const int style = style_at(pos);
        if (style != last_style) {
            if (font_open)
                CloseStyle();
            m_out += open_tags[static_cast<size_t>(style)];
            font_open = true;
            last_style = style;
        }
        const auto lead = static_cast<unsigned char>(byte);
        // Excludes the space (0x20) and DEL; the space is handled below as &nbsp;.
        if (lead > 0x20 && lead < 0x7F) {
            // Printable ASCII, one cell each: most of a script.
            ++column;
            switch (lead) {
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
                m_out += byte;
            }
            ++pos;
            continue;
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
        // A tab adds no cells here, and the loop below advances the column once for each blank
        // TabBlanks asks for.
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
        default:
            // A character that shows is copied as its own UTF-8 bytes.
            m_out.append(m_text.substr(pos, size));
        }
        pos += size;
    }
    if (font_open)
        CloseStyle();
    WriteFooter();
    // Without a sink the page stays in m_out for GetHtml. With a sink the last piece is handed on
    // and m_out is cleared, so GetHtml is then empty.
    if (!sink)
        return true;
    const bool written = sink(m_out);
    m_out.clear();
    return written;
}

wxArrayString PageStyleColours(wxConfigBase* config)
{
    const OrvikStyleColours colours = ReadStyleColours(config);
    wxArrayString page;
    // A style with a negative entry takes the colour of kStyleDefault.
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
    // Each "#RRGGBB" becomes color="#RRGGBB", ready to follow "<font ".
    for (const wxString& colour : PageStyleColours(config))
        attributes.push_back("color=\"" + colour + "\"");
    return attributes;
}

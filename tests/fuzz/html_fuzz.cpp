// The HTML page of a script (export, printing, preview) from any text and
// styles: always valid UTF-8 whose only markup is the writer's own, whose
// title and text read back as they were, and whose lines are numbered in
// order.
#include "common/utf8.h"
#include "editor/html_writer.h"

#include "fuzz_support.h"

#include <optional>
#include <string_view>

namespace {

constexpr std::string_view kFooter = "  </font>\r\n </body>\r\n</html>\r\n";
const wxString kFont = "face=\"mono\" size=\"-1\"";

// What a page may hold as text: no controls but white space, no
// noncharacters.
bool IsAllowedInHtml(wxUniChar c)
{
    const auto code = c.GetValue();
    if (code < 0x20)
        return code == '\t' || code == '\f';
    return !(code >= 0x7F && code <= 0x9F) && !(code >= 0xFDD0 && code <= 0xFDEF) &&
           (code & 0xFFFE) != 0xFFFE;
}

// The text an HTML reader sees in escaped text; nullopt when the text holds
// markup or an entity of its own.
std::optional<std::string> Unescaped(std::string_view html)
{
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&nbsp;", ' '}, {"&quot;", '"'}, {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}};
    std::string out;
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<' || c == '>' || c == '"')
            return std::nullopt;
        if (c != '&') {
            out += c;
            ++i;
            continue;
        }
        bool known = false;
        for (const auto& [entity, character] : kEntities) {
            if (html.substr(i).starts_with(entity)) {
                out += character;
                i += entity.size();
                known = true;
                break;
            }
        }
        if (!known)
            return std::nullopt;
    }
    return out;
}

struct Body {
    std::string text; // with "\n" for each line break
    std::vector<std::string> numbers;
};

// Takes the body apart into its markup, its line numbers and its text.
Body ReadBody(std::string_view html, const wxArrayString& styles)
{
    Body body;
    bool font_open = false;
    std::size_t text_from = 0;
    auto flush_text = [&](std::size_t to) {
        const std::optional<std::string> text = Unescaped(html.substr(text_from, to - text_from));
        FUZZ_CHECK(text.has_value());
        body.text += *text;
    };
    std::size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        flush_text(i);
        const std::string_view rest = html.substr(i);
        if (rest.starts_with("<br>\r\n")) {
            FUZZ_CHECK(!font_open);
            body.text += '\n';
            i += 6;
        } else if (rest.starts_with("</font>")) {
            FUZZ_CHECK(font_open);
            font_open = false;
            i += 7;
        } else if (rest.starts_with("<b>")) {
            const std::size_t end = rest.find("</b>");
            FUZZ_CHECK(end != std::string_view::npos);
            const std::optional<std::string> number = Unescaped(rest.substr(3, end - 3));
            FUZZ_CHECK(number.has_value());
            body.numbers.push_back(*number);
            i += end + 4;
        } else {
            const std::size_t close = rest.find('>');
            FUZZ_CHECK(rest.starts_with("<font") && close != std::string_view::npos);
            const std::string_view attributes = rest.substr(5, close - 5);
            bool known = attributes.empty() || attributes == " " + std::string(kFont.utf8_str());
            for (const wxString& style : styles)
                known = known || attributes == " " + std::string(style.utf8_str());
            FUZZ_CHECK(known && !font_open);
            font_open = true;
            i += close + 1;
        }
        text_from = i;
    }
    flush_text(html.size());
    FUZZ_CHECK(!font_open);
    return body;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const wxString title = orvik_fuzz::TextOf(input.String(64));
    const std::string style_bytes = input.String(64);
    const bool numbers = input.Bool();
    const int style_count = input.IntInRange(0, 40);
    const std::string text = input.Rest();

    wxArrayString styles;
    for (int i = 0; i < style_count; ++i)
        styles.push_back(wxString::Format("color=\"#%06X\"", i * 0x10203));
    // Styles as the lexer gives them, the font's own (-1) and ones the
    // page has no attribute for among them.
    const auto style_at = [&style_bytes](std::size_t pos) {
        return style_bytes.empty()
                   ? 0
                   : static_cast<unsigned char>(style_bytes[pos % style_bytes.size()]) % 48 - 1;
    };
    OrvikHtmlWriter writer(text, style_at);
    writer.SetFont(kFont);
    writer.SetStyles(styles);
    writer.SetTitle(title);
    writer.SetLineNumbers(numbers);
    FUZZ_CHECK(writer.Build());
    const std::string& html = writer.GetHtml();
    FUZZ_CHECK(IsValidUtf8(html));

    const std::string_view page(html);
    const std::size_t title_start = page.find("<title>");
    const std::size_t title_end = page.find("</title>");
    FUZZ_CHECK(title_start != std::string_view::npos && title_end != std::string_view::npos);
    const std::optional<std::string> read_title =
        Unescaped(page.substr(title_start + 7, title_end - title_start - 7));
    FUZZ_CHECK(read_title && wxString::FromUTF8(*read_title) == title);

    const std::string body_start = "<font " + std::string(kFont.utf8_str()) + ">\r\n";
    const std::size_t from = page.find(body_start, title_end);
    FUZZ_CHECK(from != std::string_view::npos && page.ends_with(kFooter));
    const std::size_t body_from = from + body_start.size();
    FUZZ_CHECK(body_from + kFooter.size() <= page.size());
    const Body body =
        ReadBody(page.substr(body_from, page.size() - kFooter.size() - body_from), styles);

    // One number per line, counted from 1.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        ++lines;
    FUZZ_CHECK(body.numbers.size() == (numbers ? lines : 0));
    for (std::size_t i = 0; i < body.numbers.size(); ++i)
        FUZZ_CHECK(body.numbers[i] == wxString::Format("%4zu ", i + 1).utf8_string());

    // Valid text comes back with its line ends as "\n" and what a page may
    // not hold replaced.
    if (!IsValidUtf8(text))
        return 0;
    const wxString decoded = wxString::FromUTF8(text.data(), text.size());
    wxString expected;
    for (std::size_t i = 0; i < decoded.length(); ++i) {
        const wxUniChar c = decoded[i];
        if (c == '\r' && i + 1 < decoded.length() && decoded[i + 1] == '\n')
            continue;
        if (c == '\r' || c == '\n')
            expected += '\n';
        else
            expected += IsAllowedInHtml(c) ? c : wxUniChar(0xFFFD);
    }
    FUZZ_CHECK(wxString::FromUTF8(body.text) == expected);
    return 0;
}

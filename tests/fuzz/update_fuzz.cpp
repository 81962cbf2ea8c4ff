// The update check's outside text: the server's reply (its texts and links,
// and how they are wrapped for the dialog), the address override from the
// environment, and the compiler's version line that goes into the request.
#include "common/utf8.h"
#include "common/web_links.h"
#include "update/update_reply.h"

#include "fuzz_support.h"

#include <wx/arrstr.h>

#include <cctype>
#include <optional>
#include <string_view>

namespace {

// Accepts text of at most kMaxServerText characters with no C0 control (everything below 0x20, so
// tab and LF too), no DEL and no C1 control (0x7F to 0x9F).
bool IsShowable(const wxString& text)
{
    if (text.length() > kMaxServerText)
        return false;
    for (wxUniChar c : text) {
        const auto code = c.GetValue();
        if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            return false;
    }
    return true;
}

// Wraps as the dialog does, with widths that differ between characters.
void CheckWrap(const wxString& text, int width)
{
    // Widths of 1 to 3 by code point modulo 3. For example, "AB" measures 3 + 1 = 4, because 65 %
    // 3 = 2 and 66 % 3 = 0.
    const auto measure = [](const wxString& piece) {
        int total = 0;
        for (wxUniChar c : piece)
            total += 1 + static_cast<int>(c.GetValue() % 3);
        return total;
    };
    const wxString wrapped = WrapText(text, width, measure);
    wxString words;
    // The escape character '\0' turns escaping off, so every LF separates two lines.
    for (const wxString& line : wxSplit(wrapped, '\n', '\0')) {
        FUZZ_CHECK(!line.empty() && !line.StartsWith(" ") && !line.EndsWith(" "));
        FUZZ_CHECK(line.Find("  ") == wxNOT_FOUND);
        // A line may be too wide only when it is a single character. This happens when one
        // character alone is wider than the width, and at widths of 0 or -1 it happens for every
        // character.
        FUZZ_CHECK(measure(line) <= width || line.length() == 1);
        words += line;
    }
    // Nothing but blanks is added or lost.
    wxString expected = text;
    // With the blanks taken out of both, the comparison only passes when the wrapping added or
    // removed nothing but blanks and line breaks.
    expected.Replace(" ", "");
    words.Replace(" ", "");
    FUZZ_CHECK(words == expected);
}

void CheckReply(const OrvikUpdateReply& reply, int width)
{
    for (const wxString* text :
         {&reply.error_message, &reply.program_description, &reply.program_link_text,
          &reply.nsis_description, &reply.nsis_link_text}) {
        FUZZ_CHECK(IsShowable(*text));
        CheckWrap(*text, width);
    }
    // An error reply offers neither download.
    if (reply.error)
        FUZZ_CHECK(!reply.has_program && !reply.has_nsis);
    // An offered link is either the fixed download page or one that passes IsSoundWebLink. A
    // missing offer must leave its link empty.
    if (reply.has_program)
        FUZZ_CHECK(reply.program_url == ProgramDownloadPage() || IsSoundWebLink(reply.program_url));
    else
        FUZZ_CHECK(reply.program_url.empty());
    if (reply.has_nsis)
        FUZZ_CHECK(reply.nsis_url == kNsisDownloadPage || IsSoundWebLink(reply.nsis_url));
    else
        FUZZ_CHECK(reply.nsis_url.empty());
}

// Only uppercase hex digits count, so a lowercase escape such as "%2f" makes PercentDecoded fail.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The percent-encoded text decoded; nullopt when anything but unreserved
// characters and "%XX" stands in it.
std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // A '%' needs two more characters after it. For example, "%4" at the end of the text
            // returns nullopt.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // For example, "%2F" gives 2 * 16 + 15 = 47.
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ||
                   c == '_' || c == '~') {
            out += c;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

void CheckRequest(const std::string& override_value, const wxString& output)
{
    std::string address;
    // An override that UpdateAddress refuses leaves nothing to check.
    if (!UpdateAddress(override_value, &address))
        return;
    FUZZ_CHECK(IsSoundWebLink(wxString::FromUTF8(address)));
    // An empty override means the default address is used. Only a non-empty override must come
    // back unchanged.
    if (!override_value.empty()) {
        FUZZ_CHECK(address == override_value);
        // What reaches the request line and its Host header: no blank,
        // control character, query, fragment or user information.
        FUZZ_CHECK(address.starts_with("http://"));
        for (const char c : address) {
            const auto byte = static_cast<unsigned char>(c);
            FUZZ_CHECK(byte > 0x20 && byte < 0x7F && c != '?' && c != '#' && c != '\\');
        }
        const std::size_t path = address.find('/', 7);
        FUZZ_CHECK(path != std::string::npos && address.find('@') > path);
    }

    // The version taken from the compiler's output must hold no blanks or line ends and must
    // appear in its first line.
    const wxString version = VersionFromOutput(output);
    FUZZ_CHECK(version.find_first_of(" \t\r\n") == wxString::npos);
    FUZZ_CHECK(output.BeforeFirst('\n').Contains(version));
    const std::string url = UpdateRequestUrl(address, kProgramVersion, version);
    const std::string head = address + "?OrvikLum=";
    FUZZ_CHECK(url.starts_with(head));
    // 6 is the length of "&NSIS=". The program's version lies between the head and this marker,
    // and the compiler's version runs from the marker to the end.
    const std::size_t nsis = url.find("&NSIS=", head.size());
    FUZZ_CHECK(nsis != std::string::npos);
    const std::optional<std::string> program =
        PercentDecoded(std::string_view(url).substr(head.size(), nsis - head.size()));
    const std::optional<std::string> compiler =
        PercentDecoded(std::string_view(url).substr(nsis + 6));
    FUZZ_CHECK(program && *program == kProgramVersion);
    FUZZ_CHECK(compiler && *compiler == version.utf8_string());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const std::string override_value = input.String(128);
    const wxString output = orvik_fuzz::TextOf(input.String(128));
    // The range reaches -1 and 0, so widths that no character fits are tested too.
    const int width = input.IntInRange(-1, 120);
    const long status = input.IntInRange(0, 999);
    const std::string body = input.Rest();

    // For any body, the decoded text must be free of NUL bytes and must be valid UTF-8.
    const std::string decoded = DecodeReplyBody(body);
    FUZZ_CHECK(decoded.find('\0') == std::string::npos);
    FUZZ_CHECK(IsValidUtf8(decoded));
    // Valid UTF-8 is taken as it stands, but for a leading byte-order mark.
    if (body.find('\0') == std::string::npos && IsValidUtf8(body))
        FUZZ_CHECK(decoded == (body.starts_with("\xEF\xBB\xBF") ? body.substr(3) : body));

    const OrvikUpdateReply reply = ParseUpdateReply(body);
    CheckReply(reply, width);
    OrvikHttpResult result;
    result.status = status;
    result.body = body;
    // The same body arrives as an HTTP result with the drawn status.
    const OrvikUpdateReply exchanged = ReplyFromExchange(result);
    CheckReply(exchanged, width);
    // Any status outside 200 to 299 must make the reply an error. For example, 404 sets error.
    FUZZ_CHECK(exchanged.error || (status >= 200 && status <= 299));

    CheckRequest(override_value, output);
    return 0;
}

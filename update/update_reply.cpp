/*
 * Builds the update check's request address and turns what came back into an OrvikUpdateReply for
 * the dialog. UpdateAddress picks the maker's address or a checked override, and UpdateRequestUrl
 * appends the two percent-encoded versions. ReplyFromExchange turns a failed exchange into a
 * message and otherwise hands the body to ParseUpdateReply. ParseUpdateReply decodes the body with
 * DecodeReplyBody, reads it as INI and cleans each text with CleanServerText. WrapText later
 * breaks those texts into lines with a measure the caller supplies.
 */
#include "update/update_reply.h"

#include "common/ini_file.h"
#include "common/string_utils.h"
#include "common/utf8.h"
#include "common/web_links.h"
#include "prefs/preference_keys.h"

#include <wx/arrstr.h>
#include <wx/strconv.h>

#include <cstdio>

namespace {

// Joined to kMakerWebAddress when no override is set; the query is added later by
// UpdateRequestUrl.
constexpr char kUpdatePath[] = "orvik/updates.php";

// The RFC 3986 unreserved characters; every other byte is escaped by PercentEncoded.
bool IsPlain(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Works on the UTF-8 bytes rather than the characters, so a blank becomes "%20" and a two-byte
// character two escapes, while "3.08" passes unchanged.
std::string PercentEncoded(const wxString& text)
{
    std::string encoded;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.data()[i]);
        if (IsPlain(c)) {
            encoded += static_cast<char>(c);
        } else {
            // Four bytes hold '%', two hex digits and the terminator snprintf writes.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            encoded += escaped;
        }
    }
    return encoded;
}

// Letters, digits, '-' and '.' only: an '@' for user info or brackets for an IPv6 literal make the
// override invalid.
bool IsHostCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

// A path character of an address (RFC 3986 pchar and '/'); the query and the
// fragment are ours to add.
bool IsPathCharacter(char c)
{
    // '%' is allowed so an already-encoded path such as "/a%20b" passes; '?' and '#' are absent,
    // so an override that carries its own query or fragment is refused.
    static const char kOthers[] = "/-._~!$&'()*+,;=:@%";
    return IsPlain(static_cast<unsigned char>(c)) ||
           (c != '\0' && std::string_view(kOthers).find(c) != std::string_view::npos);
}

bool IsValidOverride(const std::string& value)
{
    constexpr std::string_view kScheme = "http://";
    if (value.compare(0, kScheme.size(), kScheme) != 0)
        return false;
    const size_t host_start = kScheme.size();
    // The first '/' after the scheme ends the authority; without one there is no path and the
    // override is refused.
    const size_t path_start = value.find('/', host_start);
    if (path_start == std::string::npos)
        return false;
    const std::string authority = value.substr(host_start, path_start - host_start);
    const size_t colon = authority.find(':');
    // substr(0, npos) keeps the whole authority when there is no colon.
    const std::string host = authority.substr(0, colon);
    if (host.empty())
        return false;
    for (char c : host) {
        if (!IsHostCharacter(c))
            return false;
    }
    if (colon != std::string::npos) {
        const std::string port = authority.substr(colon + 1);
        // At most five digits keeps std::stoi inside int range before the 1 to 65535 check.
        if (port.empty() || port.size() > 5)
            return false;
        for (char c : port) {
            if (c < '0' || c > '9')
                return false;
        }
        const int number = std::stoi(port);
        if (number < 1 || number > 65535)
            return false;
    }
    for (size_t i = path_start; i < value.size(); ++i) {
        if (!IsPathCharacter(value[i]))
            return false;
    }
    return true;
}

// The key's value, or the default when the section has no such key.
wxString KeyOr(OrvikIniSection& section, const char* key, const wxString& fallback)
{
    // A key that is present but empty gives "" rather than the fallback; only a missing key gives
    // the fallback.
    if (!section.FindKey(key))
        return fallback;
    return CleanServerText(wxString::FromUTF8(section.GetValue()));
}

// The address as the server sent it: one that needs cleaning is no link.
wxString SoundLinkOr(OrvikIniSection& section, const wxString& fallback)
{
    // A URL that is present but fails IsSoundWebLink also gives the fallback page.
    if (!section.FindKey("URL"))
        return fallback;
    const wxString url = wxString::FromUTF8(section.GetValue());
    return IsSoundWebLink(url) ? url : fallback;
}

OrvikUpdateReply ErrorReply(const wxString& message)
{
    OrvikUpdateReply reply;
    reply.error = true;
    // Server messages and messages built here alike go through CleanServerText, so a long proxy
    // name or error detail is cut to kMaxServerText characters too.
    reply.error_message = CleanServerText(message);
    return reply;
}

} // namespace

wxString ProgramDownloadPage()
{
    return wxString(kMakerWebAddress) + "orvik/downloads.php";
}

wxString VersionFromOutput(const wxString& output)
{
    // Both line ends are cut: "v3.08\r\nmore" leaves "v3.08", whose 'v' is at 0, so the result is
    // "3.08".
    const wxString line = output.BeforeFirst('\n').BeforeFirst('\r');
    const size_t v = line.find('v');
    if (v == wxString::npos)
        return wxString();
    const wxString rest = line.Mid(v + 1);
    return rest.BeforeFirst(' ').BeforeFirst('\t');
}

bool UpdateAddress(const std::string& override_value, std::string* address)
{
    // An empty override, as from an unset variable, means the maker's address.
    if (override_value.empty()) {
        *address = std::string(kMakerWebAddress) + kUpdatePath;
        return true;
    }
    // A bad override never falls back to the maker's address: the caller gets false and *address
    // is left untouched.
    if (!IsValidOverride(override_value))
        return false;
    *address = override_value;
    return true;
}

std::string UpdateRequestUrl(const std::string& address, const wxString& program_version,
                             const wxString& nsis_version)
{
    // Example: versions "2.2.5" and "3.08" give "<address>?OrvikLum=2.2.5&NSIS=3.08".
    return address + "?OrvikLum=" + PercentEncoded(program_version) +
           "&NSIS=" + PercentEncoded(nsis_version);
}

std::string DecodeReplyBody(const std::string& body)
{
    // A page saved "with BOM" would hide the first section's header.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Only a byte-order mark at the very start is dropped.
    const std::string_view bytes = std::string_view(body).starts_with(kBom)
                                       ? std::string_view(body).substr(kBom.size())
                                       : body;
    std::string text;
    text.reserve(bytes.size());
    // A zero byte sets cut and the next newline clears it, the newline itself being kept:
    // "ab\0cd\nef" becomes "ab\nef".
    bool cut = false;
    for (char c : bytes) {
        if (c == '\n')
            cut = false;
        else if (c == '\0')
            cut = true;
        if (!cut)
            text += c;
    }
    // Valid UTF-8 returns as it is; only otherwise is each byte read as Windows-1252.
    if (IsValidUtf8(text))
        return text;
    // Windows-1252 leaves five bytes undefined; they would fail the whole
    // conversion, and as C1 controls they are removed from the texts anyway.
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
            c = '?';
    }
    // Each remaining byte becomes one character, which is then written out again as UTF-8.
    const wxString decoded(text.data(), wxCSConv(wxFONTENCODING_CP1252), text.size());
    return std::string(decoded.utf8_str());
}

wxString CleanServerText(const wxString& text)
{
    wxString clean;
    for (wxUniChar c : text) {
        // Format characters leave no blank behind, so a zero-width space inside a word joins its
        // two halves.
        if (IsFormatCharacter(c))
            continue;
        // A control stood between words: the words stay apart.
        const auto code = c.GetValue();
        // 0x2028 and 0x2029 are the Unicode line and paragraph separators, blanked like controls.
        if (IsControlCharacter(c) || code == 0x2028 || code == 0x2029)
            c = ' ';
        // Checked before appending, so the result holds at most kMaxServerText characters; removed
        // format characters do not count toward it.
        if (clean.length() == kMaxServerText)
            break;
        clean += c;
    }
    return clean;
}

wxString WrapText(const wxString& text, int width,
                  const std::function<int(const wxString&)>& measure)
{
    wxArrayString lines;
    wxString line;
    // A '\0' escape means no escaping; runs of blanks yield empty pieces, which are skipped.
    for (const wxString& found : wxSplit(text, ' ', '\0')) {
        if (found.empty())
            continue;
        const wxString joined = line.empty() ? found : line + " " + found;
        // Example with length as the measure and width 10: "aaaa bbbb cccc" keeps "aaaa bbbb" (9),
        // then "aaaa bbbb cccc" (14) is too wide, so "aaaa bbbb" is pushed and "cccc" starts the
        // next line.
        if (measure(joined) <= width) {
            line = joined;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        wxString word = found;
        // A one-character word is never split, even when wider than width.
        while (word.length() > 1 && measure(word) > width) {
            // The longest start of the word that fits, one character at least.
            size_t low = 1;
            // high stops one short of the whole word so a split always leaves something for the
            // next piece; "abcdefghijkl" at width 5 gives "abcde", "fghij", then "kl" as the
            // current line.
            size_t high = word.length() - 1;
            while (low < high) {
                // Rounding up lets low = middle make progress when high is low + 1.
                const size_t middle = (low + high + 1) / 2;
                if (measure(word.Left(middle)) <= width)
                    low = middle;
                else
                    high = middle - 1;
            }
            lines.push_back(word.Left(low));
            word = word.Mid(low);
        }
        // The word's last piece becomes the current line, so the next word may still join it.
        line = word;
    }
    if (!line.empty())
        lines.push_back(line);
    return wxJoin(lines, '\n', '\0');
}

OrvikUpdateReply ParseUpdateReply(const std::string& body)
{
    OrvikIniFile ini;
    ini.Parse(DecodeReplyBody(body));
    // An Error section wins: OrvikLum and NSIS sections in the same body are then ignored.
    if (ini.SelectSection("Error")) {
        OrvikIniSection error = ini.GetSection();
        // An Error section without Msg gives an empty message.
        return ErrorReply(KeyOr(error, "Msg", wxString()));
    }
    OrvikUpdateReply reply;
    // A missing section leaves has_program false, and the dialog then shows its own line saying
    // there is no update information.
    if (ini.SelectSection("OrvikLum")) {
        OrvikIniSection program = ini.GetSection();
        reply.has_program = true;
        reply.program_description =
            KeyOr(program, "Description", "Update available for Orvik Lum.");
        reply.program_url = SoundLinkOr(program, ProgramDownloadPage());
        // Without LinkText the link's label is empty.
        reply.program_link_text = KeyOr(program, "LinkText", wxString());
    }
    if (ini.SelectSection("NSIS")) {
        OrvikIniSection nsis = ini.GetSection();
        reply.has_nsis = true;
        reply.nsis_description = KeyOr(nsis, "Description", "Update available for NSIS.");
        reply.nsis_url = SoundLinkOr(nsis, kNsisDownloadPage);
        reply.nsis_link_text = KeyOr(nsis, "LinkText", wxString());
    }
    return reply;
}

OrvikUpdateReply ReplyFromExchange(const OrvikHttpResult& result)
{
    const wxString detail = wxString::FromUTF8(result.error);
    // With a proxy named, Timeout, Lookup and Connect get messages that name the proxy, and the
    // remaining failures take the default one.
    if (!result.proxy.empty()) {
        // The server was never asked: the user's proxy setting is what to
        // look at.
        if (result.proxy_malformed)
            return ErrorReply("The proxy setting in " +
                              wxString::FromUTF8(result.proxy_variable) +
                              " is malformed: it is not a proxy address that can be used. The "
                              "update server was not asked.");
        const wxString proxy =
            wxString::Format("proxy %s (set in %s)", wxString::FromUTF8(result.proxy),
                             wxString::FromUTF8(result.proxy_variable));
        switch (result.failure) {
        case OrvikHttpFailure::Timeout:
            return ErrorReply("Could not connect to the " + proxy + " in time.");
        case OrvikHttpFailure::Lookup:
            return ErrorReply("The " + proxy + " could not be found: " + detail);
        case OrvikHttpFailure::Connect:
            return ErrorReply("Could not connect to the " + proxy + ": " + detail);
        default:
            return ErrorReply("The " + proxy + " failed: " + detail);
        }
    }
    switch (result.failure) {
    case OrvikHttpFailure::None:
        break;
    case OrvikHttpFailure::Timeout:
        return ErrorReply("The update server did not answer in time.");
    case OrvikHttpFailure::Lookup:
        return ErrorReply("The update server could not be found: " + detail);
    case OrvikHttpFailure::Connect:
        return ErrorReply("Could not connect to the update server: " + detail);
    case OrvikHttpFailure::TooLarge:
        return ErrorReply("The update server's reply is too large.");
    case OrvikHttpFailure::Cancelled:
        return ErrorReply("The update check was cancelled.");
    case OrvikHttpFailure::Other:
        return ErrorReply("The update check failed: " + detail);
    }
    // The body is read before the status is checked, so a 503 whose body has an Error section
    // shows the server's Msg, while a 404 without one gives the HTTP status message.
    OrvikUpdateReply reply = ParseUpdateReply(result.body);
    if (!reply.error && (result.status < 200 || result.status > 299))
        return ErrorReply(
            wxString::Format("The update server answered with HTTP status %ld.", result.status));
    return reply;
}

OrvikUpdateReply BadAddressReply()
{
    return ErrorReply(wxString(kUpdateAddressVariable) +
                      " is not an address of the form http://host[:port]/path.");
}

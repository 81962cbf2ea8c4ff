#include "common/web_links.h"

#include "common/string_utils.h"
#include "platform/launcher.h"
#include "platform/paths.h"

#include <cstring>
#include <cwctype>

namespace {

bool IsAsciiAlpha(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return (v >= 'a' && v <= 'z') || (v >= 'A' && v <= 'Z');
}

bool IsAsciiDigit(wxUniChar c)
{
    return c.GetValue() >= '0' && c.GetValue() <= '9';
}

bool IsControl(wxUniChar c)
{
    return c.GetValue() < 0x20 || c.GetValue() == 0x7F;
}

bool IsUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Encodes every byte except the unreserved characters and those in `keep`.
wxString PercentEncode(const wxScopedCharBuffer& bytes, const char* keep)
{
    static const char kHex[] = "0123456789ABCDEF";
    wxString encoded;
    for (size_t i = 0; i < bytes.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes.data()[i]);
        if (IsUnreserved(c) || (c != 0 && std::strchr(keep, c) != nullptr)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0x0F];
        }
    }
    return encoded;
}

} // namespace

bool IsWebAddress(const wxString& address)
{
    for (wxUniChar c : address) {
        if (IsControl(c))
            return false;
    }
    if (address.empty() || address.Last() == ' ')
        return false;

    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), then "://".
    size_t end = 0;
    if (!IsAsciiAlpha(address[0]))
        return false;
    while (end < address.length() &&
           (IsAsciiAlpha(address[end]) || IsAsciiDigit(address[end]) || address[end] == '+' ||
            address[end] == '-' || address[end] == '.'))
        ++end;
    const wxString scheme = address.Left(end).Lower();
    if (scheme != "http" && scheme != "https")
        return false;
    return address.Mid(end).StartsWith("://") && address.length() > end + 3;
}

bool IsSoundWebLink(const wxString& address)
{
    if (address.length() > kMaxWebLinkLength || !IsWebAddress(address))
        return false;
    // No address holds a backslash; browsers read it as a slash, other
    // openers may not, so where the host ends would be in doubt. Characters
    // that show as nothing or as something else (a no-break space, a C1
    // control, a right-to-left override) would make the address look like
    // another one.
    for (wxUniChar c : address) {
        if (c == ' ' || c == '\\' || std::iswspace(static_cast<wint_t>(c.GetValue())) ||
            IsControlCharacter(c) || IsNonAsciiSpace(c) || IsFormatCharacter(c))
            return false;
    }
    const size_t start = address.find("://") + 3;
    size_t end = start;
    while (end < address.length() && wxString("/?#").Find(address[end]) == wxNOT_FOUND)
        ++end;
    const wxString authority = address.Mid(start, end - start);
    if (authority.Find('@') != wxNOT_FOUND)
        return false;
    // host, [IPv6 host], either with ":port".
    size_t host_end = authority.StartsWith("[") ? authority.find(']') : authority.find(':');
    if (host_end == wxString::npos)
        host_end = authority.StartsWith("[") ? 0 : authority.length();
    else if (authority.StartsWith("["))
        ++host_end;
    if (host_end == 0)
        return false;
    const wxString rest = authority.Mid(host_end);
    if (rest.empty())
        return true;
    if (rest[0] != ':' || rest.length() == 1)
        return false;
    for (size_t i = 1; i < rest.length(); ++i) {
        if (!IsAsciiDigit(rest[i]))
            return false;
    }
    return true;
}

bool OpenURL(const wxString& address)
{
    if (!IsWebAddress(address))
        return false;
    return GetLauncher().OpenUrl(address);
}

wxString LocalFileURL(const wxString& path, const wxString& anchor)
{
    if (path.empty())
        return wxString();
    // The path's own bytes, as the file system has them (not UTF-8 for a
    // folder named in Latin-1).
    wxString url = "file://" + PercentEncode(NormalisePath(path).fn_str(), "/");
    if (!anchor.empty())
        url += "#" + PercentEncode(anchor.utf8_str(), "");
    return url;
}

bool OpenLocalFileURL(const wxString& path, const wxString& anchor)
{
    const wxString url = LocalFileURL(path, anchor);
    if (url.empty())
        return false;
    return GetLauncher().OpenUrl(url);
}

#include "update/update_reply.h"

#include "common/ini_file.h"

#include <cstdio>

wxString VersionFromOutput(const wxString& output)
{
    const wxString line = output.BeforeFirst('\n').BeforeFirst('\r');
    const size_t v = line.find('v');
    if (v == wxString::npos)
        return wxString();
    const wxString rest = line.Mid(v + 1);
    return rest.BeforeFirst(' ').BeforeFirst('\t');
}

namespace {

std::string PercentEncoded(const wxString& text)
{
    std::string encoded;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    for (size_t i = 0; i < utf8.length(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.data()[i]);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            encoded += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            encoded += escaped;
        }
    }
    return encoded;
}

} // namespace

std::string UpdateRequestPath(const wxString& program_version, const wxString& nsis_version)
{
    return "/orvik/updates.php?OrvikLum=" + PercentEncoded(program_version) +
           "&NSIS=" + PercentEncoded(nsis_version);
}

std::string UpdateRequest(const std::string& path, const std::string& host)
{
    return "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n";
}

std::string ReplyBody(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    if (end == std::string::npos)
        return std::string();
    std::string body = reply.substr(end + 4);
    const size_t zero = body.find('\0');
    if (zero != std::string::npos)
        body.resize(zero);
    return body;
}

namespace {

// The key's value, or the default when the section has no such key.
wxString KeyOr(OrvikIniSection& section, const char* key, const char* fallback)
{
    if (!section.FindKey(key))
        return wxString::FromUTF8(fallback);
    return wxString::FromUTF8(section.GetValue());
}

} // namespace

OrvikUpdateReply ParseUpdateReply(const std::string& body)
{
    OrvikIniFile ini;
    ini.Parse(body);
    OrvikUpdateReply reply;
    if (ini.SelectSection("Error")) {
        OrvikIniSection error = ini.GetSection();
        reply.error = true;
        reply.error_message = KeyOr(error, "Msg", "");
        return reply;
    }
    if (ini.SelectSection("OrvikLum")) {
        OrvikIniSection program = ini.GetSection();
        reply.has_program = true;
        reply.program_description =
            KeyOr(program, "Description", "Update available for Orvik Lum.");
        reply.program_url = KeyOr(program, "URL", "");
        reply.program_link_text = KeyOr(program, "LinkText", "");
    }
    if (ini.SelectSection("NSIS")) {
        OrvikIniSection nsis = ini.GetSection();
        reply.has_nsis = true;
        reply.nsis_description = KeyOr(nsis, "Description", "Update available for NSIS.");
        reply.nsis_url = KeyOr(nsis, "URL", "");
        reply.nsis_link_text = KeyOr(nsis, "LinkText", "");
    }
    return reply;
}

// The update check's exchange with the maker's server, without windows or
// sockets: the request, the reply's body and what it says.
#pragma once

#include <wx/string.h>

#include <string>

inline constexpr char kProgramVersion[] = "2.2.5";
inline constexpr int kUpdatePort = 80;

// The version in the compiler's first output line: what follows the first
// lower-case "v", up to a blank or the end of the line ("v3.08" gives
// "3.08"); "" when there is no "v".
wxString VersionFromOutput(const wxString& output);

// "/orvik/updates.php?OrvikLum=<program>&NSIS=<nsis>", each version
// percent-encoded: they come from a program's output and must not reach
// the request line as they are.
std::string UpdateRequestPath(const wxString& program_version, const wxString& nsis_version);
std::string UpdateRequest(const std::string& path, const std::string& host);

// Everything after the first empty line of the raw reply, up to a zero
// byte; "" when the headers never end.
std::string ReplyBody(const std::string& reply);

struct OrvikUpdateReply {
    bool error = false;
    wxString error_message;
    bool has_program = false;
    wxString program_description;
    wxString program_url;
    wxString program_link_text;
    bool has_nsis = false;
    wxString nsis_description;
    wxString nsis_url;
    wxString nsis_link_text;
};

// The reply body is INI text: an "Error" section, or "OrvikLum" and "NSIS".
OrvikUpdateReply ParseUpdateReply(const std::string& body);

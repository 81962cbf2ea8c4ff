// The update check's exchange with the maker's server, without windows or
// network: the address asked, the reply's body and what it says, and the
// message for each way the exchange can fail.
#pragma once

#include "platform/http_client.h"

#include <wx/string.h>

#include <functional>
#include <string>

inline constexpr char kProgramVersion[] = "2.2.5";
inline constexpr char kUpdateAddressVariable[] = "ORVIK_UPDATE_URL";
// The pages the two links show unless the server names sound ones.
inline constexpr char kNsisDownloadPage[] = "https://nsis.sourceforge.io/Download";
wxString ProgramDownloadPage();

// Each text from the server is cut to this many characters.
inline constexpr size_t kMaxServerText = 500;

// The version in the compiler's first output line: what follows the first
// lower-case "v", up to a blank or the end of the line ("v3.08" gives
// "3.08"); "" when there is no "v".
wxString VersionFromOutput(const wxString& output);

// The address asked without its query: the maker's, or the value of
// ORVIK_UPDATE_URL when it is set and not empty. The override must be
// "http://host[:port]/path" (host of letters, digits, '-' and '.', a port
// from 1 to 65535, a path without blanks, '?' or '#'); false for anything
// else.
bool UpdateAddress(const std::string& override_value, std::string* address);

// The address with "?OrvikLum=<program>&NSIS=<nsis>", each version
// percent-encoded: they come from a program's output and must not reach the
// request as they are.
std::string UpdateRequestUrl(const std::string& address, const wxString& program_version,
                             const wxString& nsis_version);

// The body as UTF-8: read as UTF-8 when it is valid, else as Windows-1252. A
// zero byte ends the text of its own line; the lines after it are kept. A
// UTF-8 byte-order mark at the start is skipped.
std::string DecodeReplyBody(const std::string& body);

// A server text made fit to show: control characters (a lone CR, tabs,
// escapes, C1 codes) and line separators each made a blank, format
// characters (a right-to-left override, a zero-width space) removed, and at
// most kMaxServerText characters.
wxString CleanServerText(const wxString& text);

// The text broken into lines no wider than `width` as `measure` gives
// widths: at blanks, and inside a word that is wider on its own. Runs of
// blanks become one.
wxString WrapText(const wxString& text, int width,
                  const std::function<int(const wxString&)>& measure);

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
// Every text is cleaned; a link that is not a sound web address
// (IsSoundWebLink) is replaced with its download page.
OrvikUpdateReply ParseUpdateReply(const std::string& body);

// What the user is told about a finished exchange: the server's reply, or an
// error that says what went wrong. A status other than 2xx is an error
// unless the body carries the server's own "Error" section.
OrvikUpdateReply ReplyFromExchange(const OrvikHttpResult& result);

// The reply when ORVIK_UPDATE_URL holds no usable address.
OrvikUpdateReply BadAddressReply();

// Opening web addresses and local files in the browser. No command line is
// ever built: the address goes to the launcher as one argument.
#pragma once

#include <wx/string.h>

// True for an absolute http:// or https:// address (scheme in any case) that
// holds no ASCII control character and no blank at either end.
bool IsWebAddress(const wxString& address);

// The stricter test for addresses from outside data (a server's reply): a
// web address as above, at most kMaxWebLinkLength characters, without any
// blank, backslash, control, non-ASCII space or format character, with a
// host, and without user information before the host (which would pass for
// the host: "http://trusted.example@other.example/").
inline constexpr size_t kMaxWebLinkLength = 2048;
bool IsSoundWebLink(const wxString& address);

// Opens a web address in the default browser; anything but http and https is
// refused. True when a browser was started.
bool OpenURL(const wxString& address);

// "file://" + the absolute path's bytes as the file system names them,
// percent-encoded, and "#" + the anchor percent-encoded as UTF-8 when one is
// given. "" for an empty path.
wxString LocalFileURL(const wxString& path, const wxString& anchor = wxString());

// Opens a local file (an HTML help page, at an anchor) in the browser through
// an address built here. True when a browser was started.
bool OpenLocalFileURL(const wxString& path, const wxString& anchor = wxString());

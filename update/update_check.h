// The update check's work off the GUI thread: learn the compiler's version,
// ask the server, and turn what happened into the reply the dialog shows.
#pragma once

#include "platform/http_client.h"
#include "update/update_reply.h"

#include <wx/string.h>

#include <atomic>
#include <string>

struct OrvikUpdateTimings {
    int pause_ms = 1000; // before the request, as a courtesy to a program just started
    int probe_ms = 5000; // the compiler's version probe
    OrvikHttpLimits http;
};

// The timings in use: the ones above unless a test set others.
OrvikUpdateTimings UpdateTimings();
// Tests shorten the limits; nullptr restores the real ones.
void SetUpdateTimingsForTests(const OrvikUpdateTimings* timings);

// The compiler's version from its own output ("<path> -VERSION"), waiting at
// most timeout_ms; "" when it cannot be run, fails, says nothing usable or
// takes too long.
wxString GetProgramVersion(const wxString& program_path, int timeout_ms);

// The whole check, meant for a worker thread: the compiler's version, the
// pause, the exchange with the server named by `address_override` (the value
// of ORVIK_UPDATE_URL, "" for the maker's), and the reply to show. A cancel
// ends it within a tenth of a second once the probe is over.
OrvikUpdateReply RunUpdateCheck(const wxString& compiler, const std::string& address_override,
                                const OrvikUpdateTimings& timings, const std::atomic<bool>& cancel);

// A browser launcher that opens nothing and keeps what it was asked to open,
// installed for the life of the object; it reports a failed start when told
// to.
#pragma once

#include "platform/launcher.h"

#include <vector>

namespace orvik_test {

class RecordingLauncher : public OrvikLauncher {
public:
    RecordingLauncher() : m_previous(SetLauncher(this)) {}
    ~RecordingLauncher() override { SetLauncher(m_previous); }
    RecordingLauncher(const RecordingLauncher&) = delete;
    RecordingLauncher& operator=(const RecordingLauncher&) = delete;

    bool OpenUrl(const wxString& url) override
    {
        urls.push_back(url);
        return succeed;
    }
    bool OpenFile(const wxString& path) override
    {
        files.push_back(path);
        return succeed;
    }

    std::vector<wxString> urls;
    std::vector<wxString> files;
    bool succeed = true;

private:
    OrvikLauncher* m_previous;
};

} // namespace orvik_test

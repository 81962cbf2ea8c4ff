// The warnings and errors logged while it lives, kept for the test to look
// at, so that one that would reach the user later shows in the test.
#pragma once

#include <wx/log.h>

#include <vector>

namespace orvik_test {

class CollectLog : public wxLog {
public:
    CollectLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CollectLog() override { wxLog::SetActiveTarget(m_previous); }
    CollectLog(const CollectLog&) = delete;
    CollectLog& operator=(const CollectLog&) = delete;

    std::vector<wxString> messages;

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Warning)
            messages.push_back(text);
    }

private:
    wxLog* m_previous;
};

} // namespace orvik_test

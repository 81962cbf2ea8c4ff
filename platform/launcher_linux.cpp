#include "platform/launcher.h"

#include "platform/child_process.h"
#include "platform/paths.h"

#include <string>
#include <vector>

namespace {

constexpr int kOpenerVerdictMs = 2000;

class OrvikSystemLauncher : public OrvikLauncher {
public:
    bool OpenUrl(const wxString& url) override
    {
        if (url.empty())
            return false;
        return StartOpener(std::string(url.utf8_str()));
    }

    bool OpenFile(const wxString& path) override
    {
        if (path.empty())
            return false;
        // Absolute, so that a name starting with '-' is never read as an option.
        const wxString absolute = NormalisePath(path);
        return StartOpener(std::string(absolute.fn_str()));
    }

private:
    // xdg-open, else GIO's opener; the target is always one argument. (The
    // framework's own launchers live in its GUI library, which this must not
    // need.)
    static bool StartOpener(const std::string& argument)
    {
        const wxString xdg_open = FindExecutableOnPath("xdg-open");
        if (!xdg_open.empty())
            return RunOpener({std::string(xdg_open.fn_str()), argument});
        const wxString gio = FindExecutableOnPath("gio");
        if (!gio.empty())
            return RunOpener({std::string(gio.fn_str()), "open", argument});
        return false;
    }

    // The opener hands the target to its application and ends, or ends at
    // once with an error when there is none; an opener still busy after a
    // moment is running the application itself and goes on alone.
    static bool RunOpener(const std::vector<std::string>& argv)
    {
        const OrvikDetachedStart start = StartDetached(argv, kOpenerVerdictMs);
        return start == OrvikDetachedStart::Succeeded || start == OrvikDetachedStart::RunsOn;
    }
};

OrvikSystemLauncher g_system_launcher;
OrvikLauncher* g_launcher = &g_system_launcher;

} // namespace

OrvikLauncher& GetLauncher()
{
    return *g_launcher;
}

OrvikLauncher* SetLauncher(OrvikLauncher* launcher)
{
    OrvikLauncher* previous = g_launcher;
    g_launcher = launcher != nullptr ? launcher : &g_system_launcher;
    return previous;
}

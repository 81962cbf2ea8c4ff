/*
 * Works out the program's folders from the environment, the executable's link in /proc and the
 * build's data paths. ConfigHomeFolder and AppDataFolder share XdgFolder, which takes an absolute
 * XDG variable and otherwise falls back below $HOME. AppDataFolder and RuntimeFolder create their
 * folder with mode 0700. InstallFolder and DefaultSettingsFile both start from ExecutablePath and
 * look one level above the executable's folder first.
 */
#include "platform/folders.h"

#include "platform/paths.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An absolute folder named by the environment, without trailing separators;
// "" when unset or relative (the XDG rules ignore relative values).
wxString AbsoluteFolderFromEnv(const char* variable)
{
    // Only values starting with '/' count, so an unset, empty or relative variable gives "".
    // Trailing slashes are cut but a lone "/" is kept: "/home/u//" becomes "/home/u".
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/')
        return wxString();
    std::string text(value);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return wxString(text.c_str(), *wxConvFileName);
}

// $<variable>, else $HOME/<below_home>. Callers add their own names below the
// answer, so the root itself is never given.
wxString XdgFolder(const char* variable, const char* below_home)
{
    const wxString folder = AbsoluteFolderFromEnv(variable);
    // A variable set to "/" counts as unset and HOME is used instead, so a caller's names never
    // land directly under the root.
    if (!folder.empty() && folder != "/")
        return folder;
    const wxString home = AbsoluteFolderFromEnv("HOME");
    if (home.empty())
        return wxString();
    return JoinPath(home, below_home);
}

bool IsFolder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

wxString ConfigHomeFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

wxString AppDataFolder()
{
    const wxString folder = XdgFolder("XDG_DATA_HOME", ".local/share");
    // Whether the creation worked is not checked; the path is returned either way.
    if (!folder.empty())
        EnsurePrivateFolder(folder);
    return folder;
}

bool EnsurePrivateFolder(const wxString& path)
{
    if (path.empty())
        return false;
    // Starting the search at index 1 skips the leading '/', so "/a/b/c" makes "/a" and "/a/b" in
    // the loop and "/a/b/c" after it. Folders already there keep their mode.
    const std::string native(path.fn_str());
    // Parents first; mkdir reports each existing one, which is fine.
    for (std::string::size_type slash = native.find('/', 1); slash != std::string::npos;
         slash = native.find('/', slash + 1))
        ::mkdir(native.substr(0, slash).c_str(), 0700);
    ::mkdir(native.c_str(), 0700);
    // The answer comes from stat rather than from mkdir, so a folder that already existed counts
    // as success and a file in its place does not.
    return IsFolder(native);
}

wxString RuntimeFolder()
{
    const wxString runtime = AbsoluteFolderFromEnv("XDG_RUNTIME_DIR");
    const wxString folder =
        !runtime.empty()
            ? JoinPath(runtime, "orvik-lum")
            : wxString::Format("/tmp/orvik-lum-%lu", static_cast<unsigned long>(::getuid()));
    const std::string native(folder.fn_str());
    if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST)
        return wxString();
    // Another user may have made it first (in /tmp), or put a link there.
    struct stat info;
    // lstat does not follow links, so a link there fails the folder test. The 077 mask requires
    // that no group or other permission bits are set.
    if (::lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
        return wxString();
    return folder;
}

wxString ExecutablePath()
{
    std::vector<char> buffer(256);
    for (;;) {
        // readlink adds no terminator and does not report truncation. A length equal to the buffer
        // size may be cut off, so the buffer doubles (256, 512, 1024, ...) and the read repeats.
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return wxString();
        if (static_cast<std::size_t>(length) < buffer.size())
            return wxString(std::string(buffer.data(), static_cast<std::size_t>(length)).c_str(),
                            *wxConvFileName);
        buffer.resize(buffer.size() * 2);
    }
}

wxString InstallFolder()
{
    const wxString exe = ExecutablePath();
    if (!exe.empty()) {
        // Installed as <prefix>/bin/orvik-lum beside <prefix>/<datadir>/orvik-lum.
        const wxString prefix = JoinPath(wxFileName(exe).GetPath(), "..");
        const wxString installed = NormalisePath(JoinPath(prefix, ORVIK_INSTALL_DATA_SUBDIR));
        if (wxDirExists(installed))
            return installed;
    }
    return NormalisePath(ORVIK_SOURCE_DATA_DIR);
}

wxString DefaultSettingsFile()
{
    const wxString exe = ExecutablePath();
    if (exe.empty())
        return wxString();
    const wxString prefix = JoinPath(wxFileName(exe).GetPath(), "..");
    const wxString installed =
        NormalisePath(JoinPath(JoinPath(prefix, ORVIK_INSTALL_DATA_SUBDIR), "orvik-lum.conf"));
    if (wxFileExists(installed))
        return installed;
    const wxString beside = JoinPath(wxFileName(exe).GetPath(), "orvik-lum.conf");
    return wxFileExists(beside) ? beside : wxString();
}

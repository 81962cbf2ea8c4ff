#include "platform/paths.h"

#include <wx/filename.h>
#include <wx/strconv.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool StatPath(const wxString& path, struct stat* info)
{
    return !path.empty() && ::stat(path.fn_str(), info) == 0;
}

bool IsExecutableFile(const wxString& path)
{
    struct stat info;
    return StatPath(path, &info) && S_ISREG(info.st_mode) && ::access(path.fn_str(), X_OK) == 0;
}

// wxFileName takes a leading '~' for the home folder and the path for an
// absolute one; here it is an ordinary name in the current folder.
wxString Literal(const wxString& path)
{
    return path.StartsWith("~") ? "./" + path : path;
}

} // namespace

wxString NormalisePath(const wxString& path)
{
    if (path.empty())
        return wxString();
    wxFileName name(Literal(path));
    // No case folding, no $VAR or ~ expansion: those would change which file is meant.
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxString result = name.GetFullPath();
    while (result.length() > 1 && result.EndsWith("/"))
        result.RemoveLast();
    return result;
}

bool SamePath(const wxString& a, const wxString& b)
{
    return OrvikSamePath(a)(b);
}

OrvikSamePath::OrvikSamePath(const wxString& path) : m_path(path)
{
    if (path.empty())
        return;
    m_normalised = NormalisePath(path);
    struct stat info {};
    m_exists = StatPath(path, &info);
    if (m_exists) {
        m_device = info.st_dev;
        m_inode = info.st_ino;
    }
}

bool OrvikSamePath::operator()(const wxString& other) const
{
    // An empty path names no file, so two of them are not the same file.
    if (m_path.empty() || other.empty())
        return false;
    if (other == m_path || other == m_normalised)
        return true;
    // Two files that exist are the same when the file system says so,
    // through links too; a name is normalised only for a file not there.
    struct stat info;
    const bool exists = StatPath(other, &info);
    if (m_exists && exists)
        return m_device == info.st_dev && m_inode == info.st_ino;
    return NormalisePath(other) == m_normalised;
}

OrvikFileIdentity IdentifyFile(const wxString& path)
{
    OrvikFileIdentity identity;
    if (path.empty())
        return identity;
    identity.normalised = NormalisePath(path);
    struct stat info {};
    identity.exists = StatPath(path, &info);
    if (!identity.exists)
        return identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    if (char* real = ::realpath(path.fn_str(), nullptr)) {
        identity.real = wxString(real, *wxConvFileName);
        std::free(real);
    }
    return identity;
}

wxString JoinPath(const wxString& folder, const wxString& name)
{
    if (name.StartsWith("/"))
        return name;
    const wxFileName relative(Literal(name));
    // An empty folder stays empty: the result must not land at the root.
    wxFileName joined = wxFileName::DirName(folder);
    for (const wxString& dir : relative.GetDirs()) {
        if (dir != ".")
            joined.AppendDir(dir);
    }
    joined.SetFullName(relative.GetFullName());
    return joined.GetFullPath();
}

bool IsRegularFile(const wxString& path)
{
    struct stat info;
    return StatPath(path, &info) && S_ISREG(info.st_mode);
}

wxString FindExecutableOnPath(const wxString& name)
{
    if (name.empty())
        return wxString();
    if (name.Contains("/"))
        return IsExecutableFile(name) ? NormalisePath(name) : wxString();

    const char* env = std::getenv("PATH");
    const std::string search = env != nullptr ? env : "/bin:/usr/bin";
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = search.find(':', start);
        const std::string dir = search.substr(start, end == std::string::npos ? end : end - start);
        // Empty and relative entries would find a program in whatever folder
        // the program happens to run in; only absolute folders count.
        if (!dir.empty() && dir[0] == '/') {
            const wxString candidate = JoinPath(wxString(dir.c_str(), *wxConvFileName), name);
            if (IsExecutableFile(candidate))
                return NormalisePath(candidate);
        }
        if (end == std::string::npos)
            return wxString();
        start = end + 1;
    }
}

void KeepFileNameBytes()
{
    // Each byte that is not part of UTF-8 becomes a private-use character
    // and turns back into that byte.
    static wxMBConvUTF8 reversible(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    wxConvFileName = &reversible;
}

wxString DisplayFileName(const wxString& name)
{
    // Where MAP_INVALID_UTF8_TO_PUA puts the bytes it keeps.
    constexpr wxUniChar::value_type kFirstKept = 0x100000;
    constexpr wxUniChar::value_type kLastKept = 0x1000FF;
    wxString shown;
    shown.reserve(name.length());
    for (const wxUniChar c : name) {
        const wxUniChar::value_type value = c.GetValue();
        shown += value >= kFirstKept && value <= kLastKept ? wxUniChar(0xFFFD) : c;
    }
    return shown;
}

wxString FollowLinks(const wxString& path)
{
    std::string current(path.fn_str());
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return wxString(current.c_str(), *wxConvFileName);
        std::string target(static_cast<std::size_t>(info.st_size) + 1, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(length));
        if (target.empty())
            return path;
        if (target[0] != '/') {
            const std::size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) +
                     target;
        }
        current = target;
    }
    return path;
}

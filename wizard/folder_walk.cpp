#include "wizard/folder_walk.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct Entries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

wxString FromNative(const std::string& bytes)
{
    return wxString(bytes.c_str(), *wxConvFileName);
}

// One folder's entries by kind. The kind of a link is its target's, except
// that a link to a folder is left out altogether.
Entries ReadFolder(const fs::path& folder)
{
    Entries entries;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (name.empty() || name[0] == '.' || name.find_first_of("\r\n") != std::string::npos)
            continue;
        std::error_code status_error;
        const fs::file_status own = it->symlink_status(status_error);
        if (status_error)
            continue;
        if (fs::is_symlink(own)) {
            if (fs::is_regular_file(it->status(status_error)) && !status_error)
                entries.files.push_back(name);
        } else if (fs::is_regular_file(own)) {
            entries.files.push_back(name);
        } else if (fs::is_directory(own)) {
            entries.folders.push_back(name);
        }
    }
    std::sort(entries.files.begin(), entries.files.end());
    std::sort(entries.folders.begin(), entries.folders.end());
    return entries;
}

class Walker {
public:
    Walker(bool include_subfolders, const OrvikFolderWalkLimits& limits)
        : m_subfolders(include_subfolders), m_limits(limits)
    {
    }

    // false when a limit stopped the walk.
    bool Walk(const fs::path& folder, std::vector<wxString>& trail)
    {
        const Entries entries = ReadFolder(folder);
        for (const std::string& name : entries.files) {
            const wxString path = FromNative((folder / name).native());
            if (path.empty())
                continue; // not readable in the file-name encoding
            if (m_result.files.size() == m_limits.max_files) {
                m_result.stop = OrvikFolderWalkStop::TooManyFiles;
                return false;
            }
            m_result.files.push_back({path, trail});
        }
        if (!m_subfolders)
            return true;
        for (const std::string& name : entries.folders) {
            const wxString shown = FromNative(name);
            if (shown.empty())
                continue;
            if (static_cast<int>(trail.size()) == m_limits.max_depth) {
                m_result.stop = OrvikFolderWalkStop::TooDeep;
                return false;
            }
            trail.push_back(shown);
            const bool go_on = Walk(folder / name, trail);
            trail.pop_back();
            if (!go_on)
                return false;
        }
        return true;
    }

    OrvikFolderWalk Take()
    {
        if (m_result.stop != OrvikFolderWalkStop::None)
            m_result.files.clear();
        return std::move(m_result);
    }

private:
    bool m_subfolders;
    OrvikFolderWalkLimits m_limits;
    OrvikFolderWalk m_result;
};

} // namespace

OrvikFolderWalk WalkFolder(const wxString& folder, bool include_subfolders,
                           const OrvikFolderWalkLimits& limits)
{
    Walker walker(include_subfolders, limits);
    if (folder.empty())
        return walker.Take();
    std::vector<wxString> trail;
    walker.Walk(fs::path(std::string(folder.fn_str())), trail);
    return walker.Take();
}

/*
 * Lists the files of a folder, and optionally of its subfolders, for a script, keeping only names
 * the script can hold. WalkFolder trims the start folder's shown form and runs a Walker. The
 * Walker reads each folder with ReadFolder, adds its files in sorted order with the trail of
 * subfolder names above them, then descends into subfolders depth first. Refused names are
 * counted, unreadable folders listed, and reaching max_files or max_depth stops the walk and
 * empties the file list. FindSourceFileProblem and DescribeLeftOut put such findings into words
 * for the user.
 */
#include "wizard/folder_walk.h"

#include "wizard/target_names.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Names are kept as the file system's bytes; ScriptName converts them when they are used.
struct Entries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
    bool read = true; // false when the folder could not be read to its end
};

// The name as the script can hold it, or "" when it cannot. Strict UTF-8: the
// file-name conversion of a GTK program would make up a name for bytes that
// are not.
wxString ScriptName(const std::string& bytes)
{
    const wxString name = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 yields "" for bytes that are not UTF-8, and a non-empty WindowsNameMessage means
    // Windows refuses the name; either way "" marks the name as left out.
    if (name.empty() || !WindowsNameMessage("name", name).empty())
        return wxString();
    return name;
}

// One folder's entries by kind. The kind of a link is its target's, except
// that a link to a folder is left out altogether.
Entries ReadFolder(const fs::path& folder)
{
    Entries entries;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // An error from the constructor or from increment ends the loop; entries read before it are
    // kept.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().native();
        // Names starting with '.' are skipped without being counted as left out.
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code status_error;
        const fs::file_status own = it->symlink_status(status_error);
        // An entry whose own status cannot be read is skipped uncounted as well.
        if (status_error)
            continue;
        if (fs::is_symlink(own)) {
            // status follows the link: a broken link or a link to a folder adds nothing.
            if (fs::is_regular_file(it->status(status_error)) && !status_error)
                entries.files.push_back(name);
        } else if (fs::is_regular_file(own)) {
            // Anything that is neither a file, a folder nor a link is skipped uncounted.
            entries.files.push_back(name);
        } else if (fs::is_directory(own)) {
            entries.folders.push_back(name);
        }
    }
    entries.read = !error;
    // Sorting by byte value makes the order independent of the directory's own.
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
    bool Walk(const fs::path& folder, const wxString& shown_folder, std::vector<wxString>& trail)
    {
        const Entries entries = ReadFolder(folder);
        // The start folder is "" when it is the root, so it is reported as "/".
        if (!entries.read)
            m_result.unreadable.push_back(shown_folder.empty() ? wxString("/") : shown_folder);
        for (const std::string& name : entries.files) {
            const wxString shown = ScriptName(name);
            if (shown.empty()) {
                LeaveOut(name);
                continue;
            }
            // shown_folder is "" at the root, so a file there becomes "/name".
            const wxString path = shown_folder + "/" + shown;
            // Checked before adding: with max_files 100, a 101st file stops the walk.
            if (m_result.files.size() == m_limits.max_files) {
                m_result.stop = OrvikFolderWalkStop::TooManyFiles;
                return false;
            }
            m_result.files.push_back({path, trail});
        }
        if (!m_subfolders)
            return true;
        for (const std::string& name : entries.folders) {
            const wxString shown = ScriptName(name);
            if (shown.empty()) {
                LeaveOut(name);
                continue;
            }
            // trail holds the subfolder names below the start folder; with max_depth 2, two levels
            // of subfolders are walked, and any named folder inside the second level stops the
            // walk, even an empty one.
            if (static_cast<int>(trail.size()) == m_limits.max_depth) {
                m_result.stop = OrvikFolderWalkStop::TooDeep;
                return false;
            }
            trail.push_back(shown);
            // The path uses the raw byte name, the shown path the converted one.
            const bool go_on = Walk(folder / name, shown_folder + "/" + shown, trail);
            // Popping restores the trail for the next sibling folder.
            trail.pop_back();
            if (!go_on)
                return false;
        }
        return true;
    }

    void LeaveOut(const std::string& name)
    {
        ++m_result.left_out;
        // Counted as not UTF-8 only when conversion fails, not when Windows alone refuses the
        // name.
        if (wxString::FromUTF8(name.data(), name.size()).empty())
            ++m_result.not_utf8;
    }

    OrvikFolderWalk Take()
    {
        // A stopped walk returns no files, so a partial list is never used; the counts and
        // unreadable folders stay.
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
    // An empty folder gives an empty result with no stop.
    if (folder.empty())
        return walker.Take();
    const std::string bytes(folder.fn_str());
    wxString shown = wxString::FromUTF8(bytes.data(), bytes.size());
    if (shown.empty()) {
        // Not UTF-8: no file below it can be named in the script.
        OrvikFolderWalk none;
        // Nothing is walked: the folder itself counts as one left-out name that is not UTF-8.
        none.left_out = none.not_utf8 = 1;
        return none;
    }
    std::vector<wxString> trail;
    // A closing separator is not doubled.
    while (shown.length() > 1 && shown.EndsWith("/"))
        shown.RemoveLast();
    // The root becomes "" so its files show as "/name" rather than "//name"; "/home/u/" was
    // trimmed to "/home/u" above.
    if (shown == "/")
        shown.clear();
    walker.Walk(fs::path(bytes), shown, trail);
    return walker.Take();
}

wxString FindSourceFileProblem(const wxString& path)
{
    const std::string bytes(path.fn_str());
    // The round trip catches a name that fn_str cannot give back as the same UTF-8 text.
    if (bytes.empty() || wxString::FromUTF8(bytes.data(), bytes.size()) != path)
        return "its name is not UTF-8";
    if (path.Contains("\\"))
        return "its path holds a backslash, which makensis takes for a folder separator";
    const wxString name = path.AfterLast('/');
    // Only the last part of the path is checked here; the folder names above it are not.
    const wxUniChar c = FindForbiddenNameChar(name);
    if (c != 0)
        return "its name holds " + DescribeNameChar(c) +
               ", which Windows does not allow in file "
               "names";
    // "The name may not end in a dot: ..." as the reason after a colon.
    wxString problem = WindowsNameMessage("name", name);
    // "The name " is nine characters, so "The name may not end in a dot." becomes "its name may
    // not end in a dot".
    if (problem.StartsWith("The name "))
        problem = "its name " + problem.Mid(9);
    if (problem.EndsWith("."))
        problem.RemoveLast();
    // "" means no problem was found.
    return problem;
}

wxString DescribeLeftOut(const OrvikFolderWalk& walk, const wxString& folder)
{
    wxString message;
    if (walk.left_out > 0) {
        // Example: left_out 1 gives "1 file or folder of the folder '<folder>' was left out".
        message = wxString::Format(
            "%zu %s of the folder '%s' %s left out: the script cannot name them.\n\nA name is "
            "left out when it is not UTF-8, or when Windows does not take it: it holds a "
            "backslash, a control character or one of * ? \" < > | : which Windows does not "
            "allow in file names, ends in a blank or a dot, is a device name such as CON or "
            "NUL, or is longer than %zu characters.",
            walk.left_out, walk.left_out == 1 ? "file or folder" : "files or folders", folder,
            walk.left_out == 1 ? "was" : "were", kMaxWindowsNameLength);
        if (walk.not_utf8 > 0)
            message << "\n\nmakensis cannot read the other files of a folder that holds a name "
                       "that is not UTF-8 either: rename those files before you compile.";
    }
    if (!walk.unreadable.empty()) {
        if (!message.empty())
            message << "\n\n";
        // A long list is cut: the message box must fit the screen.
        constexpr std::size_t kShown = 10;
        message << wxString::Format("%zu %s could not be read, so the files in %s are missing:",
                                    walk.unreadable.size(),
                                    walk.unreadable.size() == 1 ? "folder" : "folders",
                                    walk.unreadable.size() == 1 ? "it" : "them");
        // With 13 unreadable folders, ten are listed and "... and 3 more" follows.
        for (std::size_t i = 0; i < walk.unreadable.size() && i < kShown; ++i)
            message << "\n" << walk.unreadable[i];
        if (walk.unreadable.size() > kShown)
            message << wxString::Format("\n... and %zu more", walk.unreadable.size() - kShown);
        message << "\n\nMake them readable, then add the folder again.";
    }
    return message;
}

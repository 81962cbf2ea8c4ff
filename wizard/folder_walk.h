// The files of a folder for the components page's "Select Directory": the
// folder's own files first, then each sub-folder's, depth first, names in
// sorted order. Hidden entries (dot names) are left out. A link to a file
// counts as that file; a link to a folder is not followed, so a link that
// loops back (ln -s . loop) or leads to / cannot make the walk endless.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

struct OrvikFolderFile {
    wxString path;                    // the file's full path
    std::vector<wxString> subfolders; // the sub-folder names leading to it
};

enum class OrvikFolderWalkStop {
    None,
    TooManyFiles, // more files than the limit allows
    TooDeep,      // sub-folders nested deeper than the limit allows
};

struct OrvikFolderWalkLimits {
    std::size_t max_files = 50000;
    int max_depth = 32;
};

struct OrvikFolderWalk {
    std::vector<OrvikFolderFile> files; // empty when the walk stopped at a limit
    OrvikFolderWalkStop stop = OrvikFolderWalkStop::None;
    // Files and folders whose names cannot be written into the script (see
    // below), left out with what they hold.
    std::size_t left_out = 0;
    // Those of them that are not UTF-8. makensis 3.08 cannot read the other
    // files of a folder that holds one either (it stops on a crash).
    std::size_t not_utf8 = 0;
    // The folders that could not be read (no permission, gone meanwhile),
    // as full paths: what they hold is missing from files.
    std::vector<wxString> unreadable;
};

// A folder that cannot be read adds nothing and is listed in unreadable; an
// entry that is not a regular file (a FIFO would block makensis) adds
// nothing either. Names the script cannot hold are counted in left_out:
// names that are not UTF-8 (the script is), and names Windows does not take
// (WindowsNameMessage): a backslash (makensis reads it as a separator) or
// another character Windows does not allow, a control character (a line
// break) among them, a blank or a dot at the end, a device name, more than
// 255 characters.
OrvikFolderWalk WalkFolder(const wxString& folder, bool include_subfolders,
                           const OrvikFolderWalkLimits& limits = {});

// What the user is told after adding the folder: how many names were left
// out and why, and which folders could not be read; "" when nothing was
// missed.
wxString DescribeLeftOut(const OrvikFolderWalk& walk, const wxString& folder);

// Why a file chosen on its own cannot be added, by the same rules as the
// walk's: "its name is not UTF-8" and the like, or "" when it can.
wxString FindSourceFileProblem(const wxString& path);

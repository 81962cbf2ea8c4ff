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
};

// A folder that cannot be read adds nothing, and neither does an entry that
// is not a regular file (a FIFO would block makensis) or whose name holds a
// line break (it cannot be written into a script line).
OrvikFolderWalk WalkFolder(const wxString& folder, bool include_subfolders,
                           const OrvikFolderWalkLimits& limits = {});

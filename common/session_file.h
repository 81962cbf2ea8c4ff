// Session files (*.ose): the open documents with their frame geometry and
// caret, which one was current, and the order of the document tabs. Built
// and read here without windows; the main frame supplies and applies them.
#pragma once

#include "common/ini_file.h"

#include <wx/string.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct OrvikSessionDocument {
    std::string path; // file-system bytes
    int w = 0;
    int h = 0;
    int x = 0;
    int y = 0;
    int pos = 0;
    bool selected = false;
};

struct OrvikSessionPlan {
    std::vector<OrvikSessionDocument> documents;
    bool has_tab_order = false;
    std::vector<std::string> tab_order;
};

using OrvikFileExists = std::function<bool(const std::string&)>;

// The session of the documents (in the document manager's order) and tabs.
// Only paths that name existing files are written; sections are numbered
// consecutively over what is written, so a reader never meets a gap.
OrvikIniFile BuildSession(const std::vector<OrvikSessionDocument>& documents,
                          const std::vector<std::string>& tab_paths,
                          const OrvikFileExists& exists);

// What loading a session opens: the documents of "File1", "File2", ... up to
// the first missing section, skipping those without an existing path; a
// later "Selected" wins. The tab order lists existing paths, a path listed
// twice at its later place.
OrvikSessionPlan ReadSession(const OrvikIniFile& session, const OrvikFileExists& exists);

// folder + prefix + a number of at least three digits + "." + extension that
// names no existing file, trying up to 100 numbers from `next_number`
// (0 to 32767); "" when all are taken. The folder ends with a separator.
std::string MakeUniqueFileName(const std::string& folder, const std::string& extension,
                               const std::string& prefix, const OrvikFileExists& exists,
                               const std::function<int()>& next_number);

// The one reopen session of a settings profile: folder + prefix + five
// digits taken from the profile (its settings file's path) + "." +
// extension. Each exit of that profile replaces the same file, so an exit
// cut short after writing it and before the settings name it leaves no
// file behind that the next exit would not replace.
std::string ProfileSessionFileName(const std::string& folder, const std::string& extension,
                                   const std::string& prefix, const std::string& profile);

// True for a name MakeUniqueFileName gives for that prefix and extension in
// that folder: the only files the exit save may replace.
bool IsGeneratedSessionName(const std::string& path, const std::string& folder,
                            const std::string& prefix, const std::string& extension);

// True when the file name's extension is "ose" in any letter case; a name
// that is only ".ose" is a hidden file, not a session.
bool IsSessionPath(std::string_view path);
inline bool IsSessionPath(const wxString& path)
{
    return IsSessionPath(std::string_view(path.utf8_string()));
}

// The path with ".ose" added unless its extension already is a session's,
// so that a saved session shows in the Load dialog and is treated as one.
std::string WithSessionExtension(const std::string& path);

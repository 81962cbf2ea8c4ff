// Paths as this file system compares them: case-sensitively, after making
// them absolute and normal.
#pragma once

#include <wx/string.h>

// Absolute and normal (no "." or ".." parts, no doubled separators), relative
// paths taken against the current folder. Symbolic links are kept.
wxString NormalisePath(const wxString& path);

// True when both name the same file: equal after NormalisePath, or both
// exist and are the same file (same device and inode, e.g. through a link).
// An empty path names no file.
bool SamePath(const wxString& a, const wxString& b);

// One path compared with many others, as SamePath compares two: the path is
// looked at once, and each other path costs one look at the file system
// (opening a file checks it against every open document).
class OrvikSamePath {
public:
    explicit OrvikSamePath(const wxString& path);
    bool operator()(const wxString& other) const;

private:
    wxString m_path;
    wxString m_normalised;
    bool m_exists = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

// What file a name stands for, taken once, for telling many names apart at
// the cost of comparing strings: its NormalisePath form, its real path
// (every link followed; empty when the file is not there) and, for an
// existing file, its device and inode. Two identities taken at different
// times may disagree with the file system now: a match by inode alone is
// confirmed with SamePath.
struct OrvikFileIdentity {
    wxString normalised;
    wxString real;
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
};
OrvikFileIdentity IdentifyFile(const wxString& path);

// folder + separator + name, built with wxFileName; a name that is already
// absolute is returned unchanged.
wxString JoinPath(const wxString& folder, const wxString& name);

// True when the path names an existing regular file (not a FIFO or device,
// which would hang a reader).
bool IsRegularFile(const wxString& path);

// The program a bare name runs, searched along PATH as execvp does (a name
// with a '/' is taken as it is), made absolute; "" when there is none.
wxString FindExecutableOnPath(const wxString& name);

// The file a chain of symbolic links ends at (relative link targets taken
// against the link's folder), also when that file does not exist yet; the
// path itself when it is no link. A loop, or more than 40 links, gives the
// path itself.
wxString FollowLinks(const wxString& path);

// File names are bytes. From here on every conversion between a name and
// text keeps them all: a name that is not UTF-8 (an old archive's Latin-1
// "caf\xe9.nsi") still names its own file when it is opened, saved or
// handed on. The program calls it before anything else.
void KeepFileNameBytes();

// A name as the user sees it: bytes that are not UTF-8 show as U+FFFD.
wxString DisplayFileName(const wxString& name);

// Replacing a file's content as a whole: a failed write never leaves a
// truncated file behind. Used for scripts, sessions, settings and exports.
#pragma once

#include <functional>
#include <string>
#include <string_view>

// Takes the file's bytes piece by piece; false when a piece could not be
// stored.
using OrvikByteSink = std::function<bool(std::string_view piece)>;
// Hands the file's bytes to the sink, in order. false stops the write: the
// sink's own false, or a failure of the source.
using OrvikByteSource = std::function<bool(const OrvikByteSink& sink)>;

// Writes the bytes to a temporary file in the target's folder, flushes it to
// disk and renames it over the target. The temporary file is named after the
// target and this process's id, and no one else may read it before it has the
// target's mode. The target keeps its permission bits, its extended
// attributes (ACLs and security labels among them) and, where allowed, its
// owner and group; a new file gets 0666 less the umask. A symbolic link stays
// a link: the file it points to is replaced.
//
// A file with further hard links, or in a folder where this user may not
// create files, is written in place instead, so that every name keeps
// showing the same file: its old content is first copied to the user's own
// data folder and is put back when the write fails.
//
// Temporary files of earlier writes of the same file whose process is gone
// (a program killed while saving) are removed.
//
// Refused: a target that exists but is not a regular file, or that this user
// may not write. On failure the old file keeps its content, no temporary file
// is left, and `error` (may be null) names the path and the reason.
// Paths are file-system bytes, as wxString::fn_str() gives them.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);
bool WriteFileAtomically(const std::string& path, const OrvikByteSource& source,
                         std::string* error);

// Test seam standing in for a full disk where the target is: with
// after_bytes >= 0, every later write of a file's content (and of its old
// content put back) stores at most that many bytes and then fails with
// ENOSPC; a negative value restores normal writing.
void SetAtomicWriteFailureForTests(long long after_bytes);

// Test seam: called once the temporary file holds the first piece of the new
// content (null: nothing), so that a test can stop the writer there.
void SetAtomicWritePauseForTests(void (*pause)());

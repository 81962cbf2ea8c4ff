// Replacing a file's content as a whole: a failed write never leaves a
// truncated file behind. Used for scripts, sessions, settings and exports.
#pragma once

#include <string>
#include <string_view>

// Writes the bytes to a temporary file in the target's folder, flushes it to
// disk and renames it over the target. The target keeps its permission bits
// (and, where allowed, its owner and group); a new file gets 0666 less the
// umask. A symbolic link stays a link: the file it points to is replaced.
// Refused: a target that exists but is not a regular file, or that this user
// may not write. On failure the old file is untouched, no temporary file is
// left, and `error` (may be null) names the path and the reason.
// Paths are file-system bytes, as wxString::fn_str() gives them.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

// Test seam standing in for a full disk: with after_bytes >= 0, every later
// write stores at most that many bytes and then fails with ENOSPC; a negative
// value restores normal writing.
void SetAtomicWriteFailureForTests(long long after_bytes);

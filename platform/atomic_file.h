// Replacing a file's content as a whole: a failed write never leaves a
// truncated file behind. Used for scripts, sessions, settings and exports.
#pragma once

#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// data folder, with a marker naming the file once the copy is whole, and is
// put back when the write fails. A writer killed half-way leaves both for
// CutSavesOf.
//
// Temporary files of earlier writes of the same file whose process is gone
// (a program killed while saving) are removed, and so are the copies such
// writes left of this file's old content once it is written whole.
//
// Refused: a target that exists but is not a regular file, or that this user
// may not write. On failure (a full disk or quota, a file-size limit, an I/O
// error) the old file keeps its content, no temporary file is left, and
// `error` (may be null) names the path and the reason.
// Paths are file-system bytes, as wxString::fn_str() gives them.
// Called on the writing thread, every few milliseconds, while the file is
// flushed to disk on another: a program writing a large file from its event
// loop (an export) keeps that loop turning through the wait.
using OrvikFlushTurn = std::function<void()>;

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);
bool WriteFileAtomically(const std::string& path, const OrvikByteSource& source,
                         std::string* error, const OrvikFlushTurn& while_flushing = {});

// The copies of the file's old content that writes in place left when their
// program was killed half-way, newest first: the file may hold part of the
// new text and part of the old, each copy the whole text before its write.
// On the way, what killed writers left that nothing needs is removed: their
// temporary files beside this file, copies never finished, and copies of
// files that hold them whole again.
std::vector<std::string> CutSavesOf(const std::string& path);
// Removes such a copy and its marker.
void DropCutSave(const std::string& backup);

// A write beyond the user's file-size limit (`ulimit -f`) fails with EFBIG
// instead of ending the program with SIGXFSZ. Called once at start-up.
void IgnoreFileSizeLimitSignal();

// Test seam standing in for a full disk where the target is: with
// after_bytes >= 0, every later write of a file's content (and of its old
// content put back) stores at most that many bytes and then fails with
// `err`; a negative value restores normal writing.
void SetAtomicWriteFailureForTests(long long after_bytes, int err = ENOSPC);

// Where a test may stop a writer: once the file being written (the temporary
// file, or the file itself in place) holds the first piece of the new
// content, or once the copy of the old content kept before a write in place
// holds its first piece.
enum class OrvikWritePausePoint { NewContent, OldContentCopy };
// Test seam: called there (null: nothing), so that a test can kill the
// writer at that point.
void SetAtomicWritePauseForTests(void (*pause)(),
                                 OrvikWritePausePoint at = OrvikWritePausePoint::NewContent);

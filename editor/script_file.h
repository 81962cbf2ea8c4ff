// The byte layer of script documents. A file that is valid UTF-8 (with or
// without a byte-order mark) is edited as UTF-8; any other file is read as
// Windows-1252 and written back in it, mapped so that every byte comes back:
// opening and saving a file without editing it gives back the same bytes.
// Line ends are left in the text as they are; the detected kind only tells
// the editor which one to insert.
#pragma once

#include "common/utf8.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class OrvikScriptEncoding { Utf8, Utf8Bom, Windows1252 };

enum class OrvikLineEnds { Lf, CrLf, Cr };

struct OrvikDecodedScript {
    std::string utf8;
    OrvikScriptEncoding encoding = OrvikScriptEncoding::Utf8;
    OrvikLineEnds line_ends = OrvikLineEnds::Lf;
};

// The first line end in the bytes decides; LF when there is none.
OrvikLineEnds DetectLineEnds(std::string_view bytes);

// A byte-order mark is removed from the text and remembered in the encoding.
// Windows-1252's five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the control characters of the same number.
OrvikDecodedScript DecodeScriptBytes(std::string_view bytes);

// The reverse of DecodeScriptBytes. false, with `bytes` unspecified, when the
// text holds a character that Windows-1252 cannot store (or, for it, is not
// valid UTF-8); the caller then asks the user how to save.
bool EncodeScriptText(std::string_view utf8, OrvikScriptEncoding encoding, std::string* bytes);

// Paths are file-system bytes, as wxString::fn_str() gives them.

// The whole file. Only regular files are read: a FIFO or a device would block
// or never end, and is refused at once. `error` (may be null) names the path
// and the reason.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error);

// The file's modification time in nanoseconds since the epoch (a link is
// followed); 0 when it cannot be read, as for a deleted file.
std::int64_t FileModificationTime(const std::string& path);

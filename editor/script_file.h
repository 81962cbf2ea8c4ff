// The byte layer of script documents. A file that is valid UTF-8 (with or
// without a byte-order mark), or valid UTF-16 with its mark, is edited as
// text; any other file is read as Windows-1252 and written back in it, mapped
// so that every byte comes back: opening and saving a file without editing it
// gives back the same bytes. Line ends are left in the text as they are; the
// detected kind only tells the editor which one to insert.
#pragma once

#include "common/utf8.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class OrvikScriptEncoding { Utf8, Utf8Bom, Windows1252, Utf16LeBom, Utf16BeBom };

enum class OrvikLineEnds { Lf, CrLf, Cr };

struct OrvikDecodedScript {
    std::string utf8;
    OrvikScriptEncoding encoding = OrvikScriptEncoding::Utf8;
    OrvikLineEnds line_ends = OrvikLineEnds::Lf;
};

// The first line end in the (UTF-8 or single-byte) text decides; LF when
// there is none.
OrvikLineEnds DetectLineEnds(std::string_view bytes);

// A byte-order mark is removed from the text and remembered in the encoding.
// Windows-1252's five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) become
// the control characters of the same number. UTF-16 with a lone surrogate or
// an odd byte at the end is no UTF-16 text, and is read as Windows-1252.
OrvikDecodedScript DecodeScriptBytes(std::string_view bytes);

// The reverse of DecodeScriptBytes: the bytes a document's text is saved as,
// with its encoding and mark (the line ends are in the text). false, with
// `bytes` unspecified, when the text holds a character that Windows-1252
// cannot store (or, for Windows-1252 and UTF-16, is not valid UTF-8); the
// caller then asks the user how to save.
bool EncodeScriptText(std::string_view utf8, OrvikScriptEncoding encoding, std::string* bytes);

// The same bytes as EncodeScriptText, handed to `write` piece by piece and in
// order, so that a large text is written without a whole copy of it. Stops
// with false at the first false from `write`, or where the encoding cannot
// store the text (after the pieces before that place).
bool EncodeScriptTextInPieces(std::string_view utf8, OrvikScriptEncoding encoding,
                              const std::function<bool(std::string_view)>& write);

// Whether EncodeScriptText would succeed, without building the bytes.
bool CanEncodeScriptText(std::string_view utf8, OrvikScriptEncoding encoding);

// Whether Windows-1252 has a byte for the character.
bool IsWindows1252Character(char32_t code);

// The character of strict UTF-8 at the byte `at` and its length in bytes;
// length 0 when the bytes there are not valid UTF-8.
char32_t Utf8CharacterAt(std::string_view text, std::size_t at, std::size_t* length);
// Appends the UTF-8 bytes of a character (below U+110000, no surrogate).
void AppendUtf8(std::string* text, char32_t code);

// Paths are file-system bytes, as wxString::fn_str() gives them.

// The whole file. Only regular files are read: a FIFO or a device would block
// or never end, and is refused at once. `error` (may be null) names the path
// and the reason.
bool ReadFileBytes(const std::string& path, std::string* bytes, std::string* error);

// The file's modification time in nanoseconds since the epoch (a link is
// followed); 0 when it cannot be read, as for a deleted file.
std::int64_t FileModificationTime(const std::string& path);

// What tells that another program has written a file: its modification time
// and size (a link is followed). Both 0 when it cannot be read.
struct OrvikFileStamp {
    std::int64_t time = 0;
    std::int64_t size = 0;

    bool Exists() const { return time != 0; }
    bool operator==(const OrvikFileStamp&) const = default;
};
OrvikFileStamp FileStampOf(const std::string& path);

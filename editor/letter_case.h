// Letter case beyond ASCII, for the case commands and for searches that
// ignore case: the editing control knows only the ASCII letters. Letters
// follow Unicode's simple case mappings; in a Windows-1252 script a letter
// changes case only where that encoding has the other case too.
#pragma once

#include "editor/script_file.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

char32_t UpperCaseLetter(char32_t code, OrvikScriptEncoding encoding);
char32_t LowerCaseLetter(char32_t code, OrvikScriptEncoding encoding);

// The text of Upper Case or Lower Case; bytes that are not UTF-8 stay.
std::string ChangeLetterCase(std::string_view utf8, bool upper, OrvikScriptEncoding encoding);

// True when the text holds a character beyond ASCII, which the control's own
// search would match in its case only.
bool HasNonAsciiCharacter(std::string_view utf8);

struct OrvikTextMatch {
    std::size_t start = 0;
    std::size_t end = 0;
};

// Searches `text` for `needle` with letter case ignored, as the control
// searches: from `from` towards `limit`. Forwards (from <= limit) the first
// match starting in [from, limit) and ending by `limit`; backwards the last
// match starting in [limit, from) and ending by `from`. Matches start on
// character boundaries; `accept` (may be empty) can refuse one, e.g. one that
// is not a whole word.
std::optional<OrvikTextMatch>
FindIgnoringCase(std::string_view text, std::string_view needle, std::size_t from,
                 std::size_t limit,
                 const std::function<bool(std::size_t start, std::size_t end)>& accept);

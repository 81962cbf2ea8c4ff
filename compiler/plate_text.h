// The Compile Plate shows a line longer than it can lay out quickly as
// several display lines, by line breaks inserted into its text. These read
// the text as the compiler printed it: `breaks` holds the positions of the
// inserted breaks in the text, ascending.
#pragma once

#include "editor/letter_case.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of [start, end) of the text without the inserted breaks.
std::string TextWithoutBreaks(std::string_view text, const std::vector<std::size_t>& breaks,
                              std::size_t start, std::size_t end);

// True when [start, end) is a whole word of the text as printed, by the
// editing control's rule: it starts where the class of character (word,
// punctuation, blank, line end) changes and ends where it changes again.
// Bytes beyond ASCII are word characters.
bool IsWholeWordAsPrinted(std::string_view text, const std::vector<std::size_t>& breaks,
                          std::size_t start, std::size_t end);

struct OrvikBreakSearch {
    std::string_view needle; // UTF-8
    bool match_case = false; // otherwise letter case is ignored, as FindIgnoringCase does
    bool whole_word = false;
    bool first = true; // the first match, or the last
    std::size_t min_start = 0;
    std::size_t max_end = std::string_view::npos;
};

// A match of the needle that runs across the inserted break at `at`, within
// [min_start, max_end) of the text; positions in the text, the end past the
// match (and so past the break).
std::optional<OrvikTextMatch> FindAcrossBreak(std::string_view text,
                                              const std::vector<std::size_t>& breaks,
                                              std::size_t at, const OrvikBreakSearch& search);

// Decoding the compiler's output as a stream of pieces cut anywhere.
#include "compiler/output_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring DecodePieces(const std::vector<std::string>& pieces)
{
    OrvikOutputDecoder decoder;
    std::wstring text;
    for (const std::string& piece : pieces)
        text += decoder.Decode(piece);
    return text + decoder.Finish();
}

} // namespace

TEST(OutputDecoder, AnyCutGivesTheSameText)
{
    // 1-, 2-, 3- and 4-byte characters and a "\r\n".
    const std::string bytes = "a\xc3\xa4\xe2\x82\xac\xf0\x9d\x84\x9e\r\nz";
    const std::wstring expected = L"a\u00e4\u20ac\U0001D11E\nz";
    EXPECT_EQ(expected, DecodePieces({bytes}));
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        EXPECT_EQ(expected, DecodePieces({bytes.substr(0, cut), bytes.substr(cut)})) << cut;
        for (std::size_t second = cut; second <= bytes.size(); ++second) {
            EXPECT_EQ(expected, DecodePieces({bytes.substr(0, cut), bytes.substr(cut, second - cut),
                                              bytes.substr(second)}))
                << cut << " " << second;
        }
    }
}

TEST(OutputDecoder, NothingIsDropped)
{
    struct Case {
        std::vector<std::string> pieces;
        std::wstring text;
    };
    const Case cases[] = {
        // A NUL neither ends the piece nor vanishes.
        {{std::string("ab\0cd", 5)}, L"ab\uFFFDcd"},
        // Bytes that are not UTF-8 read as Windows-1252.
        {{"\x80\xe9\x9f"}, L"\u20ac\u00e9\u0178"},
        {{"\x81\x8d\x8f\x90\x9d"}, L"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {{"\xc0\x80"}, L"\u00c0\u20ac"},                     // overlong
        {{"\xed\xa0\x80"}, L"\u00ed\u00a0\u20ac"},           // surrogate
        {{"\xf4\x90\x80\x80"}, L"\u00f4\uFFFD\u20ac\u20ac"}, // above U+10FFFF
        // A sequence the stream ends inside.
        {{"x\xe2\x82"}, L"x\u00e2\u201a"},
        {{"x\xe2", "\x82"}, L"x\u00e2\u201a"},
        // A lead byte followed by a byte that cannot continue it.
        {{"\xe2", "A"}, L"\u00e2A"},
        // Line ends: "\r\n" is one break, a lone "\r" stays.
        {{"a\r", "\nb"}, L"a\nb"},
        {{"a\r", "b\r"}, L"a\rb\r"},
        {{"a\r\r\n"}, L"a\r\n"},
        {{"", ""}, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, DecodePieces(c.pieces)) << c.pieces.front();
}

/*
 * Each test checks OrvikColour's text parsing, its clamping in SetRGB, its lower-case "#rrggbb"
 * output from ToString, copy independence and the static hex-digit helpers. Each case table runs
 * the same input through both the constructor and FromString on an object that already holds a
 * colour. Components gathers the three channels into an Rgb, which compares with a defaulted ==
 * and prints through PrintTo, so a failure reads as three numbers.
 */
#include "common/colour.h"

#include <gtest/gtest.h>

namespace {

struct Rgb {
    int red;
    int green;
    int blue;
    bool operator==(const Rgb&) const = default;
};

// Google Test finds this overload by argument-dependent lookup and uses it to print an Rgb in
// failure messages, in place of a byte dump.
void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

Rgb Components(const OrvikColour& colour)
{
    return {colour.GetRed(), colour.GetGreen(), colour.GetBlue()};
}

TEST(OrvikColour, FromStringTable)
{
    struct Case {
        const char* text;
        Rgb rgb;
        const char* back;
    };
    // Hex digits are collected in order, then split into pairs. For example, "rgb(1,2,3)" keeps g
    // as 0 and b as 11 and skips r, the brackets and the commas, giving 0,b,1,2,3. A sixth digit
    // of 0 fills the gap, so the result is 0b 12 30, which is 11, 18, 48. The string "#1g2G3g"
    // gives 10 20 30 in the same way.
    const Case cases[] = {
        {"#FF9900", {255, 153, 0}, "#ff9900"},
        {"#ff9900", {255, 153, 0}, "#ff9900"},
        {"FF9900", {255, 153, 0}, "#ff9900"},
        {"# FF 99 00", {255, 153, 0}, "#ff9900"},
        {"#0A0B0C", {10, 11, 12}, "#0a0b0c"},
        {"#000000", {0, 0, 0}, "#000000"},
        {"#FFFFFF", {255, 255, 255}, "#ffffff"},
        // Missing digits count 0.
        {"#FFF", {255, 240, 0}, "#fff000"},
        {"", {0, 0, 0}, "#000000"},
        {"#", {0, 0, 0}, "#000000"},
        // "g" and "G" take a digit place and count 0.
        {"#GG1234", {0, 18, 52}, "#001234"},
        {"#1g2G3g", {16, 32, 48}, "#102030"},
        // Anything else is skipped, and digits past the sixth are ignored.
        {"#zz12xx34yy56", {18, 52, 86}, "#123456"},
        {"#12345678", {18, 52, 86}, "#123456"},
        {"rgb(1,2,3)", {11, 18, 48}, "#0b1230"},
        {"#\xc3\xa9"
         "ABCDEF",
         {171, 205, 239},
         "#abcdef"},
    };
    for (const Case& c : cases) {
        const OrvikColour colour(wxString::FromUTF8(c.text));
        EXPECT_EQ(Components(colour), c.rgb) << c.text;
        EXPECT_EQ(colour.ToString(), c.back) << c.text;

        // Starting from 1, 2, 3 shows whether FromString overwrites all three channels, even for
        // the empty and "#" cases.
        OrvikColour reused;
        reused.SetRGB(1, 2, 3);
        // FromString is expected to report success for every row, including empty text and text
        // with no hex digits at all.
        EXPECT_TRUE(reused.FromString(wxString::FromUTF8(c.text)));
        EXPECT_EQ(Components(reused), c.rgb) << c.text;
    }
}

TEST(OrvikColour, SetRgbClampsAndFormats)
{
    struct Case {
        Rgb in;
        Rgb stored;
        const char* text;
    };
    // Out-of-range channels clamp to 0..255: 300 becomes 255 and -5 becomes 0. The last row uses
    // the int extremes, written as -2147483647 - 1 because 2147483648 does not fit an int. Those
    // extremes also land on 0 and 255.
    const Case cases[] = {
        {{255, 153, 0}, {255, 153, 0}, "#ff9900"},
        {{10, 11, 12}, {10, 11, 12}, "#0a0b0c"},
        {{0, 0, 0}, {0, 0, 0}, "#000000"},
        {{300, -5, 256}, {255, 0, 255}, "#ff00ff"},
        {{-2147483647 - 1, 2147483647, 1}, {0, 255, 1}, "#00ff01"},
    };
    for (const Case& c : cases) {
        OrvikColour colour;
        EXPECT_TRUE(colour.SetRGB(c.in.red, c.in.green, c.in.blue));
        EXPECT_EQ(Components(colour), c.stored);
        EXPECT_EQ(colour.ToString(), c.text);
        // The text from ToString must parse back to the same stored channels.
        EXPECT_EQ(Components(OrvikColour(colour.ToString())), c.stored);
    }
}

TEST(OrvikColour, CopiesAreIndependent)
{
    OrvikColour a;
    a.SetRGB(1, 2, 3);
    EXPECT_EQ(a.ToString(), "#010203");
    // Copy construction here and assignment below must not share state. Changing a afterwards
    // leaves both b and c unchanged.
    OrvikColour b(a);
    OrvikColour c;
    c = a;
    a.SetRGB(4, 5, 6);
    EXPECT_EQ(a.ToString(), "#040506");
    EXPECT_EQ(b.ToString(), "#010203");
    EXPECT_EQ(c.ToString(), "#010203");
}

TEST(OrvikColour, HexDigits)
{
    // Only 0-9, a-f and A-F have a value. Every other character, g and G included, counts 0.
    const std::pair<char, int> digits[] = {{'0', 0},  {'1', 1},  {'9', 9},  {'a', 10}, {'f', 15},
                                           {'A', 10}, {'F', 15}, {'g', 0},  {'G', 0},  {'x', 0},
                                           {' ', 0},  {'#', 0},  {'\0', 0}, {'/', 0},  {':', 0}};
    for (const auto& [c, value] : digits)
        EXPECT_EQ(OrvikColour::HexDigitValue(c), value) << c;
    EXPECT_EQ(OrvikColour::HexDigitValue(wxUniChar(0xFF21)), 0); // full-width "A"
    // HexPairValue is high digit times 16 plus low digit: F and f give 15*16+15 = 255. A G in the
    // high place counts 0, so G and 7 give 7.
    EXPECT_EQ(OrvikColour::HexPairValue('F', 'f'), 255);
    EXPECT_EQ(OrvikColour::HexPairValue('0', 'A'), 10);
    EXPECT_EQ(OrvikColour::HexPairValue('G', '7'), 7);
}

} // namespace

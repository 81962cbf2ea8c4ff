/*
 * Checks the style table: four parallel lists of fifteen entries, all indexed by the same style
 * constants, plus the colour keys built from the key names. The lists are display names, stored
 * key names, and default foreground and background colours. The tests pin down the order, the
 * stored text and the crossing of two keys, since saved settings are read back through these keys.
 */
#include "prefs/style_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Converting to UTF-8 strings lets gtest compare whole lists and print the first difference.
std::vector<std::string> ToVector(const wxArrayString& list)
{
    std::vector<std::string> out;
    for (const wxString& text : list)
        out.push_back(text.utf8_string());
    return out;
}

} // namespace

TEST(StyleTable, EveryListHasFifteenEntries)
{
    EXPECT_EQ(GetStyleKeyNames().size(), 15u);
    EXPECT_EQ(GetStyleDisplayNames().size(), 15u);
    EXPECT_EQ(GetDefaultForeColours().size(), 15u);
    EXPECT_EQ(GetDefaultBackColours().size(), 15u);
}

TEST(StyleTable, DisplayNamesInChooserOrder)
{
    const std::vector<std::string> expected = {
        "Default",      "Comment",   "String",    "String Variable", "Function",
        "Variable",     "Label",     "Modern UI", "Current Line",    "Indent Guide",
        "Line Numbers", "Selection", "Call Tips", "Folding",         "Numbers"};
    EXPECT_EQ(ToVector(GetStyleDisplayNames()), expected);
}

// Key names differ from display names where settings are stored, such as "StringVar" for "String
// Variable" and "User" for "Modern UI". A key is built as "/Preferences/Colors/" plus the key name
// plus "Fore" or "Back", so key names must hold no spaces.
TEST(StyleTable, KeyNamesFormTheStoredKeys)
{
    const std::vector<std::string> expected = {
        "Default",     "Comment",   "String",   "StringVar", "Function",
        "Var",         "Label",     "User",     "Line",      "IndentGuide",
        "LineNumbers", "Selection", "CallTips", "Numbers",   "Folding"};
    EXPECT_EQ(ToVector(GetStyleKeyNames()), expected);
    for (const wxString& name : GetStyleKeyNames())
        EXPECT_EQ(name.Find(' '), wxNOT_FOUND) << name;

    EXPECT_EQ(StyleForeKey(kStyleDefault), "/Preferences/Colors/DefaultFore");
    EXPECT_EQ(StyleBackKey(kStyleLineNumbers), "/Preferences/Colors/LineNumbersBack");
}

// Stored settings depend on this crossing: the entry shown as "Folding" keeps
// the fold-marker colours under the "Numbers" keys, and the other way round.
TEST(StyleTable, FoldingAndNumbersKeysStayCrossed)
{
    const wxArrayString keys = GetStyleKeyNames();
    const wxArrayString names = GetStyleDisplayNames();
    const wxArrayString fore = GetDefaultForeColours();
    const wxArrayString back = GetDefaultBackColours();

    EXPECT_EQ(names[kStyleFoldMarkers], "Folding");
    EXPECT_EQ(keys[kStyleFoldMarkers], "Numbers");
    EXPECT_EQ(fore[kStyleFoldMarkers], "#FFFFFF");
    EXPECT_EQ(back[kStyleFoldMarkers], "#000000");
    EXPECT_EQ(StyleForeKey(kStyleFoldMarkers), "/Preferences/Colors/NumbersFore");
    EXPECT_EQ(StyleBackKey(kStyleFoldMarkers), "/Preferences/Colors/NumbersBack");

    EXPECT_EQ(names[kStyleNumbers], "Numbers");
    EXPECT_EQ(keys[kStyleNumbers], "Folding");
    EXPECT_EQ(fore[kStyleNumbers], "#808080");
    EXPECT_EQ(back[kStyleNumbers], "#FFFFFF");
    EXPECT_EQ(StyleForeKey(kStyleNumbers), "/Preferences/Colors/FoldingFore");
}

// Entries follow the style constants, so the last two columns hold the crossed Folding and Numbers
// colours. The thirteenth foreground entry is empty.
TEST(StyleTable, DefaultColours)
{
    const std::vector<std::string> fore = {"#000000", "#006633", "#999999", "#CC3300", "#0033CC",
                                           "#CC3300", "#FF9900", "#CC33CC", "#000000", "#C0C0C0",
                                           "#000000", "#000000", "",        "#FFFFFF", "#808080"};
    const std::vector<std::string> back = {"#FFFFFF", "#FFFFFF", "#EEEEEE", "#EEEEEE", "#FFFFFF",
                                           "#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFA0", "#FFFFFF",
                                           "#CCCCCC", "#DADADA", "#FFFFFF", "#000000", "#FFFFFF"};
    EXPECT_EQ(ToVector(GetDefaultForeColours()), fore);
    EXPECT_EQ(ToVector(GetDefaultBackColours()), back);
}

// Each getter hands back its own list, so editing or growing one result leaves later calls
// unchanged.
TEST(StyleTable, EachCallReturnsAFreshList)
{
    wxArrayString first = GetStyleKeyNames();
    first[0] = "Changed";
    first.Add("Extra");
    EXPECT_EQ(GetStyleKeyNames()[0], "Default");
    EXPECT_EQ(GetStyleKeyNames().size(), 15u);
}

// Typing a command's name in the functions list: the list's order and the
// item each typed character selects.
#include "designplate/type_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the array in the given order, so a test can hand SortedByName an unsorted list.
wxArrayString Names(std::initializer_list<const char*> names)
{
    wxArrayString array;
    for (const char* name : names)
        array.Add(name);
    return array;
}

// Turns the array into UTF-8 strings, so that EXPECT_EQ compares and prints whole vectors when a
// test fails.
std::vector<std::string> Strings(const wxArrayString& names)
{
    std::vector<std::string> out;
    for (const wxString& name : names)
        out.push_back(name.utf8_string());
    return out;
}

} // namespace

// Case is ignored in the order: "!" and "_" names come before letters. Each shorter name comes
// before the longer names it begins, though the input lists them the other way. Here "abort" stays
// ahead of "Abort", as in the input.
TEST(TypeAhead, NamesSortWithoutRegardToCase)
{
    // In the API file's order: longer names before the ones they begin.
    const wxArrayString api = Names({"DeleteINISec", "Delete", "SectionInstType", "SectionIn",
                                     "!define", "InstallDirRegKey", "InstallDir", "abort", "Abort",
                                     "StrCmpS", "StrCmp", "!else", "_x"});
    EXPECT_EQ((std::vector<std::string>{"!define", "!else", "_x", "abort", "Abort", "Delete",
                                        "DeleteINISec", "InstallDir", "InstallDirRegKey",
                                        "SectionIn", "SectionInstType", "StrCmp", "StrCmpS"}),
              Strings(SortedByName(api)));
}

TEST(TypeAhead, TypedCharactersSelectTheNameTyped)
{
    // The rows are sorted as the list shows them, so each index the typing returns is a row of
    // this sorted list.
    const wxArrayString items =
        SortedByName(Names({"DeleteINISec", "Delete", "DeleteRegKey", "SectionInstType",
                            "SectionIn", "Section", "SectionEnd", "!define", "!else", "!endif",
                            "InstallDirRegKey", "InstallDir", "Sleep", "StrCmp", "SetOutPath"}));
    // Type reads each row's label through this callback by index, from 0 to count - 1.
    auto text = [&items](int i) { return items[static_cast<size_t>(i)]; };
    const int count = static_cast<int>(items.size());
    auto index_of = [&items](const char* name) { return items.Index(name); };

    // Each case starts at the clock's epoch, with keys 100 ms apart, so that all of a case's keys
    // count as one typed name.
    const OrvikTypeAhead::Clock::time_point start;
    const auto key_gap = std::chrono::milliseconds(100);
    const struct {
        const char* typed;
        // "deletei" and "SECTIONEND" show that matching ignores case. "SectionIns" moves on from
        // "SectionIn" to the longer name it now matches. "Sleepy" shows that selecting "Sleep"
        // earlier does not survive a character that no name takes.
        const char* selected; // after the last key; "" for none
    } cases[] = {
        {"Delete", "Delete"},
        {"deletei", "DeleteINISec"},
        {"InstallDir", "InstallDir"},
        {"SectionIn", "SectionIn"},
        {"SectionIns", "SectionInstType"},
        {"!", "!define"},
        {"!el", "!else"},
        {"!en", "!endif"},
        {"SECTIONEND", "SectionEnd"},
        {"x", ""},
        {"Sleepy", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh object for each case, so no typed text carries over. Each key's result is passed
        // back in as the current selection, starting from -1 for none.
        OrvikTypeAhead typing;
        auto now = start;
        int selected = -1;
        for (const char* ch = c.typed; *ch; ++ch) {
            now += key_gap;
            selected = typing.Type(*ch, now, selected, count, text);
        }
        // An empty expected name stands for no selection, which is -1.
        EXPECT_EQ(*c.selected ? index_of(c.selected) : -1, selected);
    }
}

TEST(TypeAhead, APauseStartsANewNameAndARepeatedLetterMovesOn)
{
    const wxArrayString items = SortedByName(Names({"Section", "SectionEnd", "Sleep", "StrCmp"}));
    auto text = [&items](int i) { return items[static_cast<size_t>(i)]; };
    const int count = static_cast<int>(items.size());
    OrvikTypeAhead typing;
    auto now = OrvikTypeAhead::Clock::time_point() + std::chrono::seconds(10);

    // With nothing selected, "S" picks the first "S" name in sorted order, index 0.
    EXPECT_EQ(items.Index("Section"), typing.Type('S', now, -1, count, text));
    // Typed again at once: no name begins "ss", so the next "S" name.
    now += std::chrono::milliseconds(200);
    // "ss" matches no name, so the repeated letter moves from the current row 0 to the next name
    // starting with "s".
    EXPECT_EQ(items.Index("SectionEnd"), typing.Type('s', now, 0, count, text));
    now += std::chrono::milliseconds(200);
    EXPECT_EQ(items.Index("Sleep"), typing.Type('s', now, 1, count, text));
    now += std::chrono::milliseconds(200);
    EXPECT_EQ(items.Index("StrCmp"), typing.Type('s', now, 2, count, text));
    // ...and round to the first.
    now += std::chrono::milliseconds(200);
    // From the last "s" name, row 3, the search wraps to the first.
    EXPECT_EQ(items.Index("Section"), typing.Type('s', now, 3, count, text));

    // After a pause, "t" is a name of its own: none begins with it.
    now += OrvikTypeAhead::kPause;
    // Waiting kPause clears the old typed text, so the buffer holds only "t". No name starts with
    // it, so the result is -1.
    EXPECT_EQ(-1, typing.Type('t', now, 0, count, text));
    EXPECT_EQ("t", typing.GetTyped());
    // Without one, "sl" goes on from "s".
    now += OrvikTypeAhead::kPause;
    // Another pause starts "s" afresh. Its result is not checked; only the "sl" that follows is.
    typing.Type('s', now, 0, count, text);
    now += std::chrono::milliseconds(200);
    EXPECT_EQ(items.Index("Sleep"), typing.Type('l', now, 0, count, text));
}

/*
 * Tests OrvikIniFile and OrvikIniSection together. A file is an ordered list of sections, each
 * with an optional name and the raw body text between headers, so load then save gives back the
 * same bytes except that CRLF becomes LF. The Sections helper walks FirstSection, NextSection and
 * GetSection to turn a file into comparable SectionView values. A section keeps a key cursor that
 * FirstKey, NextKey and FindKey move and that copies do not carry. File tests write under the work
 * folder of TestFolder(), and the permission cases run inside an active OrvikRootGuard.
 */
#include "common/ini_file.h"
#include "support/root_guard.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using orvik_test::OrvikRootGuard;
using orvik_test::ReadFileBytes;
using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

// Snapshot of one section. The name is nullopt for text before any header, which differs from the
// empty name a "[]" header gives. The defaulted == lets EXPECT_EQ compare whole vectors of these.
struct SectionView {
    std::optional<std::string> name;
    std::string body;
    bool operator==(const SectionView&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so a failed comparison prints "[name]"
// or "(no name)" and the escaped body instead of raw bytes.
void PrintTo(const SectionView& s, std::ostream* os)
{
    *os << (s.name ? "[" + *s.name + "]" : std::string("(no name)")) << " "
        << testing::PrintToString(s.body);
}

// Walks the file's own section cursor, so a call changes which section the file has selected.
// HasName decides between nullopt and a possibly empty name.
std::vector<SectionView> Sections(OrvikIniFile& file)
{
    std::vector<SectionView> out;
    // FirstSection returns false on a file with no sections, which gives an empty vector.
    for (bool more = file.FirstSection(); more; more = file.NextSection()) {
        const OrvikIniSection section = file.GetSection();
        out.push_back(
            {section.HasName() ? std::optional<std::string>(section.GetName()) : std::nullopt,
             section.GetBody()});
    }
    return out;
}

std::string WorkPath(const std::string& name)
{
    // WorkPath("") yields the work folder itself with a trailing slash, which the failure tests
    // use as a path that is not a file.
    return TestFolder() + "/work/" + name;
}

std::string LongLine()
{
    // A "[...]" past the old 255-character piece boundary must not open a section.
    std::string line = "Long=" + std::string(250, 'x') + "[bogus]";
    // Pads the line to exactly 10000 characters: 5 for "Long=", 250 x's and 7 for "[bogus]" make
    // 262, then 9738 y's.
    line += std::string(10000 - line.size(), 'y');
    return line;
}

std::string MixedFile()
{
    // Covers text before any header, a line without '=', comments, two sections with the same
    // name, high bytes, the long line, and a last line with no newline.
    return "; leading comment\n"
           "Orphan=before any header\n"
           "\n"
           "[Session]\n"
           "Path=/tmp/a b.nsi\n"
           "key without equals\n"
           "\n"
           "; comment between sections\n"
           "[Dup]\n"
           "k=first\n"
           "[High]\n"
           "Name=\xe9\x80\xff\x81\x7f\n"
           "[Dup]\n"
           "k=second\n" +
           LongLine() +
           "\n"
           "[Last]\n"
           "tail=no newline";
}

std::vector<SectionView> MixedSections()
{
    // Header lines go into the name and never into a body. Blank lines and comments stay in the
    // body of the section they follow, and the last body keeps its missing newline.
    return {
        {std::nullopt, "; leading comment\nOrphan=before any header\n\n"},
        {"Session", "Path=/tmp/a b.nsi\nkey without equals\n\n; comment between sections\n"},
        {"Dup", "k=first\n"},
        {"High", "Name=\xe9\x80\xff\x81\x7f\n"},
        {"Dup", "k=second\n" + LongLine() + "\n"},
        {"Last", "tail=no newline"},
    };
}

TEST(IniFileRoundTrip, LoadAndSaveGiveBackTheSameBytes)
{
    const std::string path = WorkPath("mixed.ini");
    ASSERT_TRUE(WriteFileBytes(path, MixedFile()));

    OrvikIniFile file(path);
    EXPECT_EQ(Sections(file), MixedSections());
    // Lookups by name see the first of the two "Dup" sections only.
    EXPECT_EQ(file.GetValue("Dup", "k"), "first");
    // "Long" lives in the second "Dup" section, which lookups by name never reach.
    EXPECT_EQ(file.GetValue("Dup", "Long"), "");
    // The "[bogus]" inside the long line is not at the start of a line, so it never becomes a
    // section.
    EXPECT_EQ(file.FindSection("bogus"), -1);
    // SelectSection lands on "High", and NextSection then steps to the second "Dup", which follows
    // it in file order.
    ASSERT_TRUE(file.SelectSection("High") && file.NextSection());
    OrvikIniSection second = file.GetSection();
    ASSERT_TRUE(second.FindKey("Long"));
    // substr(5) drops "Long=", so the whole 9995-character value must come back.
    EXPECT_EQ(second.GetValue(), LongLine().substr(5));

    const std::string copy = WorkPath("copy.ini");
    ASSERT_TRUE(file.SaveAs(copy));
    EXPECT_EQ(ReadFileBytes(copy), MixedFile());
    // SaveAs switches the file's path, so a later Save writes the copy and not the original.
    EXPECT_EQ(file.GetPath(), copy);

    OrvikIniFile again(path);
    // A fresh load saved in place checks that Save writes back to the path it was loaded from with
    // nothing changed.
    ASSERT_TRUE(again.Save());
    EXPECT_EQ(ReadFileBytes(path), MixedFile());
}

TEST(IniFileRoundTrip, ParseFromMemoryMatchesLoad)
{
    OrvikIniFile parsed;
    // Parse takes the same text as Load and yields the same sections, with no path involved.
    ASSERT_TRUE(parsed.Parse(MixedFile()));
    EXPECT_EQ(Sections(parsed), MixedSections());
}

TEST(IniFileRoundTrip, CrLfLoadsLikeLfAndSavesAsLf)
{
    std::string crlf;
    for (const char c : MixedFile())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string path = WorkPath("crlf.ini");
    ASSERT_TRUE(WriteFileBytes(path, crlf));

    OrvikIniFile file(path);
    // Only the CR of each CRLF is dropped on load, so the sections equal the LF version and the
    // save writes LF line ends only.
    EXPECT_EQ(Sections(file), MixedSections());
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(ReadFileBytes(path), MixedFile());

    OrvikIniFile parsed;
    parsed.Parse(crlf);
    EXPECT_EQ(Sections(parsed), MixedSections());
}

TEST(IniFileRoundTrip, LoneCarriageReturnIsData)
{
    OrvikIniFile file;
    file.Parse("[s]\r\na=x\ry\r\nb=\r");
    // Only a CR directly before an LF is removed. The CR inside "x\ry" and the final CR with no LF
    // after it stay in both the body and the value.
    EXPECT_EQ(Sections(file), (std::vector<SectionView>{{"s", "a=x\ry\nb=\r"}}));
    EXPECT_EQ(file.GetValue("s", "a"), "x\ry");
}

TEST(IniFileParse, SectionsFromText)
{
    struct Case {
        std::string text;
        std::vector<SectionView> sections;
    };
    // A header needs '[' in the first column and a ']' on the same line. The name ends at the
    // first ']' and the rest of that line is dropped, spaces in the name are kept, NUL bytes are
    // ordinary data, and a repeated name starts a new section instead of merging.
    const Case cases[] = {
        {"", {}},
        {"a=1\n", {{std::nullopt, "a=1\n"}}},
        {"[s]\na=1\n[t]\nb=2", {{"s", "a=1\n"}, {"t", "b=2"}}},
        {"[s] after the bracket\nx\n", {{"s", "x\n"}}},
        {"[a]b]\n", {{"a", ""}}},
        {"[ spaced name ]\n", {{" spaced name ", ""}}},
        // A final "[]" with nothing after it is dropped; earlier empty sections stay.
        {"[s]\n[]\n", {{"s", ""}}},
        {"[s]\n[t]\n", {{"s", ""}, {"t", ""}}},
        {"[]\nx\n", {{"", "x\n"}}},
        {"[s]\n[]\nx=1\n", {{"s", ""}, {"", "x=1\n"}}},
        {"[no close\nx\n", {{std::nullopt, "[no close\nx\n"}}},
        {"x[y]\n[s]\n", {{std::nullopt, "x[y]\n"}, {"s", ""}}},
        {" [s]\n", {{std::nullopt, " [s]\n"}}},
        {"[s]\nk=1\n[s]\nk=2\n", {{"s", "k=1\n"}, {"s", "k=2\n"}}},
        {"\n\n", {{std::nullopt, "\n\n"}}},
        {std::string("[n\0l]\nv=a\0b\n", 12),
         {{std::string("n\0l", 3), std::string("v=a\0b\n", 6)}}},
    };
    for (const Case& c : cases) {
        // A fresh file per case keeps sections from earlier cases out of the comparison.
        OrvikIniFile file;
        EXPECT_TRUE(file.Parse(c.text));
        EXPECT_EQ(Sections(file), c.sections) << testing::PrintToString(c.text);
    }
}

TEST(IniFileParse, EmptyNameIsWrittenWithoutHeader)
{
    OrvikIniFile file;
    file.Parse("[s]\na=1\n[]\nb=2\n");
    const std::string path = WorkPath("empty-name.ini");
    ASSERT_TRUE(file.SaveAs(path));
    // A section with an empty name is saved as its body alone, so its lines join the section
    // before it. The reload shows both bodies merged under "s".
    EXPECT_EQ(ReadFileBytes(path), "[s]\na=1\nb=2\n");

    OrvikIniFile reloaded(path);
    EXPECT_EQ(Sections(reloaded), (std::vector<SectionView>{{"s", "a=1\nb=2\n"}}));
}

TEST(IniFileLoad, AddsAfterSectionsAlreadyHeld)
{
    const std::string path = WorkPath("more.ini");
    ASSERT_TRUE(WriteFileBytes(path, "[b]\ny=2\n"));
    OrvikIniFile file;
    file.Parse("[a]\nx=1");
    ASSERT_TRUE(file.Load(path));
    // Load appends: the parsed "a" keeps its unterminated body "x=1", and "b" follows it.
    EXPECT_EQ(Sections(file), (std::vector<SectionView>{{"a", "x=1"}, {"b", "y=2\n"}}));
}

TEST(IniSectionKeys, FindKeyOnBodies)
{
    struct Case {
        std::string body;
        std::string key;
        bool found;
        std::string value;
    };
    // FindKey matches "key=" only at the start of a line and is case-sensitive. "ab=" and "x=b="
    // do not match "b", and a space or ';' before the key, or a space before the '=', blocks a
    // match. With duplicate keys the first wins, and the value is everything after the first '='
    // up to the line end.
    const Case cases[] = {
        {"a=1\nb=2\n", "b", true, "2"},
        {"ab=1\nb=2\n", "b", true, "2"},
        {"x=b=3\nb=4\n", "b", true, "4"},
        {"k=v=w\n", "k", true, "v=w"},
        {"b=\n", "b", true, ""},
        {"b=1\nb=2\n", "b", true, "1"},
        {"k=last", "k", true, "last"},
        {"b =1\n", "b", false, ""},
        {" b=1\n", "b", false, ""},
        {";b=1\n", "b", false, ""},
        {"B=1\n", "b", false, ""},
        {"b\n", "b", false, ""},
        {"", "b", false, ""},
        {"a=1\n\nb=2", "b", true, "2"},
    };
    for (const Case& c : cases) {
        OrvikIniSection section("s", c.body);
        EXPECT_EQ(section.FindKey(c.key), c.found) << c.body;
        // After a miss, GetKey and GetValue both read as empty.
        EXPECT_EQ(section.GetKey(), c.found ? c.key : "") << c.body;
        EXPECT_EQ(section.GetValue(), c.value) << c.body;
    }
}

TEST(IniSectionKeys, FailedFindClearsTheCurrentKey)
{
    OrvikIniSection section("s", "n=5\n");
    ASSERT_TRUE(section.FindKey("n"));
    EXPECT_EQ(section.GetIntValue(), 5);
    EXPECT_FALSE(section.FindKey("m"));
    EXPECT_EQ(section.GetKey(), "");
    EXPECT_EQ(section.GetValue(), "");
    // GetIntValue reads the current value, so with no current key it gives 0.
    EXPECT_EQ(section.GetIntValue(), 0);
}

TEST(IniSectionKeys, IntValue)
{
    // Leading whitespace and one sign are skipped, and digits stop at the first non-digit. No
    // digits give 0, and values out of range clamp to INT_MAX or INT_MIN.
    const std::pair<std::string, int> cases[] = {
        {"42", 42},
        {"  -7x", -7},
        {"\t+3", 3},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"2147483647", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN},
    };
    for (const auto& [value, expected] : cases) {
        OrvikIniSection section("s", "n=" + value + "\n");
        ASSERT_TRUE(section.FindKey("n"));
        EXPECT_EQ(section.GetIntValue(), expected) << value;
    }
}

TEST(IniSectionKeys, WalkVisitsEveryLineWithEquals)
{
    OrvikIniSection section("s", "; comment\n"
                                 "name=Orvik\n"
                                 "no equals here\n"
                                 " k = v \n"
                                 ";c=1\n"
                                 "\n"
                                 "x=a=b\n"
                                 "last=end");
    std::vector<std::pair<std::string, std::string>> seen;
    for (bool more = section.FirstKey(); more; more = section.NextKey())
        seen.emplace_back(section.GetKey(), section.GetValue());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"name", "Orvik"}, {" k ", " v "}, {";c", "1"}, {"x", "a=b"}, {"last", "end"}};
    EXPECT_EQ(seen, expected);
    // The end of the walk leaves the last pair in place.
    EXPECT_EQ(section.GetKey(), "last");
    EXPECT_EQ(section.GetValue(), "end");
    EXPECT_FALSE(section.NextKey());

    // FirstKey restarts the walk at the top of the body.
    ASSERT_TRUE(section.FirstKey());
    EXPECT_EQ(section.GetKey(), "name");

    OrvikIniSection empty;
    EXPECT_FALSE(empty.FirstKey());
    EXPECT_FALSE(empty.NextKey());
    OrvikIniSection trailing("s", "a=1\nplain\n");
    ASSERT_TRUE(trailing.FirstKey());
    // NextKey returns false when only lines without '=' remain after the current pair.
    EXPECT_FALSE(trailing.NextKey());
}

TEST(IniSectionKeys, WalkSurvivesEditsUnderTheCursor)
{
    OrvikIniSection section("s", "a=1\nb=2\nc=3\n");
    ASSERT_TRUE(section.FirstKey());
    // The cursor now sits on "b".
    ASSERT_TRUE(section.NextKey());
    ASSERT_TRUE(section.RemoveKey("a"));
    ASSERT_TRUE(section.RemoveKey("b"));
    ASSERT_TRUE(section.RemoveKey("c"));
    // Removing every key, the one under the cursor included, must leave the cursor at the end
    // instead of pointing into removed text.
    EXPECT_FALSE(section.NextKey());
    EXPECT_TRUE(section.SetValue("d", "4"));
    // A key appended after the walk has ended is not picked up by NextKey.
    EXPECT_FALSE(section.NextKey());
}

TEST(IniSectionKeys, SetValueOnBodies)
{
    struct Case {
        std::optional<std::string> body;
        std::string key;
        std::string text;
        std::string result;
    };
    // SetValue rewrites the first matching line, or appends "key=value\n", adding a newline first
    // if the body lacks one. A replaced line always ends in a single LF, so an unterminated line
    // gains one and a CR before the newline is dropped. Untouched lines keep their bytes, and a
    // nullopt body acts as empty.
    const Case cases[] = {
        {"a=1\nb=2\nc=3\n", "b", "X", "a=1\nb=X\nc=3\n"},
        {"a=1\nb=2", "b", "X", "a=1\nb=X\n"},
        {"a=1", "c", "3", "a=1\nc=3\n"},
        {"a=1\n", "c", "3", "a=1\nc=3\n"},
        {"", "c", "3", "c=3\n"},
        {std::nullopt, "c", "3", "c=3\n"},
        {"; keep  \n\n ab=1\n", "ab", "2", "; keep  \n\n ab=1\nab=2\n"},
        {"\xff=\x80\nb=1\r\n", "b", "", "\xff=\x80\nb=\n"},
        {"b=1\nb=2\n", "b", "3", "b=3\nb=2\n"},
        {"x=b=1\n", "b", "2", "x=b=1\nb=2\n"},
        {"b=1\n", "b", "a=b", "b=a=b\n"},
    };
    for (const Case& c : cases) {
        OrvikIniSection section(std::string("s"), c.body);
        EXPECT_TRUE(section.SetValue(c.key, c.text));
        EXPECT_EQ(section.GetBody(), c.result) << testing::PrintToString(c.body);
    }

    OrvikIniSection numbers("s", std::nullopt);
    // The int overload writes the decimal form, sign included.
    EXPECT_TRUE(numbers.SetValue("n", -12));
    EXPECT_TRUE(numbers.SetValue("m", 0));
    EXPECT_EQ(numbers.GetBody(), "n=-12\nm=0\n");
}

TEST(IniSectionKeys, SetValueRefusesLineBreaks)
{
    const std::pair<std::string, std::string> cases[] = {
        {"k", "a\nb"}, {"k", "a\r"}, {"k\n", "v"}, {"\rk", "v"}, {"a", "x\r\n[evil]"}};
    for (const auto& [key, text] : cases) {
        OrvikIniSection section("s", "a=1\n");
        EXPECT_FALSE(section.SetValue(key, text)) << testing::PrintToString(key + "=" + text);
        // A refused call leaves the body exactly as it was.
        EXPECT_EQ(section.GetBody(), "a=1\n");
    }
    OrvikIniFile file;
    file.Parse("[s]\na=1\n");
    // The file-level SetValue applies the same check, so no "t" section appears and "a" keeps its
    // value.
    EXPECT_FALSE(file.SetValue("s", "a", "1\n[t]"));
    EXPECT_EQ(file.FindSection("t"), -1);
    EXPECT_EQ(file.GetValue("s", "a"), "1");
}

TEST(IniSectionKeys, RemoveKeyOnBodies)
{
    struct Case {
        std::string body;
        std::string key;
        bool removed;
        std::string result;
    };
    // RemoveKey deletes the whole first matching line, newline included. Removing an unterminated
    // last line leaves the body ending at the newline before it.
    const Case cases[] = {
        {"a=1\nb=2\nc=3\n", "b", true, "a=1\nc=3\n"},
        {"a=1\nb=2", "b", true, "a=1\n"},
        {"b=1\nb=2\n", "b", true, "b=2\n"},
        {"b=\n", "b", true, ""},
        {"a=1\n", "b", false, "a=1\n"},
        {"ab=1\n", "b", false, "ab=1\n"},
    };
    for (const Case& c : cases) {
        OrvikIniSection section("s", c.body);
        EXPECT_EQ(section.RemoveKey(c.key), c.removed) << c.body;
        EXPECT_EQ(section.GetBody(), c.result) << c.body;
    }
    OrvikIniSection none;
    // A default section has no body, so removing a key from it returns false.
    EXPECT_FALSE(none.RemoveKey("b"));
}

TEST(IniSection, CopyTakesNameAndBodyOnly)
{
    OrvikIniSection section("s", "a=1\nb=2\n");
    ASSERT_TRUE(section.FirstKey());

    // Copy construction and assignment take the name and body only. The key cursor starts empty,
    // so NextKey has nothing to continue from.
    OrvikIniSection copy(section);
    EXPECT_EQ(copy.GetName(), "s");
    EXPECT_EQ(copy.GetBody(), "a=1\nb=2\n");
    EXPECT_EQ(copy.GetKey(), "");
    EXPECT_EQ(copy.GetValue(), "");
    EXPECT_FALSE(copy.NextKey());

    OrvikIniSection assigned("t", "z=9\n");
    ASSERT_TRUE(assigned.FindKey("z"));
    assigned = section;
    EXPECT_EQ(assigned.GetName(), "s");
    EXPECT_EQ(assigned.GetValue(), "");
    EXPECT_FALSE(assigned.NextKey());

    // The original walks on unaffected.
    ASSERT_TRUE(section.NextKey());
    EXPECT_EQ(section.GetKey(), "b");
}

TEST(IniSection, NameAndBodySetters)
{
    OrvikIniSection section;
    EXPECT_FALSE(section.HasName());
    // An empty name still counts as a name; only nullopt means no name.
    section.SetName("");
    EXPECT_TRUE(section.HasName());
    section.SetName(std::nullopt);
    EXPECT_FALSE(section.HasName());

    section.AppendBody("a=1\n");
    // AppendBody adds the text as it is, with no newline between pieces.
    section.AppendBody("");
    section.AppendBody("b=2");
    EXPECT_EQ(section.GetBody(), "a=1\nb=2");
    section.SetBody(std::nullopt);
    // A nullopt body reads back as empty.
    EXPECT_EQ(section.GetBody(), "");
}

TEST(IniFileSections, SelectionWalk)
{
    OrvikIniFile file;
    EXPECT_FALSE(file.FirstSection());
    // With no section selected, GetSection gives an empty section whose name reads as "".
    EXPECT_EQ(file.GetSection().GetName(), "");

    file.Parse("[a]\nk=1\n[b]\nk=2\n[a]\nk=3\n");
    // FindSection gives the index of the first match, compared case-sensitively, or -1.
    EXPECT_EQ(file.FindSection("a"), 0);
    EXPECT_EQ(file.FindSection("b"), 1);
    EXPECT_EQ(file.FindSection("A"), -1);

    ASSERT_TRUE(file.SelectSection("b"));
    EXPECT_EQ(file.GetSection().GetBody(), "k=2\n");
    ASSERT_TRUE(file.NextSection());
    EXPECT_EQ(file.GetSection().GetBody(), "k=3\n");
    EXPECT_FALSE(file.NextSection());
    // NextSection past the last section returns false and leaves nothing selected.
    EXPECT_EQ(file.GetSection().GetBody(), "");
    // After the end the walk starts over at the first section.
    ASSERT_TRUE(file.NextSection());
    EXPECT_EQ(file.GetSection().GetBody(), "k=1\n");

    EXPECT_FALSE(file.SelectSection("missing"));
    // A failed SelectSection also clears the selection.
    EXPECT_EQ(file.GetSection().GetName(), "");
    EXPECT_EQ(file.GetValue("a", "k"), "1");
    EXPECT_EQ(file.GetValue("missing", "k"), "");
    EXPECT_EQ(file.GetValue("a", "missing"), "");
}

TEST(IniFileSections, AddSectionReplacesOrAppends)
{
    OrvikIniFile file;
    file.Parse("[a]\nk=1\n[b]\n[a]\nk=3\n");

    // With append set to false, the first section of that name is replaced and the later one with
    // the same name stays as it was.
    file.AddSection(OrvikIniSection("a", "k=new\n"), false);
    EXPECT_EQ(Sections(file),
              (std::vector<SectionView>{{"a", "k=new\n"}, {"b", ""}, {"a", "k=3\n"}}));

    file.AddSection(OrvikIniSection("a", "k=appended\n"), true);
    file.AddSection(OrvikIniSection("c", "x=1\n"), false);
    // Append true adds a second "a", and a new name is added even with false: a, b, a, a, c makes
    // 5.
    EXPECT_EQ(file.GetSectionCount(), 5);
    EXPECT_EQ(file.GetValue("c", "x"), "1");

    EXPECT_TRUE(file.SetValue("b", "y", "2"));
    EXPECT_EQ(file.GetValue("b", "y"), "2");
    // SetValue on a missing section fails instead of creating it.
    EXPECT_FALSE(file.SetValue("missing", "y", "2"));
}

TEST(IniFileSections, WriterBuildsAFile)
{
    OrvikIniFile file;
    OrvikIniSection page1;
    page1.SetName("Page1");
    page1.SetValue("Name", "My App");
    page1.SetValue("Sections", 3);
    // AddSection stores a copy, so the later rename reaches the file only through the second add.
    // That add replaces the first Page1 instead of adding a third section.
    file.AddSection(page1, false);
    file.AddSection(OrvikIniSection("Page2", std::nullopt), false);
    page1.SetValue("Name", "Renamed");
    file.AddSection(page1, false);

    const std::string path = WorkPath("wizard.ini");
    ASSERT_TRUE(file.SaveAs(path));
    // Page2 has a nullopt body, so only its header is written.
    EXPECT_EQ(ReadFileBytes(path), "[Page1]\nName=Renamed\nSections=3\n[Page2]\n");

    OrvikIniFile reader(path);
    ASSERT_TRUE(reader.SelectSection("Page1"));
    OrvikIniSection section = reader.GetSection();
    ASSERT_TRUE(section.FindKey("Sections"));
    EXPECT_EQ(section.GetIntValue(), 3);
    EXPECT_TRUE(reader.Close());
}

TEST(IniFileFiles, MissingFileKeepsPathSoSaveCreatesIt)
{
    const std::string path = WorkPath("new.ini");
    // A missing file loads with no sections but keeps its path, so a later save can create it.
    OrvikIniFile file(path);
    EXPECT_EQ(file.GetSectionCount(), 0);
    EXPECT_FALSE(file.SelectSection("s"));
    EXPECT_EQ(file.GetPath(), path);

    ASSERT_TRUE(file.SaveAs(path)); // nothing to write yet: an empty file
    EXPECT_TRUE(std::filesystem::exists(path));
    file.AddSection(OrvikIniSection("s", "k=v\n"), false);
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(ReadFileBytes(path), "[s]\nk=v\n");

    OrvikIniFile missing;
    EXPECT_FALSE(missing.Load(WorkPath("nowhere/none.ini")));
    // Load fails on a missing folder yet still records the path.
    EXPECT_EQ(missing.GetPath(), WorkPath("nowhere/none.ini"));
    EXPECT_FALSE(missing.Load(""));
    // An empty path and a folder path both fail to load.
    EXPECT_FALSE(missing.Load(WorkPath("")));
}

TEST(IniFileFiles, SaveWithoutPathFails)
{
    OrvikIniFile file;
    file.Parse("[s]\nk=v\n");
    // Text that was only parsed has no path, so Save fails; Close still succeeds.
    EXPECT_FALSE(file.Save());
    EXPECT_TRUE(file.Close());
}

TEST(IniFileFiles, ReadOnlyFileLoads)
{
    const std::string path = WorkPath("wordfile.owf");
    ASSERT_TRUE(WriteFileBytes(path, "[Words]\nk=v\n"));
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);

    OrvikRootGuard checks;
    ASSERT_TRUE(checks.Active());
    OrvikIniFile file;
    EXPECT_TRUE(file.Load(path));
    EXPECT_EQ(file.GetValue("Words", "k"), "v");
    // Nor is a read-only file replaced by a save.
    EXPECT_FALSE(file.SaveAs(path));
    // The refused SaveAs leaves the bytes untouched.
    EXPECT_EQ(ReadFileBytes(path), "[Words]\nk=v\n");
}

TEST(IniFileFiles, FailedSaveLeavesTheOldFile)
{
    const std::string folder = WorkPath("locked");
    const std::string path = folder + "/session.ose";
    ASSERT_TRUE(WriteFileBytes(path, "[old]\nk=v\n"));
    // A file the user may write is written in place even here: this one may
    // not be written, and no new one may be made beside it.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);

    OrvikIniFile file;
    file.Parse("[new]\nk=w\n");
    {
        OrvikRootGuard checks;
        ASSERT_TRUE(checks.Active());
        EXPECT_FALSE(file.SaveAs(path));
        EXPECT_FALSE(file.SaveAs(folder + "/other.ose"));
        // All three saves must fail: the file mode blocks writing in place, and the folder mode
        // blocks making a replacement or a new file beside it.
        EXPECT_FALSE(file.Save());
    }
    EXPECT_EQ(ReadFileBytes(path), "[old]\nk=v\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    // The folder still holds only session.ose, so neither other.ose nor any temporary file was
    // left behind.
    EXPECT_EQ(entries, 1);

    EXPECT_FALSE(file.SaveAs(WorkPath("no/such/folder/x.ini")));
    // SaveAs creates no folders: the path fails and nothing named "no" appears.
    EXPECT_FALSE(std::filesystem::exists(WorkPath("no")));
    EXPECT_FALSE(file.SaveAs(WorkPath("")));
    EXPECT_FALSE(file.SaveAs(""));
}

TEST(IniFileFiles, SaveKeepsPermissionsAndLeavesNoTemporaryFile)
{
    const std::string path = WorkPath("private.ini");
    ASSERT_TRUE(WriteFileBytes(path, "[s]\nk=1\n"));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    OrvikIniFile file(path);
    ASSERT_TRUE(file.SetValue("s", "k", "2"));
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(ReadFileBytes(path), "[s]\nk=2\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Masking with 07777 compares the permission bits only. The save must keep 0640 and not take
    // the default mode of a new file.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(WorkPath("")))
        ++entries;
    // Only private.ini is in the work folder, so the save left no temporary file behind.
    EXPECT_EQ(entries, 1);
}

TEST(IniFileFiles, SaveThroughALinkKeepsTheLink)
{
    const std::string target = WorkPath("real.ini");
    const std::string link = WorkPath("link.ini");
    ASSERT_TRUE(WriteFileBytes(target, "[s]\nk=1\n"));
    std::filesystem::create_symlink(target, link);

    OrvikIniFile file(link);
    ASSERT_TRUE(file.SetValue("s", "k", "2"));
    ASSERT_TRUE(file.Save());
    // Saving through the link writes to the target, and the link stays a link.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "[s]\nk=2\n");
}

} // namespace

// The compile command without a child process: settings, argument vector,
// branding line, the fed lines, the installer path and error lines.
#include "compiler/compile_command.h"

#include "platform/child_process.h"
#include "prefs/preference_keys.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

// The compiler path is fixed so the argument-vector rows can name it; every other setting keeps
// its default.
OrvikCompileSettings Settings(bool stdin_mode, const wxString& args = wxString())
{
    OrvikCompileSettings settings;
    settings.compiler = "/usr/bin/makensis";
    settings.stdin_mode = stdin_mode;
    settings.extra_args = args;
    return settings;
}

} // namespace

// An empty config yields the compile defaults. Each switch is on only when its stored value is
// exactly 1, so writing 2 under kPrefCompileStdOut turns stdin_mode off even though it defaults to
// on.
TEST(CompileCommand, ReadsEachKeyWithTheCompileDefaults)
{
    // Each config reads its own ini file under the test folder, so a test never touches another
    // test's or the user's settings.
    wxFileConfig empty("test", "", TestFolder() + "/empty.ini", "", wxCONFIG_USE_LOCAL_FILE);
    const OrvikCompileSettings defaults = ReadCompileSettings(&empty);
    EXPECT_EQ(CompileDefaultNsisPath(), defaults.compiler);
    EXPECT_EQ("", defaults.extra_args);
    EXPECT_FALSE(defaults.save_on_compile);
    EXPECT_TRUE(defaults.stdin_mode);
    EXPECT_FALSE(defaults.use_branding);
    EXPECT_TRUE(defaults.branding_if_needed);
    EXPECT_EQ(CompileDefaultBrandingText(), defaults.branding_text);

    wxFileConfig config("test", "", TestFolder() + "/set.ini", "", wxCONFIG_USE_LOCAL_FILE);
    config.Write(kPrefNsisPath, "/opt/nsis/makensis");
    config.Write(kPrefNsisArgs, "-V2");
    config.Write(kPrefSaveOnCompile, 1L);
    config.Write(kPrefCompileStdOut, 2L); // a switch is on only at exactly 1
    config.Write(kPrefUseBrandingText, 1L);
    config.Write(kPrefBrandingTextIfNeeded, 0L);
    config.Write(kPrefBrandingText, "Mine");
    const OrvikCompileSettings read = ReadCompileSettings(&config);
    EXPECT_EQ("/opt/nsis/makensis", read.compiler);
    EXPECT_EQ("-V2", read.extra_args);
    EXPECT_TRUE(read.save_on_compile);
    EXPECT_FALSE(read.stdin_mode);
    EXPECT_TRUE(read.use_branding);
    EXPECT_FALSE(read.branding_if_needed);
    EXPECT_EQ("Mine", read.branding_text);
}

// The vector is the compiler, then the extra arguments split into words, then the script. The
// script is one argument even with spaces in its path, or "-" in standard-input mode, where the
// script text is fed instead.
TEST(CompileCommand, ExtraArgumentsAreShellWordsBeforeTheScript)
{
    struct Case {
        bool stdin_mode;
        const char* args;
        std::vector<std::string> argv;
    };
    const Case cases[] = {
        {false, "", {"/usr/bin/makensis", "/s d/a b.nsi"}},
        {true, "", {"/usr/bin/makensis", "-"}},
        {false, "-V2", {"/usr/bin/makensis", "-V2", "/s d/a b.nsi"}},
        {true,
         "-V2  -X\"OutFile 'my setup.exe'\" -DNAME=a\\ b",
         {"/usr/bin/makensis", "-V2", "-XOutFile 'my setup.exe'", "-DNAME=a b", "-"}},
        // Nothing is run through a shell.
        {true, "-DX=$(reboot);rm", {"/usr/bin/makensis", "-DX=$(reboot);rm", "-"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.argv, BuildCompileCommand(Settings(c.stdin_mode, c.args), "/s d/a b.nsi"))
            << c.args;
    }
}

// Words are separated by runs of spaces or tabs. Quoted pieces glue onto their neighbours, so
// "'it''s'" is the one word its. A quoted empty string is an empty word, while blank text gives no
// words. A backslash before a newline removes both, and a lone trailing backslash stays literal.
// An unclosed quote runs to the end of the text.
TEST(CompileCommand, ArgumentsSplitByShellQuotingRules)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        // Single quotes keep everything, backslashes of Windows paths too.
        {"-DOUT='C:\\build\\out dir'", {"-DOUT=C:\\build\\out dir"}},
        {"'it''s'", {"its"}},
        // In double quotes a backslash escapes only $ ` " and itself.
        {"\"C:\\dir\\\" \\$HOME\"", {"C:\\dir\" $HOME"}},
        {"\"a\\\\b\"", {"a\\b"}},
        // Outside quotes it escapes any character.
        {"a\\ b \\'c\\\"", {"a b", "'c\""}},
        {"''", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"x\\\ny", {"xy"}},
        {"end\\", {"end\\"}},
        {"'unclosed quote", {"unclosed quote"}},
        {"-DNAME=\"\u00e9t\u00e9\"", {"-DNAME=\xc3\xa9t\xc3\xa9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.words, SplitArguments(wxString::FromUTF8(c.text))) << c.text;
}

// Only the ".nsi" extension counts, compared without regard to case. Headers with ".nsh" and a
// file merely named nsi are refused.
TEST(CompileCommand, OnlyNsiScriptsCompile)
{
    EXPECT_TRUE(IsCompilableScript("/a/setup.nsi"));
    EXPECT_TRUE(IsCompilableScript("/a/SETUP.NSI"));
    EXPECT_FALSE(IsCompilableScript("/a/header.nsh"));
    EXPECT_FALSE(IsCompilableScript("/a/nsi"));
    EXPECT_FALSE(IsCompilableScript(""));
}

// The word BrandingText in any case makes a line count, wherever it stands on the line. The
// exception is a line whose first non-blank character is ';' or '#'. Lines end at LF, CRLF or a
// lone CR.
TEST(CompileCommand, BrandingLineOnlyWhenTheScriptSetsNone)
{
    struct Case {
        const char* script;
        bool sets;
    };
    const Case cases[] = {
        {"", false},
        {"Name x\nSection\nSectionEnd\n", false},
        {"  ; BrandingText \"old\"\n\t# brandingtext x\n", false},
        {";BrandingText a\r\n  BrandingText \"b\"\r\n", true},
        {"  BrandingText \"x\"", true},
        {"brandingTEXT x", true},
        {"Name x ; BrandingText", true},        // after other text, even a comment
        {"!define MUI_BRANDINGTEXT_X 1", true}, // inside a longer word
        {"; one\rBrandingText x", true},        // old Mac line ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sets, ScriptSetsBrandingText(c.script)) << c.script;
}

// The value is wrapped in quotes on a line of its own. The leading "\n" keeps it off the last line
// of a script with no final line end. Quotes, LF and CR become "$\"", "$\n" and "$\r". A value
// ending in "$\" gets a second backslash so the closing quote is not escaped, as the "a$$\" row
// shows. A plain trailing backslash, or "$\" in the middle, is left as it is.
TEST(CompileCommand, BrandingTextGoesInAsOneEscapedLine)
{
    struct Case {
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {"Orvik Lum - \xc3\xa9", "\nBrandingText \"Orvik Lum - \xc3\xa9\"\n "},
        {"", "\nBrandingText \"\"\n "},
        // Variables and the escapes a user writes stay NSIS text.
        {"$(^Name) $\\t ${VERSION}", "\nBrandingText \"$(^Name) $\\t ${VERSION}\"\n "},
        // A quote would end the string early; a line break would start a
        // command of its own.
        {"Orvik \"Lum\"", "\nBrandingText \"Orvik $\\\"Lum$\\\"\"\n "},
        {"x\"\n!system \"touch pwned\"",
         "\nBrandingText \"x$\\\"$\\n!system $\\\"touch pwned$\\\"\"\n "},
        {"a\r\nb\rc", "\nBrandingText \"a$\\r$\\nb$\\rc\"\n "},
        // A trailing "$\" would escape the closing quote.
        {"Orvik $\\", "\nBrandingText \"Orvik $\\\\\"\n "},
        {"a$$\\", "\nBrandingText \"a$$\\\\\"\n "},
        {"a\\", "\nBrandingText \"a\\\"\n "},
        {"$\\ in the middle", "\nBrandingText \"$\\ in the middle\"\n "},
    };
    for (const Case& c : cases) {
        // substr(1, size - 3) drops the leading "\n" and the trailing "\n ", so the search covers
        // only the command itself.
        const std::string line = BrandingLine(wxString::FromUTF8(c.value));
        EXPECT_EQ(c.line, line) << c.value;
        // Only the line breaks around it.
        EXPECT_EQ(std::string::npos, line.substr(1, line.size() - 3).find_first_of("\r\n"))
            << c.value;
    }
}

// The line is appended only when use_branding is on and either if_needed is off or the script sets
// no BrandingText. A commented-out BrandingText does not count as set.
TEST(CompileCommand, StandardInputTextAppendsTheBrandingLineWhenAsked)
{
    // The same settings object serves every row, which is safe because each row sets both flags
    // before the call.
    OrvikCompileSettings settings = Settings(true);
    settings.branding_text = wxString::FromUTF8("Orvik Lum - \xc3\xa9");
    const std::string line = "\nBrandingText \"Orvik Lum - \xc3\xa9\"\n ";
    struct Case {
        bool use;
        bool if_needed;
        const char* script;
        bool appended;
    };
    const Case cases[] = {
        {false, true, "Name x", false},           {true, true, "Name x", true},
        {true, true, "BrandingText own", false},  {true, false, "BrandingText own", true},
        {true, true, "; BrandingText own", true},
    };
    for (const Case& c : cases) {
        settings.use_branding = c.use;
        settings.branding_if_needed = c.if_needed;
        EXPECT_EQ(std::string(c.script) + (c.appended ? line : ""), StdinText(c.script, settings))
            << c.script;
    }
}

// The script and the branding line are both written in the file's encoding. Utf8Bom adds the
// byte-order mark, and Windows1252 turns each two-byte sequence here into one byte. When the
// script holds a character Windows-1252 cannot hold, the whole text falls back to UTF-8 with the
// mark, and the branding line goes with it. A script already ending in CR is joined to the line's
// leading LF, giving CRLF.
TEST(CompileCommand, StandardInputBytesAreTheSavedFileWithTheBrandingLine)
{
    OrvikCompileSettings settings = Settings(true);
    settings.use_branding = true;
    settings.branding_if_needed = true;
    settings.branding_text = wxString::FromUTF8("\xc3\xa9");
    struct Case {
        const char* script; // UTF-8, as the editor holds it
        OrvikScriptEncoding encoding;
        std::string bytes;
    };
    const Case cases[] = {
        // No line end added or changed, no mark lost.
        {"Name x\r\nBrandingText own", OrvikScriptEncoding::Utf8, "Name x\r\nBrandingText own"},
        {"Name x\n; BrandingText", OrvikScriptEncoding::Utf8Bom,
         "\xef\xbb\xbfName x\n; BrandingText\nBrandingText \"\xc3\xa9\"\n "},
        {"Name \xc3\xa9\r", OrvikScriptEncoding::Windows1252,
         "Name \xe9\r\nBrandingText \"\xe9\"\n "},
        // Text a saved file could not hold either goes with the UTF-8 mark.
        {"Name \xe2\x86\x92", OrvikScriptEncoding::Windows1252,
         "\xef\xbb\xbfName \xe2\x86\x92\nBrandingText \"\xc3\xa9\"\n "},
        {"", OrvikScriptEncoding::Utf8, "\nBrandingText \"\xc3\xa9\"\n "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, StdinBytes(c.script, c.encoding, settings)) << c.script;
}

// The bytes are cut into pieces of at most limit bytes with no regard to line ends, and only the
// last piece may be shorter. Trace for "aabbc" with limit 2: "aa", "bb", then "c". Empty input
// gives no pieces at all.
TEST(CompileCommand, FedPiecesAreTheBytesUnchanged)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        std::string bytes;
        std::size_t limit;
        Pieces pieces;
    };
    const Case cases[] = {
        {"a\nb", 100, {"a\nb"}},
        {"a\r\nb\r\n", 100, {"a\r\nb\r\n"}},
        {"", 100, {}},
        {"aabbc", 2, {"aa", "bb", "c"}},
        {"aabb", 2, {"aa", "bb"}},
        // UTF-16 and NUL bytes are bytes like any other.
        {std::string("\xff\xfeN\0\n\0", 6),
         4,
         {std::string("\xff\xfeN\0", 4), std::string("\n\0", 2)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pieces, SplitFeedPieces(c.bytes, c.limit)) << c.bytes << " " << c.limit;
}

// "@" in a case stands for a test folder holding the files named.
std::string InFolder(const std::string& text, const std::string& folder)
{
    std::string out;
    // Each '@' expands to the whole folder path; every other character is copied as it is.
    for (const char c : text)
        out += c == '@' ? folder : std::string(1, c);
    return out;
}

// Success is exit status 0 alone, so -1 fails even when a marker was printed. The installer comes
// from the last line that starts exactly with `Output: "`. A line break inside the quotes is
// dropped, and an unclosed quote takes the rest of the output. A relative name is resolved in the
// given folder. The path is reported only when a file exists there.
TEST(CompileResult, SuccessIsExitStatusZeroAndThePathComesFromTheCompilersLastLine)
{
    const std::string base = TestFolder() + "/result";
    // These files are written first because a named installer counts only if it exists;
    // missing.exe is never written.
    for (const char* file : {"/b/setup.exe", "/b/ab.exe", "/b/unfinished", "/b/after cr.exe",
                             "/b/real.exe", "/w d/setup test.exe", "/w d/x.exe", "/w d/second.exe"})
        ASSERT_TRUE(WriteFileBytes(base + file, "MZ"));
    struct Case {
        const char* output;
        int exit_code;
        bool succeeded;
        const char* path; // "" for none
    };
    const Case cases[] = {
        {"Processing...\nOutput: \"@/b/setup.exe\"\nInstall: 1 page\n", 0, true, "@/b/setup.exe"},
        {"Output: \"@/b/setup.exe\"", 0, true, "@/b/setup.exe"},
        {"Output: \"setup test.exe\"\r\n", 0, true, "@/w d/setup test.exe"},
        {"Output: \"sub/../x.exe\"\n", 0, true, "@/w d/x.exe"},
        {"Output: \"@/b/a\nb.exe\"", 0, true, "@/b/ab.exe"},
        {"Output: \"@/b/unfinished", 0, true, "@/b/unfinished"},
        // A compiler the script ran first printed the first line.
        {"Output: \"first.exe\"\nOutput: \"second.exe\"\n", 0, true, "@/w d/second.exe"},
        {"x\rOutput: \"@/b/after cr.exe\"\n", 0, true, "@/b/after cr.exe"},
        // -V0 to -V2 print no marker: built, but the installer is unknown.
        {"", 0, true, ""},
        {"warning: !warning: careful (a.nsi:3)\n\n1 warning:\n  careful (a.nsi:3)\n", 0, true, ""},
        {"Output: @/b/setup.exe\n", 0, true, ""},
        // Text that a script echoes is not the compiler's own line.
        {"warning: !warning: Output: \"evil.exe\" (a.nsi:2)\n", 0, true, ""},
        {"warning: !warning: Output: \"evil.exe\" (a.nsi:2)\nOutput: \"@/b/real.exe\"\n", 0, true,
         "@/b/real.exe"},
        {"Output: \"@/b/real.exe\"\nwarning: !warning: Output: \"evil.exe\" (a.nsi:2)\n", 0, true,
         "@/b/real.exe"},
        {"  Output: \"@/b/setup.exe\"\n", 0, true, ""},
        {"DetailPrint: \"Output: \"@/b/setup.exe\"\"\n", 0, true, ""},
        // Named, but no such file.
        {"Output: \"@/b/missing.exe\"\n", 0, true, ""},
        // The marker is printed before the file is written.
        {"Output: \"nodir/x.exe\"\nCan't open output file\nError - aborting creation process\n", 1,
         false, ""},
        {"Error in script \"<stdin>\" on line 5 -- aborting creation process\n", 1, false, ""},
        {"Output: \"@/b/setup.exe\"\n", -1, false, ""},
    };
    for (const Case& c : cases) {
        const wxString output = wxString::FromUTF8(InFolder(c.output, base));
        const wxString path = wxString::FromUTF8(InFolder(c.path, base));
        const OrvikCompileResult result =
            ParseCompileResult(output, c.exit_code, {wxString::FromUTF8(base + "/w d")}, 0);
        EXPECT_EQ(c.succeeded, result.succeeded) << c.output;
        EXPECT_EQ(path, result.installer_path) << c.output;
        // The expected status follows the case. A found path gives "Output: " plus the path. A
        // failure gives the error text. A success that named a missing file reports that file, and
        // any other success says no installer was named.
        if (!path.empty())
            EXPECT_EQ("Output: " + path, result.status) << c.output;
        else if (!c.succeeded)
            EXPECT_EQ("Error creating install.", result.status) << c.output;
        else if (output.Contains("missing.exe"))
            EXPECT_EQ(wxString::FromUTF8("Compiled successfully; no installer \"" + base +
                                         "/b/missing.exe\" written by this compile was found."),
                      result.status);
        else
            EXPECT_EQ("Compiled successfully; the compiler did not name the installer.",
                      result.status)
                << c.output;
    }
}

// A relative printed name is looked for in the folders from last to first. A file is taken only if
// its stamp is not before since. An empty printed name gives no installer, and an absolute name is
// used as it is.
TEST(CompileResult, TheInstallerIsAFileWrittenSinceTheStartInTheFoldersTheCompilerWasIn)
{
    const std::string base = TestFolder() + "/since";
    const wxString script_folder = wxString::FromUTF8(base);
    const wxString sub = wxString::FromUTF8(base + "/sub");
    ASSERT_TRUE(WriteFileBytes(base + "/sub/new.exe", "MZ"));
    ASSERT_TRUE(WriteFileBytes(base + "/new.exe", "MZ"));
    ASSERT_TRUE(WriteFileBytes(base + "/old.exe", "MZ"));
    const std::int64_t start = CompileStartTime();
    // Stamped well before the start.
    const std::int64_t hour = 3600LL * 1000000000LL;
    // old.exe is backdated after start is taken. Since = start then rejects it, while start minus
    // two hours accepts it.
    std::filesystem::last_write_time(
        base + "/old.exe", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    struct Case {
        const char* printed;
        std::vector<wxString> folders;
        std::int64_t since;
        std::string installer; // "" for none
    };
    const Case cases[] = {
        // The last folder the script moved to comes first.
        {"new.exe", {script_folder, sub}, 0, base + "/sub/new.exe"},
        {"new.exe", {script_folder}, 0, base + "/new.exe"},
        {"old.exe", {script_folder, sub}, start, ""},
        {"old.exe", {script_folder, sub}, start - 2 * hour, base + "/old.exe"},
        {"", {script_folder}, 0, ""},
    };
    for (const Case& c : cases) {
        // An empty printed string in a row stands for no name printed at all.
        const std::optional<wxString> printed =
            *c.printed ? std::optional<wxString>(c.printed) : std::nullopt;
        EXPECT_EQ(wxString::FromUTF8(c.installer),
                  CompileResultFromPath(printed, 0, c.folders, c.since).installer_path)
            << c.printed;
    }
    // An absolute path is taken as it is.
    const wxString absolute = wxString::FromUTF8(base + "/new.exe");
    EXPECT_EQ(absolute, CompileResultFromPath(absolute, 0, {sub}, 0).installer_path);
}

// Every literal !cd adds a folder, starting from the base, and duplicates are kept. The directive
// is matched without regard to case. Double, single and back quotes are stripped, and a trailing
// comment is ignored. A relative argument resolves against the previous folder, so "'..'" steps
// back to /w. An absolute argument replaces the folder, and an unquoted "d e" uses only the word
// d.
TEST(CompileResult, FoldersFollowTheScriptsFolderChanges)
{
    const wxString w = "/w";
    struct Case {
        const char* script;
        std::vector<wxString> folders;
    };
    const Case cases[] = {
        {"OutFile x.exe\n", {"/w"}},
        {"!cd sub\nOutFile x.exe\n", {"/w", "/w/sub"}},
        {"  !CD \"a b\" ; comment\r\n\t!cd '..'\n!cd `/abs/c`\n!cd d e\n",
         {"/w", "/w/a b", "/w", "/abs/c", "/abs/c/d"}},
        // Not followed: what a define or variable holds, and other commands.
        {"!cd \"${DIR}\"\n!cd $EXEDIR\n!cdx y\n; !cd z\n!cd\n!cd \"open\n", {"/w"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.folders, CompileFolders(c.script, w)) << c.script;
}

// The scanner keeps state across Feed calls. The nested loops split the text into three pieces at
// every first cut and at every third second cut, and the answer never changes. It is always the
// last real marker, while the echoed "warning: Output:" line is ignored.
TEST(CompileResult, MarkerAndPathMayArriveInAnyPieces)
{
    const wxString output =
        "warning: Output: \"/b/echo.exe\" (a.nsi:1)\nOutput: \"/b/my setup.exe\"\n"
        "Output: \"/b/other.exe\"\n";
    for (std::size_t cut = 0; cut <= output.length(); ++cut) {
        for (std::size_t second = cut; second <= output.length(); second += 3) {
            // A fresh scanner for each split, since leftover state from an earlier split would
            // change the result.
            OrvikOutputPathScanner scanner;
            scanner.Feed(output.Left(cut));
            scanner.Feed(output.Mid(cut, second - cut));
            scanner.Feed(output.Mid(second));
            ASSERT_EQ(std::optional<wxString>("/b/other.exe"), scanner.PrintedPath())
                << cut << " " << second;
        }
    }
    // A marker without an opening quote names nothing. An opening quote with no closing quote
    // takes everything fed after it, across feeds.
    OrvikOutputPathScanner none;
    none.Feed("Output: ");
    none.Feed("no quote\n");
    EXPECT_FALSE(none.PrintedPath().has_value());
    OrvikOutputPathScanner open;
    open.Feed("Output: \"/b/a");
    open.Feed("b");
    EXPECT_EQ(std::optional<wxString>("/b/ab"), open.PrintedPath());
    const std::string written = TestFolder() + "/pieces/ab";
    ASSERT_TRUE(WriteFileBytes(written, "MZ"));
    OrvikOutputPathScanner named;
    // The path is split after its first ten bytes, so the halves arrive in separate feeds. Once
    // joined, it is absolute and exists, which lets CompileResultFromPath accept it whatever the
    // folders are.
    named.Feed(wxString::FromUTF8("Output: \"" + written.substr(0, 10)));
    named.Feed(wxString::FromUTF8(written.substr(10)));
    EXPECT_EQ(wxString::FromUTF8(written),
              CompileResultFromPath(named.PrintedPath(), 0, {"/w"}, 0).installer_path);
}

// Lines as makensis 3.08 prints them (see ErrorLinesOfTheRealCompiler).
TEST(ErrorLine, LineNumberAndFileFromCompilerLines)
{
    struct Case {
        const char* line;
        const char* number; // nullptr: the line names no place
        const char* file;
    };
    // The rows show several shapes that name a place. "Error in script" with a quoted file, in any
    // case, is one. So are "!include: error in script:" and a trailing "(file:N)" on a warning
    // line. A trailing "at file:N" counts when at most a ')' follows it. The file may itself
    // contain " (" or ":digits", and "Error on line N" gives an empty file. A trailing parenthesis
    // on an "Invalid command" line names nothing. Inside a macro, the file comes back as
    // "macro:Name".
    const Case cases[] = {
        {"Error in script \"/tmp/My Dir/bad.nsi\" on line 5 -- aborting creation process", "5",
         "/tmp/My Dir/bad.nsi"},
        {"Error in script \"<stdin>\" on line 5 -- aborting creation process", "5", "<stdin>"},
        {"!include: error in script: \"sub dir/inc.nsh\" on line 2", "2", "sub dir/inc.nsh"},
        {"warning 6000: unknown variable/constant \"UNKNOWNVAR\" detected, ignoring (w.nsi:7)", "7",
         "w.nsi"},
        {"warning 6000: unknown variable/constant \"a (b\" detected, ignoring (<stdin>:6)", "6",
         "<stdin>"},
        {"warning: !warning: msg (warn.nsi:5)", "5", "warn.nsi"},
        {"  !warning: msg here (Sub Dir/Warn.NSI:12)", "12", "Sub Dir/Warn.NSI"},
        // " (" inside the folder's name, inside the message, or both.
        {"warning: !warning: msg (Sub (old)/w.nsh:2)", "2", "Sub (old)/w.nsh"},
        {"warning: !warning: a (b) (Sub (old)/w.nsh:2)", "2", "Sub (old)/w.nsh"},
        {"warning: !warning: smile :( (/tmp/x (2)/a.nsi:4)", "4", "/tmp/x (2)/a.nsi"},
        {"warning 6000: unknown variable/constant \"x\" detected, ignoring (/p (1)/(a).nsi:9)", "9",
         "/p (1)/(a).nsi"},
        {"Error in script \"/tmp/a (b)/c.nsi\" on line 3 -- aborting creation process", "3",
         "/tmp/a (b)/c.nsi"},
        {"ERROR in script \"C:\\Scripts\\My.nsi\" on line 12", "12", "C:\\Scripts\\My.nsi"},
        {"warning: thing at /tmp/Dir/Inc.nsh:7", "7", "/tmp/Dir/Inc.nsh"},
        {"warning: thing at /tmp/Dir/Inc.nsh:7)", "7", "/tmp/Dir/Inc.nsh"},
        {"warning: thing at /tmp/Dir/Inc.nsh:7 later", nullptr, nullptr},
        // ":<digits>" and " line <digits>" in a path are not the line.
        {"Error in script \"/w/build 10:30/main.nsi\" on line 3 -- aborting creation process", "3",
         "/w/build 10:30/main.nsi"},
        {"!include: error in script: \"build 10:30/bad.nsh\" on line 12", "12",
         "build 10:30/bad.nsh"},
        {"warning: !warning: at 12:30 (build 10:30/w.nsh:2)", "2", "build 10:30/w.nsh"},
        {"warning: thing at /tmp/b 10:30/Inc.nsh:7", "7", "/tmp/b 10:30/Inc.nsh"},
        {"Error in script \"/w/my line 5/a.nsi\" on line 3", "3", "/w/my line 5/a.nsi"},
        {"Error in script \"/w/10:30/a.nsi\" -- aborting creation process", nullptr, nullptr},
        {"Error on line 4: unexpected at end", "4", ""},
        {"error: no line here", nullptr, nullptr},
        {"warning 6001: Variable \"unused\" not referenced or never set, wasting memory!", nullptr,
         nullptr},
        {"Error - aborting creation process", nullptr, nullptr},
        {"Invalid command: \"FooBar\" (bad.nsi:5)", nullptr, nullptr},
        // Inside a macro makensis names the macro where the file would be,
        // and the macro's own line.
        {"warning: !warning: only warn (macro:W:1)", "1", "macro:W"},
        {"  !warning: only warn (macro:W:1)", "1", "macro:W"},
        {"Error in macro Local on macroline 3", nullptr, nullptr},
        {"Processed 1 file, writing output (x86-unicode):", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    // A row with no number expects no location, so the field checks are skipped for it.
    for (const Case& c : cases) {
        const std::optional<OrvikErrorLocation> location = ParseErrorLine(c.line);
        if (!c.number) {
            EXPECT_FALSE(location.has_value()) << c.line;
            continue;
        }
        ASSERT_TRUE(location.has_value()) << c.line;
        EXPECT_EQ(c.number, location->line_number) << c.line;
        EXPECT_EQ(c.file, location->file) << c.line;
    }
}

TEST(ErrorLine, ErrorLinesOfTheRealCompiler)
{
    const wxString makensis = MakensisOnPath();
    if (!wxFileName::IsFileExecutable(makensis))
        GTEST_SKIP() << "no makensis";
    const std::string folder = TestFolder() + "/Mixed (Case)";
    ASSERT_TRUE(WriteFileBytes(folder + "/Inc Dir/Inc.nsh", "\n!warning \"look\"\nBogus\n"));
    ASSERT_TRUE(WriteFileBytes(folder + "/Main.nsi", "OutFile \"x.exe\"\nSection\nSectionEnd\n"
                                                     "!include \"" +
                                                         folder + "/Inc Dir/Inc.nsh\"\n"));
    // makensis prints its errors on standard error, which joins the output
    // as in the compile pipe.
    OrvikCaptureOptions options;
    options.with_errors = true;
    const auto both =
        RunCapturingOutput({std::string(makensis.fn_str()), folder + "/Main.nsi"}, 30000, options);
    ASSERT_TRUE(both.has_value());
    // Keyed by the first twelve characters, which tell the three kinds of line apart; a later line
    // with the same start replaces an earlier one.
    std::map<std::string, std::pair<std::string, std::string>> found;
    std::istringstream lines(both->output);
    for (std::string line; std::getline(lines, line);) {
        if (const auto location = ParseErrorLine(wxString::FromUTF8(line)))
            found[line.substr(0, 12)] = {std::string(location->line_number.utf8_str()),
                                         std::string(location->file.utf8_str())};
    }
    const std::string include = folder + "/Inc Dir/Inc.nsh";
    EXPECT_EQ(std::make_pair(std::string("2"), include), found["warning: !wa"]);
    EXPECT_EQ(std::make_pair(std::string("3"), include), found["!include: er"]);
    EXPECT_EQ(std::make_pair(std::string("4"), folder + "/Main.nsi"), found["Error in scr"]);
}

// Why standard-input mode cannot give a script its own name: makensis 3.08
// names its input "<stdin>" and keeps that over a define of the same name.
// Should a later makensis take the define, the program could pass it.
TEST(CompileCommand, TheCompilerNamesItsStandardInputWhateverItIsTold)
{
    const wxString makensis = MakensisOnPath();
    if (!wxFileName::IsFileExecutable(makensis))
        GTEST_SKIP() << "no makensis";
    const std::string folder = TestFolder() + "/named";
    ASSERT_TRUE(WriteFileBytes(folder + "/n.nsi", "!warning \"file=${__FILE__}\"\n"));
    OrvikCaptureOptions options;
    options.working_folder = folder;
    options.with_errors = true;
    // The shell does the redirect of n.nsi into standard input. The compiler path goes in as $0,
    // so it is never quoted into the command string. -V3 makes the compiler print the warning.
    const auto run =
        RunCapturingOutput({"/bin/sh", "-c", "exec \"$0\" -V3 -D__FILE__=n.nsi - < n.nsi",
                            std::string(makensis.fn_str())},
                           30000, options);
    ASSERT_TRUE(run.has_value());
    EXPECT_NE(std::string::npos, run->output.find("file=<stdin>")) << run->output;
}

// Everything after the second '|' is the file name, so a '|' in a name survives. The line takes
// the leading digits, which gives 12 for "12abc". It is 0 when there are none, when they overflow,
// or when there are no fields. An empty name, "stdin" or "<stdin>" means the compiled script.
// Names are matched with exact case, "./" is normalized, and a folder is not a file. An unfound
// name is reported in missing.
TEST(ErrorLine, GotoTargetIsTheNamedFileOrTheCompiledScript)
{
    const std::string folder = TestFolder() + "/my scripts";
    const std::string script = folder + "/Main.nsi";
    ASSERT_TRUE(WriteFileBytes(script, "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/sub dir/Inc.nsh", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/stdin", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/<stdin>", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/a|b.nsh", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/macro:File.nsh", "x"));
    struct Case {
        std::string command;
        long line;
        std::string path;
        // Default to empty, so most rows leave both out.
        std::string missing = "";
        std::string macro = "";
    };
    const Case cases[] = {
        {"COMPILEPLATE|5|sub dir/Inc.nsh", 5, folder + "/sub dir/Inc.nsh"},
        // Names keep their case; a file no folder holds is not stood in for.
        {"COMPILEPLATE|5|sub dir/inc.nsh", 5, "", "sub dir/inc.nsh"},
        {"COMPILEPLATE|7|stdin", 7, script},
        {"COMPILEPLATE|7|<stdin>", 7, script},
        {"COMPILEPLATE|2|", 2, script},
        {"COMPILEPLATE|2|missing.nsh", 2, "", "missing.nsh"},
        {"COMPILEPLATE|2|sub dir", 2, "", "sub dir"},
        {"COMPILEPLATE|2|/nowhere/x.nsh", 2, "", "/nowhere/x.nsh"},
        {"COMPILEPLATE|3|a|b.nsh", 3, folder + "/a|b.nsh"},
        {"COMPILEPLATE|9|" + folder + "/./sub dir/Inc.nsh", 9, folder + "/sub dir/Inc.nsh"},
        {"COMPILEPLATE|12abc|", 12, script},
        {"COMPILEPLATE|0|", 0, script},
        {"COMPILEPLATE|x1|", 0, script},
        {"COMPILEPLATE|99999999999999999999|", 0, script},
        {"COMPILEPLATE", 0, script},
        // A line inside a macro is no file that could be missing; a file
        // of such a name that a folder holds is that file.
        {"COMPILEPLATE|2|macro:Local", 2, "", "", "Local"},
        {"COMPILEPLATE|2|macro:a:b", 2, "", "", "a:b"},
        {"COMPILEPLATE|4|macro:File.nsh", 4, folder + "/macro:File.nsh"},
        {"COMPILEPLATE|2|macro:", 2, "", "macro:"},
        {"COMPILEPLATE|2|/x/macro:Local", 2, "", "/x/macro:Local"},
    };
    for (const Case& c : cases) {
        const OrvikGotoErrorTarget target =
            ResolveGotoErrorCommand(c.command, script, {wxString::FromUTF8(folder)}, {});
        EXPECT_EQ(c.line, target.line) << c.command;
        EXPECT_EQ(c.path, target.path) << c.command;
        EXPECT_EQ(c.missing, target.missing) << c.command;
        EXPECT_EQ(c.macro, target.macro) << c.command;
    }
}

// main.nsi: "!addincludedir incs", "!cd sub", "!include bad.nsh": the
// compiler names "bad.nsh" as written, read in sub/, while an unrelated
// bad.nsh lies beside the script.
TEST(ErrorLine, GotoTargetIsLookedForWhereTheCompilerWas)
{
    const std::string folder = TestFolder() + "/build 10:30";
    const std::string script = folder + "/main.nsi";
    for (const std::string file : {"/main.nsi", "/bad.nsh", "/sub/bad.nsh", "/sub/deeper/d.nsh",
                                   "/incs/only.nsh", "/sub/incs/only.nsh", "/other/o.nsh"})
        ASSERT_TRUE(WriteFileBytes(folder + file, "x"));
    const std::string main_text = "!addincludedir incs\n!cd sub\n!addincludedir ../other\n";
    const wxString base = wxString::FromUTF8(folder);
    // The compile folders are base, then base/sub. The second include folder is resolved from the
    // folder current when it is declared: base/sub/../other, which is base/other.
    const std::vector<wxString> folders = CompileFolders(main_text, base);
    const std::vector<wxString> includes = IncludeFolders(main_text, base);
    EXPECT_EQ((std::vector<wxString>{base + "/incs", base + "/other"}), includes);
    struct Case {
        std::string file;
        std::string path; // "" when not found
    };
    // The search order is the last compile folder, then the earlier ones, then the include folders
    // in order. That is why "incs/only.nsh" is found under sub before base/incs is tried.
    const Case cases[] = {
        {"bad.nsh", folder + "/sub/bad.nsh"}, // the last folder first
        {"main.nsi", script},                 // then the ones before
        {"deeper/d.nsh", folder + "/sub/deeper/d.nsh"},
        {"only.nsh", folder + "/incs/only.nsh"}, // then the include folders, in order
        {"o.nsh", folder + "/other/o.nsh"},
        {"incs/only.nsh", folder + "/sub/incs/only.nsh"},
        {"gone.nsh", ""},
    };
    for (const Case& c : cases) {
        const OrvikGotoErrorTarget target =
            ResolveGotoErrorCommand("COMPILEPLATE|3|" + c.file, script, folders, includes);
        EXPECT_EQ(3, target.line) << c.file;
        EXPECT_EQ(c.path, target.path) << c.file;
        // An unfound name comes back in missing exactly as written, with an empty path.
        EXPECT_EQ(c.path.empty() ? c.file : "", target.missing) << c.file;
    }
}

// The whole line must have the shape "Error in macro <name> on macroline <digits>", with only
// trailing spaces allowed after the digits. Missing digits, letters after them, or any text before
// "Error" fail.
TEST(ErrorLine, AnErrorInAMacroIsKnownByItsShape)
{
    struct Case {
        const char* line;
        bool macro;
    };
    const Case cases[] = {
        {"Error in macro Local on macroline 3", true},
        {"Error in macro a.b-c on macroline 12  ", true},
        {"Error in macro Local on macroline", false},
        {"Error in macro Local on macroline 3x", false},
        {"Error in script \"m.nsi\" on line 9 -- aborting creation process", false},
        {"warning: !warning: w (macro:W:1)", false},
        {"!error: Error in macro X on macroline 3 said", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.macro, IsMacroErrorLine(c.line)) << c.line;
}

namespace {

// What makensis prints for the script: its output and errors.
std::string CompilerOutput(const wxString& makensis, const std::string& script)
{
    // Every call overwrites the same script file. A failed write or run returns empty text, and
    // the find checks that follow then fail.
    const std::string path = TestFolder() + "/line ends/s.nsi";
    if (!WriteFileBytes(path, script))
        return std::string();
    OrvikCaptureOptions options;
    options.with_errors = true;
    const auto run = RunCapturingOutput({std::string(makensis.fn_str()), "-V2", path}, 30000,
                                        options);
    return run ? run->output : std::string();
}

} // namespace

// Three comment lines, each closed by the same line end, then an invalid
// command: the line makensis names is where the command starts.
TEST(ErrorLine, CompilerLinesStartWhereTheRealCompilerCountsThem)
{
    const wxString makensis = MakensisOnPath();
    if (!wxFileName::IsFileExecutable(makensis))
        GTEST_SKIP() << "no makensis";
    struct Case {
        const char* name;
        std::string end;
        long line; // as makensis 3.08 says
    };
    const Case cases[] = {
        {"LF", "\n", 4},          {"CR LF", "\r\n", 4},         {"CR", "\r", 4},
        {"LF CR", "\n\r", 4},     {"CR CR LF", "\r\r\n", 7},    {"CR CR", "\r\r", 7},
        {"LF LF", "\n\n", 7},     {"LF CR LF", "\n\r\n", 7},    {"CR LF CR", "\r\n\r", 7},
        {"LF CR CR", "\n\r\r", 7}, {"LF LF CR", "\n\n\r", 7},   {"CR LF LF", "\r\n\n", 7},
        {"LF CR LF CR", "\n\r\n\r", 7}, {"CR CR CR LF", "\r\r\r\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = "; a" + c.end + "; b" + c.end + "; c" + c.end + "Bogus x\n";
        const std::string said = "on line " + std::to_string(c.line) + " ";
        EXPECT_NE(std::string::npos, CompilerOutput(makensis, text).find(said));
        EXPECT_EQ(text.find("Bogus"), CompilerLineOffset(text, c.line));
        EXPECT_EQ(text.find("; b"), CompilerLineOffset(text, 1 + (c.line - 1) / 3));
    }
    // Line ends of every kind in one script.
    const std::string mixed = "; a\n\r; b\r\r\n; c\r\n\n; d\r; e\n\rBogus x\n";
    EXPECT_NE(std::string::npos, CompilerOutput(makensis, mixed).find("on line 8 "));
    EXPECT_EQ(mixed.find("Bogus"), CompilerLineOffset(mixed, 8));
}

TEST(ErrorLine, CompilerLinesOutsideTheText)
{
    const std::string text = "a\n\rb\r\nc";
    EXPECT_EQ(0u, CompilerLineOffset(text, 0));
    EXPECT_EQ(0u, CompilerLineOffset(text, 1));
    EXPECT_EQ(3u, CompilerLineOffset(text, 2));
    EXPECT_EQ(6u, CompilerLineOffset(text, 3));
    EXPECT_EQ(text.size(), CompilerLineOffset(text, 4));
    EXPECT_EQ(text.size(), CompilerLineOffset(text, 999999999));
    EXPECT_EQ(2u, CompilerLineOffset("a\n", 2));
    EXPECT_EQ(0u, CompilerLineOffset("", 5));
}

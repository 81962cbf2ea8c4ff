// The compile command without a child process: settings, argument vector,
// branding line, the fed lines, the installer path and error lines.
#include "compiler/compile_command.h"

#include "platform/child_process.h"
#include "prefs/preference_keys.h"
#include "support/test_env.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <map>
#include <sstream>

using orvik_test::TestFolder;
using orvik_test::WriteFileBytes;

namespace {

OrvikCompileSettings Settings(bool stdin_mode, const wxString& args = wxString())
{
    OrvikCompileSettings settings;
    settings.compiler = "/usr/bin/makensis";
    settings.stdin_mode = stdin_mode;
    settings.extra_args = args;
    return settings;
}

} // namespace

TEST(CompileCommand, ReadsEachKeyWithTheCompileDefaults)
{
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

TEST(CompileCommand, OnlyNsiScriptsCompile)
{
    EXPECT_TRUE(IsCompilableScript("/a/setup.nsi"));
    EXPECT_TRUE(IsCompilableScript("/a/SETUP.NSI"));
    EXPECT_FALSE(IsCompilableScript("/a/header.nsh"));
    EXPECT_FALSE(IsCompilableScript("/a/nsi"));
    EXPECT_FALSE(IsCompilableScript(""));
}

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
    };
    for (const Case& c : cases) {
        const std::string line = BrandingLine(wxString::FromUTF8(c.value));
        EXPECT_EQ(c.line, line) << c.value;
        // Only the line breaks around it.
        EXPECT_EQ(std::string::npos, line.substr(1, line.size() - 3).find_first_of("\r\n"))
            << c.value;
    }
}

TEST(CompileCommand, StandardInputTextAppendsTheBrandingLineWhenAsked)
{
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

TEST(CompileCommand, FedPiecesAreWholeLinesAndTheTextWithOneMoreNewline)
{
    using Pieces = std::vector<std::string>;
    struct Case {
        const char* text;
        std::size_t limit;
        Pieces pieces;
    };
    const Case cases[] = {
        {"a\nb", 100, {"a\nb\n"}},
        {"a\n", 100, {"a\n\n"}},
        {"a\r\nb\r\n", 100, {"a\r\nb\r\n\n"}},
        {"", 100, {"\n"}},
        {"aa\nbb\ncc", 6, {"aa\nbb\n", "cc\n"}},
        {"aa\nbb\ncc", 5, {"aa\n", "bb\n", "cc\n"}},
        {"a\n\n\nb", 1, {"a\n", "\n", "\n", "b\n"}},
        // A line longer than the limit goes whole.
        {"long line\nx", 4, {"long line\n", "x\n"}},
        {"no line end at all", 4, {"no line end at all\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pieces, SplitFeedPieces(c.text, c.limit)) << c.text << " " << c.limit;

    std::string script;
    for (int i = 0; script.size() < 300000; ++i)
        script += "DetailPrint \"Zeile " + std::to_string(i) + " \xc3\xa4\xe2\x82\xac\"\r\n";
    const Pieces pieces = SplitFeedPieces(script, 4096);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), 4096u);
        EXPECT_EQ('\n', piece.back());
        EXPECT_TRUE(wxString::FromUTF8(piece.data(), piece.size()).length() > 0);
        joined += piece;
    }
    EXPECT_EQ(script + "\n", joined);
    EXPECT_LE(pieces.size(), script.size() / 4000 + 1);
}

TEST(CompileResult, SuccessIsExitStatusZeroAndThePathComesFromTheCompilersOwnLine)
{
    struct Case {
        const char* output;
        int exit_code;
        bool succeeded;
        const char* path; // "" for none
    };
    const Case cases[] = {
        {"Processing...\nOutput: \"/b/setup.exe\"\nInstall: 1 page\n", 0, true, "/b/setup.exe"},
        {"Output: \"/b/setup.exe\"", 0, true, "/b/setup.exe"},
        {"Output: \"setup test.exe\"\r\n", 0, true, "/w d/setup test.exe"},
        {"Output: \"sub/../x.exe\"\n", 0, true, "/w d/x.exe"},
        {"Output: \"/b/a\nb.exe\"", 0, true, "/b/ab.exe"},
        {"Output: \"/b/unfinished", 0, true, "/b/unfinished"},
        {"Output: \"first.exe\"\nOutput: \"second.exe\"\n", 0, true, "/w d/first.exe"},
        {"x\rOutput: \"/b/after cr.exe\"\n", 0, true, "/b/after cr.exe"},
        // -V0 to -V2 print no marker: built, but the installer is unknown.
        {"", 0, true, ""},
        {"warning: !warning: careful (a.nsi:3)\n\n1 warning:\n  careful (a.nsi:3)\n", 0, true, ""},
        {"Output: /b/x.exe\n", 0, true, ""},
        // Text that a script echoes is not the compiler's own line.
        {"warning: !warning: Output: \"evil.exe\" (a.nsi:2)\n", 0, true, ""},
        {"warning: !warning: Output: \"evil.exe\" (a.nsi:2)\nOutput: \"/b/real.exe\"\n", 0, true,
         "/b/real.exe"},
        {"  Output: \"/b/indented.exe\"\n", 0, true, ""},
        {"DetailPrint: \"Output: \"x.exe\"\"\n", 0, true, ""},
        // The marker is printed before the file is written.
        {"Output: \"nodir/x.exe\"\nCan't open output file\nError - aborting creation process\n", 1,
         false, ""},
        {"Error in script \"<stdin>\" on line 5 -- aborting creation process\n", 1, false, ""},
        {"Output: \"/b/x.exe\"\n", -1, false, ""},
    };
    for (const Case& c : cases) {
        const OrvikCompileResult result = ParseCompileResult(c.output, c.exit_code, "/w d");
        EXPECT_EQ(c.succeeded, result.succeeded) << c.output;
        EXPECT_EQ(c.path, result.installer_path) << c.output;
        const wxString status =
            *c.path ? wxString("Output: ") + c.path
            : c.succeeded
                ? wxString("Compiled successfully; the compiler did not name the installer.")
                : wxString("Error creating install.");
        EXPECT_EQ(status, result.status) << c.output;
    }
}

TEST(CompileResult, MarkerAndPathMayArriveInAnyPieces)
{
    const wxString output =
        "warning: Output: \"/b/echo.exe\" (a.nsi:1)\nOutput: \"/b/my setup.exe\"\n"
        "Output: \"/b/other.exe\"\n";
    for (std::size_t cut = 0; cut <= output.length(); ++cut) {
        for (std::size_t second = cut; second <= output.length(); second += 3) {
            OrvikOutputPathScanner scanner;
            scanner.Feed(output.Left(cut));
            scanner.Feed(output.Mid(cut, second - cut));
            scanner.Feed(output.Mid(second));
            ASSERT_EQ(std::optional<wxString>("/b/my setup.exe"), scanner.PrintedPath())
                << cut << " " << second;
        }
    }
    OrvikOutputPathScanner none;
    none.Feed("Output: ");
    none.Feed("no quote\n");
    EXPECT_FALSE(none.PrintedPath().has_value());
    OrvikOutputPathScanner open;
    open.Feed("Output: \"/b/a");
    open.Feed("b");
    EXPECT_EQ(std::optional<wxString>("/b/ab"), open.PrintedPath());
    EXPECT_EQ("/b/ab", CompileResultFromPath(open.PrintedPath(), 0, "/w").installer_path);
}

// Lines as makensis 3.08 prints them (see ErrorLinesOfTheRealCompiler).
TEST(ErrorLine, LineNumberAndFileFromCompilerLines)
{
    struct Case {
        const char* line;
        const char* number; // nullptr: the line names no place
        const char* file;
    };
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
        {"Error on line 4: unexpected at end", "4", ""},
        {"error: no line here", nullptr, nullptr},
        {"warning 6001: Variable \"unused\" not referenced or never set, wasting memory!", nullptr,
         nullptr},
        {"Error - aborting creation process", nullptr, nullptr},
        {"Invalid command: \"FooBar\" (bad.nsi:5)", nullptr, nullptr},
        {"Processed 1 file, writing output (x86-unicode):", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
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

TEST(ErrorLine, GotoTargetIsTheNamedFileOrTheCompiledScript)
{
    const std::string folder = TestFolder() + "/my scripts";
    const std::string script = folder + "/Main.nsi";
    ASSERT_TRUE(WriteFileBytes(script, "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/sub dir/Inc.nsh", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/stdin", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/<stdin>", "x"));
    ASSERT_TRUE(WriteFileBytes(folder + "/a|b.nsh", "x"));
    struct Case {
        std::string command;
        long line;
        std::string path;
    };
    const Case cases[] = {
        {"COMPILEPLATE|5|sub dir/Inc.nsh", 5, folder + "/sub dir/Inc.nsh"},
        {"COMPILEPLATE|5|sub dir/inc.nsh", 5, script}, // names keep their case
        {"COMPILEPLATE|7|stdin", 7, script},
        {"COMPILEPLATE|7|<stdin>", 7, script},
        {"COMPILEPLATE|2|", 2, script},
        {"COMPILEPLATE|2|missing.nsh", 2, script},
        {"COMPILEPLATE|2|sub dir", 2, script},
        {"COMPILEPLATE|3|a|b.nsh", 3, folder + "/a|b.nsh"},
        {"COMPILEPLATE|9|" + folder + "/./sub dir/Inc.nsh", 9, folder + "/sub dir/Inc.nsh"},
        {"COMPILEPLATE|12abc|", 12, script},
        {"COMPILEPLATE|0|", 0, script},
        {"COMPILEPLATE|x1|", 0, script},
        {"COMPILEPLATE|99999999999999999999|", 0, script},
        {"COMPILEPLATE", 0, script},
    };
    for (const Case& c : cases) {
        const OrvikGotoErrorTarget target = ResolveGotoErrorCommand(c.command, script);
        EXPECT_EQ(c.line, target.line) << c.command;
        EXPECT_EQ(c.path, target.path) << c.command;
    }
}

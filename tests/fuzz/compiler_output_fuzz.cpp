// The compiler's output as the program reads it: bytes decoded as reads cut
// them, the installer's path found in text that arrives in pieces, the error
// and warning lines that lead to a place in a script; and the lines of a
// script as the compiler counts them. However the output is cut, the result
// is the one of the whole.
#include "common/utf8.h"
#include "compiler/compile_command.h"
#include "compiler/output_decoder.h"
#include "platform/paths.h"

#include "fuzz_support.h"

#include <wx/arrstr.h>

#include <random>

namespace {

const wxString kScript = "/nonexistent-orvik-fuzz/folder/script.nsi";

// Cuts of 1 to `longest` units from a generator seeded by the input.
std::vector<std::size_t> Cuts(std::size_t total, std::uint32_t seed, std::size_t longest)
{
    std::minstd_rand random(seed);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < total;) {
        at = std::min(total, at + 1 + random() % longest);
        cuts.push_back(at);
    }
    return cuts;
}

void CheckErrorLine(const wxString& line)
{
    const std::optional<OrvikErrorLocation> location = ParseErrorLine(line);
    if (!location)
        return;
    const wxString lower = line.Lower();
    FUZZ_CHECK(lower.Contains("error") || lower.Contains("warning"));
    FUZZ_CHECK(!location->line_number.empty());
    for (wxUniChar c : location->line_number)
        FUZZ_CHECK(c >= '0' && c <= '9');
    FUZZ_CHECK(line.Contains(location->line_number) && line.Contains(location->file));

    const OrvikGotoErrorTarget target = ResolveGotoErrorCommand(
        FormatGotoErrorCommand(location->line_number, location->file), kScript, {}, {});
    long expected = 0;
    if (location->line_number.length() <= 9)
        location->line_number.ToLong(&expected);
    FUZZ_CHECK(target.line == expected);
    FUZZ_CHECK(target.path == kScript ||
               (target.path.empty() && (target.missing.empty() != target.macro.empty())) ||
               (target.path.StartsWith("/") && IsRegularFile(target.path)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvik_fuzz::FuzzInput input(data, size);
    const std::uint32_t seed = input.Integral<std::uint32_t>();
    const std::size_t longest = 1 + input.Integral<std::uint8_t>() % 64;
    const int exit_code = input.IntInRange(0, 2) - 1;
    const std::string bytes = input.Rest();

    OrvikOutputDecoder whole_decoder;
    std::wstring whole = whole_decoder.Decode(bytes);
    whole += whole_decoder.Finish();
    FUZZ_CHECK(whole.find(L'\0') == std::wstring::npos);
    // Valid UTF-8 comes through unchanged but for CR LF, which reads as LF.
    if (IsValidUtf8(bytes) && bytes.find_first_of(std::string("\r\0", 2)) == std::string::npos)
        FUZZ_CHECK(whole == wxString::FromUTF8(bytes.data(), bytes.size()).ToStdWstring());

    // The reads of a pipe, and the pieces of text they give.
    OrvikOutputDecoder decoder;
    std::vector<wxString> pieces;
    std::size_t from = 0;
    for (const std::size_t cut : Cuts(bytes.size(), seed, longest)) {
        pieces.push_back(decoder.Decode(std::string_view(bytes).substr(from, cut - from)));
        from = cut;
    }
    pieces.push_back(decoder.Finish());
    wxString joined;
    OrvikOutputPathScanner scanner;
    for (const wxString& piece : pieces) {
        joined += piece;
        scanner.Feed(piece);
    }
    FUZZ_CHECK(joined.ToStdWstring() == whole);

    const wxString text(whole);
    OrvikOutputPathScanner whole_scanner;
    whole_scanner.Feed(text);
    // The text cut anew, now between any two characters.
    OrvikOutputPathScanner char_scanner;
    from = 0;
    for (const std::size_t cut : Cuts(text.length(), seed ^ 0x9E3779B9u, longest)) {
        char_scanner.Feed(text.Mid(from, cut - from));
        from = cut;
    }
    FUZZ_CHECK(scanner.PrintedPath() == whole_scanner.PrintedPath());
    FUZZ_CHECK(char_scanner.PrintedPath() == whole_scanner.PrintedPath());
    if (whole_scanner.PrintedPath()) {
        FUZZ_CHECK(text.StartsWith("Output: \"") || text.Contains("\nOutput: \"") ||
                   text.Contains("\rOutput: \""));
    }

    const OrvikCompileResult result = ParseCompileResult(text, exit_code, {"/work/folder"}, 0);
    const OrvikCompileResult scanned =
        CompileResultFromPath(scanner.PrintedPath(), exit_code, {"/work/folder"}, 0);
    FUZZ_CHECK(result.succeeded == scanned.succeeded &&
               result.installer_path == scanned.installer_path && result.status == scanned.status);
    FUZZ_CHECK(result.succeeded == (exit_code == 0));
    if (!result.installer_path.empty()) {
        FUZZ_CHECK(result.installer_path.StartsWith("/"));
        FUZZ_CHECK(result.installer_path.find_first_of("\r\n") == wxString::npos);
    }

    for (const wxString& line : wxSplit(text, '\n', '\0'))
        CheckErrorLine(line);

    // The bytes as a script: the compiler's lines start after a line end,
    // each after the one before, until the text ends.
    std::size_t previous = 0;
    for (long line = 1; line <= 64; ++line) {
        const std::size_t offset = CompilerLineOffset(bytes, line);
        FUZZ_CHECK(offset <= bytes.size());
        FUZZ_CHECK(offset == 0 || offset == bytes.size() || bytes[offset - 1] == '\r' ||
                   bytes[offset - 1] == '\n');
        FUZZ_CHECK(line == 1 || offset > previous || offset == bytes.size());
        previous = offset;
    }
    return 0;
}

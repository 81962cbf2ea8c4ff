// The compile command without a child process: the settings it reads, the
// argument vector, the text fed to the compiler, and what the frame takes
// from the compiler's output (the installer path, the place an error or
// warning line names).
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class wxConfigBase;

struct OrvikCompileSettings {
    wxString compiler;
    wxString extra_args;
    bool save_on_compile = false;
    bool stdin_mode = true;
    bool use_branding = false;
    bool branding_if_needed = true;
    wxString branding_text;
};

// Read at each compile; nothing is cached between compiles.
OrvikCompileSettings ReadCompileSettings(wxConfigBase* config);

// Words by Unix shell rules (quotes and backslashes), as file-system bytes.
std::vector<std::string> SplitArguments(const wxString& text);

// makensis applies its options in order and takes the script last:
// [compiler, extra arguments..., script] or [compiler, extra arguments..., "-"].
std::vector<std::string> BuildCompileCommand(const OrvikCompileSettings& settings,
                                             const wxString& script);

// Only .nsi scripts compile; the extension is compared in lower case.
bool IsCompilableScript(const wxString& path);

// True when a line holding "BrandingText" (any case, also inside a longer
// word) does not start, after its leading blanks, with ';' or '#'.
bool ScriptSetsBrandingText(std::string_view script);

// The line appended for the branding text: the value goes in verbatim.
std::string BrandingLine(const wxString& branding_text);

// What the compiler reads in standard-input mode: the script as UTF-8 and,
// when the settings ask for it, the branding line.
std::string StdinText(std::string_view script, const OrvikCompileSettings& settings);

// The pieces the feeder hands over: the text and one "\n" more (so a text
// ending in "\n" gains an empty line), cut only after a "\n", each at most
// piece_bytes long unless one line is longer. "\r" stays where it is.
std::vector<std::string> SplitFeedPieces(std::string_view text, std::size_t piece_bytes);

struct OrvikCompileResult {
    bool succeeded = false;
    wxString installer_path; // absolute; "" when unknown or nothing was built
    wxString status;         // for status-bar field 0
};

// Finds the first `Output: "<path>"` that starts a line, as makensis prints
// it, in output that arrives in pieces, so the end of a compile need not
// read back the whole text. Text a script echoes elsewhere on a line (a
// warning, a message) is not taken for it.
class OrvikOutputPathScanner {
public:
    void Feed(const wxString& text);
    // The text after the first marker up to the next double quote, or to the
    // end of what came so far; nullopt while no marker has come.
    std::optional<wxString> PrintedPath() const;

private:
    bool m_line_start = true;  // the current line's start may still be the marker
    std::size_t m_matched = 0; // characters of the marker matched so far
    bool m_found = false;
    bool m_closed = false;
    wxString m_path;
};

// A compile succeeded when the compiler exited with status 0 (it prints the
// marker before writing the file, which can still fail). The installer is the
// path after the marker, taken against the compile's working folder when it
// is relative; at the quieter verbosity levels (-V0 to -V2) the compiler
// prints no marker, and the installer is then unknown.
OrvikCompileResult CompileResultFromPath(const std::optional<wxString>& printed_path, int exit_code,
                                         const wxString& working_folder);
// The same for the whole output at once.
OrvikCompileResult ParseCompileResult(const wxString& output, int exit_code,
                                      const wxString& working_folder);

struct OrvikErrorLocation {
    wxString line_number; // decimal digits
    wxString file;        // as the output spells it; may be ""
};

// The place that an output line naming an error or a warning points at;
// nullopt for other lines and lines without a line number.
std::optional<OrvikErrorLocation> ParseErrorLine(const wxString& line);

// The text of the go-to-error command: "COMPILEPLATE|<line>|<file>".
wxString FormatGotoErrorCommand(const wxString& line_number, const wxString& file);

struct OrvikGotoErrorTarget {
    long line = 0; // counted from 1; 0 when the command names no line
    wxString path; // absolute
};

// The file a go-to-error command leads to: the named file when it exists
// (a relative name is taken against the compiled script's folder, where the
// compiler ran), else the compiled script itself, which is also where the
// compiler's standard input ("stdin", "<stdin>") leads.
OrvikGotoErrorTarget ResolveGotoErrorCommand(const wxString& command, const wxString& last_script);

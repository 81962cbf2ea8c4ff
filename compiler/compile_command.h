// The compile command without a child process: the settings it reads, the
// argument vector, the text fed to the compiler, and what the frame takes
// from the compiler's output (the installer path, the place an error or
// warning line names).
#pragma once

#include "editor/script_file.h"

#include <wx/string.h>

#include <cstdint>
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

// The line appended for the branding text: the value is NSIS text (its
// variables and escapes work), made into one line and one string.
std::string BrandingLine(const wxString& branding_text);

// The script as UTF-8 and, when the settings ask for it, the branding line.
std::string StdinText(std::string_view script, const OrvikCompileSettings& settings);

// What the compiler reads in standard-input mode: StdinText as the file's
// bytes would be saved (its encoding and mark, its line ends), so that the
// compiler builds what it builds from the saved file. Text that the encoding
// cannot store goes as UTF-8 with a mark, which the compiler reads whatever
// input character set its arguments name.
std::string StdinBytes(std::string_view script, OrvikScriptEncoding encoding,
                       const OrvikCompileSettings& settings);

// The pieces the feeder hands over: the bytes unchanged, each piece at most
// piece_bytes long.
std::vector<std::string> SplitFeedPieces(std::string_view bytes, std::size_t piece_bytes);

struct OrvikCompileResult {
    bool succeeded = false;
    wxString installer_path; // absolute; "" when unknown or nothing was built
    wxString status;         // for status-bar field 0
};

// Finds the last `Output: "<path>"` that starts a line, as makensis prints
// it, in output that arrives in pieces, so the end of a compile need not
// read back the whole text. Text a script echoes elsewhere on a line (a
// warning, a message) is not taken for it. The last is the top-level
// compile's own: a compiler that the script runs first (!makensis, !system)
// prints its line before it.
class OrvikOutputPathScanner {
public:
    void Feed(const wxString& text);
    // The text after the last marker up to the next double quote, or to the
    // end of what came so far; nullopt while no marker has come.
    std::optional<wxString> PrintedPath() const;

private:
    bool m_line_start = true;  // the current line's start may still be the marker
    std::size_t m_matched = 0; // characters of the marker matched so far
    bool m_found = false;
    bool m_in_path = false; // between the marker and its closing quote
    wxString m_path;
};

// The folders where the compiler may have been when it wrote a relative
// path: the script's folder, then each folder a "!cd" line of the script
// moves to (taken against the one before). A "!cd" whose folder names a
// variable or a define cannot be followed and is left out.
std::vector<wxString> CompileFolders(std::string_view script, const wxString& script_folder);
// The folders "!addincludedir" lines of the script add, in order, each taken
// against the folder the compiler was in when it read the line.
std::vector<wxString> IncludeFolders(std::string_view script, const wxString& script_folder);

// A compile succeeded when the compiler exited with status 0 (it prints the
// marker before writing the file, which can still fail). The installer is the
// file at the printed path that this compile wrote: modified at or after
// written_since (nanoseconds since the epoch); a relative path is taken
// against the folders, the last first. At the quieter verbosity levels (-V0
// to -V2) the compiler prints no marker, and the installer is then unknown.
OrvikCompileResult CompileResultFromPath(const std::optional<wxString>& printed_path, int exit_code,
                                         const std::vector<wxString>& folders,
                                         std::int64_t written_since);
// The same for the whole output at once.
OrvikCompileResult ParseCompileResult(const wxString& output, int exit_code,
                                      const std::vector<wxString>& folders,
                                      std::int64_t written_since);

// The earliest modification time of a file written from now on, in
// nanoseconds since the epoch: the current second, as file systems with
// coarse times store it.
std::int64_t CompileStartTime();

struct OrvikErrorLocation {
    wxString line_number; // decimal digits
    wxString file;        // as the output spells it; may be ""
};

// The place that an output line naming an error or a warning points at;
// nullopt for other lines and lines without a line number.
std::optional<OrvikErrorLocation> ParseErrorLine(const wxString& line);

// makensis's "Error in macro <name> on macroline <N>": it counts the line
// within the macro's own lines and names no file. The line that inserted the
// macro is named by the next output line that is not such a line ("Error in
// script ..." or "!include: error in script: ..."), which is where it leads.
bool IsMacroErrorLine(const wxString& line);

// Where makensis's line (counted from 1) starts in a script's text, as an
// offset into it; the end of the text when the text has fewer lines.
// makensis ends a line at LF, at CR, and at a CR and an LF next to each
// other in either order, while the editor takes LF CR for two line ends, so
// that a script with LF CR line ends holds more lines in the editor.
std::size_t CompilerLineOffset(std::string_view text, long line);

// The text of the go-to-error command: "COMPILEPLATE|<line>|<file>".
wxString FormatGotoErrorCommand(const wxString& line_number, const wxString& file);

struct OrvikGotoErrorTarget {
    long line = 0;    // counted from 1; 0 when the command names no line
    wxString path;    // absolute; "" when the named file was not found
    wxString missing; // the file the command names when no folder holds it
    // The macro whose own line makensis counted ("(macro:<name>:<line>)"):
    // it says neither where the macro is nor where it was inserted.
    wxString macro;
};

// The file a go-to-error command leads to: the named file, a relative name
// taken against the folders the compiler was in (`folders` in the order it
// went there, the last tried first; the compiled script's folder when
// empty) and then the include folders; the compiled script itself for the
// compiler's standard input ("stdin", "<stdin>") or when no file is named.
// makensis names a line inside a macro "macro:<name>" where a file would
// be; a relative name of that form that no folder holds is the macro.
OrvikGotoErrorTarget ResolveGotoErrorCommand(const wxString& command, const wxString& last_script,
                                             const std::vector<wxString>& folders,
                                             const std::vector<wxString>& include_folders);

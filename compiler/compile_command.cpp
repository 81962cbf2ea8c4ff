#include "compiler/compile_command.h"

#include "common/string_utils.h"
#include "platform/paths.h"
#include "prefs/preference_keys.h"

#include <wx/config.h>
#include <wx/filename.h>

#include <chrono>
#include <functional>
#include <iterator>

namespace {

constexpr char kOutputMarker[] = "Output: \"";
constexpr char kBuildFailed[] = "Error creating install.";
constexpr char kBuiltSomewhere[] =
    "Compiled successfully; the compiler did not name the installer.";
constexpr char kInstallerNotFound[] =
    "Compiled successfully; no installer \"%s\" written by this compile was found.";
constexpr std::string_view kBrandingWord = "brandingtext";

std::string FileSystemBytes(const wxString& text)
{
    const wxCharBuffer bytes = text.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}

std::string Utf8Bytes(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::size_t FindNoCase(std::string_view text, std::string_view lower_word, std::size_t from)
{
    for (std::size_t i = from; i + lower_word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < lower_word.size() && AsciiLower(text[i + k]) == lower_word[k])
            ++k;
        if (k == lower_word.size())
            return i;
    }
    return std::string_view::npos;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

wxString DigitsAt(const wxString& text, std::size_t start)
{
    std::size_t end = start;
    while (end < text.length() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return text.Mid(start, end - start);
}

bool IsStandardInputName(const wxString& name)
{
    return name == "stdin" || name == "<stdin>";
}

// makensis 3 ends a located message with " (<file>:<line>)", a warning
// included. Both the message and the file may hold " (" and ":<digits>", so
// the line is the digits before the final ")" and the file starts at the
// parenthesis that ")" closes.
std::optional<OrvikErrorLocation> TrailingLocation(const wxString& text)
{
    if (!text.EndsWith(")"))
        return std::nullopt;
    const std::size_t colon = text.rfind(':');
    if (colon == wxString::npos)
        return std::nullopt;
    const wxString digits = DigitsAt(text, colon + 1);
    if (digits.empty() || colon + 1 + digits.length() != text.length() - 1)
        return std::nullopt;
    int depth = 0;
    for (std::size_t i = colon; i-- > 0;) {
        if (text[i] == ')') {
            ++depth;
        } else if (text[i] == '(' && depth > 0) {
            --depth;
        } else if (text[i] == '(') {
            if (i == 0 || text[i - 1] != ' ' || i + 1 == colon)
                return std::nullopt;
            return OrvikErrorLocation{digits, text.Mid(i + 1, colon - i - 1)};
        }
    }
    return std::nullopt;
}

// "... "<file>" on line <N> ..." and "... line <N>: ...": the last " line "
// that digits follow, so that a file named with " line 5" in it is passed
// over. The file is the first quoted text before it, if any.
std::optional<OrvikErrorLocation> LineWordLocation(const wxString& text, const wxString& lower)
{
    for (std::size_t word = lower.rfind(" line "); word != wxString::npos;
         word = word == 0 ? wxString::npos : lower.rfind(" line ", word - 1)) {
        const wxString digits = DigitsAt(text, word + 6);
        if (digits.empty())
            continue;
        OrvikErrorLocation location{digits, wxString()};
        const std::size_t quote = text.find('"');
        const std::size_t close = quote == wxString::npos ? quote : text.find('"', quote + 1);
        if (close != wxString::npos && close < word)
            location.file = text.Mid(quote + 1, close - quote - 1);
        return location;
    }
    return std::nullopt;
}

// "... at <file>:<N>" at the end of the line, ")" after the digits allowed.
// Without " at " before the colon the line names no file.
std::optional<OrvikErrorLocation> TrailingColonLocation(const wxString& text, const wxString& lower)
{
    const std::size_t end = text.EndsWith(")") ? text.length() - 1 : text.length();
    std::size_t colon = end;
    while (colon > 0 && text[colon - 1] >= '0' && text[colon - 1] <= '9')
        --colon;
    if (colon == end || colon == 0 || text[--colon] != ':')
        return std::nullopt;
    OrvikErrorLocation location{text.Mid(colon + 1, end - colon - 1), wxString()};
    const std::size_t at = lower.rfind(" at ", colon);
    if (at != wxString::npos && at + 4 <= colon)
        location.file = text.Mid(at + 4, colon - at - 4);
    return location;
}

} // namespace

OrvikCompileSettings ReadCompileSettings(wxConfigBase* config)
{
    OrvikCompileSettings settings;
    settings.compiler = ReadPath(config, kPrefNsisPath, CompileDefaultNsisPath());
    settings.save_on_compile = ReadSwitch(config, kPrefSaveOnCompile, kCompileDefaultSaveOnCompile);
    settings.extra_args = ReadText(config, kPrefNsisArgs, kCompileDefaultNsisArgs);
    settings.stdin_mode = ReadSwitch(config, kPrefCompileStdOut, kCompileDefaultCompileStdOut);
    settings.use_branding =
        ReadSwitch(config, kPrefUseBrandingText, kCompileDefaultUseBrandingText);
    settings.branding_if_needed =
        ReadSwitch(config, kPrefBrandingTextIfNeeded, kCompileDefaultBrandingTextIfNeeded);
    settings.branding_text = ReadText(config, kPrefBrandingText, CompileDefaultBrandingText());
    return settings;
}

std::vector<std::string> SplitArguments(const wxString& text)
{
    // The shell's quoting without any of its expansions: inside single
    // quotes everything is literal (a Windows path keeps its backslashes);
    // inside double quotes a backslash escapes only $ ` " \ and a line
    // break; elsewhere it escapes any character.
    std::vector<std::string> words;
    wxString word;
    bool in_word = false;
    enum class Quote { None, Single, Double } quote = Quote::None;
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        if (quote == Quote::Single) {
            if (c == '\'')
                quote = Quote::None;
            else
                word += c;
            continue;
        }
        if (c == '\\') {
            const auto next = std::next(it);
            in_word = true;
            if (next == text.end()) {
                word += c;
                continue;
            }
            const wxUniChar n = *next;
            if (n == '\n') {
                ++it; // a continued line
                continue;
            }
            if (quote == Quote::Double && n != '$' && n != '`' && n != '"' && n != '\\') {
                word += c;
                continue;
            }
            word += n;
            ++it;
            continue;
        }
        if (quote == Quote::Double) {
            if (c == '"')
                quote = Quote::None;
            else
                word += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c == '\'' ? Quote::Single : Quote::Double;
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (in_word)
                words.push_back(FileSystemBytes(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // An unclosed quote ends with the text.
    if (in_word)
        words.push_back(FileSystemBytes(word));
    return words;
}

std::vector<std::string> BuildCompileCommand(const OrvikCompileSettings& settings,
                                             const wxString& script)
{
    std::vector<std::string> argv{FileSystemBytes(settings.compiler)};
    for (std::string& word : SplitArguments(settings.extra_args))
        argv.push_back(std::move(word));
    argv.push_back(settings.stdin_mode ? std::string("-") : FileSystemBytes(script));
    return argv;
}

bool IsCompilableScript(const wxString& path)
{
    return wxFileName(path).GetExt().Lower() == "nsi";
}

bool ScriptSetsBrandingText(std::string_view script)
{
    for (std::size_t hit = FindNoCase(script, kBrandingWord, 0); hit != std::string_view::npos;
         hit = FindNoCase(script, kBrandingWord, hit + kBrandingWord.size())) {
        std::size_t start = script.find_last_of("\r\n", hit);
        start = start == std::string_view::npos ? 0 : start + 1;
        while (IsBlank(script[start]))
            ++start;
        if (script[start] != ';' && script[start] != '#')
            return true;
    }
    return false;
}

std::string BrandingLine(const wxString& branding_text)
{
    // One line, whatever the setting holds: a line break would start a
    // command of its own, and a double quote would end the string early.
    // NSIS reads "$\"", "$\r" and "$\n" inside a string as those characters.
    std::string value;
    for (const char c : Utf8Bytes(branding_text)) {
        if (c == '"')
            value += "$\\\"";
        else if (c == '\r')
            value += "$\\r";
        else if (c == '\n')
            value += "$\\n";
        else
            value += c;
    }
    // A text ending in "$\" would make the closing quote an escaped one and
    // leave the string open. NSIS keeps an unknown "$\" sequence as it is,
    // so "$\\" closes the string and still shows a backslash.
    if (value.size() >= 2 && value.compare(value.size() - 2, 2, "$\\") == 0)
        value += '\\';
    return "\nBrandingText \"" + value + "\"\n ";
}

std::string StdinText(std::string_view script, const OrvikCompileSettings& settings)
{
    std::string text(script);
    if (settings.use_branding && (!settings.branding_if_needed || !ScriptSetsBrandingText(script)))
        text += BrandingLine(settings.branding_text);
    return text;
}

std::string StdinBytes(std::string_view script, OrvikScriptEncoding encoding,
                       const OrvikCompileSettings& settings)
{
    const std::string text = StdinText(script, settings);
    std::string bytes;
    if (EncodeScriptText(text, encoding, &bytes))
        return bytes;
    // A saved file could not hold this text either; the mark tells the
    // compiler what it reads.
    if (EncodeScriptText(text, OrvikScriptEncoding::Utf8Bom, &bytes))
        return bytes;
    return text;
}

std::vector<std::string> SplitFeedPieces(std::string_view bytes, std::size_t piece_bytes)
{
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start < bytes.size(); start += piece_bytes)
        pieces.emplace_back(bytes.substr(start, piece_bytes));
    return pieces;
}

void OrvikOutputPathScanner::Feed(const wxString& text)
{
    const std::size_t marker_length = wxStrlen(kOutputMarker);
    std::size_t pos = 0;
    while (pos < text.length()) {
        if (m_in_path) {
            const std::size_t quote = text.find('"', pos);
            if (quote == wxString::npos) {
                m_path += text.Mid(pos);
                return;
            }
            m_path += text.Mid(pos, quote - pos);
            m_in_path = false;
            pos = quote + 1;
        } else if (m_line_start) {
            // How far the current line's start matches the marker, across pieces.
            while (m_matched < marker_length && pos < text.length() &&
                   text[pos] == kOutputMarker[m_matched]) {
                ++m_matched;
                ++pos;
            }
            if (m_matched == marker_length) {
                m_found = true;
                m_in_path = true;
                m_path.clear();
                m_line_start = false;
                m_matched = 0;
                continue;
            }
            if (pos == text.length())
                return;
        }
        m_line_start = false;
        const std::size_t line_end = text.find_first_of("\r\n", pos);
        if (line_end == wxString::npos)
            return;
        pos = line_end + 1;
        m_line_start = true;
        m_matched = 0;
    }
}

std::optional<wxString> OrvikOutputPathScanner::PrintedPath() const
{
    return m_found ? std::optional<wxString>(m_path) : std::nullopt;
}

namespace {

// Calls `visit` with each "!cd" and "!addincludedir" line of the script in
// order, with the folder the compiler is in when it reads the line and the
// line's folder as written. A folder that names a variable or a define is
// the compiler's to know and is left out.
void WalkFolderLines(
    std::string_view script, const wxString& script_folder,
    const std::function<void(bool is_cd, const wxString& current, const wxString& folder)>& visit)
{
    wxString current = script_folder;
    std::size_t start = 0;
    while (start < script.size()) {
        std::size_t end = script.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = script.size();
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        std::size_t at = 0;
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        line.remove_prefix(at);
        bool is_cd = false;
        if (line.size() >= 4 && FindNoCase(line.substr(0, 3), "!cd", 0) == 0 && IsBlank(line[3])) {
            is_cd = true;
            line.remove_prefix(4);
        } else if (line.size() >= 15 && FindNoCase(line.substr(0, 14), "!addincludedir", 0) == 0 &&
                   IsBlank(line[14])) {
            line.remove_prefix(15);
        } else {
            continue;
        }
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        std::string folder;
        if (!line.empty() && (line.front() == '"' || line.front() == '\'' || line.front() == '`')) {
            const std::size_t close = line.find(line.front(), 1);
            if (close == std::string_view::npos)
                continue;
            folder = line.substr(1, close - 1);
        } else {
            folder = line.substr(0, line.find_first_of(" \t"));
        }
        if (folder.empty() || folder.find('$') != std::string::npos)
            continue;
        // As a folder, so that a last ".." is taken away too.
        const wxString joined = NormalisePath(JoinPath(current, wxString::FromUTF8(folder)) + "/");
        visit(is_cd, current, joined);
        if (is_cd)
            current = joined;
    }
}

} // namespace

std::vector<wxString> CompileFolders(std::string_view script, const wxString& script_folder)
{
    std::vector<wxString> folders{script_folder};
    WalkFolderLines(script, script_folder,
                    [&folders](bool is_cd, const wxString&, const wxString& folder) {
                        if (is_cd)
                            folders.push_back(folder);
                    });
    return folders;
}

std::vector<wxString> IncludeFolders(std::string_view script, const wxString& script_folder)
{
    std::vector<wxString> folders;
    WalkFolderLines(script, script_folder,
                    [&folders](bool is_cd, const wxString&, const wxString& folder) {
                        if (!is_cd)
                            folders.push_back(folder);
                    });
    return folders;
}

OrvikCompileResult CompileResultFromPath(const std::optional<wxString>& printed_path, int exit_code,
                                         const std::vector<wxString>& folders,
                                         std::int64_t written_since)
{
    if (exit_code != 0)
        return {false, wxString(), kBuildFailed};
    wxString path = printed_path.value_or(wxString());
    path.Replace("\n", "");
    path.Replace("\r", "");
    if (path.empty())
        return {true, wxString(), kBuiltSomewhere};
    // An older file of the same name elsewhere is not what this compile
    // built, so a file counts only when it was written since the start.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        const wxString candidate = NormalisePath(JoinPath(*folder, path));
        const std::string bytes(candidate.fn_str());
        if (IsRegularFile(candidate) && FileModificationTime(bytes) >= written_since)
            return {true, candidate, "Output: " + candidate};
        if (wxFileName(path).IsAbsolute())
            break;
    }
    return {true, wxString(), wxString::Format(kInstallerNotFound, path)};
}

OrvikCompileResult ParseCompileResult(const wxString& output, int exit_code,
                                      const std::vector<wxString>& folders,
                                      std::int64_t written_since)
{
    OrvikOutputPathScanner scanner;
    scanner.Feed(output);
    return CompileResultFromPath(scanner.PrintedPath(), exit_code, folders, written_since);
}

std::int64_t CompileStartTime()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() * 1000000000LL;
}

std::optional<OrvikErrorLocation> ParseErrorLine(const wxString& line)
{
    // Searched in lower case; what is taken keeps the output's own spelling.
    const wxString lower = line.Lower();
    if (!lower.Contains("error") && !lower.Contains("warning"))
        return std::nullopt;
    wxString text = line;
    text.Trim(true);
    // Each of makensis's forms by its shape: a path may hold ":<digits>"
    // ("build 10:30/") anywhere.
    if (std::optional<OrvikErrorLocation> location = TrailingLocation(text))
        return location;
    if (std::optional<OrvikErrorLocation> location = LineWordLocation(text, lower))
        return location;
    return TrailingColonLocation(text, lower.Left(text.length()));
}

bool IsMacroErrorLine(const wxString& line)
{
    wxString text = line;
    text.Trim(true);
    const wxString on = " on macroline ";
    const std::size_t at = text.rfind(on);
    if (!text.StartsWith("Error in macro ") || at == wxString::npos)
        return false;
    const wxString digits = DigitsAt(text, at + on.length());
    return !digits.empty() && at + on.length() + digits.length() == text.length();
}

std::size_t CompilerLineOffset(std::string_view text, long line)
{
    std::size_t at = 0;
    for (long number = 1; number < line; ++number) {
        at = text.find_first_of("\r\n", at);
        if (at == std::string_view::npos)
            return text.size();
        const char end = text[at++];
        if (at < text.size() && (text[at] == '\r' || text[at] == '\n') && text[at] != end)
            ++at;
    }
    return at;
}

wxString FormatGotoErrorCommand(const wxString& line_number, const wxString& file)
{
    return wxString::Format("%s|%s|%s", "COMPILEPLATE", line_number, file);
}

OrvikGotoErrorTarget ResolveGotoErrorCommand(const wxString& command, const wxString& last_script,
                                             const std::vector<wxString>& folders,
                                             const std::vector<wxString>& include_folders)
{
    const wxArrayString fields = SplitString(command, "|");
    OrvikGotoErrorTarget target;
    target.path = last_script;
    if (fields.size() >= 2) {
        const wxString digits = DigitsAt(fields[1], 0);
        // Longer than any script; also keeps the number in range.
        if (!digits.empty() && digits.length() <= 9)
            digits.ToLong(&target.line);
    }
    wxString file;
    for (std::size_t i = 2; i < fields.size(); ++i)
        file += (i > 2 ? "|" : "") + fields[i];
    if (file.empty() || IsStandardInputName(file))
        return target;
    // The compiler names a file as the script wrote it: relative to the
    // folder it was in then, the latest "!cd" first, or to a folder that
    // "!addincludedir" added.
    std::vector<wxString> candidates;
    if (wxFileName(file).IsAbsolute()) {
        candidates.push_back(file);
    } else {
        std::vector<wxString> searched(folders.rbegin(), folders.rend());
        if (searched.empty())
            searched.push_back(wxFileName(last_script).GetPath());
        searched.insert(searched.end(), include_folders.begin(), include_folders.end());
        for (const wxString& folder : searched)
            candidates.push_back(JoinPath(folder, file));
    }
    for (const wxString& candidate : candidates) {
        if (IsRegularFile(candidate)) {
            target.path = NormalisePath(candidate);
            return target;
        }
    }
    target.path.clear();
    wxString macro;
    if (file.StartsWith("macro:", &macro) && !macro.empty())
        target.macro = macro;
    else
        target.missing = file;
    return target;
}

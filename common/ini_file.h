// The program's own INI reader and writer (sessions, the keyword file,
// wizard.ini, the update server's reply). Sections keep their lines verbatim
// so that a file loaded and saved again comes back byte for byte; only header
// lines and "key=" line starts are interpreted. Plain bytes throughout: no
// trimming, no case folding, no comment handling.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class OrvikIniSection {
public:
    OrvikIniSection() = default;
    OrvikIniSection(std::optional<std::string> name, std::optional<std::string> body);
    // A copy carries the name and body only; its key walk starts afresh.
    OrvikIniSection(const OrvikIniSection& other);
    OrvikIniSection(OrvikIniSection&& other) noexcept;
    OrvikIniSection& operator=(const OrvikIniSection& other);
    OrvikIniSection& operator=(OrvikIniSection&& other) noexcept;
    ~OrvikIniSection() = default;

    void SetName(std::optional<std::string> name);
    void SetBody(std::optional<std::string> body);
    void AppendBody(std::string_view text);

    // "" stands for none; HasName tells the lines before the first header
    // (no name) from a "[]" section (empty name).
    const std::string& GetName() const;
    bool HasName() const { return m_name.has_value(); }
    const std::string& GetBody() const;
    const std::string& GetKey() const;
    const std::string& GetValue() const;
    // The current value read like atoi (out-of-range values saturate); 0 when
    // there is none.
    int GetIntValue() const;

    bool FindKey(std::string_view key);
    // false, leaving the body alone, when the key or the text holds CR or LF:
    // either would turn into lines of their own.
    bool SetValue(std::string_view key, std::string_view text);
    bool SetValue(std::string_view key, int value);
    bool RemoveKey(std::string_view key);

    // Walk every line holding an "=", in body order. The key is the text up
    // to the line's first "=", the value the rest of the line.
    bool FirstKey();
    bool NextKey();

private:
    void ClearWalk();

    std::optional<std::string> m_name;
    std::optional<std::string> m_body;
    std::optional<std::string> m_key;
    std::optional<std::string> m_value;
    std::optional<std::size_t> m_cursor;
};

// Paths are file-system bytes, as wxString::fn_str() gives them.
class OrvikIniFile {
public:
    OrvikIniFile() = default;
    // Loads the file; a missing one leaves the object empty but keeping the
    // path, so Save creates it.
    explicit OrvikIniFile(const std::string& path);

    // Reads the whole file (read access only) and adds its sections after
    // those already held. CR LF line ends read as LF. false when the file
    // cannot be read; the path is kept either way.
    bool Load(const std::string& path);
    // The same rules applied to text in memory.
    bool Parse(std::string_view text);
    // Nothing stays open between calls; kept for callers that close after
    // reading.
    bool Close() { return true; }
    // Writes every section with LF line ends through a temporary file in the
    // target's folder that is renamed over the target, so a failure leaves
    // any old file as it was. The object takes the path even on failure;
    // `error` (may be null) then names the path and the reason.
    bool SaveAs(const std::string& path, std::string* error = nullptr);
    // SaveAs with the object's path; false when it has none.
    bool Save();

    int FindSection(std::string_view name) const;
    bool SelectSection(std::string_view name);
    bool FirstSection();
    bool NextSection();
    // A copy of the selected section; an empty one when none is selected.
    OrvikIniSection GetSection() const;
    // Without the append flag, the first section of the same name takes over
    // the given name and body; otherwise (or when there is none) the section
    // is added at the end.
    void AddSection(const OrvikIniSection& section, bool append = false);

    // "" when the section or the key is missing.
    std::string GetValue(std::string_view section, std::string_view key) const;
    // false when there is no such section or the key/text holds CR or LF.
    bool SetValue(std::string_view section, std::string_view key, std::string_view text);

    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    const std::string& GetPath() const;

private:
    void ParseLines(std::string_view text);

    std::optional<std::string> m_path;
    int m_selected = -1;
    std::vector<OrvikIniSection> m_sections;
};

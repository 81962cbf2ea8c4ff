// The settings file read as text without losing a byte of it: a line that is
// UTF-8 is read as UTF-8, any other line as Windows-1252, and such a line is
// written back as the very bytes it came as. A file that is not text of this
// kind (UTF-16, binary) is not read at all, so that it is never rewritten
// from a wrong reading.
#pragma once

#include <wx/arrstr.h>
#include <wx/strconv.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The conversion the settings store reads and writes its file with. Lines
// are cut at CR and LF, as the store cuts them; a line whose text is one the
// file held in Windows-1252 is written as its original bytes, every other
// line as UTF-8. A UTF-8 byte-order mark at the start of the input is
// skipped.
//
// A line the framework's reader cannot take (one that stops it on an
// assertion: a key without a name, a group given a second time, and the
// lines of that group) reaches it as a comment of its own, which it keeps in
// place; written back, the comment is the line's own bytes again.
class OrvikSettingsConv : public wxMBConv {
public:
    using KeptLines = std::map<std::wstring, std::string>;

    OrvikSettingsConv() = default;
    explicit OrvikSettingsConv(std::shared_ptr<const KeptLines> kept) : m_kept(std::move(kept)) {}

    size_t ToWChar(wchar_t* dst, size_t dst_len, const char* src,
                   size_t src_len = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dst_len, const wchar_t* src,
                     size_t src_len = wxNO_LEN) const override;
    size_t GetMaxCharLen() const override { return 4; }
    wxMBConv* Clone() const override { return new OrvikSettingsConv(m_kept); }

private:
    std::shared_ptr<const KeptLines> m_kept;
};

// A line of the settings text that is not read, and why.
struct OrvikSettingsFault {
    std::size_t line = 0; // 1-based, lines counted as the framework counts them
    std::string reason;
};

// A value whose line is not UTF-8, as the store reads it: the file holds it
// as the Windows-1252 bytes of `value`.
struct OrvikLegacyValue {
    wxArrayString group; // the group's path, one name per level
    wxString key;
    wxString value;
};

struct OrvikSettingsText {
    // Why the bytes are not read as settings text ("it starts with a UTF-16
    // byte-order mark"); "" when they are.
    std::string refusal;
    // They start with a UTF-8 byte-order mark, which a rewrite keeps.
    bool bom = false;
    // Reads these bytes and writes their lines back unchanged.
    OrvikSettingsConv conv;
    // The lines the framework is not given, in order.
    std::vector<OrvikSettingsFault> faults;
    // The values read from lines in Windows-1252, the last for each key.
    std::vector<OrvikLegacyValue> legacy;
};

// How the bytes of a settings file are read.
OrvikSettingsText CheckSettingsText(std::string_view bytes);

// The bytes a value read from the store stands for when `legacy` (what
// CheckSettingsText found in its file) says its line is in Windows-1252
// (`group` and `key` as the store reads them, compared as it compares
// names); nullopt when it is UTF-8.
std::optional<std::string> LegacyBytesOf(const std::vector<OrvikLegacyValue>& legacy,
                                         const wxArrayString& group, const wxString& key,
                                         const wxString& value);

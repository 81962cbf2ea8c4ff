/*
 * Reads the NSIS API file and answers lookups on it. Load decodes the bytes as script text, keeps
 * the non-empty lines, and records the first word of each unindented line that holds a blank.
 * FindEntry locates an entry's first line by that word. GetCallTip joins the entry's first line
 * with the space-indented lines after it.
 */
#include "editor/api_file.h"

#include "editor/script_file.h"

#include <string>

#include <wx/filename.h>

namespace {

wxString DecodeText(std::string_view bytes)
{
    // The bytes go through the same decoding as script files, and the UTF-8 result becomes a
    // wxString.
    const std::string utf8 = DecodeScriptBytes(bytes).utf8;
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

} // namespace

bool OrvikApiFile::Load(const wxString& path, wxString* error)
{
    if (path.empty() || !wxFileName::Exists(path, wxFILE_EXISTS_ANY)) {
        if (error)
            *error = wxS("Could not find the Orvik API file.");
        return false;
    }
    // Only a regular file is read; a FIFO given as the path would block.
    std::string bytes;
    if (!ReadFileBytes(std::string(path.fn_str()), &bytes, nullptr)) {
        if (error)
            *error = wxS("Error opening API file.");
        return false;
    }

    const wxString text = DecodeText(bytes);
    wxArrayString lines;
    wxArrayString command_words;
    std::size_t start = 0;
    while (start < text.length()) {
        std::size_t end = text.find(wxS('\n'), start);
        const std::size_t next = end == wxString::npos ? text.length() : end + 1;
        if (end == wxString::npos)
            end = text.length();
        // A "\r" before "\n" is dropped, so CRLF files give the same lines. A "\r" at the very end
        // of the text, with no "\n" after it, is kept.
        if (end > start && text[end - 1] == wxS('\r') && end < text.length())
            --end;
        const wxString line = text.Mid(start, end - start);
        start = next;
        if (line.empty())
            continue;
        lines.Add(line);
        // Indented lines are continuations, and an unindented line without a blank has no syntax
        // after its name, so neither kind adds a command word.
        if (line[0] != wxS(' ') && line[0] != wxS('\t')) {
            const std::size_t blank = line.find(wxS(' '));
            if (blank != wxString::npos)
                command_words.Add(line.Left(blank));
        }
    }
    m_lines = std::move(lines);
    m_command_words = std::move(command_words);
    return true;
}

wxString OrvikApiFile::GetKeywords() const
{
    wxString keywords;
    for (const wxString& word : m_command_words)
        keywords << word << wxS(' ');
    return keywords;
}

int OrvikApiFile::FindEntry(const wxString& word) const
{
    if (word.empty())
        return -1;
    // The trailing blank keeps "Delete" from matching "DeleteINISec ...".
    const wxString prefix = word + wxS(' ');
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].StartsWith(prefix))
            return static_cast<int>(i);
    }
    return -1;
}

wxString OrvikApiFile::GetCallTip(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_lines.size())
        return wxString();
    wxString tip = m_lines[static_cast<std::size_t>(index)];
    for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_lines.size(); ++i) {
        const wxString& line = m_lines[i];
        // Only a leading space continues the tip; the first line without one ends it.
        if (!line.StartsWith(wxS(" ")))
            break;
        tip << wxS('\n');
        // The only break the tip adds inside a line; tips have always been
        // laid out this way.
        const std::size_t flag = line.find(wxS("MB_ICONEXCLAMATION"));
        // flag > 0 keeps a line that starts with the flag from getting an empty line in front of
        // it.
        if (flag != wxString::npos && flag > 0)
            tip << line.Left(flag) << wxS('\n') << line.Mid(flag);
        else
            tip << line;
    }
    return tip;
}

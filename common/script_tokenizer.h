// Splits one NSIS script line into words by the language's rules for blanks,
// quotes, "$\" escapes and comments. The program has no NSIS parser; this is
// all it knows about a line (first word for help and call tips, Function and
// Section for folding and the outline).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/string.h>

class OrvikScriptTokenizer {
public:
    // 0 on success, -2 when a quoted word lacks its closing quote, -1 when the
    // storing pass disagrees with the counting pass. On failure no words are
    // kept. The in-comment state carries over to the next line parsed.
    int Parse(const wxString& line, bool keep_escapes);

    int GetCount() const { return static_cast<int>(m_words.size()); }
    // "" when the number is out of range.
    wxString GetWord(int index) const;
    const std::vector<wxString>& GetWords() const { return m_words; }

    bool IsInComment() const { return m_in_comment; }
    void SetInComment(bool in_comment) { m_in_comment = in_comment; }

private:
    // One pass over the line; counts the words and, with words given, stores
    // them, but never more than limit.
    int ParseLine(const std::wstring& line, bool keep_escapes, std::size_t* count,
                  std::vector<wxString>* words, std::size_t limit);

    bool m_in_comment = false;
    std::vector<wxString> m_words;
};

// Word n (from 0) of the line, or "" when there is none or the line does not
// parse. A line starting with "!define" (any case, first column) keeps its
// escapes as written.
wxString GetNsisLineToken(const wxString& line, int n);

// A path of this machine as it stands between double quotes, so that
// makensis reads it back: a double quote as "$\"", a "$\" of the path before
// any quote as "$\$\", and "${" and "$%", which makensis would expand as a
// define or an environment variable, as "$${U+7B}" and "$${U+25}". A path
// ending in "$\" has no such form: no string can close after it.
wxString QuotedPathText(const wxString& path);

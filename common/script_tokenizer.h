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

// Plain text (a name, a title, a message) as NSIS syntax: every "$" doubled,
// so that no "$" of it starts a variable. A name goes into an NSIS path this
// way; NsisStringText then writes the path.
wxString NsisPlainText(const wxString& text);

// NSIS syntax (a path such as "$INSTDIR\my $$5 app", a message naming $0) as
// it stands between the given quotes, so that makensis reads back the
// variables as variables and everything else as typed: the quote as "$\"",
// a line break (CR LF, CR or LF) as "$\r$\n", and "$$" before "{" or "%",
// which makensis would still expand as a define or an environment variable,
// with the brace or percent sign written as "${U+7B}" or "${U+25}". A
// !define value or a macro argument is read once more where it is used:
// in_define writes those two one level deeper ("${U+24}{U+7B}"). A "$\"
// typed before a quote is the user's escape and stays. A text ending in
// "$\" has no such form (NsisStringCloses).
wxString NsisStringText(const wxString& script_text, bool in_define = false,
                        wxUniChar quote = '"');

// false when no quoted string can close after the text: it ends in "$\",
// which makensis reads as an escaped closing quote.
bool NsisStringCloses(const wxString& script_text);

// A path of this machine as it stands between double quotes, so that
// makensis reads it back: a double quote as "$\"", a "$\" of the path before
// any quote as "$\$\", and "${" and "$%", which makensis would expand as a
// define or an environment variable, as "$${U+7B}" and "$${U+25}". A path
// ending in "$\" has no such form: no string can close after it.
wxString QuotedPathText(const wxString& path);

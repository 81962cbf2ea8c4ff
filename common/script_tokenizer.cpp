/*
 * Splits NSIS script lines into words and writes text back into NSIS string syntax. Parse runs
 * ParseLine twice: the first pass counts the words, and the second stores exactly that many.
 * Between the passes the block-comment flag is rewound, so both passes see the same start state;
 * that flag is the only state carried from one line to the next. GetNsisLineToken uses a fresh
 * tokenizer for one-off lookups. QuotedPathText, NsisPlainText and NsisStringText go the other
 * way, each walking the text once and copying whatever needs no escaping.
 */
#include "common/script_tokenizer.h"

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

bool IsQuote(wchar_t c)
{
    return c == L'"' || c == L'\'' || c == L'`';
}

// "$\" before any of the three quotes.
bool IsEscapeAt(const std::wstring& line, std::size_t pos)
{
    // All three characters must lie inside the line, so a "$\" in the last two columns is no
    // escape; ParseLine then copies it as two ordinary characters.
    return pos + 2 < line.size() && line[pos] == L'$' && line[pos + 1] == L'\\' &&
           IsQuote(line[pos + 2]);
}

} // namespace

wxString OrvikScriptTokenizer::GetWord(int index) const
{
    if (index < 0 || index >= GetCount())
        return wxString();
    return m_words[static_cast<std::size_t>(index)];
}

int OrvikScriptTokenizer::Parse(const wxString& line, bool keep_escapes)
{
    // Cleared first so that every failure return below leaves no words.
    m_words.clear();
    const std::wstring text = line.ToStdWstring();
    const bool was_in_comment = m_in_comment;

    std::size_t count = 0;
    const int status = ParseLine(text, keep_escapes, &count, nullptr, 0);
    // An empty or comment-only line returns 0 with no words, and m_in_comment already holds the
    // line's end state.
    if (status != 0 || count == 0)
        return status;

    // The counting pass moved the flag to the line's end; rewinding it lets the storing pass start
    // where the counting pass did and end in the same state.
    m_in_comment = was_in_comment;
    std::vector<wxString> words;
    words.reserve(count);
    std::size_t stored = 0;
    // The limit makes a storing pass that finds more words than were counted fail with -1 instead
    // of growing the vector.
    if (ParseLine(text, keep_escapes, &stored, &words, count) != 0 || stored != count)
        return -1;
    m_words = std::move(words);
    return 0;
}

int OrvikScriptTokenizer::ParseLine(const std::wstring& line, bool keep_escapes, std::size_t* count,
                                    std::vector<wxString>* words, std::size_t limit)
{
    *count = 0;
    std::size_t pos = 0;
    const std::size_t end = line.size();
    for (;;) {
        if (m_in_comment) {
            const std::size_t close = line.find(L"*/", pos);
            if (close == std::wstring::npos)
                return 0;
            pos = close + 2;
            m_in_comment = false;
        }
        while (pos < end && IsBlank(line[pos]))
            ++pos;
        if (pos >= end)
            return 0;

        const wchar_t first = line[pos];
        if (first == L';' || first == L'#')
            return 0;
        if (first == L'/' && pos + 1 < end && line[pos + 1] == L'*') {
            // The words before the comment stay; counting goes on after "*/".
            m_in_comment = true;
            pos += 2;
            continue;
        }

        const bool quoted = IsQuote(first);
        if (quoted)
            ++pos;
        std::wstring word;
        while (pos < end) {
            // Example: the quoted text "a$\"b" gives the word a"b, or a$\"b with keep_escapes; an
            // escape never ends the word, even inside a quote of the same kind.
            if (IsEscapeAt(line, pos)) {
                if (keep_escapes)
                    word.append(line, pos, 3);
                else
                    word += line[pos + 2];
                pos += 3;
                continue;
            }
            const wchar_t c = line[pos];
            // A quoted word ends only at its own kind of quote, so blanks and other quotes stay
            // inside it, and an empty pair of quotes gives an empty word.
            if (quoted ? c == first : IsBlank(c))
                break;
            word += c;
            ++pos;
        }

        // Counted before the -2 check below, so an unclosed quote still counts its word.
        ++*count;
        if (words) {
            if (words->size() >= limit)
                return -1;
            words->push_back(wxString(word));
        }

        if (quoted) {
            if (pos >= end)
                return -2;
            // Text right after the closing quote starts the next word.
            ++pos;
        }
    }
}

wxString GetNsisLineToken(const wxString& line, int n)
{
    wxString text = line;
    // Only trailing whitespace goes, so "!define" must start in the first column for escapes to be
    // kept.
    text.Trim(true);
    const bool keep_escapes = text.Left(7).IsSameAs(wxS("!define"), false);
    OrvikScriptTokenizer tokenizer;
    // A line that fails to parse gives "" for every n, as a missing word does.
    if (tokenizer.Parse(text, keep_escapes) != 0)
        return wxString();
    return tokenizer.GetWord(n);
}

wxString QuotedPathText(const wxString& path)
{
    const std::wstring text = path.ToStdWstring();
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Example: a$\'b becomes a$\$\'b; the quote after the escape is copied as it is and
        // skipped along with the escape.
        if (IsEscapeAt(text, i)) {
            out += L"$\\$\\";
            out += text[i + 2];
            i += 2;
        } else if (text[i] == L'"') {
            out += L"$\\\"";
        } else if (text[i] == L'$' && i + 1 < text.size() && text[i + 1] == L'{') {
            // Example: ${X} becomes $${U+7B}X}; only the "$" and the brace are consumed, and the
            // rest is copied.
            out += L"$${U+7B}";
            ++i;
        } else if (text[i] == L'$' && i + 1 < text.size() && text[i + 1] == L'%') {
            out += L"$${U+25}";
            ++i;
        } else {
            out += text[i];
        }
    }
    return wxString(out);
}

wxString NsisPlainText(const wxString& text)
{
    wxString out = text;
    // Example: "Cost $5" becomes "Cost $$5", and an existing "$$" becomes "$$$$".
    out.Replace("$", "$$");
    return out;
}

wxString NsisStringText(const wxString& script_text, bool in_define, wxUniChar quote)
{
    const std::wstring text = script_text.ToStdWstring();
    // Only the chosen quote kind is escaped; the other two kinds pass through as typed.
    const wchar_t own_quote = static_cast<wchar_t>(quote.GetValue());
    // "${U+7B}" gives the brace once the line is read; a define's value is
    // read twice, and "${U+24}" gives the "$" of "${U+7B}" the first time.
    const std::wstring code_start = in_define ? L"${U+24}{U+" : L"${U+";
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        // A "$$" pair is consumed whole, so its second "$" never starts an escape; example: "$${"
        // gives "$$${U+7B}", or "$$${U+24}{U+7B}" with in_define.
        if (c == L'$' && i + 1 < text.size() && text[i + 1] == L'$') {
            out += L"$$";
            ++i;
            if (i + 1 < text.size() && (text[i + 1] == L'{' || text[i + 1] == L'%')) {
                out += code_start;
                out += text[i + 1] == L'{' ? L"7B}" : L"25}";
                ++i;
            }
        } else if (c == L'$' && i + 2 < text.size() && text[i + 1] == L'\\' &&
                   text[i + 2] != L'\r' && text[i + 2] != L'\n') {
            // The user's own escape ("$\r", "$\"") stays as typed.
            out.append(text, i, 3);
            i += 2;
        } else if (c == own_quote) {
            out += L"$\\";
            out += c;
        } else if (c == L'\r' || c == L'\n') {
            // CR LF is consumed as one break and gives one "$\r$\n"; a lone CR or LF also gives
            // one.
            out += L"$\\r$\\n";
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            out += c;
        }
    }
    return wxString(out);
}

bool NsisStringCloses(const wxString& script_text)
{
    // Only the final two characters are checked.
    return !script_text.EndsWith("$\\");
}

/*
 * Keeps INI text as sections whose bodies are raw lines, and edits it by matching "key=" at line
 * starts. OrvikIniFile splits text into sections after turning CR LF into LF, keeps a selection
 * index for walking sections, and writes all of them back through WriteFileAtomically.
 * OrvikIniSection finds, sets and removes keys in its body and walks its "=" lines with a cursor,
 * keeping the current key and value for GetKey and GetValue. Lookups and edits touch only the
 * first matching line. GetSection hands out a copy, so changes to it reach the file only through
 * AddSection.
 */
#include "common/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/unique_fd.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Lets the getters return a reference even when their field is unset.
const std::string kEmpty;

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Start of the first line that begins with exactly the key and "=".
std::size_t FindKeyLine(std::string_view body, std::string_view key)
{
    std::size_t line = 0;
    while (line < body.size()) {
        const std::string_view rest = body.substr(line);
        // The size test leaves room for the "=": for key "a", "a=1" matches, but "ab=1" and a last
        // line "a" do not.
        if (rest.size() > key.size() && rest.starts_with(key) && rest[key.size()] == '=')
            return line;
        const std::size_t newline = body.find('\n', line);
        if (newline == std::string_view::npos)
            break;
        line = newline + 1;
    }
    return std::string_view::npos;
}

// End of the line's text, before its newline.
std::size_t LineEnd(std::string_view body, std::size_t from)
{
    const std::size_t newline = body.find('\n', from);
    return newline == std::string_view::npos ? body.size() : newline;
}

// Start of the next line, after the newline.
std::size_t NextLine(std::string_view body, std::size_t from)
{
    const std::size_t newline = body.find('\n', from);
    return newline == std::string_view::npos ? body.size() : newline + 1;
}

// Files written on Windows carry CR LF; a lone CR is data and stays.
std::string NormaliseLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair goes: "a\r\nb\rc" becomes "a\nb\rc".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Read access only: the installed keyword file is read-only.
    OrvikUniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    bytes.clear();
    return ReadToEnd(fd.get(), bytes) == 0;
}

} // namespace

OrvikIniSection::OrvikIniSection(std::optional<std::string> name, std::optional<std::string> body)
    : m_name(std::move(name)), m_body(std::move(body))
{
}

OrvikIniSection::OrvikIniSection(const OrvikIniSection& other)
    : m_name(other.m_name), m_body(other.m_body)
{
}

OrvikIniSection::OrvikIniSection(OrvikIniSection&& other) noexcept
    : m_name(std::move(other.m_name)), m_body(std::move(other.m_body))
{
}

OrvikIniSection& OrvikIniSection::operator=(const OrvikIniSection& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_body = other.m_body;
        // The old key, value and cursor belong to the replaced body, so the walk is cleared.
        ClearWalk();
    }
    return *this;
}

OrvikIniSection& OrvikIniSection::operator=(OrvikIniSection&& other) noexcept
{
    if (this != &other) {
        m_name = std::move(other.m_name);
        m_body = std::move(other.m_body);
        ClearWalk();
    }
    return *this;
}

void OrvikIniSection::ClearWalk()
{
    m_key.reset();
    m_value.reset();
    m_cursor.reset();
}

void OrvikIniSection::SetName(std::optional<std::string> name)
{
    m_name = std::move(name);
}

void OrvikIniSection::SetBody(std::optional<std::string> body)
{
    m_body = std::move(body);
}

void OrvikIniSection::AppendBody(std::string_view text)
{
    if (m_body)
        m_body->append(text);
    else
        m_body.emplace(text);
}

const std::string& OrvikIniSection::GetName() const
{
    return m_name ? *m_name : kEmpty;
}

const std::string& OrvikIniSection::GetBody() const
{
    return m_body ? *m_body : kEmpty;
}

const std::string& OrvikIniSection::GetKey() const
{
    return m_key ? *m_key : kEmpty;
}

const std::string& OrvikIniSection::GetValue() const
{
    return m_value ? *m_value : kEmpty;
}

int OrvikIniSection::GetIntValue() const
{
    const std::string& value = GetValue();
    std::size_t i = 0;
    // Skips the C locale's whitespace: space, and tab through carriage return.
    while (i < value.size() && (value[i] == ' ' || (value[i] >= '\t' && value[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // The negative limit is one larger: "-2147483648" reaches 2147483648 and negates to INT_MIN,
    // while "99999999999" stops at INT_MAX. Capping at each digit keeps number * 10 within long
    // long.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > limit)
            number = limit;
    }
    return static_cast<int>(negative ? -number : number);
}

bool OrvikIniSection::FindKey(std::string_view key)
{
    // A miss clears the previous key and value, so GetKey and GetValue then give "".
    m_key.reset();
    m_value.reset();
    const std::string& body = GetBody();
    const std::size_t line = FindKeyLine(body, key);
    if (line == std::string::npos)
        return false;
    // The value starts past the key and its "=": for key "w" on the line "w=40", two characters
    // in, giving "40".
    const std::size_t value = line + key.size() + 1;
    m_key.emplace(key);
    m_value.emplace(body.substr(value, LineEnd(body, value) - value));
    return true;
}

bool OrvikIniSection::SetValue(std::string_view key, std::string_view text)
{
    if (HasLineBreak(key) || HasLineBreak(text))
        return false;
    std::string line;
    line.reserve(key.size() + text.size() + 2);
    line.append(key).append("=").append(text).append("\n");

    // An unset body is created here, so a bare named section can take keys.
    std::string& body = m_body ? *m_body : m_body.emplace();
    const std::size_t start = FindKeyLine(body, key);
    if (start != std::string::npos) {
        // The whole line, newline included, is replaced; a matched last line without a newline
        // gains one.
        body.replace(start, NextLine(body, start) - start, line);
        return true;
    }
    // A last line without its newline must not swallow the new key.
    if (!body.empty() && body.back() != '\n')
        body += '\n';
    body += line;
    return true;
}

bool OrvikIniSection::SetValue(std::string_view key, int value)
{
    return SetValue(key, std::to_string(value));
}

bool OrvikIniSection::RemoveKey(std::string_view key)
{
    if (!m_body)
        return false;
    const std::size_t start = FindKeyLine(*m_body, key);
    if (start == std::string::npos)
        return false;
    // Only the first line for the key goes; a duplicate stays and is found by the next lookup.
    m_body->erase(start, NextLine(*m_body, start) - start);
    return true;
}

bool OrvikIniSection::FirstKey()
{
    m_cursor = 0;
    return NextKey();
}

bool OrvikIniSection::NextKey()
{
    const std::string& body = GetBody();
    // The body may have shrunk under the cursor since the last step.
    if (!m_cursor || *m_cursor > body.size()) {
        m_cursor.reset();
        return false;
    }
    // Searching from the cursor skips lines without "=", since find runs on into later lines.
    const std::size_t equals = body.find('=', *m_cursor);
    if (equals == std::string::npos) {
        m_cursor.reset();
        return false;
    }
    const std::size_t before = body.rfind('\n', equals);
    // Example: in "a=1\nb=2" with the cursor at 3, the newline after "a=1", "=" is at 5 and the
    // line starts at 4, so the key is "b" and the value "2".
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    const std::size_t end = LineEnd(body, equals);
    m_key.emplace(body, start, equals - start);
    m_value.emplace(body, equals + 1, end - equals - 1);
    if (end < body.size())
        m_cursor = end;
    else
        m_cursor.reset();
    return true;
}

OrvikIniFile::OrvikIniFile(const std::string& path)
{
    Load(path);
}

bool OrvikIniFile::Load(const std::string& path)
{
    // The path is taken before reading, so a failed load still lets Save create the file.
    m_path = path;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    ParseLines(NormaliseLineEnds(bytes));
    return true;
}

bool OrvikIniFile::Parse(std::string_view text)
{
    ParseLines(NormaliseLineEnds(text));
    return true;
}

void OrvikIniFile::ParseLines(std::string_view text)
{
    // Lines before the first header collect in a section with no name.
    std::optional<OrvikIniSection> current;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t next = NextLine(text, pos);
        const std::string_view line = text.substr(pos, next - pos);
        pos = next;
        // The line is never empty here, since pos is below the size and next lies past it.
        if (line.front() == '[') {
            // A "[" line without "]" is no header and stays body text.
            const std::size_t close = line.find(']', 1);
            if (close != std::string_view::npos) {
                // Whatever follows the "]" is dropped, as it always was.
                if (current)
                    m_sections.push_back(std::move(*current));
                // The name is the text between "[" and the first "]"; the body stays unset until a
                // line arrives.
                current.emplace(std::string(line.substr(1, close - 1)), std::nullopt);
                continue;
            }
        }
        if (!current)
            current.emplace();
        // Each line keeps its newline, so the bodies join back into the parsed text.
        current->AppendBody(line);
    }
    // Only a header pushes the section before it, so the last one is added here.
    if (current && (!current->GetName().empty() || !current->GetBody().empty()))
        m_sections.push_back(std::move(*current));
}

bool OrvikIniFile::SaveAs(const std::string& path, std::string* error)
{
    m_path = path;
    std::string bytes;
    for (const OrvikIniSection& section : m_sections) {
        // An unnamed section is written as bare lines, so text before the first header returns to
        // the top.
        if (!section.GetName().empty())
            bytes.append("[").append(section.GetName()).append("]\n");
        bytes.append(section.GetBody());
    }
    return WriteFileAtomically(path, bytes, error);
}

bool OrvikIniFile::Save()
{
    return m_path && SaveAs(*m_path);
}

int OrvikIniFile::FindSection(std::string_view name) const
{
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        // With duplicate names, the first section wins.
        if (m_sections[i].GetName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

bool OrvikIniFile::SelectSection(std::string_view name)
{
    m_selected = FindSection(name);
    return m_selected >= 0;
}

bool OrvikIniFile::FirstSection()
{
    m_selected = m_sections.empty() ? -1 : 0;
    return m_selected >= 0;
}

bool OrvikIniFile::NextSection()
{
    // From no selection (-1) the step lands on the first section; past the last the selection
    // returns to -1.
    ++m_selected;
    if (m_selected >= GetSectionCount())
        m_selected = -1;
    return m_selected >= 0;
}

OrvikIniSection OrvikIniFile::GetSection() const
{
    if (m_selected < 0 || m_selected >= GetSectionCount())
        return OrvikIniSection();
    return m_sections[static_cast<std::size_t>(m_selected)];
}

void OrvikIniFile::AddSection(const OrvikIniSection& section, bool append)
{
    if (!append) {
        const int index = FindSection(section.GetName());
        if (index >= 0) {
            // Replaced in place, so the section keeps its position in the file.
            m_sections[static_cast<std::size_t>(index)] = section;
            return;
        }
    }
    m_sections.push_back(section);
}

std::string OrvikIniFile::GetValue(std::string_view section, std::string_view key) const
{
    const int index = FindSection(section);
    if (index < 0)
        return std::string();
    const std::string& body = m_sections[static_cast<std::size_t>(index)].GetBody();
    // Reads straight from the body, leaving the section's key walk and current key untouched.
    const std::size_t line = FindKeyLine(body, key);
    if (line == std::string::npos)
        return std::string();
    const std::size_t value = line + key.size() + 1;
    return body.substr(value, LineEnd(body, value) - value);
}

bool OrvikIniFile::SetValue(std::string_view section, std::string_view key, std::string_view text)
{
    const int index = FindSection(section);
    // Edits the stored section itself, unlike changes to a copy from GetSection.
    return index >= 0 && m_sections[static_cast<std::size_t>(index)].SetValue(key, text);
}

const std::string& OrvikIniFile::GetPath() const
{
    return m_path ? *m_path : kEmpty;
}

/*
 * Reads a tab-separated table that maps command names to help pages and anchors, and turns a
 * looked-up command into the page to open. Load reads the whole file as bytes and hands them to
 * Parse, which keeps well-formed lines keyed by the ASCII-lowered command. Find lowers the same
 * way, and HelpAddressFor falls back to the main help file when the page beside it is not a
 * regular file.
 */
#include "editor/help_table.h"

#include "common/string_utils.h"
#include "platform/folders.h"
#include "platform/paths.h"

#include <wx/ffile.h>
#include <wx/filename.h>

OrvikHelpTable OrvikHelpTable::Parse(const std::string& text)
{
    OrvikHelpTable table;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // A CR is stripped so that CR LF files parse like LF ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t first_tab = line.find('\t');
        const size_t second_tab =
            first_tab == std::string::npos ? std::string::npos : line.find('\t', first_tab + 1);
        // A kept line has exactly three fields split by two tabs, none of them empty. A line with
        // an empty field or a fourth field is dropped.
        if (first_tab == 0 || second_tab == std::string::npos || second_tab == first_tab + 1 ||
            second_tab + 1 == line.size() || line.find('\t', second_tab + 1) != std::string::npos)
            continue;
        const wxString command = wxString::FromUTF8(line.substr(0, first_tab));
        OrvikHelpTopic topic{
            wxString::FromUTF8(line.substr(first_tab + 1, second_tab - first_tab - 1)),
            wxString::FromUTF8(line.substr(second_tab + 1))};
        // A page is a file name beside the reference, never a path.
        if (topic.page.Contains("/") || topic.page == "." || topic.page == "..")
            continue;
        table.m_topics.emplace(AsciiLower(command), std::move(topic));
    }
    return table;
}

OrvikHelpTable OrvikHelpTable::Load(const wxString& path)
{
    wxFFile file;
    // A missing or non-regular file gives an empty table, so each later lookup falls back to the
    // main help file.
    if (!IsRegularFile(path) || !file.Open(path, "rb"))
        return OrvikHelpTable();
    std::string text;
    char buffer[4096];
    size_t read = 0;
    while ((read = file.Read(buffer, sizeof buffer)) > 0)
        text.append(buffer, read);
    return Parse(text);
}

std::optional<OrvikHelpTopic> OrvikHelpTable::Find(const wxString& command) const
{
    const auto found = m_topics.find(AsciiLower(command));
    if (found == m_topics.end())
        return std::nullopt;
    return found->second;
}

wxString HelpTablePath()
{
    return JoinPath(InstallFolder(), "nsis_help.tsv");
}

OrvikHelpAddress HelpAddressFor(const wxString& help_file, const wxString& topic,
                                const OrvikHelpTable& table)
{
    // An empty topic skips the lookup and gives the help file with no anchor.
    const std::optional<OrvikHelpTopic> found = topic.empty() ? std::nullopt : table.Find(topic);
    if (!found)
        return {help_file, wxString()};
    // The page is looked for in the help file's folder. When it is not a regular file there, its
    // anchor is still passed with the main help file.
    const wxString page = JoinPath(wxFileName(help_file).GetPath(), found->page);
    if (IsRegularFile(page))
        return {page, found->anchor};
    return {help_file, found->anchor};
}

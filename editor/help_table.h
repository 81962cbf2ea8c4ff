// Where the NSIS documentation describes a command: its page and the anchor
// in it, read from the help table among the data files (made from the
// documentation by scripts/make_nsis_help.py). The anchors follow no rule
// that could be derived from the command's name.
#pragma once

#include <wx/string.h>

#include <map>
#include <optional>
#include <string>

struct OrvikHelpTopic {
    wxString page;   // a file name beside the reference, "Chapter4.html"
    wxString anchor; // "ssection"
};

class OrvikHelpTable {
public:
    // Lines of command, page and anchor separated by tabs; "#" starts a
    // comment line. Malformed lines are skipped.
    static OrvikHelpTable Parse(const std::string& text);
    // The table in the file; an empty table when it cannot be read.
    static OrvikHelpTable Load(const wxString& path);

    // NSIS ignores the case of command names (ASCII only, whatever the
    // locale).
    std::optional<OrvikHelpTopic> Find(const wxString& command) const;
    size_t size() const { return m_topics.size(); }

private:
    std::map<wxString, OrvikHelpTopic> m_topics; // by ASCII-lowered name
};

// The table shipped with the program's data files.
wxString HelpTablePath();

struct OrvikHelpAddress {
    wxString file;
    wxString anchor; // "" for the top of the file
};

// What to open for a topic, given the HTML help file of the preferences (the
// command reference). A command of the table opens its page in the help
// file's folder at its anchor; when that page is not there the help file is
// taken as the whole manual in one page, which keeps the same anchors. An
// empty topic, or one the table does not know, opens the help file itself,
// whose head is the reference's index.
OrvikHelpAddress HelpAddressFor(const wxString& help_file, const wxString& topic,
                                const OrvikHelpTable& table);

#include "wizard/target_names.h"

#include <wx/arrstr.h>

namespace {

bool IsForbidden(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return v < 0x20 || v == 0x7F || wxString("*?\"<>|:").Find(c) != wxNOT_FOUND;
}

bool IsAsciiLetter(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
}

bool IsDrive(const wxString& part)
{
    return part.length() == 2 && IsAsciiLetter(part[0]) && part[1] == ':';
}

// $INSTDIR, $PROGRAMFILES64, ${NSISDIR}: not "$$", a literal dollar sign.
bool IsFolderVariable(const wxString& part)
{
    return part.length() >= 2 && part[0] == '$' && (IsAsciiLetter(part[1]) || part[1] == '{');
}

} // namespace

wxUniChar FindForbiddenNameChar(const wxString& name)
{
    for (wxUniChar c : name)
        if (IsForbidden(c))
            return c;
    return wxUniChar(0);
}

wxUniChar FindForbiddenPathChar(const wxString& path)
{
    const wxArrayString parts = wxSplit(path, '\\', '\0');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i == 0 && IsDrive(parts[i]))
            continue;
        const wxUniChar c = FindForbiddenNameChar(parts[i]);
        if (c != 0)
            return c;
    }
    return wxUniChar(0);
}

wxString DescribeNameChar(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    if (v < 0x20 || v == 0x7F)
        return wxString::Format("a control character (U+%04X)", static_cast<unsigned>(v));
    return wxString::Format("the character '%s'", wxString(c));
}

wxString ForbiddenCharMessage(const wxString& field, wxUniChar c)
{
    return wxString::Format("The %s may not hold %s: Windows does not allow it in file and "
                            "folder names.",
                            field, DescribeNameChar(c));
}

wxString NormalizeOutpath(const wxString& typed, wxString* problem)
{
    wxString path = typed;
    path.Trim(true).Trim(false);
    path.Replace("/", "\\");
    while (path.Replace("\\\\", "\\"))
        continue;
    wxString reason;
    const wxString first = path.BeforeFirst('\\');
    if (path.empty()) {
        reason = "Please enter an Outpath, the folder the files are installed into, such as "
                 "$INSTDIR.";
    } else if (!IsFolderVariable(first) && !IsDrive(first)) {
        reason = wxString::Format("The Outpath '%s' is not a folder of the machine the installer "
                                  "runs on.\n\nStart it with an NSIS folder such as $INSTDIR, or "
                                  "with a drive such as C:\\.",
                                  path);
    } else if (const wxUniChar c = FindForbiddenPathChar(path); c != 0) {
        reason = ForbiddenCharMessage("Outpath", c);
    }
    if (!reason.empty()) {
        if (problem)
            *problem = reason;
        return wxString();
    }
    return path.EndsWith("\\") ? path : path + "\\";
}

bool IsUninstallerSectionTitle(const wxString& title)
{
    wxString name = title;
    if (name.StartsWith("-"))
        name.Remove(0, 1);
    if (name.StartsWith("!"))
        name.Remove(0, 1);
    return name.Lower().StartsWith("un.") || name.CmpNoCase("uninstall") == 0;
}

wxString UninstallerTitleMessage(const wxString& field, const wxString& title)
{
    return wxString::Format("The %s '%s' would make its component section a part of the "
                            "uninstaller, whose files are never installed: makensis takes a "
                            "section whose title starts with \"un.\", or is \"Uninstall\", for "
                            "one.\n\nChoose another %s.",
                            field, title, field);
}

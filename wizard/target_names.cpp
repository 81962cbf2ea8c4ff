/*
 * Checks the names and folders the wizard writes for the Windows machine the installer runs on,
 * and builds the messages that refuse them. FindForbiddenNameChar and IsForbidden test characters,
 * and NameRuleMessage adds the rules on trailing blanks, trailing dots and device names.
 * WindowsNameMessage adds the UTF-16 length limit, and LinkNameMessage and PathNamesMessage apply
 * these rules to each backslash-separated part. NormalizeOutpath cleans up a typed folder before
 * it checks that its first part is a folder variable or a drive. The functions share no state and
 * depend only on their arguments.
 */
#include "wizard/target_names.h"

#include "common/script_tokenizer.h"

#include <wx/arrstr.h>
#include <wx/filename.h>

namespace {

bool IsForbidden(wxUniChar c)
{
    // Code points below 0x20 and 0x7F are control characters, and the listed punctuation is
    // refused as well, so ':' in "a:b" is forbidden; a leading drive is let through separately by
    // FindForbiddenPathChar.
    const wxUniChar::value_type v = c.GetValue();
    return v < 0x20 || v == 0x7F || wxString("*?\"<>|:/\\").Find(c) != wxNOT_FOUND;
}

bool IsAsciiLetter(wxUniChar c)
{
    const wxUniChar::value_type v = c.GetValue();
    return (v >= 'A' && v <= 'Z') || (v >= 'a' && v <= 'z');
}

bool IsDrive(const wxString& part)
{
    // Only an ASCII letter and a colon count as a drive: "C:" and "d:" do, while "C:x" and "1:" do
    // not.
    return part.length() == 2 && IsAsciiLetter(part[0]) && part[1] == ':';
}

// $INSTDIR, $PROGRAMFILES64, ${NSISDIR}: not "$$", a literal dollar sign.
bool IsFolderVariable(const wxString& part)
{
    // "$$x" fails because its second character is '$', and a lone "$" fails on length.
    return part.length() >= 2 && part[0] == '$' && (IsAsciiLetter(part[1]) || part[1] == '{');
}

// Windows keeps these for devices, also with an extension ("nul.txt").
bool IsDeviceName(const wxString& name)
{
    // Only the text before the first dot counts, so "nul.txt" gives "nul" and "com1.tar.gz" gives
    // "com1"; trailing blanks are trimmed and the case is raised, so "Con .txt" still matches CON.
    wxString base = name.BeforeFirst('.');
    base.Trim(true);
    base.MakeUpper();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    // The fourth character must be 1 to 9, so "COM0" passes, and "COM10" passes because it is five
    // characters long.
    return base.length() == 4 && (base.StartsWith("COM") || base.StartsWith("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

std::size_t Utf16Length(const wxString& text)
{
    std::size_t length = 0;
    // A character above U+FFFF takes a surrogate pair in UTF-16 and so counts 2 toward the Windows
    // limit.
    for (wxUniChar c : text)
        length += c.GetValue() > 0xFFFF ? 2 : 1;
    return length;
}

// The rules of a name but its length.
wxString NameRuleMessage(const wxString& field, const wxString& name)
{
    // The checks run in order and the first failure is returned, so a name with both a '*' and a
    // trailing dot reports the '*'.
    if (const wxUniChar c = FindForbiddenNameChar(name); c != 0)
        return ForbiddenCharMessage(field, c);
    // Only the last character is tested: "readme." and "app " are refused, while " app" passes.
    if (name.EndsWith(" ") || name.EndsWith("."))
        return wxString::Format("The %s may not end in a blank or a dot: Windows does not allow "
                                "it in file and folder names.",
                                field);
    if (IsDeviceName(name))
        return wxString::Format("The %s may not be '%s': Windows keeps CON, PRN, AUX, NUL, COM1 "
                                "to COM9 and LPT1 to LPT9, with any extension, for devices.",
                                field, name);
    return wxString();
}

} // namespace

wxString WindowsNameMessage(const wxString& field, const wxString& name)
{
    const wxString problem = NameRuleMessage(field, name);
    // The length is checked only after every rule passes, so a rule message wins over the length
    // message; a name of exactly 255 UTF-16 units is accepted.
    if (!problem.empty() || Utf16Length(name) <= kMaxWindowsNameLength)
        return problem;
    return wxString::Format("The %s may not be longer than %zu characters: Windows does not allow "
                            "longer file and folder names.",
                            field, kMaxWindowsNameLength);
}

wxString LinkNameMessage(const wxString& field, const wxString& name)
{
    wxString path = name;
    // Both separators are accepted: "Tools/Setup" and "Tools\Setup" both split into "Tools" and
    // "Setup", and the escape character '\0' turns escaping off.
    path.Replace("/", "\\");
    const wxArrayString parts = wxSplit(path, '\\', '\0');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A doubled separator or a leading or trailing one leaves an empty part, as in
        // "Tools//Setup", which is refused here.
        if (parts[i].empty())
            return wxString::Format("The %s '%s' has an empty folder name: '/' and '\\' "
                                    "separate folders from the name.",
                                    field, name);
        // The link's own name is followed by ".lnk": a blank or a dot before
        // it is no end of the file name.
        const wxString file_name = i + 1 == parts.size() ? parts[i] + ".lnk" : parts[i];
        if (const wxString problem = WindowsNameMessage(field, file_name); !problem.empty())
            return problem;
    }
    return wxString();
}

wxString FindFieldTextProblem(const wxString& field, const wxString& text)
{
    if (text.find_first_of("\r\n") != wxString::npos)
        return wxString::Format("The %s must be on one line.\n\nRemove the line break to "
                                "continue.",
                                field);
    // This limit counts wxString characters, not UTF-16 units as the name length does.
    if (text.length() > kMaxScriptText)
        return wxString::Format("The %s may hold at most %zu characters, as many as an installer "
                                "keeps in one text.",
                                field, kMaxScriptText);
    if (!NsisStringCloses(text))
        return wxString::Format("The %s may not end in \"$\\\": makensis would read it as an "
                                "escaped closing quote.",
                                field);
    return wxString();
}

wxString TextLimitNote(std::size_t limit)
{
    return wxString::Format("At most %zu characters, on one line.", limit);
}

wxString PathNamesMessage(const wxString& field, const wxString& path)
{
    // The whole path is scanned for forbidden characters before any name rule is applied.
    if (const wxUniChar c = FindForbiddenPathChar(path); c != 0)
        return ForbiddenCharMessage(field, c);
    const wxArrayString parts = wxSplit(path, '\\', '\0');
    // Part 0 is skipped because it holds the folder variable or drive, which is NSIS syntax; empty
    // parts, such as the one after the closing backslash of "C:\", are also skipped.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i].empty() || parts[i] == "." || parts[i] == "..")
            continue;
        if (const wxString problem = NameRuleMessage(field, parts[i]); !problem.empty())
            return problem;
    }
    return wxString();
}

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
        // Only the first part may be a drive, so "C:\a:b" is refused for the ':' in its second
        // part.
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
    // Control characters are named by their code, so a tab reads as "U+0009", since they cannot be
    // shown between quotes.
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
    // Blanks are trimmed at both ends and slashes become backslashes. Replace swaps
    // non-overlapping pairs and returns how many it replaced, so three backslashes become two on
    // the first pass and one on the second, and the loop stops at zero.
    path.Trim(true).Trim(false);
    path.Replace("/", "\\");
    while (path.Replace("\\\\", "\\"))
        continue;
    wxString reason;
    // The first part is the text before the first backslash, or the whole path when there is none,
    // as in "$INSTDIR".
    const wxString first = path.BeforeFirst('\\');
    if (path.empty()) {
        reason = "Please enter an Outpath, the folder the files are installed into, such as "
                 "$INSTDIR.";
    } else if (!IsFolderVariable(first) && !IsDrive(first)) {
        reason = wxString::Format("The Outpath '%s' is not a folder of the machine the installer "
                                  "runs on.\n\nStart it with an NSIS folder such as $INSTDIR, or "
                                  "with a drive such as C:\\.",
                                  path);
    } else {
        reason = PathNamesMessage("Outpath", path);
    }
    if (!reason.empty()) {
        // problem may be null; either way, a refused path returns "".
        if (problem)
            *problem = reason;
        return wxString();
    }
    // "$INSTDIR" becomes "$INSTDIR\" and "C:" becomes "C:\", while "C:\App\" stays unchanged.
    return path.EndsWith("\\") ? path : path + "\\";
}

bool IsUninstallerSectionTitle(const wxString& title)
{
    wxString name = title;
    // At most one '-' and then one '!' are removed, in that order: "-!un.Main" becomes "un.Main"
    // and is matched, while "!-un.Main" becomes "-un.Main" and is not.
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

wxString MakeShortcutLink(const wxString& folder, const wxString& name)
{
    // "Tools/Setup" is the link Setup in the folder Tools, as Windows reads it.
    wxString path = NsisPlainText(name);
    path.Replace("/", "\\");
    // wxPATH_WIN makes backslashes the separators on every host, so the extension is taken from
    // the last name only.
    wxFileName link(folder + "\\" + path, wxPATH_WIN);
    // The extension is compared without regard to case: "Setup.LNK" is kept, "Setup.exe" becomes
    // "Setup.lnk" and "Setup" gains ".lnk".
    if (link.GetExt().Lower() != "lnk")
        link.SetExt("lnk");
    return link.GetFullPath(wxPATH_WIN);
}

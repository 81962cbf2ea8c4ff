/*
 * Holds the preferences dialog's rules that need no window. It parses and range-checks the three
 * number fields, works out where the file and folder pickers open from the text already typed, and
 * creates the per-user sessions folder before offering it. CheckNumberField builds on
 * LeadingNumber, and SessionsPickerStart falls back to PrepareSessionsFolder.
 */
#include "prefs/preferences_values.h"

#include "platform/folders.h"
#include "prefs/preference_keys.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <climits>

// The label names the field in the range message that CheckNumberField writes.
const OrvikNumberField kFontSizeField = {kPrefFontSize, "Font Size", kFontSizeMin, kFontSizeMax};
const OrvikNumberField kTabSpacingField = {kPrefTabSpacing, "Tab Spacing", kTabSpacingMin,
                                           kTabSpacingMax};
const OrvikNumberField kIndentField = {kPrefIndent, "Indent Spacing", kIndentMin, kIndentMax};

const char* const kPresetCustomColours[kPresetCustomColourCount] = {
    "#000000", "#006633", "#999999", "#0033CC", "#CC3300", "#FF9900", "#006633", "#006633",
    "#FFFFFF", "#FFFFFF", "#CCCCCC", "#FFFFFF", "#FFFFFF", "#FFFFFF", "#CCCCCC", "#FFFFFF",
};

std::optional<long> LeadingNumber(const wxString& text)
{
    auto it = text.begin();
    while (it != text.end() && (*it == ' ' || *it == '\t'))
        ++it;
    bool negative = false;
    if (it != text.end() && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    bool any = false;
    long value = 0;
    for (; it != text.end() && *it >= '0' && *it <= '9'; ++it) {
        const long digit = static_cast<long>(*it - '0');
        // A digit is refused before multiplying, since value*10+digit fits exactly when value is
        // at most (LONG_MAX-digit)/10; so " -12pt" gives -12, while twenty nines give nullopt.
        if (value > (LONG_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
        any = true;
    }
    // Blanks alone, or a bare sign, count as no number.
    if (!any)
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<long> CheckNumberField(const wxString& text, const OrvikNumberField& field,
                                     wxString* error)
{
    const std::optional<long> value = LeadingNumber(text);
    // Both bounds are inclusive, and the message reaches the caller only when error is non-null.
    if (value && *value >= field.min && *value <= field.max)
        return value;
    if (error)
        *error = wxString::Format("%s must be a whole number from %ld to %ld.", field.label,
                                  field.min, field.max);
    return std::nullopt;
}

OrvikPickerStart FilePickerStart(const wxString& value, const wxString& default_folder,
                                 const wxString& default_name)
{
    OrvikPickerStart start;
    // The value splits at its last '/': "/usr/bin/tool" gives folder "/usr/bin" and name "tool";
    // "/tool" leaves the folder empty, so the default folder is used; "dir/" leaves the name
    // empty, so the default name is used.
    const int slash = value.Find('/', true);
    if (slash == wxNOT_FOUND) {
        start.name = value;
    } else {
        start.folder = value.Left(slash);
        start.name = value.Mid(slash + 1);
    }
    if (start.folder.empty())
        start.folder = default_folder;
    if (start.name.empty())
        start.name = default_name;
    return start;
}

wxString SessionsPickerStart(const wxString& value)
{
    if (value.empty() || !wxDirExists(value)) {
        // GetPath returns this folder without a closing separator.
        wxFileName folder = wxFileName::DirName(PrepareSessionsFolder());
        return folder.GetPath();
    }
    const int slash = value.Find('/', true);
    // No separator (-1) and a leading one only (0) both start at the root, so "home" and "/home"
    // give "/". Only the last separator is cut, so "/a/b/" gives "/a/b".
    if (slash <= 0)
        return "/";
    return value.Left(slash);
}

wxString PrepareSessionsFolder()
{
    const wxString folder = SessionsFolder();
    // An empty folder is not created, and the result of EnsurePrivateFolder is ignored.
    if (!folder.empty())
        EnsurePrivateFolder(folder);
    return folder;
}

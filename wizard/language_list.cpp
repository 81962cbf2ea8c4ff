/*
 * Finds the NSIS language files and lists them for the options page. GetNsisLanguages reads the
 * NSIS folder from the registry, NsisLanguageFolder walks down to Contrib/Language files matching
 * each folder name without regard to case, and ListNsisLanguages lists the .nlf base names found
 * there after a fixed English entry.
 */
#include "wizard/language_list.h"

#include "platform/registry.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

namespace {

// The entry of parent whose name equals name without regard to case.
wxString FindChildFolder(const wxString& parent, const wxString& name)
{
    // The exact name is tried first; the folder is scanned only when that is missing, e.g. for a
    // folder named contrib.
    if (wxDirExists(wxFileName(parent, name).GetFullPath()))
        return wxFileName(parent, name).GetFullPath();
    wxDir dir(parent);
    if (!dir.IsOpened())
        return wxString();
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxString(), wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&entry)) {
        if (entry.CmpNoCase(name) == 0)
            return wxFileName(parent, entry).GetFullPath();
    }
    return wxString();
}

} // namespace

wxArrayString ListNsisLanguages(const wxString& folder)
{
    wxArrayString names;
    names.Add("English");
    wxDir dir;
    if (folder.empty() || !wxDirExists(folder))
        return names;
    {
        // wxLogNull hides the error wx would log for a folder it cannot open; the braces end it
        // right after Open.
        wxLogNull quiet;
        if (!dir.Open(folder))
            return names;
    }
    wxArrayString found;
    wxString entry;
    for (bool more = dir.GetFirst(&entry, wxString(), wxDIR_FILES); more;
         more = dir.GetNext(&entry)) {
        const wxFileName file(folder, entry);
        if (file.GetExt().Lower() != "nlf" || file.GetName().empty())
            continue;
        // English is already the first entry, so an English.nlf in any case is not added again.
        if (file.GetName().Lower() == "english")
            continue;
        found.Add(file.GetName());
    }
    // Directory order is arbitrary on Linux; sorting keeps the list stable.
    found.Sort(+[](const wxString& a, const wxString& b) {
        const int order = a.CmpNoCase(b);
        return order != 0 ? order : a.Cmp(b);
    });
    for (const wxString& name : found)
        names.Add(name);
    return names;
}

wxString NsisLanguageFolder(const wxString& nsis_folder)
{
    if (nsis_folder.empty())
        return wxString();
    const wxString contrib = FindChildFolder(nsis_folder, "Contrib");
    if (contrib.empty())
        return wxString();
    return FindChildFolder(contrib, "Language files");
}

wxArrayString GetNsisLanguages()
{
    return ListNsisLanguages(NsisLanguageFolder(ReadRegistryString("SOFTWARE\\NSIS", "")));
}

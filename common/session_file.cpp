/*
 * Converts between the open documents and tabs and the INI form of a session, and names the files
 * that sessions are saved in. BuildSession writes numbered File sections plus one FileToolbar
 * section whose body is raw "FileN=path" lines. ReadSession reads both back through a name index
 * it builds once. Existence checks go through the caller's OrvikFileExists, and numbers come from
 * the caller's next_number, so these functions open no files themselves. The generated names share
 * one shape, folder + prefix + digits + "." + extension; IsGeneratedSessionName recognises it,
 * while IsSessionPath and WithSessionExtension test and add the ".ose" extension.
 */
#include "common/session_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <unordered_map>

namespace {

std::string Numbered(const char* stem, int n)
{
    return stem + std::to_string(n);
}

bool HasLineBreak(const std::string& text)
{
    // Either break character would end an INI line, so text holding one cannot be stored as a
    // value.
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

OrvikIniFile BuildSession(const std::vector<OrvikSessionDocument>& documents,
                          const std::vector<std::string>& tab_paths, const OrvikFileExists& exists)
{
    // Every name is new: sections and keys are appended, never looked up,
    // so that a session of many documents is written in linear time.
    OrvikIniFile session;
    // Counts only the sections written, so skipped documents leave no gap: documents a, missing, b
    // give File1 = a and File2 = b.
    int n = 0;
    for (const OrvikSessionDocument& doc : documents) {
        if (doc.path.empty() || !exists(doc.path))
            continue;
        // A path the INI form cannot hold (a line break in it) takes no
        // number, or every later entry would be lost behind the gap.
        OrvikIniSection section(Numbered("File", n + 1), std::string());
        if (!section.SetValue("Path", doc.path))
            continue;
        ++n;
        section.SetValue("w", doc.w);
        section.SetValue("h", doc.h);
        section.SetValue("x", doc.x);
        section.SetValue("y", doc.y);
        section.SetValue("Pos", doc.pos);
        // Only the selected document gets the key; ReadSession treats its absence as not selected.
        if (doc.selected)
            section.SetValue("Selected", "true");
        session.AddSection(section, true);
    }
    std::string body;
    int k = 0;
    for (const std::string& path : tab_paths) {
        if (path.empty() || HasLineBreak(path) || !exists(path))
            continue;
        // The body is written as raw text rather than through SetValue, which is why paths with
        // line breaks are dropped just above.
        body.append(Numbered("File", ++k)).append("=").append(path).append("\n");
    }
    session.AddSection(OrvikIniSection(std::string("FileToolbar"), std::move(body)), true);
    return session;
}

OrvikSessionPlan ReadSession(const OrvikIniFile& session, const OrvikFileExists& exists)
{
    // One walk over the sections and one over the tab keys, each name kept
    // at its first place as a lookup would find it: a session of many
    // documents is read in linear time.
    OrvikIniFile walk = session;
    std::vector<OrvikIniSection> sections;
    std::unordered_map<std::string, std::size_t> first;
    for (bool more = walk.FirstSection(); more; more = walk.NextSection()) {
        sections.push_back(walk.GetSection());
        // emplace keeps the first index when two sections share a name.
        first.emplace(sections.back().GetName(), sections.size() - 1);
    }
    const auto find = [&](const std::string& name) -> OrvikIniSection* {
        const auto found = first.find(name);
        return found == first.end() ? nullptr : &sections[found->second];
    };

    OrvikSessionPlan plan;
    if (OrvikIniSection* tabs = find("FileToolbar")) {
        plan.has_tab_order = true;
        std::unordered_map<std::string, std::string> keys;
        for (bool more = tabs->FirstKey(); more; more = tabs->NextKey())
            keys.emplace(tabs->GetKey(), tabs->GetValue());
        std::vector<std::string> listed;
        // Stops at the first missing number: with File1, File2 and File4, only the first two are
        // read. A listed path that is empty or gone is dropped but does not stop the walk.
        for (int k = 1;; ++k) {
            const auto found = keys.find(Numbered("File", k));
            if (found == keys.end())
                break;
            if (!found->second.empty() && exists(found->second))
                listed.push_back(found->second);
        }
        // A path listed twice ends at its later place.
        std::unordered_map<std::string_view, std::size_t> last;
        for (std::size_t i = 0; i < listed.size(); ++i)
            last[listed[i]] = i;
        for (std::size_t i = 0; i < listed.size(); ++i)
            if (last[listed[i]] == i)
                plan.tab_order.push_back(listed[i]);
    }

    int selected = -1;
    for (int n = 1;; ++n) {
        OrvikIniSection* section = find(Numbered("File", n));
        if (!section)
            break;
        // A section without Path is skipped but, unlike a missing section, does not end the walk.
        if (!section->FindKey("Path"))
            continue;
        OrvikSessionDocument doc;
        doc.path = section->GetValue();
        if (doc.path.empty() || !exists(doc.path))
            continue;
        auto read_int = [section](const char* key) {
            // A missing key reads as 0, the same as OrvikSessionDocument's default.
            return section->FindKey(key) ? section->GetIntValue() : 0;
        };
        doc.w = read_int("w");
        doc.h = read_int("h");
        doc.x = read_int("x");
        doc.y = read_int("y");
        doc.pos = read_int("Pos");
        if (section->FindKey("Selected") && section->GetValue() == "true")
            selected = static_cast<int>(plan.documents.size());
        plan.documents.push_back(doc);
    }
    if (selected >= 0)
        plan.documents[selected].selected = true;
    return plan;
}

std::string MakeUniqueFileName(const std::string& folder, const std::string& extension,
                               const std::string& prefix, const OrvikFileExists& exists,
                               const std::function<int()>& next_number)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        char number[16];
        // %03d pads to at least three digits: 7 gives "007", while 1234 stays "1234".
        std::snprintf(number, sizeof number, "%03d", next_number());
        const std::string name = folder + prefix + number + "." + extension;
        if (!exists(name))
            return name;
    }
    return std::string();
}

std::string ProfileSessionFileName(const std::string& folder, const std::string& extension,
                                   const std::string& prefix, const std::string& profile)
{
    // FNV-1a: the same profile gives the same number on every system.
    std::uint32_t hash = 2166136261u;
    for (const char c : profile) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char number[16];
    // The modulo keeps at most five digits and %05u pads to exactly five, so
    // IsGeneratedSessionName accepts this name too.
    std::snprintf(number, sizeof number, "%05u", static_cast<unsigned>(hash % 100000));
    return folder + prefix + number + "." + extension;
}

bool IsGeneratedSessionName(const std::string& path, const std::string& folder,
                            const std::string& prefix, const std::string& extension)
{
    const std::string start = folder + prefix;
    const std::string end = "." + extension;
    // The length test demands at least three characters between the prefix and the extension.
    if (path.size() < start.size() + 3 + end.size() || path.compare(0, start.size(), start) != 0 ||
        path.compare(path.size() - end.size(), end.size(), end) != 0)
        return false;
    const std::string number = path.substr(start.size(), path.size() - start.size() - end.size());
    // Accepts three to five digits: both MakeUniqueFileName's names up to 32767 and the five-digit
    // profile names pass, while "12a" and "123456" do not.
    return number.size() <= 5 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSessionPath(std::string_view path)
{
    // Only "/" separates folders here, so a backslash stays part of the name.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name with no dot, or whose only dot is its first character, has no extension.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    return extension.size() == 3 && std::tolower(static_cast<unsigned char>(extension[0])) == 'o' &&
           std::tolower(static_cast<unsigned char>(extension[1])) == 's' &&
           std::tolower(static_cast<unsigned char>(extension[2])) == 'e';
}

std::string WithSessionExtension(const std::string& path)
{
    // An empty path and a folder path ending in "/" are returned unchanged, as is "a.OSE", which
    // is already a session.
    if (path.empty() || path.back() == '/' || IsSessionPath(std::string_view(path)))
        return path;
    // "name." gets the extension after its dot rather than a second one.
    return path + (path.back() == '.' ? "ose" : ".ose");
}

#include "editor/editor_setup.h"

#include "common/ini_file.h"
#include "editor/script_file.h"

#include <string>

#include <wx/filename.h>

int LineNumberMarginWidth(int font_size, int line_count)
{
    const int f = font_size;
    if (line_count <= 9)
        return f + 4;
    if (line_count <= 99)
        return 2 * f + 2;
    if (line_count <= 999)
        return 3 * f;
    if (line_count <= 9999)
        return 4 * f;
    if (line_count <= 99999)
        return 5 * f;
    return 6 * f;
}

OrvikKeywordLists ReadKeywordFile(const wxString& path)
{
    OrvikKeywordLists lists;
    if (path.empty() || !wxFileName::Exists(path, wxFILE_EXISTS_ANY))
        return lists;
    lists.file_exists = true;

    // Only a regular file is read (a FIFO would block); anything else reads
    // as a file without the section.
    std::string bytes;
    if (!ReadFileBytes(std::string(path.fn_str()), &bytes, nullptr))
        return lists;
    OrvikIniFile file;
    file.Parse(DecodeScriptBytes(bytes).utf8);
    if (!file.SelectSection("KeyWords"))
        return lists;
    lists.has_section = true;

    OrvikIniSection section = file.GetSection();
    const auto read = [&section](const char* key) -> std::optional<wxString> {
        if (!section.FindKey(key))
            return std::nullopt;
        const std::string& utf8 = section.GetValue();
        return wxString::FromUTF8(utf8.data(), utf8.size());
    };
    lists.variables = read("Variables");
    lists.labels = read("Labels");
    lists.user = read("User");
    return lists;
}

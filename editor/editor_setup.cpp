/*
 * Turns stored preferences and the keyword file into plain values for the editor set-up.
 * ReadEditorSettings fills one settings struct per call, LineNumberMarginWidth sizes the number
 * margin by digit count, and ReadKeywordFile turns the KeyWords section of an ini-style file into
 * optional lists.
 */
#include "editor/editor_setup.h"

#include "common/ini_file.h"
#include "editor/script_file.h"
#include "prefs/preference_keys.h"

#include <string>

#include <wx/filename.h>

OrvikEditorSettings ReadEditorSettings(wxConfigBase* config)
{
    OrvikEditorSettings s;
    s.folding = ReadSwitch(config, kPrefFolding, kEditorDefaultFolding);
    // With folding off, the short-circuit skips reading fold on open, so it stays false.
    s.fold_on_open = s.folding && ReadSwitch(config, kPrefFoldOnOpen, kEditorDefaultFoldOnOpen);
    s.new_line_indenting =
        ReadSwitch(config, kPrefNewLineIndenting, kEditorDefaultNewLineIndenting);
    s.comment_first_pos = ReadSwitch(config, kPrefCommentFirstPos, kEditorDefaultCommentFirstPos);
    s.line_numbers = ReadSwitch(config, kPrefLineNumbers, kEditorDefaultLineNumbers);
    s.open_word_wrapped = ReadSwitch(config, kPrefOpenWordWrapped, kEditorDefaultOpenWordWrapped);
    s.style_user_vars = ReadSwitch(config, kPrefStyleUserVars, kEditorDefaultStyleUserVars);
    s.style_ignore_case = ReadSwitch(config, kPrefStyleIgnoreCase, kEditorDefaultStyleIgnoreCase);
    s.highlight_cur_line =
        ReadSwitch(config, kPrefHighlightCurLine, kEditorDefaultHighlightCurLine);
    s.show_call_tips = ReadSwitch(config, kPrefShowCallTips, kEditorDefaultShowCallTips);
    s.indent_guides = ReadSwitch(config, kPrefIndentGuides, kEditorDefaultIndentGuides);
    s.smart_indenting = ReadSwitch(config, kPrefSmartIndenting, kEditorDefaultSmartIndenting);
    s.font_size = static_cast<int>(ReadInteger(config, kPrefFontSize, kEditorDefaultFontSize));
    s.tab_width = static_cast<int>(ReadInteger(config, kPrefTabSpacing, kEditorDefaultTabSpacing));
    s.indent = static_cast<int>(ReadInteger(config, kPrefIndent, kEditorDefaultIndent));
    s.word_file = ReadPath(config, kPrefWordFile, kEditorDefaultWordFile);
    s.comment_chars = ReadText(config, kPrefCommentChars, kEditorDefaultCommentChars);
    s.colours = ReadStyleColours(config);
    return s;
}

int LineNumberMarginWidth(int font_size, int line_count)
{
    const int f = font_size;
    // Each band covers one more digit. Font size 10 with 150 lines gives 3 * 10 = 30 pixels, and
    // up to 9 lines gives 14.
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
    // An empty path, or one naming nothing, returns with file_exists still false.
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
    // An absent key gives no value. A present key gives its UTF-8 text, so "Variables=" still
    // yields an empty list rather than none.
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

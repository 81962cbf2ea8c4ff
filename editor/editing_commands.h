// The text rules behind the editor's editing commands: block comments,
// auto-indent, the fold commands, the label and function-name scans, Goto and
// inserted commands. The control feeds them its lines and fold levels.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The rules that rewrite text take the control's bytes (UTF-8, NULs and all),
// never a wxString made from them: that stops at the first NUL.

// The leading blanks and tabs of a line.
std::string_view LeadingIndentation(std::string_view line);

// One line of Block Comment, without its line end: removes one occurrence of
// the comment characters where the line's comment would start, else inserts
// them there. With first_column on that place is column 0, so a comment after
// leading blanks gains a second sign.
std::string ToggleCommentInLine(std::string_view line, std::string_view comment_chars,
                                bool first_column);

// Auto-indent: the first word of a line opens a block (the next line indents)
// or closes one (the line goes back to its opener's indentation).
enum class OrvikBlockWord { None, Opener, Closer };
OrvikBlockWord ClassifyBlockWord(std::string_view line_text);

// The line where the block ending at `line` starts, from fold level values
// with their flags; fold headers of enclosing blocks compare high and are
// passed over, as the editor has always done.
int FindBlockStart(int line, const std::function<int(int)>& fold_level);

// The fold commands treat a line as a header when its level value (flags
// included) rises above the previous line's (0 before the first line).
bool IsFoldCommandHeader(int level, int previous_level);
// True for Section and Function headers (collapsed by "Collapse Sections &&
// Functions only"); every other header is expanded.
bool CollapsesInSectionsAndFunctions(const wxString& line_text);

// The lines whose labels a jump inserted before `line` may name: those of the
// Function, Section or macro definition around it, from the line after its
// opening line to the line before its end (or the next block's start when it
// has none), as [first, end). Macro definitions inside the block are passed
// over. {0, 0} when the line stands outside every such block.
std::pair<int, int> LabelBlockAround(int line, int line_count,
                                     const std::function<std::string_view(int)>& line_bytes);

bool IsLabelText(const wxString& text);
// Labels ("name:" at the start of a line) of lines start_line..end_line - 1,
// each followed by ";", in order of appearance, each name once.
wxString GetBlockLabels(int start_line, int end_line,
                        const std::function<wxString(int)>& line_text);
// The Goto dialog's number: only decimal digits ("" is 0); a number too large
// for an int is INT_MAX. No value when the text holds anything else.
std::optional<int> ParseGotoLine(const wxString& text);
// The 0-based line Goto moves to.
int GotoTargetLine(int number, int line_count);

// The line end of the control's end-of-line mode (0 CR LF, 1 CR, 2 LF), so an
// inserted command matches the script's own line ends.
wxString LineEnd(int eol_mode);
// The function wizard's command text as lines to insert: one per chosen file
// when it holds the "%FILE%" argument in double quotes, else the text itself.
// Each path is written so that makensis reads it back (QuotedPathText); one
// ending in "$\" has no such form, and the wizard refuses it.
wxArrayString ExpandFileList(const wxString& command_text, const wxArrayString& files);
// The text InsertFunction puts before the target line: every line indented like
// that line and ended with `line_end`; only the indentation when there are no
// lines.
wxString BuildInsertText(const wxString& indentation, const wxArrayString& lines,
                         const wxString& line_end);

#include "editor/lexed_text.h"

#include "common/string_utils.h"

#include <wx/stc/stc.h>

#include <algorithm>
#include <string>

namespace {

// The lexer settings that change the copy's styles or levels.
const char* const kLexerProperties[] = {"fold.at.else", "nsis.foldutilcmd", "nsis.ignorecase",
                                        "nsis.uservars"};

} // namespace

OrvikLexedText::OrvikLexedText(wxStyledTextCtrl* editor) : m_editor(editor) {}

OrvikLexedText::~OrvikLexedText()
{
    DropCopy(false);
}

wxStyledTextCtrl* OrvikLexedText::GetLexed()
{
    if (!m_copy)
        return m_editor;
    // The control ignores a property set to the value it holds.
    for (const char* key : kLexerProperties)
        m_copy->SetProperty(key, m_editor->GetProperty(key));
    return m_copy;
}

void OrvikLexedText::Reload()
{
    DropCopy(true);
    const int length = m_editor->GetLength();
    if (m_editor->GetLexer() == wxSTC_LEX_NSIS && length > 0 &&
        HasLoneCarriageReturn(
            std::string_view(m_editor->GetCharacterPointer(), static_cast<std::size_t>(length)), 0))
        MakeCopy();
}

char OrvikLexedText::EditorByte(int pos) const
{
    return pos >= 0 && pos < m_editor->GetLength() ? static_cast<char>(m_editor->GetCharAt(pos))
                                                   : '\0';
}

void OrvikLexedText::OnModified(const wxStyledTextEvent& event)
{
    const int type = event.GetModificationType();
    if (!(type & (wxSTC_MOD_INSERTTEXT | wxSTC_MOD_DELETETEXT)))
        return;
    const int pos = event.GetPosition();
    const int inserted = type & wxSTC_MOD_INSERTTEXT ? event.GetLength() : 0;
    const std::string_view bytes = inserted > 0
                                       ? std::string_view(m_editor->GetRangePointer(pos, inserted),
                                                          static_cast<std::size_t>(inserted))
                                       : std::string_view();
    if (!m_copy) {
        // A carriage return inserted alone, or one before the change that
        // lost its line feed.
        const bool lone_before = EditorByte(pos - 1) == '\r' && EditorByte(pos) != '\n';
        if (m_editor->GetLexer() == wxSTC_LEX_NSIS &&
            (lone_before || HasLoneCarriageReturn(bytes, EditorByte(pos + inserted))))
            MakeCopy();
        return;
    }
    if (inserted > 0) {
        std::string copied(bytes);
        LoneCarriageReturnsToLineFeeds(copied, EditorByte(pos + inserted));
        m_copy->SetTargetRange(pos, pos);
        m_copy->ReplaceTargetRaw(copied.data(), inserted);
    } else {
        m_copy->DeleteRange(pos, event.GetLength());
    }
    // The carriage return before the change may have gained or lost the
    // line feed after it.
    MatchByte(pos - 1);
}

void OrvikLexedText::MatchByte(int pos)
{
    if (pos < 0 || pos >= m_copy->GetLength())
        return;
    char wanted = EditorByte(pos);
    if (wanted == '\r' && EditorByte(pos + 1) != '\n')
        wanted = '\n';
    if (static_cast<char>(m_copy->GetCharAt(pos)) == wanted)
        return;
    m_copy->SetTargetRange(pos, pos + 1);
    m_copy->ReplaceTargetRaw(&wanted, 1);
}

void OrvikLexedText::LexThrough(int end)
{
    if (!m_copy)
        return;
    GetLexed();
    end = std::min(end, m_copy->GetLength());
    const int styled = m_copy->GetEndStyled();
    if (styled >= end)
        return;
    // From the start of the line where the lexed text ends, as the control
    // goes on itself.
    const int first = m_copy->LineFromPosition(styled);
    m_copy->Colourise(m_copy->PositionFromLine(first), end);
    CopyFoldLevels(m_copy, m_editor, first, m_copy->LineFromPosition(end));
}

void OrvikLexedText::MakeCopy()
{
    const int length = m_editor->GetLength();
    std::string bytes(m_editor->GetCharacterPointer(), static_cast<std::size_t>(length));
    LoneCarriageReturnsToLineFeeds(bytes, '\0');

    m_copy = new wxStyledTextCtrl();
    m_copy->Hide();
    m_copy->Create(m_editor, wxID_ANY);
    // A child's notifications would reach the editor's handlers.
    m_copy->SetModEventMask(0);
    m_copy->SetUndoCollection(false);
    m_copy->SetLexer(wxSTC_LEX_NSIS);
    m_copy->SetProperty("fold", "1");
    GetLexed();
    m_copy->AddTextRaw(bytes.data(), length);
    // The editor's folder would set the levels of other lines than the ones
    // it means.
    m_editor_fold = m_editor->GetProperty("fold");
    m_editor->SetProperty("fold", "0");
    ++m_generation;
}

void OrvikLexedText::DropCopy(bool restore)
{
    if (!m_copy)
        return;
    delete m_copy;
    m_copy = nullptr;
    if (restore)
        m_editor->SetProperty("fold", m_editor_fold);
    ++m_generation;
}

void CopyFoldLevels(wxStyledTextCtrl* from, wxStyledTextCtrl* to, int first, int last)
{
    last = std::min(last, std::min(from->GetLineCount(), to->GetLineCount()) - 1);
    for (int line = std::max(first, 0); line <= last; ++line) {
        const int level = from->GetFoldLevel(line);
        if (to->GetFoldLevel(line) != level)
            to->SetFoldLevel(line, level);
    }
}

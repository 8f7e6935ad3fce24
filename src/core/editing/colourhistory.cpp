/*
 * Keeps colour edits in one list that m_done splits in two: the edits before it can be undone,
 * those from it on redone. editOf turns the result of a change into an edit, and the line numbers
 * it stores let changeLinesAt rewrite the same lines in either direction. The captions word the
 * menu commands from the edit's two item lines.
 */
#include "core/editing/colourhistory.h"

namespace tinctora {

void ColourHistory::record(ColourEdit edit)
{
    // With three edits and m_done at 1, the last two go and the new edit becomes the second.
    m_edits.resize(m_done);
    m_edits.push_back(std::move(edit));
    m_done = m_edits.size();
}

void ColourHistory::clear()
{
    m_edits.clear();
    m_done = 0;
}

std::optional<ColourEdit> editOf(const LineChange& change, std::size_t itemIndex, std::u16string_view before,
                                 std::u16string_view after)
{
    if (change.lines.empty() || before == after)
        return std::nullopt;
    ColourEdit edit{itemIndex, std::u16string(before), std::u16string(after), {}};
    edit.lineNumbers.reserve(change.lines.size());
    for (const LineChange::Line& line : change.lines)
        edit.lineNumbers.push_back(line.lineNumber);
    return edit;
}

std::optional<LineChange> changeLinesAt(std::u16string_view documentText,
                                        const std::vector<std::size_t>& lineNumbers,
                                        std::u16string_view expected, std::u16string_view replacement)
{
    auto next = lineNumbers.begin();
    bool fits = true;
    LineChange change = changeLines(documentText, replacement, [&](std::size_t number, std::u16string_view line) {
        // One iterator follows the walk down the lines, so the numbers must ascend without
        // repeats: for {3, 3} the second 3 is never matched, next stays short of the end and the
        // result is nothing.
        if (next == lineNumbers.end() || *next != number)
            return false;
        ++next;
        fits = fits && line == expected;
        return true;
    });
    if (!fits || next != lineNumbers.end())
        return std::nullopt;
    return change;
}

namespace {

// "KEY を VALUE に" for an item line "KEY = VALUE"; a line without " = " is named whole.
std::u16string itemAndValue(std::u16string_view itemLine)
{
    // The last " = " divides the line, so a key may hold one itself.
    const std::size_t eq = itemLine.rfind(u" = ");
    std::u16string text;
    if (eq == std::u16string_view::npos) {
        text += itemLine;
        text += u" に";
        return text;
    }
    text += itemLine.substr(0, eq);
    text += u" を ";
    text += itemLine.substr(eq + 3);
    text += u" に";
    return text;
}

std::u16string caption(std::u16string_view command, const std::u16string* itemLine)
{
    std::u16string text(command);
    if (itemLine) {
        text += u": ";
        text += itemAndValue(*itemLine);
    }
    return text;
}

}  // namespace

std::u16string undoCaption(const ColourEdit* edit)
{
    return caption(u"元に戻す(&U)", edit ? &edit->before : nullptr);
}

std::u16string redoCaption(const ColourEdit* edit)
{
    return caption(u"やり直し(&R)", edit ? &edit->after : nullptr);
}

}  // namespace tinctora

/*
 * Keeps a list of edits, split by a count into those in effect and those undone, and replays an
 * edit on a text by line number. The history does not touch the document: changeLinesAt and
 * changeEachLineAt return a changed text, or nothing if a line is not as expected, while undone()
 * and redone() only move the count. The first puts one text on several lines, the second a text of
 * its own on each.
 */
#include "core/editing/colourhistory.h"

#include "core/text/textlines.h"

namespace tinctora {

void ColourHistory::record(ColourEdit edit)
{
    // Cuts off the undone edits first: with three edits and one undone, m_done is 2, so the third
    // goes and the new one takes its place. Pointers from nextUndo() and nextRedo() may dangle
    // afterwards.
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
        if (next == lineNumbers.end() || *next != number)
            return false;
        ++next;
        fits = fits && line == expected;
        return true;
    });
    // Numbers left over mean that the document is too short: {1, 4} in a text of three lines stops
    // at 4.
    if (!fits || next != lineNumbers.end())
        return std::nullopt;
    return change;
}

namespace {

// The lines of a text as the colour changes count them: CR LF ends a line,
// and what follows the last CR LF is a line too.
std::vector<std::u16string_view> linesOf(std::u16string_view text)
{
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(kCrLf, start);
        // A text ending in CR LF yields an empty last line, and an empty text one empty line, so
        // positions here equal the line numbers of changeLinesTo.
        lines.push_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
        if (end == std::u16string_view::npos)
            return lines;
        start = end + kCrLf.size();
    }
}

}  // namespace

std::optional<std::vector<LineEdit>> lineEditsBetween(std::u16string_view before, std::u16string_view after)
{
    const std::vector<std::u16string_view> from = linesOf(before);
    const std::vector<std::u16string_view> to = linesOf(after);
    if (from.size() != to.size())
        return std::nullopt;
    std::vector<LineEdit> edits;
    for (std::size_t i = 0; i < from.size(); ++i) {
        if (from[i] != to[i])
            edits.push_back({i, std::u16string(from[i]), std::u16string(to[i])});
    }
    return edits;
}

std::optional<LineChange> changeEachLineAt(std::u16string_view documentText, const std::vector<LineEdit>& lines,
                                           bool back)
{
    auto next = lines.begin();
    bool fits = true;
    LineChange change =
        changeLinesTo(documentText, [&](std::size_t number, std::u16string_view line) -> std::optional<std::u16string_view> {
            if (next == lines.end() || next->lineNumber != number)
                return std::nullopt;
            const LineEdit& edit = *next++;
            // Going back, the line must read after and receives before; going forth, the two swap
            // roles.
            fits = fits && line == (back ? edit.after : edit.before);
            return back ? edit.before : edit.after;
        });
    if (!fits || next != lines.end())
        return std::nullopt;
    return change;
}

namespace {

// "KEY を VALUE に" for an item line "KEY = VALUE"; a line without " = " is named whole.
std::u16string itemAndValue(std::u16string_view itemLine)
{
    // The last " = " splits, so "A = B = 0xF123" gives the key "A = B" and the value "0xF123".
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

std::u16string caption(std::u16string_view command, const ColourEdit* edit, const std::u16string* itemLine)
{
    std::u16string text(command);
    // The name is tried first because a step of several items has no single item line to show.
    // Without an edit, the command stands alone.
    if (edit && !edit->name.empty()) {
        text += u": ";
        text += edit->name;
    } else if (itemLine) {
        text += u": ";
        text += itemAndValue(*itemLine);
    }
    return text;
}

}  // namespace

std::u16string undoCaption(const ColourEdit* edit)
{
    return caption(u"元に戻す(&U)", edit, edit ? &edit->before : nullptr);
}

std::u16string redoCaption(const ColourEdit* edit)
{
    return caption(u"やり直し(&R)", edit, edit ? &edit->after : nullptr);
}

}  // namespace tinctora

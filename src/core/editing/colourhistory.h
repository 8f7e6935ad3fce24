#pragma once

#include "core/editing/colourchange.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Undo and redo of colour changes. An edit remembers the item line before and
// after and the numbers of the lines that took the new text, so undoing it puts
// back exactly those lines: other lines that happened to hold the new text
// already keep it.
namespace tinctora {

// One line of a step that changed several lines, each in a way of its own.
struct LineEdit {
    std::size_t lineNumber = 0;  // from 0
    std::u16string before;
    std::u16string after;
};

struct ColourEdit {
    std::size_t itemIndex = 0;  // the list entry that was changed
    std::u16string before;      // the item line before the change
    std::u16string after;       // ... and after it
    std::vector<std::size_t> lineNumbers;  // lines (from 0) that took `after`, ascending
    // A step of several items at once names what it did, as the edit menu
    // shows it ("読みやすさの一括修正"), and holds each line it changed, in
    // document order; `before`, `after` and `lineNumbers` stay empty then.
    std::u16string name = {};
    std::vector<LineEdit> lines = {};
};

// The edits of the document in the order they were made, and how many of them
// are in effect.
class ColourHistory {
public:
    // A new edit: what was undone before it can no longer be redone.
    void record(ColourEdit edit);
    void clear();

    const ColourEdit* nextUndo() const { return m_done > 0 ? &m_edits[m_done - 1] : nullptr; }
    const ColourEdit* nextRedo() const { return m_done < m_edits.size() ? &m_edits[m_done] : nullptr; }
    void undone() { if (m_done > 0) --m_done; }
    void redone() { if (m_done < m_edits.size()) ++m_done; }

private:
    std::vector<ColourEdit> m_edits;
    std::size_t m_done = 0;
};

// The edit that a colour change made, or nothing when it changed no line.
std::optional<ColourEdit> editOf(const LineChange& change, std::size_t itemIndex, std::u16string_view before,
                                 std::u16string_view after);

// The document with the lines of lineNumbers (from 0, ascending), each of
// which must read `expected`, set to `replacement`. Nothing when one of them
// is missing or reads otherwise: the history no longer fits the document.
std::optional<LineChange> changeLinesAt(std::u16string_view documentText,
                                        const std::vector<std::size_t>& lineNumbers,
                                        std::u16string_view expected, std::u16string_view replacement);

// The lines that differ between two texts of the same number of lines, or
// nothing when the numbers differ (a step of several lines replaces lines, it
// never adds or removes one).
std::optional<std::vector<LineEdit>> lineEditsBetween(std::u16string_view before, std::u16string_view after);

// The document with each line of a step set back (back) or forth: every
// line must read what the step left there (before it, when going forth).
// Nothing when one of them is missing or reads otherwise.
std::optional<LineChange> changeEachLineAt(std::u16string_view documentText, const std::vector<LineEdit>& lines,
                                           bool back);

// The captions of the edit menu's commands for an edit: the item's key and the
// value that undoing (or redoing) gives it, e.g. "元に戻す(&U): RES_BG を 0xF00F に";
// for a step of several items, its name.
std::u16string undoCaption(const ColourEdit* edit);
std::u16string redoCaption(const ColourEdit* edit);

}  // namespace tinctora

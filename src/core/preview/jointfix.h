#pragma once

#include "core/preview/contrast.h"
#include "core/preview/suggestion.h"
#include "core/preview/vision.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One set of colour changes that makes every pair of a scheme readable at
// once: a colour shared by several pairs is solved for all of them together.
namespace tinctora {

struct ItemChange {
    std::u16string key;
    std::optional<std::u16string> value;  // the item line's value now ("0xF888")
    std::u16string fromColour;            // RRGGBB as the board reader draws it now
    std::u16string digits;                // blue, green and red, as the colour commands take them
    std::u16string colour;                // RRGGBB of the new digits
    double difference = 0;                // CIEDE2000 from the colour now
};

struct JointFix {
    std::vector<ItemChange> changes;  // in the order the pairs first name the keys
    // Of each pair given, in the same order: its ratio with the changes, as
    // the reader sees it, and whether one of its items may change at all.
    std::vector<double> ratios;
    std::vector<bool> changeable;
    double totalDifference = 0;  // the changes' CIEDE2000 summed
    std::vector<double> minimums;  // asked of each pair

    bool reachesMinimum() const;
    // The pairs given (by their index) that stay below the minimum.
    std::vector<std::size_t> pairsBelowMinimum() const;
    const ItemChange* changeOf(std::u16string_view key) const;
};

// The changes that bring every pair to the minimum ratio as the reader with
// that vision sees it, with the least CIEDE2000 summed over the changed
// items, measured from the colours the board reader draws now. An item may
// change when the document has an item line of it. Shared colours are
// solved together: where all the pairs of a group share one item (every
// screen of the page is a background under its texts) the group is solved
// exactly, fewest pairs left below the minimum first, then the least sum;
// a group of no such shape takes greedy steps over whole items, each moved
// to the nearest colour that reads well beside all its partners as they
// stand, and a last pass takes each change back as far as the others allow.
// A group with no pair below the minimum never changes. Where no colour can
// bring a pair to the minimum the pair stays below it and the rest is still
// solved.
JointFix jointFix(const std::vector<ContrastPair>& pairs, double minimum, Vision vision = Vision::Normal);
// The same with a minimum of its own for each pair.
JointFix jointFix(const std::vector<ContrastPair>& pairs, const std::vector<double>& minimums,
                  Vision vision = Vision::Normal);

// The change of the joint set that a pair below the minimum takes, as one
// suggestion of its pair: its text item's change, else its background's.
// With both changed, the other is given as well.
struct PairFix {
    std::optional<ColourSuggestion> text;
    std::optional<ColourSuggestion> background;
    double ratio = 0;  // of the pair with both
};
PairFix pairFix(const JointFix& fix, const std::vector<ContrastPair>& pairs, std::size_t pair);

// The document with the changes made, each as a colour command makes it:
// the key's first item line takes the new digits, and so does every line
// equal to it.
std::u16string documentWithChanges(std::u16string_view documentText, const std::vector<ItemChange>& changes);

}  // namespace tinctora

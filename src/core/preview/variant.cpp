#include "core/preview/variant.h"

#include "core/editing/colourchange.h"
#include "core/preview/consolepalette.h"
#include "core/text/textlines.h"

#include <algorithm>
#include <array>
#include <set>

namespace tinctora {

namespace {

std::vector<ContrastPair> pairsOf(std::u16string_view documentText)
{
    // The pairs do not depend on the caption or the address the page shows.
    return contrastPairs(previewPage(documentText, {}, {}), documentText);
}

// The console colour nearest to the colour with its lightness turned over,
// each looked up once.
class TurnedOver {
public:
    ConsoleColour of(ConsoleColour colour)
    {
        if (!m_known[colour]) {
            const Lab& lab = consolePalette().lab[colour];
            const NearestColour nearest =
                nearestReaching(Lab{100.0 - lab.L, lab.a, lab.b}, {}, seenLuminances(Vision::Normal));
            m_turned[colour] = static_cast<ConsoleColour>(nearest.colour);
            m_known[colour] = true;
        }
        return m_turned[colour];
    }

private:
    std::array<ConsoleColour, kConsoleColours> m_turned{};
    std::array<bool, kConsoleColours> m_known{};
};

}  // namespace

bool isDarkScheme(const std::vector<ContrastPair>& pairs)
{
    std::set<std::u16string_view> seen;
    double sum = 0;
    for (const ContrastPair& pair : pairs) {
        // A background without a line is no colour the author chose.
        if (pair.backgroundValue && seen.insert(pair.backgroundKey).second)
            sum += labOfPageColour(pair.consoleBackgroundColour).L;
    }
    return !seen.empty() && sum / static_cast<double>(seen.size()) < 50.0;
}

SchemeVariant schemeVariant(std::u16string_view documentText, Lightness lightness, double minimum)
{
    SchemeVariant variant;
    const std::vector<ContrastPair> before = pairsOf(documentText);
    if (isDarkScheme(before) == (lightness == Lightness::Dark)) {
        variant.text = documentText;
        variant.alreadyWas = true;
        variant.pairs = before;
        variant.fix = jointFix(before, std::vector<double>(before.size(), 0.0));
        return variant;
    }
    TurnedOver turned;
    std::u16string text;
    std::size_t start = 0;
    for (std::size_t end; (end = documentText.find(kCrLf, start)) != std::u16string_view::npos; start = end + 2) {
        const std::u16string_view line = documentText.substr(start, end - start);
        const std::u16string_view key = line.substr(0, line.find(u" = "));
        std::u16string itemLine(line);
        itemLine += kCrLf;
        // The colour as the board reader takes it from this line.
        const std::u16string colour = isCommentLine(line) || currentSetting(line).empty()
                                          ? std::u16string()
                                          : PreviewColorOf(itemLine, key);
        if (colour.empty()) {
            text += line;
        } else {
            const std::u16string changed = lineWithDigits(line, digitsOf(turned.of(consoleColourOf(colour))));
            variant.turnedOver += changed != line;
            text += changed;
        }
        text += kCrLf;
    }
    text += documentText.substr(start);
    variant.pairs = pairsOf(text);
    // The same page, so the same pairs in the same order.
    std::vector<double> minimums(variant.pairs.size(), minimum);
    for (std::size_t i = 0; i < minimums.size() && i < before.size(); ++i)
        minimums[i] = std::max(minimum, before[i].ratio);
    variant.fix = jointFix(variant.pairs, minimums);
    variant.text = documentWithChanges(text, variant.fix.changes);
    return variant;
}

}  // namespace tinctora

#include "core/preview/jointfix.h"

#include "core/editing/colourchange.h"
#include "core/preview/consolepalette.h"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

namespace tinctora {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// The scheme as a graph: its items, each with the colour the board reader
// draws now, and an edge for each text drawn on a background.
struct Graph {
    std::vector<std::u16string> keys;
    std::vector<std::optional<std::u16string>> values;
    std::vector<ConsoleColour> original;
    std::vector<Lab> originalLab;
    std::vector<bool> mayChange;
    std::vector<std::pair<std::size_t, std::size_t>> edges;
    std::vector<double> edgeMinimum;
    std::vector<std::vector<std::size_t>> edgesOf;  // by key
    std::vector<std::size_t> edgeOfPair;
};

Graph graphOf(const std::vector<ContrastPair>& pairs, const std::vector<double>& minimums)
{
    Graph g;
    std::map<std::u16string_view, std::size_t> keyIndex;
    auto keyOf = [&](const std::u16string& key, const std::u16string& colour, const std::optional<std::u16string>& value) {
        const auto [it, added] = keyIndex.emplace(key, g.keys.size());
        if (added) {
            g.keys.push_back(key);
            g.values.push_back(value);
            g.original.push_back(consoleColourOf(colour));
            g.originalLab.push_back(consolePalette().lab[g.original.back()]);
            g.mayChange.push_back(value.has_value());
            g.edgesOf.emplace_back();
        }
        return it->second;
    };
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> edgeIndex;
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        const ContrastPair& pair = pairs[p];
        // Pairs made by hand may give the colours as seen only.
        const std::size_t text = keyOf(pair.textKey, pair.consoleTextColour.empty() ? pair.textColour : pair.consoleTextColour,
                                       pair.textValue);
        const std::size_t background = keyOf(
            pair.backgroundKey, pair.consoleBackgroundColour.empty() ? pair.backgroundColour : pair.consoleBackgroundColour,
            pair.backgroundValue);
        const auto [it, added] = edgeIndex.emplace(std::pair{text, background}, g.edges.size());
        if (added) {
            g.edges.emplace_back(text, background);
            g.edgeMinimum.push_back(minimums[p]);
            g.edgesOf[text].push_back(it->second);
            if (background != text)
                g.edgesOf[background].push_back(it->second);
        }
        g.edgeMinimum[it->second] = std::max(g.edgeMinimum[it->second], minimums[p]);
        g.edgeOfPair.push_back(it->second);
    }
    return g;
}

struct Solver {
    const Graph& g;
    const SeenLuminances& seen;
    std::vector<ConsoleColour> colour;
    std::vector<double> cost;  // CIEDE2000 of each key from its original colour
    std::vector<bool> solved;  // by edge: its star was solved exactly, the steps leave it

    // The best move of a key with its partners as they stand, kept until a
    // partner moves.
    struct Move {
        bool known = false;
        NearestColour nearest;
    };
    std::vector<Move> moves;

    Solver(const Graph& graph, Vision vision)
        : g(graph), seen(seenLuminances(vision)), colour(graph.original),
          cost(graph.keys.size(), 0.0), solved(graph.edges.size(), false), moves(graph.keys.size())
    {
    }

    std::size_t other(std::size_t edge, std::size_t key) const
    {
        return g.edges[edge].first == key ? g.edges[edge].second : g.edges[edge].first;
    }

    bool reads(std::size_t edge) const
    {
        const auto [a, b] = g.edges[edge];
        return contrastRatioOfLuminances(seen.of[colour[a]], seen.of[colour[b]]) >= g.edgeMinimum[edge];
    }

    // An edge below the minimum that a change can help: neither a text on
    // itself nor two items without lines.
    bool fixable(std::size_t edge) const
    {
        const auto [a, b] = g.edges[edge];
        return a != b && (g.mayChange[a] || g.mayChange[b]);
    }

    // The colour nearest to the key's original that reads well beside all
    // its partners as they stand, or beside those of `only`.
    NearestColour nearestFor(std::size_t key, const std::vector<std::size_t>* only = nullptr) const
    {
        std::vector<Partner> partners;
        for (const std::size_t edge : only ? *only : g.edgesOf[key]) {
            if (const std::size_t o = other(edge, key); o != key)
                partners.push_back({seen.of[colour[o]], g.edgeMinimum[edge]});
        }
        return nearestReaching(g.originalLab[key], partners, seen);
    }

    const NearestColour& moveOf(std::size_t key)
    {
        if (!moves[key].known)
            moves[key] = {true, nearestFor(key)};
        return moves[key].nearest;
    }

    void set(std::size_t key, std::size_t to, double difference)
    {
        if (colour[key] == to)
            return;
        colour[key] = static_cast<ConsoleColour>(to);
        cost[key] = to == g.original[key] ? 0.0 : difference;
        moves[key].known = false;
        for (const std::size_t edge : g.edgesOf[key])
            moves[other(edge, key)].known = false;
    }

    std::vector<std::size_t> violated() const
    {
        std::vector<std::size_t> edges;
        for (std::size_t e = 0; e < g.edges.size(); ++e) {
            if (!solved[e] && fixable(e) && !reads(e))
                edges.push_back(e);
        }
        return edges;
    }

    double totalCost() const
    {
        double sum = 0;
        for (const double c : cost)
            sum += c;
        return sum;
    }

    // One step: the item whose move mends most of the pairs it is in below
    // the minimum, among those whose move costs no more than mending the same
    // pairs by moving their partners. False when no item has a move that
    // keeps all its pairs readable.
    bool step(const std::vector<std::size_t>& below)
    {
        std::vector<std::vector<std::size_t>> belowOf(g.keys.size());
        for (const std::size_t edge : below) {
            belowOf[g.edges[edge].first].push_back(edge);
            belowOf[g.edges[edge].second].push_back(edge);
        }
        auto delta = [&](std::size_t key) {
            if (!g.mayChange[key])
                return kNever;
            const NearestColour& move = moveOf(key);
            return move.found() ? move.difference - cost[key] : kNever;
        };
        std::size_t chosen = g.keys.size();
        std::size_t chosenMends = 0;
        double chosenSaving = -kNever;
        for (std::size_t key = 0; key < g.keys.size(); ++key) {
            if (belowOf[key].empty())
                continue;
            const double own = delta(key);
            if (own == kNever)
                continue;
            double otherwise = 0;
            for (const std::size_t edge : belowOf[key])
                otherwise += delta(other(edge, key));
            if (own > otherwise)
                continue;
            // A partner that cannot move leaves no choice: the saving counts as unbounded.
            const double saving = otherwise == kNever ? kNever : otherwise - own;
            const std::size_t mends = belowOf[key].size();
            if (mends > chosenMends || (mends == chosenMends && saving > chosenSaving)) {
                chosen = key;
                chosenMends = mends;
                chosenSaving = saving;
            }
        }
        if (chosen == g.keys.size())
            return false;
        const NearestColour move = moveOf(chosen);
        set(chosen, move.colour, move.difference);
        return true;
    }

    // When no item can move without breaking a pair beside it: the cheaper
    // item of the first pair below moves for its pairs below alone, and the
    // pairs it breaks come up in the next steps.
    bool forcedStep(const std::vector<std::size_t>& below)
    {
        const auto [a, b] = g.edges[below.front()];
        NearestColour best;
        std::size_t chosen = g.keys.size();
        for (const std::size_t key : {a, b}) {
            if (!g.mayChange[key])
                continue;
            std::vector<std::size_t> own;
            for (const std::size_t edge : below) {
                if (g.edges[edge].first == key || g.edges[edge].second == key)
                    own.push_back(edge);
            }
            const NearestColour nearest = nearestFor(key, &own);
            if (nearest.found() && nearest.colour != colour[key] && nearest.difference < best.difference) {
                best = nearest;
                chosen = key;
            }
        }
        if (chosen == g.keys.size())
            return false;
        set(chosen, best.colour, best.difference);
        return true;
    }

    // Each changed item takes the nearest colour to its original that its
    // partners allow as they now stand: a change that later ones made
    // needless goes back.
    void settle()
    {
        for (bool better = true; better;) {
            better = false;
            for (std::size_t key = 0; key < g.keys.size(); ++key) {
                if (colour[key] == g.original[key])
                    continue;
                const NearestColour& move = moveOf(key);
                if (move.found() && move.difference < cost[key]) {
                    set(key, move.colour, move.difference);
                    better = true;
                }
            }
        }
    }
};

// The console's colours in order of their luminance as the reader sees it.
struct LuminanceOrder {
    std::array<ConsoleColour, kConsoleColours> colour;
    std::array<double, kConsoleColours> luminance;

    explicit LuminanceOrder(const SeenLuminances& seen)
    {
        for (std::size_t c = 0; c < kConsoleColours; ++c)
            colour[c] = static_cast<ConsoleColour>(c);
        std::sort(colour.begin(), colour.end(), [&](ConsoleColour a, ConsoleColour b) {
            return seen.of[a] < seen.of[b] || (seen.of[a] == seen.of[b] && a < b);
        });
        for (std::size_t k = 0; k < kConsoleColours; ++k)
            luminance[k] = seen.of[colour[k]];
    }
};

// A leaf of a star: the cheapest colour of its own that reads beside any
// luminance of the centre, from the CIEDE2000 of every colour to its original.
class LeafCosts {
public:
    LeafCosts(const Lab& original, const LuminanceOrder& order) : m_luminance(order.luminance)
    {
        const ConsolePalette& p = consolePalette();
        std::array<double, kConsoleColours> difference;
        for (std::size_t k = 0; k < kConsoleColours; ++k)
            difference[k] = ciede2000(original, p.lab[order.colour[k]]);
        for (std::size_t k = 0; k < kConsoleColours; ++k) {
            const Best here{difference[k], order.colour[k]};
            m_darker[k] = k > 0 && !(here < m_darker[k - 1]) ? m_darker[k - 1] : here;
        }
        for (std::size_t k = kConsoleColours; k-- > 0;) {
            const Best here{difference[k], order.colour[k]};
            m_lighter[k] = k + 1 < kConsoleColours && !(here < m_lighter[k + 1]) ? m_lighter[k + 1] : here;
        }
    }

    struct Best {
        double difference = kNever;
        ConsoleColour colour = 0;
        bool operator<(const Best& other) const
        {
            return difference < other.difference || (difference == other.difference && colour < other.colour);
        }
    };

    // The nearest colour whose ratio against the luminance reaches the
    // minimum, by the same comparison as the pairs' own check.
    Best nearest(double luminance, double minimum) const
    {
        auto reaches = [&](double l) { return contrastRatioOfLuminances(l, luminance) >= minimum; };
        const auto begin = m_luminance.begin(), end = m_luminance.end();
        const auto middle = std::lower_bound(begin, end, luminance);
        // Below the centre the ratio falls as the colour lightens; above it, it rises.
        const auto darkEnd = std::partition_point(begin, middle, reaches);
        const auto lightBegin = std::partition_point(middle, end, [&](double l) { return !reaches(l); });
        Best best;
        if (darkEnd != begin)
            best = m_darker[static_cast<std::size_t>(darkEnd - begin) - 1];
        if (lightBegin != end) {
            const Best& light = m_lighter[static_cast<std::size_t>(lightBegin - begin)];
            if (light < best)
                best = light;
        }
        return best;
    }

private:
    const std::array<double, kConsoleColours>& m_luminance;
    std::array<Best, kConsoleColours> m_darker;   // the best of the colours up to this one
    std::array<Best, kConsoleColours> m_lighter;  // the best of the colours from this one
};

// A component in which every pair shares one item, the centre (a background
// under its texts, as every screen of the page is): solved exactly. For each
// colour of the centre, each other item takes its own nearest colour that
// reads beside it; the centre's colour with the least sum wins, fewest pairs
// left below the minimum first. The centre's colours are walked outwards in
// lightness from its original, and the walk stops once the lightness
// difference alone costs more than the best sum found.
// Leaf costs by the leaf's original colour: items of one colour share them.
using LeafCostsCache = std::map<ConsoleColour, std::unique_ptr<LeafCosts>>;

void solveStar(Solver& solver, const LuminanceOrder& order, LeafCostsCache& cache, std::size_t centre,
               const std::vector<std::size_t>& edges)
{
    const Graph& g = solver.g;
    const SeenLuminances& seen = solver.seen;
    struct Leaf {
        std::size_t key, edge;
        const LeafCosts* costs;  // none: the item may not change
    };
    std::vector<Leaf> leaves;
    for (const std::size_t edge : edges) {
        const std::size_t key = solver.other(edge, centre);
        const LeafCosts* costs = nullptr;
        if (g.mayChange[key]) {
            std::unique_ptr<LeafCosts>& cached = cache[g.original[key]];
            if (!cached)
                cached = std::make_unique<LeafCosts>(g.originalLab[key], order);
            costs = cached.get();
        }
        leaves.push_back({key, edge, costs});
    }
    struct Total {
        std::size_t below = std::numeric_limits<std::size_t>::max();
        double difference = kNever;
        bool operator<(const Total& other) const
        {
            return below < other.below || (below == other.below && difference < other.difference);
        }
    };
    auto totalFor = [&](std::size_t colour, double difference) {
        Total total{0, difference};
        const double luminance = seen.of[colour];
        for (const Leaf& leaf : leaves) {
            const double minimum = g.edgeMinimum[leaf.edge];
            if (!leaf.costs) {
                total.below += !(contrastRatioOfLuminances(seen.of[g.original[leaf.key]], luminance) >= minimum);
                continue;
            }
            const LeafCosts::Best best = leaf.costs->nearest(luminance, minimum);
            if (best.difference == kNever)
                ++total.below;  // it keeps its colour
            else
                total.difference += best.difference;
        }
        return total;
    };
    std::size_t bestColour = g.original[centre];
    Total best = totalFor(bestColour, 0.0);
    if (g.mayChange[centre]) {
        const ConsolePalette& p = consolePalette();
        const Lab& from = g.originalLab[centre];
        std::size_t up = static_cast<std::size_t>(std::lower_bound(p.lightness.begin(), p.lightness.end(), from.L) -
                                                  p.lightness.begin());
        std::size_t down = up;
        while (down > 0 || up < kConsoleColours) {
            const bool takeUp =
                down == 0 || (up < kConsoleColours && p.lightness[up] - from.L <= from.L - p.lightness[down - 1]);
            const std::size_t at = takeUp ? up++ : --down;
            // Only a sum can be beaten by nearness alone; fewer pairs below may lie anywhere.
            if (best.below == 0 && std::abs(p.lightness[at] - from.L) / kMostLightnessWeight > best.difference)
                break;
            const std::size_t c = p.byLightness[at];
            const double difference = c == g.original[centre] ? 0.0 : ciede2000(from, p.lab[c]);
            if (best.below == 0 && difference > best.difference)
                continue;
            const Total total = totalFor(c, difference);
            // Ties go to the original colour, then to the lower colour number.
            const bool tie = !(best < total) && bestColour != g.original[centre] && c < bestColour;
            if (total < best || tie) {
                best = total;
                bestColour = c;
            }
        }
    }
    solver.set(centre, bestColour, bestColour == g.original[centre] ? 0.0 : ciede2000(g.originalLab[centre], consolePalette().lab[bestColour]));
    const double luminance = seen.of[bestColour];
    for (const Leaf& leaf : leaves) {
        if (!leaf.costs)
            continue;
        const LeafCosts::Best nearest = leaf.costs->nearest(luminance, g.edgeMinimum[leaf.edge]);
        if (nearest.difference != kNever)
            solver.set(leaf.key, nearest.colour, nearest.difference);
    }
}

// Components whose pairs all share one item, with a pair below the minimum,
// solved by solveStar; their edges are left out of the greedy steps.
void solveStars(Solver& solver)
{
    const Graph& g = solver.g;
    std::optional<LuminanceOrder> order;
    LeafCostsCache cache;
    std::vector<std::size_t> component(g.keys.size(), g.keys.size());
    for (std::size_t start = 0; start < g.keys.size(); ++start) {
        if (component[start] != g.keys.size())
            continue;
        std::vector<std::size_t> keys{start}, edges;
        component[start] = start;
        for (std::size_t at = 0; at < keys.size(); ++at) {
            for (const std::size_t edge : g.edgesOf[keys[at]]) {
                const std::size_t o = solver.other(edge, keys[at]);
                if (component[o] == g.keys.size()) {
                    component[o] = start;
                    keys.push_back(o);
                }
            }
        }
        for (const std::size_t key : keys) {
            for (const std::size_t edge : g.edgesOf[key]) {
                if (g.edges[edge].first == key)
                    edges.push_back(edge);
            }
        }
        const auto centre = std::find_if(keys.begin(), keys.end(), [&](std::size_t key) {
            return g.edgesOf[key].size() == edges.size() &&
                   std::none_of(edges.begin(), edges.end(), [&](std::size_t e) { return g.edges[e].first == g.edges[e].second; });
        });
        if (centre == keys.end())
            continue;
        const bool below = std::any_of(edges.begin(), edges.end(), [&](std::size_t e) { return solver.fixable(e) && !solver.reads(e); });
        if (below) {
            if (!order)
                order.emplace(solver.seen);
            solveStar(solver, *order, cache, *centre, edges);
        }
        for (const std::size_t edge : edges)
            solver.solved[edge] = true;
    }
}

}  // namespace

bool JointFix::reachesMinimum() const
{
    return pairsBelowMinimum().empty();
}

std::vector<std::size_t> JointFix::pairsBelowMinimum() const
{
    std::vector<std::size_t> below;
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        if (!(ratios[i] >= minimums[i]))
            below.push_back(i);
    }
    return below;
}

const ItemChange* JointFix::changeOf(std::u16string_view key) const
{
    const auto it = std::find_if(changes.begin(), changes.end(), [&](const ItemChange& c) { return c.key == key; });
    return it == changes.end() ? nullptr : &*it;
}

JointFix jointFix(const std::vector<ContrastPair>& pairs, double minimum, Vision vision)
{
    return jointFix(pairs, std::vector<double>(pairs.size(), minimum), vision);
}

JointFix jointFix(const std::vector<ContrastPair>& pairs, const std::vector<double>& minimums, Vision vision)
{
    const Graph g = graphOf(pairs, minimums);
    Solver solver(g, vision);
    solveStars(solver);
    // Every step either mends pairs without breaking one or is forced; the
    // bound only stops forced steps that go round in circles, and the best
    // state met is kept.
    std::vector<ConsoleColour> best = solver.colour;
    std::size_t bestBelow = solver.violated().size();
    double bestCost = 0;
    const std::size_t most = 4 * (g.keys.size() + g.edges.size());
    for (std::size_t steps = 0; steps < most; ++steps) {
        const std::vector<std::size_t> below = solver.violated();
        if (below.empty())
            break;
        if (!solver.step(below) && !solver.forcedStep(below))
            break;
        const std::size_t now = solver.violated().size();
        if (now < bestBelow || (now == bestBelow && solver.totalCost() < bestCost)) {
            best = solver.colour;
            bestBelow = now;
            bestCost = solver.totalCost();
        }
    }
    for (std::size_t key = 0; key < g.keys.size(); ++key) {
        const Lab& lab = consolePalette().lab[best[key]];
        solver.set(key, best[key], ciede2000(g.originalLab[key], lab));
    }
    solver.settle();

    JointFix fix;
    fix.minimums = minimums;
    for (std::size_t key = 0; key < g.keys.size(); ++key) {
        if (solver.colour[key] == g.original[key])
            continue;
        fix.changes.push_back({g.keys[key], g.values[key], pageColourOf(g.original[key]), digitsOf(solver.colour[key]),
                               pageColourOf(solver.colour[key]), solver.cost[key]});
        fix.totalDifference += solver.cost[key];
    }
    for (const std::size_t edge : g.edgeOfPair) {
        const auto [a, b] = g.edges[edge];
        fix.ratios.push_back(contrastRatioOfLuminances(solver.seen.of[solver.colour[a]], solver.seen.of[solver.colour[b]]));
        fix.changeable.push_back(solver.fixable(edge));
    }
    return fix;
}

PairFix pairFix(const JointFix& fix, const std::vector<ContrastPair>& pairs, std::size_t pair)
{
    PairFix result;
    result.ratio = fix.ratios[pair];
    auto suggestion = [&](const std::u16string& key, bool forBackground) -> std::optional<ColourSuggestion> {
        const ItemChange* change = fix.changeOf(key);
        if (!change)
            return std::nullopt;
        return ColourSuggestion{key, forBackground, change->digits, change->colour, fix.ratios[pair], change->difference};
    };
    result.text = suggestion(pairs[pair].textKey, false);
    result.background = suggestion(pairs[pair].backgroundKey, true);
    return result;
}

std::u16string documentWithChanges(std::u16string_view documentText, const std::vector<ItemChange>& changes)
{
    std::u16string text(documentText);
    for (const ItemChange& change : changes) {
        const auto index = itemIndexOfKey(text, change.key);
        const auto line = index ? itemLineAt(text, *index) : std::nullopt;
        if (!line)
            continue;
        const std::u16string old(*line);
        text = replaceWholeLines(text, old, lineWithDigits(old, change.digits));
    }
    return text;
}

}  // namespace tinctora

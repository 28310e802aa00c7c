/*
 * Condenses raw run results into per-player, per-level statistics and renders them as CSV text, an
 * SVG chart and fixed-width console tables. `summarise` comes first: the other functions, apart
 * from `runsCsv`, take the vector it returns. Its order, by player and then by level, matters
 * afterwards, because `rangeSummary` walks it in one pass and `plotSvg` joins its points in that
 * sequence. The functions share no mutable state and hand back strings, leaving output to the
 * caller.
 */
#include "lab_report.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <utility>

#include "player_model.h"

namespace lab {
namespace {

// Formats one number through a fixed buffer; `snprintf` cuts anything beyond 63 characters instead
// of overrunning it. `f` must hold exactly one conversion that takes a double.
std::string format(const char* f, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// An index outside the model list, such as a negative one, yields "?" so the reports still print a
// row.
const char* playerName(int player) {
    const auto& models = playerModels();
    return player >= 0 && player < int(models.size()) ? models[size_t(player)].name : "?";
}

}  // namespace

std::vector<LevelStats> summarise(const std::vector<RunResult>& runs) {
    // The map's key order gives the result its sorting by player, then level, whatever order the
    // runs arrive in.
    std::map<std::pair<int, int>, LevelStats> by;
    for (const RunResult& r : runs) {
        LevelStats& s = by[{r.player, r.level}];
        s.player = r.player;
        s.level = r.level;
        // A run whose level did not open reports kind 0, so it must not overwrite the kind learnt
        // from another run of the same level.
        if (r.kind) s.kind = r.kind;
        ++s.runs;
        if (r.fault) ++s.faults;
        if (r.won) {
            ++s.wins;
            // The two mean fields hold plain sums until the closing loop divides them. Here -1
            // means the goal was never noted, and counts as 0 so that it cannot pull the sum down.
            s.meanMovesLeftAtWin += std::max(0, r.movesLeftAtGoal);
        }
        // The clamp keeps the index inside the four counters. Runs that were not won carry 0
        // stars, so they are counted in `stars[0]`.
        ++s.stars[std::clamp(int(r.stars), 0, 3)];
        s.meanScore += r.score;
        s.scores.push_back(r.score);
        // Tests the goal, not the win: a lost run can have met it. Both vectors grow together, so
        // equal indexes describe the same run.
        if (r.movesToGoal >= 0) {
            s.movesToGoal.push_back(r.movesToGoal);
            s.goalRunScores.push_back(r.score);
        }
    }
    std::vector<LevelStats> out;
    for (auto& [key, s] : by) {
        if (s.runs) s.meanScore /= s.runs;
        // Divided by wins, not runs: four wins with 3, 0, 5 and 2 moves left give 2.5, however
        // many runs were lost. Without a win the mean stays 0.
        if (s.wins) s.meanMovesLeftAtWin /= s.wins;
        out.push_back(std::move(s));
    }
    return out;
}

std::string statsCsv(const std::vector<LevelStats>& stats) {
    std::ostringstream o;
    o << "level,player,kind,runs,win_rate,three_star_rate,stars0,stars1,stars2,stars3,mean_score,"
         "mean_"
         "moves_left_at_win,"
         "faults\n";
    // The values must follow the order of the header's columns. Rates are written as fractions, so
    // 37 wins in 100 runs appear as 0.370.
    for (const LevelStats& s : stats) {
        o << s.level << ',' << playerName(s.player) << ',' << s.kind << ',' << s.runs << ','
          << format("%.3f", s.winRate()) << ',' << format("%.3f", s.threeStarRate()) << ','
          << s.stars[0] << ',' << s.stars[1] << ',' << s.stars[2] << ',' << s.stars[3] << ','
          << format("%.0f", s.meanScore) << ',' << format("%.2f", s.meanMovesLeftAtWin) << ','
          << s.faults << '\n';
    }
    return o.str();
}

std::string runsCsv(const std::vector<RunResult>& runs) {
    std::ostringstream o;
    o << "level,player,seed,won,stars,score,moves_left_at_goal,moves_to_goal,moves_played,fault\n";
    // A lost run shows -1 for moves left at the goal, yet keeps its moves to the goal if it got
    // that far.
    for (const RunResult& r : runs) {
        o << r.level << ',' << playerName(r.player) << ',' << r.seed << ',' << r.won << ','
          << r.stars << ',' << r.score << ',' << r.movesLeftAtGoal << ',' << r.movesToGoal << ','
          << r.movesPlayed << ',' << r.fault << '\n';
    }
    return o.str();
}

std::string plotSvg(const std::vector<LevelStats>& stats) {
    const double left = 50, right = 20, top = 46, bottom = 40, height = 260;
    // Starting at 1 keeps the division below valid when `stats` is empty.
    int last = 1;
    for (const LevelStats& s : stats) last = std::max(last, s.level);
    // Up to 300 levels share 900 units; beyond that each keeps 3 units and the picture widens, so
    // 450 levels take 1350 plus the margins.
    const double perLevel = std::max(3.0, 900.0 / last);
    const double width = left + right + perLevel * last;
    // Centres a level in its slot, while the vertical grid lines below fall on slot edges: the one
    // marked 30 separates levels 30 and 31.
    auto px = [&](int level) { return left + perLevel * (level - 0.5); };
    // SVG's y axis points down, hence the inversion: a rate of 1 lands at 46 and a rate of 0 at
    // 306.
    auto py = [&](double rate) { return top + height * (1.0 - rate); };
    static const char* const colours[] = {"#1f77b4", "#2ca02c", "#ff7f0e", "#9467bd"};
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\""
      << top + height + bottom << "\" font-family=\"sans-serif\" font-size=\"11\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    o << "<text x=\"" << left
      << "\" y=\"18\" font-size=\"13\">Win rate (solid) and three-star rate (dashed) per level"
         "</text>\n";
    std::vector<int> players;
    for (const LevelStats& s : stats)
        if (std::find(players.begin(), players.end(), s.player) == players.end())
            players.push_back(s.player);
    double keyX = left;
    for (int p : players) {
        o << "<line x1=\"" << keyX << "\" y1=\"32\" x2=\"" << keyX + 18 << "\" y2=\"32\" stroke=\""
          << colours[p & 3] << "\" stroke-width=\"2\"/><text x=\"" << keyX + 22 << "\" y=\"36\">"
          << playerName(p) << "</text>\n";
        keyX += 90;
    }
    for (int pct = 0; pct <= 100; pct += 20) {
        double y = py(pct / 100.0);
        o << "<line x1=\"" << left << "\" y1=\"" << y << "\" x2=\"" << width - right << "\" y2=\""
          << y << "\" stroke=\"#ddd\"/>\n<text x=\"" << left - 6 << "\" y=\"" << y + 4
          << "\" text-anchor=\"end\">" << pct << "%</text>\n";
    }
    for (int level = 0; level <= last; level += 30) {
        double x = left + perLevel * level;
        o << "<line x1=\"" << x << "\" y1=\"" << top << "\" x2=\"" << x << "\" y2=\""
          << top + height << "\" stroke=\"#ccc\"/>\n<text x=\"" << x << "\" y=\""
          << top + height + 16 << "\" text-anchor=\"middle\">" << level << "</text>\n";
    }
    o << "<text x=\"" << left + perLevel * last / 2 << "\" y=\"" << top + height + 34
      << "\" text-anchor=\"middle\">level</text>\n";
    // `value` is `auto` because each lambda passed in has its own type. Levels absent from `stats`
    // leave no gap, as the polyline runs straight to the next point.
    auto line = [&](int player, bool dashed, auto value) {
        o << "<polyline fill=\"none\" stroke=\"" << colours[player & 3] << "\" stroke-width=\""
          << (dashed ? "1" : "1.5") << "\"" << (dashed ? " stroke-dasharray=\"3 2\"" : "")
          << " points=\"";
        for (const LevelStats& s : stats)
            if (s.player == player)
                o << format("%.1f", px(s.level)) << ',' << format("%.1f", py(value(s))) << ' ';
        o << "\"/>\n";
    };
    for (int p : players) {
        line(p, false, [](const LevelStats& s) { return s.winRate(); });
        line(p, true, [](const LevelStats& s) { return s.threeStarRate(); });
    }
    // A reference line at a 10% rate, at y = 280.
    o << "<line x1=\"" << left << "\" y1=\"" << py(0.1) << "\" x2=\"" << width - right << "\" y2=\""
      << py(0.1) << "\" stroke=\"#d62728\" stroke-dasharray=\"4 3\"/>\n";
    o << "</svg>\n";
    return o.str();
}

std::string rangeSummary(const std::vector<LevelStats>& stats, int block) {
    std::ostringstream o;
    o << "player    levels    win%  3-star%  hardest (win%)  faults\n";
    for (size_t i = 0; i < stats.size();) {
        const int player = stats[i].player;
        // Integer division finds the block: with 30 levels per block, level 45 gives 44 / 30 = 1,
        // hence 31 to 60. `block` must be at least 1.
        int from = (stats[i].level - 1) / block * block + 1, to = from + block - 1;
        double win = 0, three = 0;
        int n = 0, faults = 0;
        const LevelStats* hardest = nullptr;
        // The first entry always satisfies the condition, so each pass advances `i`, `n` is at
        // least 1 and `hardest` is set before use. Unsorted input would split a block over several
        // rows.
        for (; i < stats.size() && stats[i].player == player && stats[i].level <= to; ++i) {
            const LevelStats& s = stats[i];
            win += s.winRate();
            three += s.threeStarRate();
            faults += s.faults;
            ++n;
            // The strict comparison keeps the lowest level on a tie.
            if (!hardest || s.winRate() < hardest->winRate()) hardest = &s;
        }
        char buf[160];
        // Every level weighs the same here, however many runs it had.
        std::snprintf(buf, sizeof buf, "%-8s  %3d-%-3d  %5.1f  %7.1f  %4d (%5.1f)     %d\n",
                      playerName(player), from, to, 100 * win / n, 100 * three / n, hardest->level,
                      100 * hardest->winRate(), faults);
        o << buf;
    }
    return o.str();
}

std::string kindSummary(const std::vector<LevelStats>& stats) {
    static const char* const kinds[] = {"?", "score", "ice", "fruit", "timed", "collect"};
    std::map<std::pair<int, int>, std::vector<const LevelStats*>> by;
    // Clamping keeps the kind a valid index into `kinds`; 0, left when no run learnt the kind,
    // prints as "?". The lists point into `stats` and are never empty, since a key appears only
    // with its first entry.
    for (const LevelStats& s : stats) by[{s.player, std::clamp(s.kind, 0, 5)}].push_back(&s);
    std::ostringstream o;
    o << "player    goal     levels   win%  3-star%\n";
    for (const auto& [key, list] : by) {
        double win = 0, three = 0;
        for (const LevelStats* s : list) {
            win += s->winRate();
            three += s->threeStarRate();
        }
        char buf[160];
        std::snprintf(buf, sizeof buf, "%-8s  %-7s  %6zu  %5.1f  %7.1f\n", playerName(key.first),
                      kinds[key.second], list.size(), 100 * win / double(list.size()),
                      100 * three / double(list.size()));
        o << buf;
    }
    return o.str();
}

}  // namespace lab

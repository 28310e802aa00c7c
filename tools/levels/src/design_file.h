#pragma once
// The design file: every level of the game in one readable text (tools/levels/design/levels.txt).
//
//   shape NAME        followed by 9 rows of 9: '#' a board cell, '.' a hole (top row first)
//   pattern NAME      followed by 9 rows of 9: letters of a layer, or 'x' marks, '.' nothing
//   level N GOAL key=value ...
//
// GOAL is score, ice, fruit, timed or collect. Keys: moves=M, stars=A,B,C, colours=C (3..6),
// shape=NAME, ice=PATTERN[:1|2], block=PATTERN[:LETTER] and candy=PATTERN[:LETTER] (repeatable,
// later ones win; ":LETTER" turns every mark of the pattern into that letter),
// targets=CODExAMOUNT,.. (codes 1..6 colours, 7 striped, 8 colour bomb, 9 area bomb), fruit=XR,CM,
// bomb=10|15|20 (the countdown of 'D' bombs), bridge=fall|portal (how columns cross holes), guide
// (every cell preset for the tutorial) with plant=X,Y,LETTER[,bomb15|bomb20|cs|fruit], hard (marks
// a hard level), aim=PERCENT (the win rate the lab calibrates the level towards) and
// player=average|newcomer|expert (the lab's player model that aim is for; average by default).
// '#' starts a comment. Patterns are laid over the shape: marks on holes are dropped.

#include <optional>
#include <string>
#include <vector>

#include "design.h"
#include "report.h"

namespace levels {

// Parses the text; errors name the file's line. nullopt when any level is unusable.
std::optional<std::vector<Design>> readDesignFile(const std::string& text, const std::string& file,
                                                  Report& report);

}  // namespace levels

#pragma once
// The colour a colour bomb clears when another effect sets it off (a striped piece, an area
// bomb, the end-of-level bonus) rather than a swap with a piece of a colour: one of the level's
// colours, drawn from the game's random source.

namespace board {

// 1..colourCount (1 when the level names no colours).
int colourForTriggeredColourBomb(int colourCount);

}  // namespace board

#pragma once
// The renderer-initialisation hook the host calls on its drawing thread whenever its surface is
// (re)made: the first call starts the game, later calls only restore the graphics of the game
// that is already running (scene, coins and lives stay as they are).

namespace shell {

// w, h: the surface in pixels.
void rendererInit(int w, int h);

}  // namespace shell

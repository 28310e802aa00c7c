#pragma once
// What the page learns of the running game: its log tells which screen or dialog is on top and
// how the open level's moves and score go, and brisk_member_centre (callable from the page's
// script) tells where a screen's named member is and brisk_find_swap which two pieces make a
// line, so the end-to-end test and the benchmark press and drag what a player would.

namespace webapp {

// Writes "I/brisk: screen NAME" when the topmost screen or dialog changes and
// "I/brisk: level N: moves left M, score S" when those change; called after every frame.
void reportAfterFrame();

}  // namespace webapp

#pragma once
// The seed a level gives the lrand48() stream when it is loaded. On a phone it is the current
// time in seconds; a scripted run supplies its own, so that the run's seed decides every random
// choice of the run while its clock stays fixed.

#include <functional>

namespace base {

// The seed for the level being loaded: the supplied source's, else the current time.
long levelRandomSeed();

// Replaces the source; an empty function restores the current time.
void setLevelSeedSource(std::function<long()> source);

}  // namespace base

#pragma once
// Pictures of what the Director's running scene draws, made offscreen: the headless runner's
// --screenshot and `shot` commands and the pixel tests use these. A GL context is opened on first
// use (GlContext::openOffscreen) unless one is open already (the desktop window's).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {

// Renders the running scene into a target of framePixels (the Director lays it out for that
// frame size meanwhile) and returns RGBA rows from the top; empty when no GL context can be made.
std::vector<uint8_t> renderSceneToPixels(Size framePixels);

// The same, written as a PNG; false (one log line) on failure.
bool takeScreenshot(const std::string& path, Size framePixels = {640, 1136});

// Writes RGBA rows (from the top) as a PNG; false (one log line) on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine

// The desktop icon in the sizes of the hicolor icon theme.
#pragma once

#include <string>

#include "image.h"

namespace assetgen {

inline constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// The icon at size x size pixels.
Image appIcon(int size);

// Writes <themeDir>/<N>x<N>/apps/<name>.png for every size; false with `error` set on failure.
bool writeAppIcons(const std::string& themeDir, const std::string& name, std::string* error);

}  // namespace assetgen

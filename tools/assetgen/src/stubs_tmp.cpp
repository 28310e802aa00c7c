/*
 * Defines four build steps with empty bodies, so calling them changes nothing.
 */
#include "art.h"
#include "generate.h"
namespace assetgen {
void addUiArt(Registry&) {}
void addScreenArt(Registry&) {}
void copyTrueType(BuildContext&) {}
void generateReview(BuildContext&) {}
}

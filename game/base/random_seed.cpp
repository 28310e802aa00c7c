/*
 * Takes a level's random seed from a replaceable function kept in a function-local static, or from
 * the clock while that function is empty.
 */
#include "base/random_seed.h"

#include "base/clock.h"

namespace base {
namespace {
std::function<long()>& seedSource() {
    static std::function<long()> source;
    return source;
}
}  // namespace

long levelRandomSeed() {
    if (const auto& source = seedSource()) return source();
    return static_cast<long>(nowSeconds());
}

void setLevelSeedSource(std::function<long()> source) {
    seedSource() = std::move(source);
}

}  // namespace base

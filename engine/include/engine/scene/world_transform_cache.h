#pragma once
// A node's world transform kept from one question to the next. Asked again, it walks the
// parents and compares the stamp each one's own transform got when it was last worked out,
// instead of multiplying the chain anew: the same nodes with the same stamps give the very same
// matrix.

#include <array>
#include <cstdint>

#include "engine/base/geometry.h"

namespace engine {

class Node;

class WorldTransformCache {
public:
    const AffineTransform& of(const Node& node);

private:
    // Deeper trees are multiplied every time.
    static constexpr int kDepth = 16;
    std::array<const Node*, kDepth> chain_{};
    std::array<uint64_t, kDepth> stamps_{};
    int depth_ = 0;  // 0: nothing kept
    AffineTransform world_ = AffineTransform::identity();
};

}  // namespace engine

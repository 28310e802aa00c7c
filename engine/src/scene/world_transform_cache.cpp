#include "engine/scene/world_transform_cache.h"

#include "engine/scene/node.h"

namespace engine {

const AffineTransform& WorldTransformCache::of(const Node& node) {
    bool same = depth_ > 0;
    int i = 0;
    for (const Node* n = &node; n; n = n->getParent(), ++i) {
        if (i == kDepth) {
            depth_ = 0;
            world_ = node.nodeToWorldTransform();
            return world_;
        }
        const uint64_t stamp = n->transformStamp();
        if (same && (i >= depth_ || chain_[i] != n || stamps_[i] != stamp)) same = false;
        chain_[i] = n;
        stamps_[i] = stamp;
    }
    if (same && i == depth_) return world_;
    depth_ = i;
    world_ = node.nodeToWorldTransform();
    return world_;
}

}  // namespace engine

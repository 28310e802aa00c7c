/*
 * Remembers the world transform of the last node asked for, and recomputes it only when the chain
 * of ancestors or one of their stamps differs.
 */
#include "engine/scene/world_transform_cache.h"

#include "engine/scene/node.h"

namespace engine {

const AffineTransform& WorldTransformCache::of(const Node& node) {
    if (depth_ > 0) {
        const Node* n = &node;
        int i = 0;
        for (; i < depth_ && n; ++i, n = n->getParent())
            if (chain_[i] != n || stamps_[i] != n->transformStamp()) break;
        // A root that has since gained a parent leaves n non-null here.
        if (i == depth_ && !n) return world_;
    }
    int depth = 0;
    for (const Node* n = &node; n; n = n->getParent(), ++depth) {
        if (depth == kDepth) {
            // Too deep to record: depth 0 makes the next call recompute.
            depth_ = 0;
            world_ = node.nodeToWorldTransform();
            return world_;
        }
        chain_[depth] = n;
        stamps_[depth] = n->transformStamp();
    }
    depth_ = depth;
    world_ = node.nodeToWorldTransform();
    return world_;
}

}  // namespace engine

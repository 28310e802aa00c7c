/*
 * Clips a subtree to the shape drawn by a separate stencil node. The stencil is not visited as a
 * child, so enter, exit and cleanup calls are forwarded to it by hand. Drawing goes in a fixed
 * order: beginMask, the stencil, useMask, the node's own subtree, endMask.
 */
#include "engine/nodes/clipping_node.h"

#include "engine/base/log.h"
#include "engine/render/draw_list.h"

namespace engine {

RefPtr<ClippingNode> ClippingNode::create() {
    return RefPtr<ClippingNode>(new ClippingNode());
}

RefPtr<ClippingNode> ClippingNode::create(RefPtr<Node> stencil) {
    RefPtr<ClippingNode> c = create();
    c->setStencil(std::move(stencil));
    return c;
}

ClippingNode::~ClippingNode() {
    // Another RefPtr may keep the stencil alive after this node, so it must not be left running.
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
}

void ClippingNode::setStencil(RefPtr<Node> stencil) {
    // Setting the same stencil again must not send a running one through exit and enter.
    if (stencil == stencil_) return;
    if (stencil_ && running_) stencil_->onExit();
    stencil_ = std::move(stencil);
    if (stencil_ && running_) {
        // This node's own enter calls have already passed, so a late stencil gets both here.
        stencil_->onEnter();
        stencil_->onEnterTransitionDidFinish();
    }
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit(DrawList& list, const AffineTransform& parentToWorld,
                         uint8_t parentOpacity) {
    if (!visible_) return;
    // With no stencil everything draws unclipped, whatever inverted_ says.
    if (!stencil_) {
        Node::visit(list, parentToWorld, parentOpacity);
        return;
    }
    // Inside another clip's stencil the whole subtree simply adds to that mask.
    if (list.isDrawingMask() || !list.beginMask(alphaThreshold_)) {
        static bool warned = false;
        // Two cases lead here; only a refused beginMask warns, once per process.
        if (!list.isDrawingMask() && !warned) {
            warned = true;
            ELOGW("clip", "more than %d nested clipping nodes; the deeper ones draw unclipped",
                  DrawList::kMaxStencilDepth);
        }
        Node::visit(list, parentToWorld, parentOpacity);
        return;
    }
    AffineTransform world = parentToWorld * nodeToParentTransform();
    // The stencil's own opacity matters only through the alpha threshold.
    stencil_->visit(list, world, 255);
    list.useMask(inverted_);
    Node::visit(list, parentToWorld, parentOpacity);
    list.endMask();
}

}  // namespace engine

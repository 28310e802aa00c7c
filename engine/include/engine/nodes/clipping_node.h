#pragma once
// Draws its children (and itself) only where its stencil node draws, or only where it does not
// when inverted. The stencil is any node tree; it is positioned in the clipping node's space and
// is never drawn in colour. It runs (actions, schedules) while the clipping node runs.

#include "engine/scene/node.h"

namespace engine {

class ClippingNode : public Node {
public:
    // Without a stencil the node draws its children unclipped.
    static RefPtr<ClippingNode> create();
    static RefPtr<ClippingNode> create(RefPtr<Node> stencil);
    ~ClippingNode() override;

    void setStencil(RefPtr<Node> stencil);
    Node* getStencil() const { return stencil_.get(); }
    // Inverted: the children show everywhere except where the stencil draws.
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    // A stencil pixel counts when its alpha is above the threshold; 1 (the default) counts every
    // pixel the stencil's quads cover, transparent or not.
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void cleanup() override;
    void visit(DrawList& list, const AffineTransform& parentToWorld,
               uint8_t parentOpacity) override;

protected:
    ClippingNode() = default;

    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace engine

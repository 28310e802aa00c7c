/*
 * Plays named timelines by turning each usable track into a sequence of actions on the node it
 * names. Starting a timeline first stops the tagged actions of the one before, then adds a delay
 * on the root node whose callback reports the end. A serial number, raised at every stop, tells
 * that callback whether its run is still the current one. On completion the delegate hears first,
 * and the timeline's successor starts after that if nothing else has.
 */
#include "engine/ui/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/scene/actions.h"

namespace engine::ui {

namespace {

void setValue(Node* n, TimelineProperty p, const float* v) {
    switch (p) {
        case TimelineProperty::Position:
            n->setPosition(v[0], v[1]);
            break;
        case TimelineProperty::X:
            n->setPositionX(v[0]);
            break;
        case TimelineProperty::Y:
            n->setPositionY(v[0]);
            break;
        case TimelineProperty::Scale:
            n->setScale(v[0], v[1]);
            break;
        case TimelineProperty::Rotation:
            n->setRotation(v[0]);
            break;
        case TimelineProperty::Opacity:
            // Clamped before the cast, because converting a float outside the range of uint8_t is
            // undefined; 300 becomes 255.
            n->setOpacity(static_cast<uint8_t>(std::clamp(v[0], 0.0f, 255.0f)));
            break;
        case TimelineProperty::Color:
            n->setColor(Color3B{static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                                static_cast<uint8_t>(v[2])});
            break;
        case TimelineProperty::Visible:
            n->setVisible(v[0] != 0);
            break;
    }
}

// Moves one property from one key's value to the next key's value.
class KeyTween : public ActionInterval {
public:
    // The ease comes from the key the segment starts at, so the ease of a track's last key has no
    // effect. Values are copied, so the action does not depend on the timeline staying in the
    // manager.
    KeyTween(float d, TimelineProperty p, const TimelineKey& from, const TimelineKey& to)
        : ActionInterval(d), prop_(p), ease_(from.ease) {
        for (int i = 0; i < 3; ++i) {
            from_[i] = from.v[i];
            to_[i] = to.v[i];
        }
    }
    // At t = 0.5, In gives f of about 0.29 and Out about 0.71, while Step holds the start value
    // until t reaches 1. Visible ignores f and switches at t = 1, since setValue takes a nonzero
    // blend as true and would show the node too early.
    void update(float t) override {
        if (!target_) return;
        float f = t;
        if (ease_ == TimelineEase::In)
            f = 1 - std::cos(t * 1.5707964f);
        else if (ease_ == TimelineEase::Out)
            f = std::sin(t * 1.5707964f);
        else if (ease_ == TimelineEase::Step)
            f = t >= 1 ? 1 : 0;
        float v[3];
        for (int i = 0; i < 3; ++i) v[i] = from_[i] + (to_[i] - from_[i]) * f;
        if (prop_ == TimelineProperty::X)
            target_->setPositionX(v[0]);
        else if (prop_ == TimelineProperty::Y)
            target_->setPositionY(v[0]);
        else if (prop_ == TimelineProperty::Visible)
            setValue(target_, prop_, t >= 1 ? to_ : from_);
        else
            setValue(target_, prop_, v);
    }

private:
    TimelineProperty prop_;
    TimelineEase ease_;
    float from_[3], to_[3];
};

}  // namespace

RefPtr<AnimationManager> AnimationManager::create() {
    return RefPtr<AnimationManager>(new AnimationManager());
}

Node* AnimationManager::getNode(const std::string& name) const {
    auto it = nodes_.find(name);
    return it == nodes_.end() ? nullptr : it->second;
}

void AnimationManager::addTimeline(Timeline t) {
    std::string name = t.name;
    // The key is a copy, so it does not depend on the object being moved from. A timeline of the
    // same name is replaced.
    timelines_[name] = std::move(t);
}

std::vector<std::string> AnimationManager::getTimelineNames() const {
    std::vector<std::string> names;
    for (auto& [n, t] : timelines_) names.push_back(n);
    return names;
}

void AnimationManager::stopAnimations() {
    ++serial_;
    running_.clear();
    for (auto& [name, node] : nodes_) node->stopAllActionsByTag(kActionTag);
    // The root need not be among the named nodes, and it carries the completion delay.
    if (root_) root_->stopAllActionsByTag(kActionTag);
}

bool AnimationManager::runAnimations(const std::string& name) {
    auto it = timelines_.find(name);
    if (it == timelines_.end()) {
        ELOGW("UI", "no timeline named '%s'", name.c_str());
        return false;
    }
    // Comes after the lookup, so an unknown name leaves the current timeline running.
    stopAnimations();
    const Timeline& t = it->second;
    running_ = name;
    unsigned serial = serial_;
    for (const TimelineTrack& track : t.tracks) {
        Node* node = getNode(track.node);
        if (!node || track.keys.empty()) continue;
        std::vector<RefPtr<FiniteTimeAction>> steps;
        const TimelineKey& first = track.keys.front();
        // Keys at 0.5 and 2 become a delay of 0.5, a jump to the first value and a tween of 1.5;
        // until the jump the node keeps the value it had.
        if (first.time > 0) steps.push_back(DelayTime::create(first.time));
        TimelineProperty prop = track.property;
        TimelineKey k0 = first;
        steps.push_back(CallFunc::create([node, prop, k0]() { setValue(node, prop, k0.v); }));
        for (size_t i = 1; i < track.keys.size(); ++i) {
            const TimelineKey& from = track.keys[i - 1];
            const TimelineKey& to = track.keys[i];
            steps.push_back(
                RefPtr<FiniteTimeAction>(new KeyTween(to.time - from.time, prop, from, to)));
        }
        auto seq = Sequence::create(std::move(steps));
        seq->setTag(kActionTag);
        node->runAction(seq);
    }
    if (root_) {
        // The end is timed by the timeline's length, not by its last key. The captured reference
        // keeps the manager alive while the callback is pending.
        auto done =
            Sequence::create({DelayTime::create(t.length),
                              CallFunc::create([self = RefPtr<AnimationManager>(this), name,
                                                serial]() { self->completed(name, serial); })});
        done->setTag(kActionTag);
        root_->runAction(done);
    }
    return true;
}

void AnimationManager::completed(const std::string& name, unsigned serial) {
    if (serial != serial_) return;
    RefPtr<AnimationManager> keep(this);
    running_.clear();
    // Copied before the delegate runs, as the delegate may change the timelines. The count check
    // keeps operator[] from adding an empty entry.
    std::string next = timelines_.count(name) ? timelines_[name].next : "";
    if (delegate_) delegate_->completedAnimationSequenceNamed(name);
    // The delegate may have started another timeline; chaining only follows an idle manager.
    if (!next.empty() && serial == serial_ && running_.empty()) runAnimations(next);
}

}  // namespace engine::ui

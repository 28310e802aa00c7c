#pragma once
// Timeline animations of a UI file. A file may declare named timelines; each animates properties
// of named nodes (their name or member attribute) through keyframes. The animation manager of a
// loaded file plays them by name and tells its delegate when one has run to its end.
//
// The manager refers to the file's nodes without owning them: it is valid while the file's root
// lives (the root usually keeps the manager).

#include <map>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"

namespace engine::ui {

class AnimationManagerDelegate {
public:
    virtual ~AnimationManagerDelegate() = default;
    virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

enum class TimelineProperty { Position, X, Y, Scale, Rotation, Opacity, Color, Visible };

enum class TimelineEase { Linear, In, Out, Step };

struct TimelineKey {
    float time = 0;
    float v[3] = {0, 0, 0};                    // x,y / sx,sy / r,g,b / single value in v[0]
    TimelineEase ease = TimelineEase::Linear;  // how the value moves from this key to the next
};

struct TimelineTrack {
    std::string node;
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKey> keys;  // ascending time
};

struct Timeline {
    std::string name;
    float length = 0;
    std::string next;  // timeline started when this one completes ("" for none)
    std::vector<TimelineTrack> tracks;
};

class AnimationManager : public Ref {
public:
    static RefPtr<AnimationManager> create();

    // Plays a timeline from its start, stopping the one that runs. False (and a log line) for
    // an unknown name.
    bool runAnimations(const std::string& name);
    // Stops the running timeline where it is; no completion is reported.
    void stopAnimations();
    const std::string& getRunningSequenceName() const { return running_; }
    bool hasTimeline(const std::string& name) const { return timelines_.count(name) != 0; }
    std::vector<std::string> getTimelineNames() const;
    const std::string& getAutoPlaySequence() const { return autoPlay_; }

    void setDelegate(AnimationManagerDelegate* d) { delegate_ = d; }
    AnimationManagerDelegate* getDelegate() const { return delegate_; }

    // Set up by the loader.
    void setRootNode(Node* root) { root_ = root; }
    Node* getRootNode() const { return root_; }
    void addNode(const std::string& name, Node* node) { nodes_[name] = node; }
    Node* getNode(const std::string& name) const;
    void addTimeline(Timeline t);
    void setAutoPlaySequence(const std::string& name) { autoPlay_ = name; }

    // Tag of the actions the manager runs on the file's nodes.
    static constexpr int kActionTag = 0x71e11e;

private:
    AnimationManager() = default;
    void completed(const std::string& name, unsigned serial);

    std::map<std::string, Timeline> timelines_;
    std::map<std::string, Node*> nodes_;
    Node* root_ = nullptr;
    AnimationManagerDelegate* delegate_ = nullptr;
    std::string running_;
    std::string autoPlay_;
    unsigned serial_ = 0;
};

}  // namespace engine::ui

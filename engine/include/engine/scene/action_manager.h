#pragma once
// Runs the actions of every node, in the order the nodes first got an action; a node allocated
// where a dead one lay is a newcomer, not the dead one's heir. Actions may stop
// themselves, other actions, or remove their node while they run. A removed action is destroyed
// only once the lists are consistent, so its death may release nodes that stop their own actions.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/action.h"

namespace engine {

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;
    ~ActionManager();

    void addAction(RefPtr<Action> action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    // A dying node: its actions go, and its element no longer answers for its address, so a
    // node allocated there later starts afresh, at the end of the order and unpaused.
    void forgetTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);
    void clear();

private:
    struct Element {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;
        bool paused = false;
    };
    Element* find(const Node* target) const;
    // Advances one action of e's node; a finished one leaves the node's list and stops.
    void step(Element* e, const RefPtr<Action>& a, float dt);
    // A finished action leaves its node's list and stops.
    void finish(Element* e, const RefPtr<Action>& a);
    void compact();

    std::vector<std::unique_ptr<Element>> elements_;
    std::unordered_map<const Node*, Element*> index_;
    // Emptied elements and index entries, kept for the next nodes that get actions.
    static constexpr size_t kSpares = 256;
    std::vector<std::unique_ptr<Element>> spareElements_;
    std::vector<std::unordered_map<const Node*, Element*>::node_type> spareEntries_;
    std::vector<std::vector<RefPtr<Action>>> spareLists_;
    std::vector<RefPtr<Action>> scratch_;
    bool updating_ = false;
    // Some node's list became empty since the last compact().
    bool mayHaveEmpty_ = false;
    // The last element find() returned; elements only go in compact() and clear().
    mutable const Node* lastTarget_ = nullptr;
    mutable Element* lastElement_ = nullptr;
};

}  // namespace engine

#include "engine/scene/action_manager.h"

#include <algorithm>

#include "engine/scene/node.h"

namespace engine {

ActionManager::~ActionManager() {
    clear();
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    // Game code asks about one node several times in a row (get, then stop by tag ...).
    if (target && target == lastTarget_) return lastElement_;
    auto it = index_.find(target);
    if (it == index_.end()) return nullptr;
    lastTarget_ = target;
    lastElement_ = it->second;
    return it->second;
}

void ActionManager::addAction(RefPtr<Action> action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        if (spareElements_.empty()) {
            elements_.push_back(std::make_unique<Element>());
        } else {
            elements_.push_back(std::move(spareElements_.back()));
            spareElements_.pop_back();
        }
        e = elements_.back().get();
        e->target = target;
        e->paused = paused;
        if (spareEntries_.empty()) {
            index_[target] = e;
        } else {
            auto entry = std::move(spareEntries_.back());
            spareEntries_.pop_back();
            entry.key() = target;
            entry.mapped() = e;
            index_.insert(std::move(entry));
        }
    } else if (e->actions.empty()) {
        e->paused = paused;  // a leftover element of a node that had no actions
    }
    Action* raw = action.get();
    e->actions.push_back(std::move(action));
    raw->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getTarget());
    if (!e) return;
    auto it = std::find_if(e->actions.begin(), e->actions.end(),
                           [&](const RefPtr<Action>& a) { return a.get() == action; });
    if (it == e->actions.end()) return;
    RefPtr<Action> keep = *it;
    e->actions.erase(it);
    mayHaveEmpty_ |= e->actions.empty();
    keep->stop();
    compact();
    // `keep` goes last: the action's death may release nodes that stop their own actions.
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e || e->actions.empty()) return;
    // Moved out first and destroyed last: an action's death may release nodes that stop theirs.
    // The node keeps the room of a spare list, and the emptied one becomes the next spare.
    std::vector<RefPtr<Action>> old;
    if (!spareLists_.empty()) {
        old = std::move(spareLists_.back());
        spareLists_.pop_back();
    }
    old.swap(e->actions);
    mayHaveEmpty_ = true;
    for (auto& a : old)
        if (a->getTarget()) a->stop();
    compact();
    old.clear();
    if (spareLists_.size() < kSpares) spareLists_.push_back(std::move(old));
}

void ActionManager::forgetTarget(Node* target) {
    removeAllActionsFromTarget(target);
    auto it = index_.find(target);
    if (it == index_.end()) return;
    // Still listed while an update runs (it compacts afterwards): detached, it is dropped then.
    it->second->target = nullptr;
    index_.erase(it);
    lastTarget_ = nullptr;
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (auto& a : e->actions) {
        if (a->getTag() == tag) {
            removeAction(a.get());
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    while (Action* a = getActionByTag(tag, target)) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions)
        if (a->getTag() == tag && !a->isDone()) return a.get();
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(e->actions.begin(), e->actions.end(),
                                             [](const RefPtr<Action>& a) { return !a->isDone(); }));
}

size_t ActionManager::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    Element* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(std::count_if(
        e->actions.begin(), e->actions.end(),
        [tag](const RefPtr<Action>& a) { return a->getTag() == tag && !a->isDone(); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Elements added during the loop are appended and get their first step next frame.
    size_t count = elements_.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = elements_[i].get();
        if (e->paused || e->actions.empty()) continue;
        if (e->actions.size() == 1) {
            // Most nodes run one action: hold it alive without filling the scratch list.
            Action* a = e->actions.front().get();
            if (!a->getTarget() || a->isDone()) continue;
            RefPtr<Action> keep(a);
            a->advance(dt);
            if (a->isDone() && a->getTarget()) finish(e, keep);
            continue;
        }
        scratch_.assign(e->actions.begin(), e->actions.end());
        for (auto& a : scratch_) {
            // Stopped by an earlier action of this frame (or its node left).
            if (!a->getTarget() || a->isDone()) continue;
            if (elements_[i]->paused) break;
            step(e, a, dt);
        }
        scratch_.clear();
    }
    updating_ = false;
    compact();
}

void ActionManager::step(Element* e, const RefPtr<Action>& a, float dt) {
    a->advance(dt);
    if (a->isDone() && a->getTarget()) finish(e, a);
}

void ActionManager::finish(Element* e, const RefPtr<Action>& a) {
    Node* t = a->getTarget();
    // Elements leave only in compact(), so the action's node still has its element e.
    Element* owner = t == e->target ? e : find(t);
    if (owner) {
        auto it = std::find(owner->actions.begin(), owner->actions.end(), a);
        if (it != owner->actions.end()) owner->actions.erase(it);
        mayHaveEmpty_ |= owner->actions.empty();
    }
    a->stop();
}

void ActionManager::compact() {
    // Only a removal empties an element; without one there is nothing to drop. While updating,
    // the update loop holds element pointers: it compacts when it is done.
    if (updating_ || !mayHaveEmpty_) return;
    mayHaveEmpty_ = false;
    // Set only when some list became empty, but a node may have been given an action since.
    bool any = false;
    for (auto& e : elements_) any |= e->actions.empty();
    if (!any) return;
    lastTarget_ = nullptr;
    for (auto& e : elements_) {
        if (!e->actions.empty() || !e->target) continue;
        auto it = index_.find(e->target);
        if (it == index_.end() || it->second != e.get()) continue;
        auto entry = index_.extract(it);
        if (spareEntries_.size() < kSpares) spareEntries_.push_back(std::move(entry));
    }
    // An empty element holds no action, so dropping it destroys nothing that could call back.
    // Nodes come and go with their animations by the dozen a second: the empty ones are kept
    // (with their lists' room) for the next, and the others keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i]->actions.empty()) {
            if (spareElements_.size() < kSpares) {
                elements_[i]->target = nullptr;
                elements_[i]->paused = false;
                spareElements_.push_back(std::move(elements_[i]));
            }
            continue;
        }
        if (kept != i) elements_[kept] = std::move(elements_[i]);
        ++kept;
    }
    elements_.resize(kept);
}

void ActionManager::clear() {
    // Emptied like any removal and the actions destroyed last, so clearing from a running action
    // or from a destructor an action's death sets off is safe too.
    std::vector<RefPtr<Action>> dead;
    for (auto& e : elements_) {
        for (auto& a : e->actions) dead.push_back(std::move(a));
        e->actions.clear();
    }
    mayHaveEmpty_ = true;
    for (auto& a : dead)
        if (a->getTarget()) a->stop();
    compact();
}

}  // namespace engine

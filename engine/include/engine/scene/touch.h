#pragma once
// Touches and their dispatch. Targeted handlers see one touch at a time: they are asked in
// ascending priority (at equal priority the one registered last is asked first); a handler that
// claims a touch in touchBegan receives its moves, end or cancel; a swallowing handler's claim
// hides the touch from everyone after it. Standard (multi-touch) handlers get the touches no
// targeted handler swallowed. Handlers may be added or removed while a touch is dispatched: an
// added handler sees the next touch, a removed one sees nothing more.

#include <map>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {

class Touch {
public:
    Touch(int id, Vec2 p) : id_(id), location_(p), previous_(p), start_(p) {}
    int getID() const { return id_; }
    // Design points, y up.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(Vec2 p) {
        previous_ = location_;
        location_ = p;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    virtual bool touchBegan(Touch* touch) = 0;
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}
};

class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void touchesBegan(const std::vector<Touch*>& touches) {}
    virtual void touchesMoved(const std::vector<Touch*>& touches) {}
    virtual void touchesEnded(const std::vector<Touch*>& touches) {}
    virtual void touchesCancelled(const std::vector<Touch*>& touches) {}
};

class TouchDispatcher {
public:
    static constexpr int kMenuPriority = -128;
    static constexpr int kDialogPriority = -129;

    void addTargetedDelegate(TargetedTouchDelegate* d, int priority, bool swallows);
    void addStandardDelegate(StandardTouchDelegate* d, int priority);
    void removeDelegate(const void* d);
    void setPriority(const void* d, int priority);
    bool hasDelegate(const void* d) const;
    void removeAllDelegates();
    // While disabled no touch is dispatched.
    void setDispatchEvents(bool on) { enabled_ = on; }

    // Entry points for backends, in design points.
    void touchesBegan(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesMoved(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesEnded(const std::vector<std::pair<int, Vec2>>& touches);
    void touchesCancelled(const std::vector<std::pair<int, Vec2>>& touches);

private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler {
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        int priority = 0;
        bool swallows = false;
        unsigned long seq = 0;
        bool removed = false;
        const void* key() const {
            return targeted ? static_cast<const void*>(targeted)
                            : static_cast<const void*>(standard);
        }
    };
    void dispatch(Phase phase, const std::vector<std::pair<int, Vec2>>& touches);
    void add(Handler h);
    void sortHandlers();
    void flushPending();

    std::vector<Handler> handlers_;
    std::vector<Handler> pending_;
    std::map<int, Touch> touches_;
    // Which targeted handlers claimed each touch id.
    std::map<int, std::vector<const void*>> claims_;
    unsigned long seq_ = 0;
    int dispatching_ = 0;
    // Something changed while dispatching (an addition, a removal, a priority): the list is
    // tidied and sorted again when the dispatch ends, and only then.
    bool changedWhileDispatching_ = false;
    bool enabled_ = true;
};

// A key of a keyboard. Escape is offered as a key first and, when no handler takes it, delivered
// as the back key (keyBackClicked).
enum class KeyCode { Left, Right, Up, Down, Enter, Space, Tab, Escape };

struct KeyEvent {
    KeyCode code = KeyCode::Enter;
    bool shift = false;
};

// The back and menu keys, delivered to every registered handler in order of registration; other
// keys and the mouse wheel, offered to the handlers from the last registered (the layer on top)
// down until one takes them.
class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
    // True when the key was used, which ends its delivery.
    virtual bool keyPressed(const KeyEvent& key) { return false; }
    // The wheel turned by dy notches (> 0 away from the player) and dx (> 0 to the right); true
    // when used.
    virtual bool wheelScrolled(float dx, float dy) { return false; }
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    void dispatchBack();
    void dispatchMenu();
    // True when a handler took it.
    bool dispatchKey(const KeyEvent& key);
    bool dispatchWheel(float dx, float dy);
    void removeAllDelegates() { delegates_.clear(); }

private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace engine

#pragma once
// Named notifications. Observers are identified by an owner pointer so a node can remove all of
// its observers when it leaves. Observers may be removed while a notification is delivered, and
// from the destructor of anything a handler holds (handlers die once the list is consistent).

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

class NotificationCenter {
public:
    using Handler = std::function<void(Ref* object)>;

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    ~NotificationCenter();

    void addObserver(const void* owner, const std::string& name, Handler fn);
    void removeObserver(const void* owner, const std::string& name);
    void removeAllObservers(const void* owner);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        const void* owner;
        std::string name;
        Handler fn;
        bool removed = false;
    };
    void compact();

    std::vector<Observer> observers_;
    int posting_ = 0;
    bool compacting_ = false;
    bool dirty_ = false;  // an observer was marked removed since the last compact()
};

}  // namespace engine

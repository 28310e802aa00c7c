/*
 * Creates plug-ins by name on request and owns them until they are unloaded. A registered factory
 * is run by loadPlugin, and later loads return the kept object. Callers get borrowed pointers,
 * which end with unloadPlugin or reset; one mutex guards both maps.
 */
#include "engine/io/plugin_manager.h"

#include "engine/base/log.h"

namespace engine {

PluginManager& PluginManager::getInstance() {
    static PluginManager manager;
    return manager;
}

// An empty factory removes the name. A plug-in already loaded stays as it is.
void PluginManager::registerPlugin(const std::string& name, Factory factory) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (factory) {
        factories_[name] = std::move(factory);
    } else {
        factories_.erase(name);
    }
}

PluginProtocol* PluginManager::loadPlugin(const std::string& name) {
    Factory factory;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = loaded_.find(name); it != loaded_.end()) return it->second.get();
        auto f = factories_.find(name);
        if (f == factories_.end()) {
            ELOGW("Plugins", "no plug-in named %s", name.c_str());
            return nullptr;
        }
        factory = f->second;
    }
    // The factory runs unlocked: a plug-in may ask for another while it starts.
    std::unique_ptr<PluginProtocol> plugin = factory();
    if (!plugin) {
        ELOGW("Plugins", "plug-in %s could not be made", name.c_str());
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The name may have been loaded while the lock was off; emplace then keeps the first plug-in,
    // and that one is returned.
    auto [it, added] = loaded_.emplace(name, std::move(plugin));
    return it->second.get();
}

void PluginManager::unloadPlugin(const std::string& name) {
    std::unique_ptr<PluginProtocol> gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = loaded_.find(name);
        if (it == loaded_.end()) return;
        // Moved out so that the destructor runs after the lock is released.
        gone = std::move(it->second);
        loaded_.erase(it);
    }
}

void PluginManager::reset() {
    // Declared before the lock, so it is destroyed after the unlock.
    std::map<std::string, std::unique_ptr<PluginProtocol>> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    gone.swap(loaded_);
    factories_.clear();
}

}  // namespace engine

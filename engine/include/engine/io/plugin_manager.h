#pragma once
// Finds plug-ins by name. The platform registers a factory for each plug-in it ships; the first
// loadPlugin of a name makes it, later ones return the same object until unloadPlugin. A name
// without a factory loads nothing.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/io/plugin_protocol.h"

namespace engine {

class PluginManager {
public:
    using Factory = std::function<std::unique_ptr<PluginProtocol>()>;

    static PluginManager& getInstance();

    // Replaces the factory of a name; an empty factory removes it (the plug-in stays loaded
    // until unloaded).
    void registerPlugin(const std::string& name, Factory factory);
    // The plug-in, or nullptr (one log line) when no factory has that name or it made nothing.
    PluginProtocol* loadPlugin(const std::string& name);
    void unloadPlugin(const std::string& name);
    // Unloads every plug-in and forgets every factory (tests).
    void reset();

private:
    PluginManager() = default;
    std::mutex mutex_;
    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<PluginProtocol>> loaded_;
};

}  // namespace engine

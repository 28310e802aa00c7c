// The typed accessors of the settings store, shared by every backend: each backend defines
// readLocked and writeLocked (SQLite on the desktop, local storage in the browser).

#include "engine/io/settings_store.h"

#include <mutex>
#include <string>

namespace engine {

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    return readLocked(key, v) ? v.asInt() : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeLocked(key, Value(value));
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    return readLocked(key, v) ? v.asBool() : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeLocked(key, Value(value));
}

std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    return readLocked(key, v) ? v.asString() : defaultValue;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeLocked(key, Value(value));
}

bool SettingsStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    Value v;
    return readLocked(key, v);
}

}  // namespace engine

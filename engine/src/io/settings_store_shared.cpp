// What the settings store is on every backend: the instance, opening and closing, the typed
// accessors and batches, and writes held in memory until flushed. Each backend defines how a
// store opens, reads and flushes (openLocked, ensureOpenLocked, closeLocked, readLocked,
// flushLocked: SQLite on the desktop, local storage in the browser).

#include "engine/io/settings_store.h"

#include <mutex>
#include <string>

namespace engine {

using Lock = std::lock_guard<std::recursive_mutex>;

SettingsStore& SettingsStore::getInstance() {
    static SettingsStore instance;
    return instance;
}

bool SettingsStore::open(const std::string& path) {
    Lock lock(mutex_);
    closeLocked();
    memory_.clear();
    return openLocked(path);
}

void SettingsStore::close() {
    Lock lock(mutex_);
    // Values held only in memory cannot outlive the session anyway; a reopen starts from the file.
    closeLocked();
    memory_.clear();
}

std::string SettingsStore::path() const {
    Lock lock(mutex_);
    return path_;
}

bool SettingsStore::isPersistent() const {
    Lock lock(mutex_);
    return state_ == State::Open && !writeFailing_;
}

void SettingsStore::writeLocked(const std::string& key, const Value& value) {
    ensureOpenLocked();
    // Kept for this session whatever happens, so the game reads what it set.
    memory_[key] = value;
    if (batchDepth_ == 0) flushLocked();
}

SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
    store_.mutex_.lock();
    ++store_.batchDepth_;
}

SettingsStore::Batch::~Batch() {
    if (--store_.batchDepth_ == 0) store_.flushLocked();
    store_.mutex_.unlock();
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Lock lock(mutex_);
    Value v;
    return readLocked(key, v) ? v.asInt() : defaultValue;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    Lock lock(mutex_);
    writeLocked(key, Value(value));
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    Lock lock(mutex_);
    Value v;
    return readLocked(key, v) ? v.asBool() : defaultValue;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    Lock lock(mutex_);
    writeLocked(key, Value(value));
}

std::string SettingsStore::getStringForKey(const std::string& key,
                                           const std::string& defaultValue) {
    Lock lock(mutex_);
    Value v;
    return readLocked(key, v) ? v.asString() : defaultValue;
}

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) {
    Lock lock(mutex_);
    writeLocked(key, Value(value));
}

bool SettingsStore::hasKey(const std::string& key) {
    Lock lock(mutex_);
    Value v;
    return readLocked(key, v);
}

void SettingsStore::removeKey(const std::string& key) {
    Lock lock(mutex_);
    writeLocked(key, Value());
}

}  // namespace engine

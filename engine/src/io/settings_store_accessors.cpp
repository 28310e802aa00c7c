// The typed accessors of the settings store and its batches, shared by every backend: each
// backend defines readLocked, writeLocked and flushLocked (SQLite on the desktop, local storage
// in the browser).

#include "engine/io/settings_store.h"

#include <mutex>
#include <string>

namespace engine {

using Lock = std::lock_guard<std::recursive_mutex>;

// Takes the mutex for the batch's whole life, so other threads wait until it ends. Because the
// mutex is recursive, the setters can still lock it on the batch's own thread.
SettingsStore::Batch::Batch(SettingsStore& store) : store_(store) {
    store_.mutex_.lock();
    ++store_.batchDepth_;
}

SettingsStore::Batch::~Batch() {
    // Batches nest by count: two of them take the depth through 1, 2, 1, 0, and only the last
    // destructor flushes, while the mutex is still held.
    if (--store_.batchDepth_ == 0) store_.flushLocked();
    store_.mutex_.unlock();
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    Lock lock(mutex_);
    Value v;
    // The default is returned only when the read finds nothing; a stored value is converted to the
    // asked type whatever type it was set as.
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
    // A removal is a write of an empty Value, so it takes the same path as a set.
    writeLocked(key, Value());
}

}  // namespace engine

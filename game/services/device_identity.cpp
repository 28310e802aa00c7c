/*
 * Gives this install a lasting random id by reading it from the settings store and creating it
 * there when it is absent or malformed.
 */
#include "services/device_identity.h"

#include <random>

#include "engine/io/settings_store.h"

namespace services {
namespace {

constexpr size_t kDigits = 32;

bool isWellFormed(const std::string& id) {
    if (id.size() != kDigits) return false;
    for (char c : id) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string freshIdentity() {
    // random_device reads the system's secure source (the kernel's, or the browser's).
    std::random_device source;
    static const char* kHex = "0123456789abcdef";
    std::string id;
    while (id.size() < kDigits) {
        unsigned value = source();
        // Each draw yields eight digits, lowest four bits first, so four draws fill the 32; a draw
        // of 0x1a gives "a1" and then six zeros.
        for (int i = 0; i < 8 && id.size() < kDigits; ++i, value >>= 4) id += kHex[value & 15];
    }
    return id;
}

}  // namespace

std::string deviceIdentity() {
    auto& store = engine::SettingsStore::getInstance();
    // A missing key reads as empty text, which fails the length check and leads to a new id.
    std::string id = store.getStringForKey(kDeviceIdKey, "");
    if (isWellFormed(id)) return id;
    id = freshIdentity();
    store.setStringForKey(kDeviceIdKey, id);
    return id;
}

}  // namespace services

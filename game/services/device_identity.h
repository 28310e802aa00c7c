#pragma once
// The identity of this install towards the game web service: made once from the system's random
// source and kept in the settings store, so the service can tell one player's device from
// another (a code is redeemed once per device, and never by the device it was made for).

#include <string>

namespace services {

// Settings key of the identity (string, 32 lower-case hex digits).
inline constexpr const char* kDeviceIdKey = "deviceId";

// The stored identity; made and stored on first use, or when the stored one is malformed.
// Main thread.
std::string deviceIdentity();

}  // namespace services

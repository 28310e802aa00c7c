#pragma once
// The shapes and limits of everything the service takes from outside (codes, app ids, online
// configuration keys and values) and the codes it makes. Anything outside them is refused
// before it reaches the storage.

#include <string>
#include <string_view>

namespace service {

// The game accepts codes of exactly this many bytes.
inline constexpr size_t kCodeLength = 8;
// Characters of generated codes: no 0/O, 1/I/L, so a code read aloud or off a screen is typed
// right the first time.
inline constexpr std::string_view kCodeAlphabet = "23456789ABCDEFGHJKMNPQRSTUVWXYZ";
inline constexpr size_t kMaxAppLength = 64;
inline constexpr size_t kMinDeviceLength = 16;
inline constexpr size_t kMaxDeviceLength = 64;
inline constexpr size_t kMaxConfigKeyLength = 64;
inline constexpr size_t kMaxConfigValueLength = 1024;
// Awards and limits an operator may give a code.
inline constexpr int kMaxCoins = 100'000;
inline constexpr int kMaxUses = 1'000'000'000;

// The package id the game sends.
inline constexpr const char* kGameApp = "org.quorvel.tavo.brisk";

// A fresh random code from kCodeAlphabet, drawn from the system's secure random source (codes
// are worth coins, so they must not be guessable). Empty when the source fails.
std::string generateCode();

// Codes match without regard to ASCII letter case; this is the form they are stored in.
std::string canonicalCode(std::string_view code);

// kCodeLength printable ASCII characters (no space, no control bytes).
bool isWellFormedCode(std::string_view code);

// 1..kMaxAppLength characters of A-Z a-z 0-9 . _ -
bool isValidApp(std::string_view app);

// A device identity: kMinDeviceLength..kMaxDeviceLength characters of A-Z a-z 0-9 _ -
bool isValidDevice(std::string_view device);

// An IPv4 or IPv6 address in text.
bool isValidAddress(const std::string& address);

// 1..kMaxConfigKeyLength characters of A-Z a-z 0-9 _
bool isValidConfigKey(std::string_view key);
// At most kMaxConfigValueLength bytes, no control bytes.
bool isValidConfigValue(std::string_view value);

// The switches the game reads; other keys are allowed but unused by it.
bool isKnownConfigKey(std::string_view key);

}  // namespace service

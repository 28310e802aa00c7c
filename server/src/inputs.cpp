#include "inputs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>

#include <array>
#include <cerrno>

namespace service {
namespace {

bool isAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool fillRandom(unsigned char* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from got.
        ssize_t r = ::getrandom(out + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

std::string generateCode() {
    // Bytes at or above the largest multiple of the alphabet size are dropped, so every
    // character is equally likely.
    const size_t n = kCodeAlphabet.size();
    // With 31 characters, 256 % 31 is 8 and limit is 248: byte 247 gives index 30, the last one,
    // and 248 to 255 are skipped.
    const unsigned limit = 256 - 256 % n;
    std::string code;
    while (code.size() < kCodeLength) {
        std::array<unsigned char, 16> bytes{};
        if (!fillRandom(bytes.data(), bytes.size())) return "";
        for (unsigned char b : bytes) {
            if (b >= limit) continue;
            code += kCodeAlphabet[b % n];
            if (code.size() == kCodeLength) break;
        }
    }
    return code;
}

std::string canonicalCode(std::string_view code) {
    std::string out(code);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

bool isWellFormedCode(std::string_view code) {
    if (code.size() != kCodeLength) return false;
    for (char c : code) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second.
        if (c < 0x21 || c > 0x7e) return false;
    }
    return true;
}

bool isValidApp(std::string_view app) {
    if (app.empty() || app.size() > kMaxAppLength) return false;
    for (char c : app) {
        if (!isAsciiAlnum(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

bool isValidDevice(std::string_view device) {
    if (device.size() < kMinDeviceLength || device.size() > kMaxDeviceLength) return false;
    for (char c : device) {
        if (!isAsciiAlnum(c) && c != '_' && c != '-') return false;
    }
    return true;
}

bool isValidAddress(const std::string& address) {
    unsigned char buffer[sizeof(in6_addr)];
    return ::inet_pton(AF_INET, address.c_str(), buffer) == 1 ||
           ::inet_pton(AF_INET6, address.c_str(), buffer) == 1;
}

bool isValidConfigKey(std::string_view key) {
    if (key.empty() || key.size() > kMaxConfigKeyLength) return false;
    for (char c : key) {
        if (!isAsciiAlnum(c) && c != '_') return false;
    }
    return true;
}

bool isValidConfigValue(std::string_view value) {
    if (value.size() > kMaxConfigValueLength) return false;
    for (char c : value) {
        // As signed chars, bytes from 0x80 up would count as below 0x20, and UTF-8 text would be
        // refused.
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

bool isKnownConfigKey(std::string_view key) {
    static constexpr std::string_view kKnown[] = {"showRate", "showLevelNoLife", "showChaping",
                                                  "showCode", "showRateInfo",    "showMyCode"};
    for (auto k : kKnown) {
        if (k == key) return true;
    }
    return false;
}

}  // namespace service

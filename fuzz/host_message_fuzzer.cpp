// Host messages: any name and parameters give JSON the host reads back to the same texts
// (bytes that are not UTF-8 are the exception: they cannot be JSON text).
#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>

#include "fuzz_support.h"
#include "services/host_messages.h"

namespace {
bool isUtf8(const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) ==
           nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::silenceLog();
    FuzzedDataProvider in(data, size);
    std::string name = in.ConsumeRandomLengthString(64);
    services::MessageParams params;
    while (in.remaining_bytes() > 0 && params.size() < 8) {
        std::string key = in.ConsumeRandomLengthString(32);
        params[key] = in.ConsumeRandomLengthString(64);
    }
    std::string json = services::hostMessageJson(name, params);
    bool text = isUtf8(name);
    for (const auto& [k, v] : params) text = text && isUtf8(k) && isUtf8(v);
    nlohmann::json back = nlohmann::json::parse(json, nullptr, false);
    if (back.is_discarded()) __builtin_trap();  // always JSON, whatever the bytes
    if (!text) return 0;
    if (back["calling_method_name"] != name) __builtin_trap();
    if (params.empty() != back["calling_method_params"].is_null()) __builtin_trap();
    for (const auto& [k, v] : params)
        if (back["calling_method_params"][k] != v) __builtin_trap();
    return 0;
}

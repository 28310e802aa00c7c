/*
 * Reads a variant as whatever type the caller asks for, without reporting errors. Scalars convert
 * between each other and from text, and a type with no sensible conversion gives zero, false or an
 * empty result. Containers are not converted: they come back by reference, or as an empty one when
 * the value holds something else. Lookups by key build on find, which returns null both for a
 * missing key and for a value that is not a dictionary.
 */
#include "engine/base/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

int64_t Value::asInt64() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1 : 0;
        case Type::Integer:
            return std::get<int64_t>(data_);
        case Type::Real: {
            double d = std::get<double>(data_);
            // NaN and both infinities give 0; only finite values reach the saturation below. The
            // rest drop their fraction, so -2.7 gives -2.
            if (!std::isfinite(d)) return 0;
            // Beyond int64 the conversion is undefined: saturate.
            if (d >= 9223372036854775807.0) return INT64_MAX;
            if (d <= -9223372036854775808.0) return INT64_MIN;
            return static_cast<int64_t>(d);
        }
        case Type::String:
            // Reads the leading number and ignores the rest: "12px" gives 12, "3.9" gives 3, "abc"
            // gives 0. Text beyond the int64 range clamps to its ends.
            return std::strtoll(std::get<std::string>(data_).c_str(), nullptr, 10);
        default:
            return 0;
    }
}

double Value::asDouble() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? 1.0 : 0.0;
        case Type::Integer:
            // Integers beyond 2^53 in magnitude may be rounded here.
            return static_cast<double>(std::get<int64_t>(data_));
        case Type::Real:
            return std::get<double>(data_);
        case Type::String:
            return std::strtod(std::get<std::string>(data_).c_str(), nullptr);
        default:
            return 0.0;
    }
}

bool Value::asBool() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_);
        case Type::Integer:
            return std::get<int64_t>(data_) != 0;
        case Type::Real:
            return std::get<double>(data_) != 0.0;
        case Type::String: {
            const std::string& s = std::get<std::string>(data_);
            // Only these spellings count as true words. Other text is true when it starts with a
            // nonzero number, so "0.5" is true while "no" and "0" are false.
            if (s == "true" || s == "TRUE" || s == "True" || s == "yes" || s == "YES") return true;
            return std::strtod(s.c_str(), nullptr) != 0.0;
        }
        default:
            return false;
    }
}

std::string Value::asString() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(data_) ? "true" : "false";
        case Type::Integer:
            return std::to_string(std::get<int64_t>(data_));
        case Type::Real: {
            // Shortest form that reads back to the same double.
            double d = std::get<double>(data_);
            char buf[32];
            // 0.25 prints as "0.2" at one digit, which reads back differently, then as "0.25" at
            // two, which matches. Seventeen digits are enough for any finite double; NaN never
            // compares equal and leaves the loop with its last text.
            for (int precision = 1; precision <= 17; ++precision) {
                std::snprintf(buf, sizeof buf, "%.*g", precision, d);
                if (std::strtod(buf, nullptr) == d) break;
            }
            return buf;
        }
        case Type::String:
            return std::get<std::string>(data_);
        default:
            return {};
    }
}

const ValueArray& Value::asArray() const {
    // One shared static, so the returned reference stays valid after the call.
    static const ValueArray empty;
    if (const auto* a = std::get_if<ValueArray>(&data_)) return *a;
    return empty;
}

const ValueDict& Value::asDict() const {
    static const ValueDict empty;
    if (const auto* d = std::get_if<ValueDict>(&data_)) return *d;
    return empty;
}

// The pointer leads into this value's own dictionary, so it must not be kept once that entry or
// the value is changed or destroyed.
const Value* Value::find(const std::string& key) const {
    const auto* d = std::get_if<ValueDict>(&data_);
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

// The fallback is for a missing key only; a key that is present returns its value, whatever type
// it holds. The result is a copy.
Value Value::get(const std::string& key, const Value& fallback) const {
    const Value* v = find(key);
    return v ? *v : fallback;
}

}  // namespace engine

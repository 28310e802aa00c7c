#pragma once
// A small variant for property-list data: null, bool, integer, real, string, array, dictionary.
// Conversions between kinds are lenient on purpose (assets store numbers as strings and the
// other way round); a wrong kind never throws, it reads as zero, false or empty.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueArray = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Array, Dictionary };

    Value() = default;
    Value(bool b) : data_(b) {}
    Value(int i) : data_(static_cast<int64_t>(i)) {}
    Value(int64_t i) : data_(i) {}
    Value(double d) : data_(d) {}
    Value(const char* s) : data_(std::string(s ? s : "")) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(ValueArray a) : data_(std::move(a)) {}
    Value(ValueDict d) : data_(std::move(d)) {}

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dictionary; }

    // String: leading integer as atoi reads it; real: truncated; bool: 0/1; others: 0.
    // Saturates at int's limits rather than wrapping.
    int asInt() const {
        int64_t v = asInt64();
        return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int>(v);
    }
    int64_t asInt64() const;
    // String: leading number as atof reads it; others as for asInt.
    double asDouble() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    // String: "true" or a non-zero number; numbers: non-zero.
    bool asBool() const;
    // Numbers in their shortest decimal form, bools as "true"/"false"; containers give "".
    std::string asString() const;
    // A static empty container when the value is of another kind.
    const ValueArray& asArray() const;
    const ValueDict& asDict() const;

    // Dictionaries only: the entry for key, or nullptr.
    const Value* find(const std::string& key) const;
    // Dictionaries only: a copy of the entry for key, or fallback.
    Value get(const std::string& key, const Value& fallback = Value()) const;

    bool operator==(const Value& other) const { return data_ == other.data_; }
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    std::variant<std::monostate, bool, int64_t, double, std::string, ValueArray, ValueDict> data_;
};

}  // namespace engine

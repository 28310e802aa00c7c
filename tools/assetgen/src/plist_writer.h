// A tiny XML property-list writer: dictionaries keep the order keys were added in.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {

class PValue {
public:
    enum class Kind { String, Integer, Real, Bool, Array, Dict };

    static PValue str(std::string s);
    static PValue integer(long long v);
    static PValue real(double v);
    static PValue boolean(bool v);
    static PValue array();
    static PValue dict();

    PValue& add(PValue v);                   // arrays
    PValue& set(std::string key, PValue v);  // dicts
    std::string toXml() const;               // the whole document

private:
    void write(std::string& out, int indent) const;
    Kind kind_ = Kind::String;
    std::string text_;
    std::vector<std::pair<std::string, PValue>>
        items_;  // dict entries, or array items (empty keys)
};

std::string xmlEscape(const std::string& s);
bool writeText(const std::string& path, const std::string& text);
bool makeParentDirs(const std::string& path);

}  // namespace assetgen

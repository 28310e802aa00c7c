/*
 * Builds a property list as a tree of tagged values and prints it as XML. Scalars become text when
 * they are created, so write merely wraps them in tags. Arrays and dictionaries share one list of
 * key and value pairs, which keeps insertion order. toXml puts the document header and footer
 * around the recursive write, and writeText stores a finished string in a file.
 */
#include "plist_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace assetgen {

PValue PValue::str(std::string s) {
    PValue v;
    v.kind_ = Kind::String;
    v.text_ = std::move(s);
    return v;
}
PValue PValue::integer(long long i) {
    PValue v;
    v.kind_ = Kind::Integer;
    v.text_ = std::to_string(i);
    return v;
}
PValue PValue::real(double d) {
    PValue v;
    v.kind_ = Kind::Real;
    char buf[64];
    // Six significant digits: 1234.5678 is kept as 1234.57, and 2.0 as plain 2.
    std::snprintf(buf, sizeof buf, "%.6g", d);
    v.text_ = buf;
    return v;
}
PValue PValue::boolean(bool b) {
    PValue v;
    v.kind_ = Kind::Bool;
    // The text doubles as the tag name, since write prints a boolean as an empty element called
    // true or false.
    v.text_ = b ? "true" : "false";
    return v;
}
PValue PValue::array() {
    PValue v;
    v.kind_ = Kind::Array;
    return v;
}
PValue PValue::dict() {
    PValue v;
    v.kind_ = Kind::Dict;
    return v;
}

PValue& PValue::add(PValue v) {
    // Array items carry an empty key, which write ignores. The kind is not checked, so call add on
    // arrays and set on dictionaries.
    items_.emplace_back(std::string(), std::move(v));
    return *this;
}
PValue& PValue::set(std::string key, PValue v) {
    // Appends without searching for the key, so callers must keep keys distinct; a repeated one
    // would be written twice.
    items_.emplace_back(std::move(key), std::move(v));
    return *this;
}

std::string xmlEscape(const std::string& s) {
    std::string out;
    // A single pass over the input means that ampersands produced by a replacement are not escaped
    // again. Bytes of UTF-8 sequences pass through unchanged.
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void PValue::write(std::string& out, int indent) const {
    std::string pad(static_cast<size_t>(indent) * 2, ' ');
    switch (kind_) {
        case Kind::String:
            out += pad + "<string>" + xmlEscape(text_) + "</string>\n";
            break;
        case Kind::Integer:
            out += pad + "<integer>" + text_ + "</integer>\n";
            break;
        case Kind::Real:
            out += pad + "<real>" + text_ + "</real>\n";
            break;
        case Kind::Bool:
            out += pad + "<" + text_ + "/>\n";
            break;
        case Kind::Array:
            out += pad + "<array>\n";
            for (const auto& [k, v] : items_) v.write(out, indent + 1);
            out += pad + "</array>\n";
            break;
        case Kind::Dict:
            out += pad + "<dict>\n";
            for (const auto& [k, v] : items_) {
                // The two spaces put the key at the same depth as its value, which is written at
                // indent + 1.
                out += pad + "  <key>" + xmlEscape(k) + "</key>\n";
                v.write(out, indent + 1);
            }
            out += pad + "</dict>\n";
            break;
    }
}

std::string PValue::toXml() const {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    write(out, 0);
    out += "</plist>\n";
    return out;
}

bool makeParentDirs(const std::string& path) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, so there is nothing to create. A folder that already exists
    // does not count as an error.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    return !ec;
}

bool writeText(const std::string& path, const std::string& text) {
    makeParentDirs(path);
    // Binary mode keeps line feeds as they are on every platform.
    std::ofstream f(path, std::ios::binary);
    f << text;
    // A file that could not be opened shows up here as well, including one whose folders could not
    // be made, because the result of makeParentDirs is not looked at above.
    return static_cast<bool>(f);
}

}  // namespace assetgen

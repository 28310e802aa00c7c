/*
 * Reads XML property lists into Value trees and writes such trees back as text. parsePlistFile
 * loads the file through FileUtils and passes its text to parsePlistString, which has tinyxml2
 * build the document, checks that exactly one element sits under <plist>, and hands that element
 * to a Reader. The Reader descends recursively; the first failure stores a message with source and
 * line and unwinds as nullopt, and reportFailure then logs it and copies it out. Writing has no
 * failure path: writeValue appends to one string as it walks the tree.
 */
#include "engine/io/plist.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/io/file_utils.h"

namespace engine {
namespace {

constexpr const char* kTag = "plist";
// tinyxml2 has its own depth limit; this keeps our recursion bounded whatever it allows.
constexpr int kMaxDepth = 200;

// Takes null because tinyxml2's GetText returns null for an element without text; the result is
// then empty.
std::string trim(const char* text) {
    if (!text) return {};
    const char* b = text;
    while (*b == ' ' || *b == '\t' || *b == '\n' || *b == '\r') ++b;
    const char* e = b + std::strlen(b);
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\n' || e[-1] == '\r')) --e;
    return std::string(b, e);
}

// Short, printable excerpt of user text for an error message.
std::string excerpt(const std::string& s) {
    std::string out = s.size() > 40 ? s.substr(0, 40) + "..." : s;
    for (char& c : out) {
        // Without the cast, bytes of UTF-8 letters would be negative where char is signed and
        // would be blanked as control characters.
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return out;
}

// Serves one document. message() is meaningful only after a call has returned nullopt.
class Reader {
public:
    explicit Reader(const std::string& source) : source_(source) {}

    // The value directly under <plist> has depth 0 and dict() and array() call back with depth +
    // 1, so a value at depth 200 is still read and one at 201 fails.
    std::optional<Value> element(const tinyxml2::XMLElement* e, int depth) {
        if (depth > kMaxDepth) return fail(e, "nesting deeper than " + std::to_string(kMaxDepth));
        const char* name = e->Name();
        if (std::strcmp(name, "dict") == 0) return dict(e, depth);
        if (std::strcmp(name, "array") == 0) return array(e, depth);
        // Not trimmed, unlike numbers and dates: spaces may be part of the string.
        if (std::strcmp(name, "string") == 0)
            return Value(std::string(e->GetText() ? e->GetText() : ""));
        if (std::strcmp(name, "integer") == 0) return integer(e);
        if (std::strcmp(name, "real") == 0) return real(e);
        if (std::strcmp(name, "true") == 0) return Value(true);
        if (std::strcmp(name, "false") == 0) return Value(false);
        // A date stays text and its form is not checked. Like <data>, which stays undecoded
        // Base64, it becomes a string Value, so writePlist gives it back as <string>.
        if (std::strcmp(name, "date") == 0) return Value(trim(e->GetText()));
        if (std::strcmp(name, "data") == 0) {
            // Base64 is wrapped over lines; the whitespace is not part of it.
            std::string raw = e->GetText() ? e->GetText() : "", packed;
            for (char c : raw) {
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r') packed += c;
            }
            return Value(std::move(packed));
        }
        return fail(e, std::string("unknown element <") + name + ">");
    }

    // Returns nullopt so that a caller can record the message and leave in one statement.
    std::optional<Value> fail(const tinyxml2::XMLNode* at, const std::string& what) {
        return failAt(at ? at->GetLineNum() : 0, what);
    }

    std::optional<Value> failAt(int line, const std::string& what) {
        message_ = source_ + ":" + std::to_string(line) + ": " + what;
        return std::nullopt;
    }

    const std::string& message() const { return message_; }

private:
    // Containers hold elements only; text between them means a broken file, not whitespace.
    bool strayText(const tinyxml2::XMLElement* e) {
        for (const tinyxml2::XMLNode* n = e->FirstChild(); n; n = n->NextSibling()) {
            // ToText is null for comments and child elements, so only real text, CDATA included,
            // is tested.
            if (const tinyxml2::XMLText* t = n->ToText()) {
                std::string text = trim(t->Value());
                if (!text.empty()) {
                    // The result is dropped; the call is made for the message, which carries the
                    // line of the text rather than that of its container.
                    fail(n,
                         std::string("stray text '") + excerpt(text) + "' in <" + e->Name() + ">");
                    return true;
                }
            }
        }
        return false;
    }

    // Walks the children in pairs: c stands on a <key> and v on the element after it. Any failure
    // inside a value drops the whole dict.
    std::optional<Value> dict(const tinyxml2::XMLElement* e, int depth) {
        if (strayText(e)) return std::nullopt;
        ValueDict out;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c;
             c = c->NextSiblingElement()) {
            if (std::strcmp(c->Name(), "key") != 0) {
                return fail(c, std::string("<") + c->Name() + "> without <key> in <dict>");
            }
            std::string key = c->GetText() ? c->GetText() : "";
            const tinyxml2::XMLElement* v = c->NextSiblingElement();
            // Two keys in a row mean that the first has no value: in <key>a</key><key>b</key> the
            // error names 'a'.
            if (!v || std::strcmp(v->Name(), "key") == 0) {
                return fail(c, "<key> '" + excerpt(key) + "' without value");
            }
            std::optional<Value> value = element(v, depth + 1);
            if (!value) return std::nullopt;
            out[key] =
                std::move(*value);  // a repeated key keeps the last value, as Apple's reader does
            // Step onto the value, so that the loop's own advance lands on the next <key>.
            c = v;
        }
        return Value(std::move(out));
    }

    std::optional<Value> array(const tinyxml2::XMLElement* e, int depth) {
        if (strayText(e)) return std::nullopt;
        ValueArray out;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c;
             c = c->NextSiblingElement()) {
            // element() would refuse this too, but only as an unknown element; this message says
            // what is wrong.
            if (std::strcmp(c->Name(), "key") == 0) return fail(c, "<key> inside <array>");
            std::optional<Value> value = element(c, depth + 1);
            if (!value) return std::nullopt;
            out.push_back(std::move(*value));
        }
        return Value(std::move(out));
    }

    // The whole trimmed text must be a decimal number that fits: "-12" passes, "12px" stops at 'p'
    // and "0x10" at 'x', and both fail.
    std::optional<Value> integer(const tinyxml2::XMLElement* e) {
        std::string text = trim(e->GetText());
        const char* s = text.c_str();
        char* end = nullptr;
        // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
        // number.
        errno = 0;
        long long v = std::strtoll(s, &end, 10);
        // Empty text needs its own test: strtoll then stops at the terminator, which looks like a
        // full match.
        if (text.empty() || *end != '\0' || errno == ERANGE) {
            return fail(e, "<integer> holds '" + excerpt(text) + "'");
        }
        return Value(static_cast<int64_t>(v));
    }

    // Follows the whole-text rule of integer(): "1.5e2" gives 150, "1.5f" fails.
    std::optional<Value> real(const tinyxml2::XMLElement* e) {
        std::string text = trim(e->GetText());
        const char* s = text.c_str();
        char* end = nullptr;
        double v = std::strtod(s, &end);
        if (text.empty() || *end != '\0') return fail(e, "<real> holds '" + excerpt(text) + "'");
        return Value(v);
    }

    std::string source_;
    std::string message_;
};

// The way out for every parse failure. `error` may be null, and it is left untouched when parsing
// succeeds.
std::optional<Value> reportFailure(const std::string& message, std::string* error) {
    ELOGE(kTag, "%s", message.c_str());
    if (error) *error = message;
    return std::nullopt;
}

// Quotes stay as they are because the result is placed between tags, never inside an attribute.
// "a<b&c" becomes "a&lt;b&amp;c".
void escape(std::string& out, const std::string& s) {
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
            default:
                out += c;
        }
    }
}

// `depth` is the number of tabs before the value. Each case ends its output with a newline, so
// siblings can simply be appended one after another.
void writeValue(std::string& out, const Value& v, int depth) {
    std::string indent(static_cast<size_t>(depth), '\t');
    switch (v.type()) {
        case Value::Type::Null:
            // Property lists have no null, so it is written as an empty string and reads back as a
            // string.
            out += indent + "<string></string>\n";
            break;
        case Value::Type::Bool:
            out += indent + (v.asBool() ? "<true/>\n" : "<false/>\n");
            break;
        case Value::Type::Integer:
            out += indent + "<integer>" + v.asString() + "</integer>\n";
            break;
        case Value::Type::Real:
            out += indent + "<real>" + v.asString() + "</real>\n";
            break;
        case Value::Type::String:
            out += indent + "<string>";
            escape(out, v.asString());
            out += "</string>\n";
            break;
        case Value::Type::Array:
            if (v.asArray().empty()) {
                out += indent + "<array/>\n";
                break;
            }
            out += indent + "<array>\n";
            for (const Value& item : v.asArray()) writeValue(out, item, depth + 1);
            out += indent + "</array>\n";
            break;
        case Value::Type::Dictionary:
            if (v.asDict().empty()) {
                out += indent + "<dict/>\n";
                break;
            }
            out += indent + "<dict>\n";
            for (const auto& [key, item] : v.asDict()) {
                // The key sits one level inside <dict>, hence the extra tab, in line with its
                // value written at depth + 1.
                out += indent + "\t<key>";
                escape(out, key);
                out += "</key>\n";
                writeValue(out, item, depth + 1);
            }
            out += indent + "</dict>\n";
            break;
    }
}

}  // namespace

// sourceName is used only in messages. The document and its nodes end with this call, so the
// Reader copies text into the Values instead of pointing at it.
std::optional<Value> parsePlistString(const std::string& text, const std::string& sourceName,
                                      std::string* error) {
    tinyxml2::XMLDocument doc;
    Reader reader(sourceName);
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        // ErrorName() is the short form; ErrorStr() repeats the line number we already print.
        const char* why = doc.ErrorName();
        reader.failAt(std::max(1, doc.ErrorLineNum()),
                      std::string("not XML (") + (why ? why : "parse error") + ")");
        return reportFailure(reader.message(), error);
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    // Reached by text that parses but has no element, such as a lone comment.
    if (!root) {
        reader.failAt(1, "no <plist> element");
        return reportFailure(reader.message(), error);
    }
    if (std::strcmp(root->Name(), "plist") != 0) {
        reader.fail(root, std::string("root element is <") + root->Name() + ">, not <plist>");
        return reportFailure(reader.message(), error);
    }
    const tinyxml2::XMLElement* top = root->FirstChildElement();
    if (!top) {
        reader.fail(root, "<plist> holds no value");
        return reportFailure(reader.message(), error);
    }
    if (const tinyxml2::XMLElement* extra = top->NextSiblingElement()) {
        reader.fail(extra, std::string("<plist> holds a second value <") + extra->Name() + ">");
        return reportFailure(reader.message(), error);
    }
    std::optional<Value> value = reader.element(top, 0);
    if (!value) return reportFailure(reader.message(), error);
    return value;
}

// Finding and reading are separate steps so that a missing file and an unreadable one give
// different messages. Messages start with the name as the caller gave it.
std::optional<Value> parsePlistFile(const std::string& nameOrPath, std::string* error) {
    FileUtils& files = FileUtils::getInstance();
    std::string full = files.fullPathForFilename(nameOrPath);
    if (full.empty()) return reportFailure(nameOrPath + ": file not found", error);
    std::vector<uint8_t> bytes;
    if (!files.getDataFromFile(full, bytes)) {
        return reportFailure(nameOrPath + ": cannot read " + full, error);
    }
    return parsePlistString(std::string(bytes.begin(), bytes.end()), nameOrPath, error);
}

// Any type of Value may be the root, not only a dictionary.
std::string writePlist(const Value& root) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    writeValue(out, root, 0);
    out += "</plist>\n";
    return out;
}

}  // namespace engine

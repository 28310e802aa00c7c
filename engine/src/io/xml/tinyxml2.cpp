// The web build's XML reader (see tinyxml2.h): one pass over the text, a tree of owned nodes.
#include "tinyxml2.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tinyxml2 {
namespace {

// Deeper trees are refused, so a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 500;

// Just the four characters XML counts as whitespace; std::isspace would also take form feeds and
// vertical tabs, and depends on the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isNameStart(unsigned char c) {
    // Every byte from 0x80 up is accepted, so UTF-8 names pass byte by byte without decoding. The
    // parameter is unsigned because std::isalpha is undefined for negative values.
    return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
}
bool isNameChar(unsigned char c) {
    return isNameStart(c) || std::isdigit(c) || c == '-' || c == '.';
}

// The caller keeps cp at or below 0x10FFFF. The lead byte tells the length and each following byte
// carries six bits: 0x4E2D takes the three-byte branch and becomes E4 B8 AD.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Expands the five named entities and character references; anything else stays as written.
std::string expand(const char* p, const char* end, bool entities) {
    std::string out;
    // The source length is enough, since a reference is always longer than the bytes it expands
    // to.
    out.reserve(static_cast<size_t>(end - p));
    while (p < end) {
        // A lone \r and the pair \r\n both give one \n, even when entities are off. A carriage
        // return written as a character reference survives, because expanded output is not scanned
        // again.
        if (*p == '\r') {  // line ends are normalised to \n, as XML asks
            out += '\n';
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        if (*p != '&' || !entities) {
            out += *p++;
            continue;
        }
        const char* semi =
            static_cast<const char*>(std::memchr(p, ';', static_cast<size_t>(end - p)));
        // The longest plain reference, &#x10FFFF; has its semicolon 9 places after the ampersand,
        // so 12 leaves room for some leading zeros. Beyond that the ampersand is taken as ordinary
        // text.
        if (!semi || semi - p > 12) {
            out += *p++;
            continue;
        }
        std::string name(p + 1, semi);
        static const struct {
            const char* name;
            char c;
        } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        for (const auto& e : kNamed) {
            if (name == e.name) {
                out += e.c;
                done = true;
            }
        }
        if (!done && name.size() > 1 && name[0] == '#') {
            // For "#x4E2D" the digits start at index 2 and are read in base 16; for "#65" they
            // start at index 1 and are read in base 10.
            bool hex = name[1] == 'x' || name[1] == 'X';
            const char* digits = name.c_str() + (hex ? 2 : 1);
            char* stop = nullptr;
            unsigned long cp = std::strtoul(digits, &stop, hex ? 16 : 10);
            // Refuses a reference with no digits, one with trailing junk such as "#12z", zero, and
            // values past the end of Unicode.
            if (*digits && stop && *stop == '\0' && cp > 0 && cp <= 0x10FFFF) {
                appendUtf8(out, cp);
                done = true;
            }
        }
        if (done) {
            // Resuming after the semicolon keeps the result from being expanded twice: &amp;lt;
            // ends as the four characters &lt; and not as a bracket.
            p = semi + 1;
        } else {
            // Only the ampersand is copied; the rest of the unknown reference goes through the
            // loop as plain characters.
            out += *p++;
        }
    }
    return out;
}

// A null name matches any element, which is how the element searches below offer an unfiltered
// walk.
bool nameMatches(const XMLElement* e, const char* name) {
    return !name || std::strcmp(e->Name(), name) == 0;
}

}  // namespace

// A recursive descent over the text: parseChildren handles what stands between tags and
// parseElement handles one tag, each calling the other. Errors are not returned but recorded in
// the document, and parseChildren checks that record before each step, so the first failure
// unwinds the whole parse.
class XMLParser {
public:
    XMLParser(XMLDocument& doc, const char* p, const char* end) : doc_(doc), p_(p), end_(end) {}

    void run() {
        parseChildren(&doc_, 0, nullptr);
        // Comments or a declaration alone still make a document; nothing at all does not.
        if (doc_.error_ == XML_SUCCESS && !doc_.FirstChild()) {
            fail(XML_ERROR_EMPTY_DOCUMENT, "no element");
            doc_.errorLine_ = 0;  // as tinyxml2 reports it
        }
    }

private:
    bool atEnd() const { return p_ >= end_; }
    bool startsWith(const char* s) const {
        // Compares against the bytes left first, so the text needs no terminating null.
        size_t n = std::strlen(s);
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }
    // Counts lines while moving, and stops at the end of the text. Code that moves p_ by hand must
    // put line_ right itself, or later nodes and errors get wrong lines. Only \n counts, so \r\n
    // is one line.
    void advance(size_t n) {
        for (size_t i = 0; i < n && p_ < end_; ++i, ++p_) {
            if (*p_ == '\n') ++line_;
        }
    }
    void skipSpace() {
        while (!atEnd() && isSpace(*p_)) advance(1);
    }
    // Moves past `terminator`; false when the text ends first.
    bool skipPast(const char* terminator, const char** bodyEnd = nullptr) {
        size_t n = std::strlen(terminator);
        while (static_cast<size_t>(end_ - p_) >= n) {
            if (std::memcmp(p_, terminator, n) == 0) {
                // The body ends where the terminator begins, so the caller's copy leaves the
                // terminator out.
                if (bodyEnd) *bodyEnd = p_;
                advance(n);
                return true;
            }
            advance(1);
        }
        // The last few bytes are skipped without counting their lines; callers date this failure
        // by the line where the construct began.
        p_ = end_;
        return false;
    }
    void fail(XMLError error, const char* detail, int line = 0) {
        // The first error wins, so an outer level cannot overwrite the more precise report of an
        // inner one.
        if (doc_.error_ != XML_SUCCESS) return;
        doc_.error_ = error;
        // A line of 0 means the current one.
        doc_.errorLine_ = line > 0 ? line : line_;
        char buf[256];
        // The detail may hold names from the document of any length; snprintf cuts the message to
        // fit the buffer.
        std::snprintf(buf, sizeof buf, "Error=%s ErrorID=%d (0x%x) Line number=%d: %s",
                      XMLDocument::ErrorIDToName(error), static_cast<int>(error),
                      static_cast<int>(error), doc_.errorLine_, detail);
        doc_.errorStr_ = buf;
    }
    template <class T>
    T* adopt(XMLNode* parent, std::unique_ptr<T> node, int line) {
        // The sibling links and the returned pointer refer to the node itself, not to its slot in
        // the vector, so they stay valid when the vector grows and the ownership moves. The link
        // to the previous sibling must be made before push_back, while back() is still that
        // sibling.
        T* raw = node.get();
        raw->line_ = line;
        raw->parent_ = parent;
        if (!parent->children_.empty()) {
            raw->prev_ = parent->children_.back().get();
            raw->prev_->next_ = raw;
        }
        parent->children_.push_back(std::move(node));
        return raw;
    }
    std::string name() {
        const char* start = p_;
        // An empty result means no name starts here, and nothing has been consumed.
        if (atEnd() || !isNameStart(static_cast<unsigned char>(*p_))) return {};
        while (!atEnd() && isNameChar(static_cast<unsigned char>(*p_))) advance(1);
        return std::string(start, p_);
    }

    // Children of `parent` up to its end tag (`closing`), or to the end of the text for the
    // document.
    void parseChildren(XMLNode* parent, int depth, const std::string* closing) {
        while (doc_.error_ == XML_SUCCESS) {
            // Remembers the position before the whitespace: it is dropped if a tag or the end
            // follows, but belongs to the text if a visible character does.
            const char* textStart = p_;
            int textLine = line_;
            skipSpace();
            if (atEnd()) {
                // Running out of text is the normal end for the document, which has no closing
                // name, and an error for an element.
                if (closing)
                    fail(XML_ERROR_PARSING_ELEMENT, ("unclosed element " + *closing).c_str(),
                         parent->line_);
                return;
            }
            if (*p_ != '<') {
                // The text keeps its leading whitespace but is dated by its first visible
                // character.
                int visibleLine = line_;
                p_ = textStart;
                line_ = textLine;
                parseText(parent, visibleLine);
                continue;
            }
            int line = line_;
            if (startsWith("</")) {
                advance(2);
                std::string n = name();
                skipSpace();
                // At document level closing is null, so any end tag there is a mismatch.
                if (!closing || n != *closing) {
                    // Dated like tinyxml2: by the element left open.
                    fail(XML_ERROR_MISMATCHED_ELEMENT, ("unexpected </" + n + ">").c_str(),
                         closing ? parent->line_ : line);
                    return;
                }
                if (atEnd() || *p_ != '>') {
                    fail(XML_ERROR_PARSING_ELEMENT, ("bad end tag " + n).c_str(), line);
                    return;
                }
                // The end tag is consumed here, so parseElement returns with the cursor just after
                // the whole element.
                advance(1);
                return;
            }
            // Comments and CDATA must be tested before the general "<!" case below, which would
            // match them too and end them at the first ">".
            if (startsWith("<!--")) {
                advance(4);
                const char* start = p_;
                const char* bodyEnd = nullptr;
                if (!skipPast("-->", &bodyEnd))
                    return fail(XML_ERROR_PARSING_COMMENT, "unclosed comment", line);
                auto c = std::make_unique<XMLComment>();
                // The body is copied without expand, so an ampersand in a comment stays as
                // written.
                c->value_.assign(start, bodyEnd);
                adopt(parent, std::move(c), line);
            } else if (startsWith("<![CDATA[")) {
                advance(9);
                const char* start = p_;
                const char* bodyEnd = nullptr;
                if (!skipPast("]]>", &bodyEnd))
                    return fail(XML_ERROR_PARSING_CDATA, "unclosed CDATA", line);
                // Checked after the search for the end, so an unclosed section outside the root is
                // reported as unclosed.
                if (parent == &doc_)
                    return fail(XML_ERROR_PARSING_TEXT, "CDATA outside the root", line);
                auto t = std::make_unique<XMLText>();
                t->value_.assign(start, bodyEnd);
                // Marks text that was copied without expanding entities; it is otherwise an
                // ordinary text node, so GetText can return it.
                t->cdata_ = true;
                adopt(parent, std::move(t), line);
            } else if (startsWith("<?") || startsWith("<!")) {
                // Must be read before advance moves past the two characters. Declarations and
                // other "<!" constructs both become XMLUnknown and differ only in terminator and
                // error code.
                bool decl = p_[1] == '?';
                advance(2);
                const char* start = p_;
                const char* bodyEnd = nullptr;
                if (!skipPast(decl ? "?>" : ">", &bodyEnd))
                    return fail(decl ? XML_ERROR_PARSING_DECLARATION : XML_ERROR_PARSING_UNKNOWN,
                                "unclosed", line);
                auto u = std::make_unique<XMLUnknown>();
                u->value_.assign(start, bodyEnd);
                adopt(parent, std::move(u), line);
            } else {
                // The document passes depth 0, so a root element has depth 1.
                parseElement(parent, depth + 1);
            }
        }
    }

    // Called with the cursor at the start of the text, whitespace included, and at least one
    // visible character ahead, so the loop in parseChildren always moves on. The line comes from
    // the caller because the first visible character may be lower down.
    void parseText(XMLNode* parent, int line) {
        const char* start = p_;
        while (!atEnd() && *p_ != '<') advance(1);
        auto t = std::make_unique<XMLText>();
        t->value_ = expand(start, p_, doc_.processEntities_);
        adopt(parent, std::move(t), line);
    }

    void parseElement(XMLNode* parent, int depth) {
        int line = line_;
        // Tested before anything is built: depth 500 is accepted and 501 refused. Each level costs
        // a parseElement and a parseChildren frame on the stack.
        if (depth > kMaxDepth)
            return fail(XML_ELEMENT_DEPTH_EXCEEDED, "elements nested too deeply", line);
        advance(1);  // '<'
        std::string n = name();
        if (n.empty()) return fail(XML_ERROR_PARSING_ELEMENT, "element without a name", line);
        auto owned = std::make_unique<XMLElement>();
        owned->value_ = n;
        // The element joins the tree before its attributes and children are read, as they attach
        // to it. If one of them fails, the half-built element stays until Parse clears the tree.
        XMLElement* e = adopt(parent, std::move(owned), line);
        while (true) {
            skipSpace();
            if (atEnd())
                return fail(XML_ERROR_PARSING_ELEMENT, ("unclosed tag " + n).c_str(), line);
            if (*p_ == '>') {
                advance(1);
                // The depth is passed on unchanged, since parseChildren adds one for each element
                // it meets. The name is lent by pointer and outlives the call.
                parseChildren(e, depth, &n);
                return;
            }
            if (startsWith("/>")) {
                advance(2);
                return;
            }
            int attrLine = line_;
            std::string an = name();
            skipSpace();
            // A stray character, such as a slash not followed by ">", gives an empty name and ends
            // here too.
            if (an.empty() || atEnd() || *p_ != '=')
                return fail(XML_ERROR_PARSING_ATTRIBUTE, ("bad attribute in " + n).c_str(),
                            attrLine);
            advance(1);
            skipSpace();
            if (atEnd() || (*p_ != '"' && *p_ != '\''))
                return fail(XML_ERROR_PARSING_ATTRIBUTE, ("unquoted value of " + an).c_str(),
                            attrLine);
            // Only the same quote closes the value, so the other kind may stand inside it, as in
            // "it's".
            char quote = *p_;
            advance(1);
            const char* start = p_;
            while (!atEnd() && *p_ != quote && *p_ != '<') advance(1);
            // XML forbids a bare "<" in a value, so the scan stops there and reports the value as
            // unclosed, instead of swallowing the following tags up to some later quote.
            if (atEnd() || *p_ != quote)
                return fail(XML_ERROR_PARSING_ATTRIBUTE, ("unclosed value of " + an).c_str(),
                            attrLine);
            // Refusing repeats keeps names unique within an element, so FindAttribute has at most
            // one match.
            if (e->FindAttribute(an.c_str()))
                return fail(XML_ERROR_PARSING_ATTRIBUTE,
                            ("attribute " + an + " given twice").c_str(), attrLine);
            auto a = std::make_unique<XMLAttribute>();
            a->name_ = an;
            a->value_ = expand(start, p_, doc_.processEntities_);
            a->line_ = attrLine;
            // Attributes form a chain for Next() besides being owned by the vector; the previous
            // last one must be linked before the new one is pushed.
            if (!e->attributes_.empty()) e->attributes_.back()->next_ = a.get();
            e->attributes_.push_back(std::move(a));
            // Passes the closing quote, only now because p_ marked the end of the value above.
            advance(1);
        }
    }

    // Receives the nodes and also holds the error state that steers the parse.
    XMLDocument& doc_;
    // Points into the caller's text, which must stay alive while run() works; nodes copy what they
    // keep.
    const char* p_;
    const char* end_;
    int line_ = 1;
};

// Children are owned by their parent, so destruction recurses as deep as the tree, which kMaxDepth
// bounds for parsed documents.
XMLNode::~XMLNode() = default;

// Text, comments and other nodes between the elements are passed over. The pointer returned stays
// owned by the tree.
const XMLElement* XMLNode::FirstChildElement(const char* name) const {
    for (const XMLNode* n = FirstChild(); n; n = n->next_) {
        if (const XMLElement* e = n->ToElement(); e && nameMatches(e, name)) return e;
    }
    return nullptr;
}

// Walks backwards from the last child, so the first match found is the last in document order.
const XMLElement* XMLNode::LastChildElement(const char* name) const {
    for (const XMLNode* n = LastChild(); n; n = n->prev_) {
        if (const XMLElement* e = n->ToElement(); e && nameMatches(e, name)) return e;
    }
    return nullptr;
}

// Starts after this node, so repeating the call with the same name visits each matching sibling
// once and ends with null.
const XMLElement* XMLNode::NextSiblingElement(const char* name) const {
    for (const XMLNode* n = next_; n; n = n->next_) {
        if (const XMLElement* e = n->ToElement(); e && nameMatches(e, name)) return e;
    }
    return nullptr;
}

const XMLElement* XMLNode::PreviousSiblingElement(const char* name) const {
    for (const XMLNode* n = prev_; n; n = n->prev_) {
        if (const XMLElement* e = n->ToElement(); e && nameMatches(e, name)) return e;
    }
    return nullptr;
}

// Compares exactly, case included. Unlike in the element searches, the name must not be null.
const XMLAttribute* XMLElement::FindAttribute(const char* name) const {
    for (const auto& a : attributes_) {
        if (a->name_ == name) return a.get();
    }
    return nullptr;
}

const char* XMLElement::Attribute(const char* name, const char* value) const {
    const XMLAttribute* a = FindAttribute(name);
    if (!a) return nullptr;
    // A given value acts as a filter: asking for x with value "1" on an element where x is "2"
    // answers null, just as if x were absent.
    if (value && std::strcmp(a->Value(), value) != 0) return nullptr;
    return a->Value();
}

namespace {

// Numbers read as tinyxml2 reads them: sscanf, so leading space is allowed and trailing text is
// ignored; "0x" numbers are hexadecimal.
template <class T>
XMLError queryNumber(const XMLElement* e, const char* name, T* out, const char* fmt,
                     const char* hexFmt) {
    const char* v = e->Attribute(name);
    if (!v) return XML_NO_ATTRIBUTE;
    const char* s = v;
    while (isSpace(*s)) ++s;
    // The spaces are skipped only for this test; sscanf gets the whole value, as these formats
    // skip leading space themselves. " 0x1F" is thus read as hexadecimal and gives 31.
    // Floating-point callers pass no hexFmt and keep their one format.
    bool hex = hexFmt && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    T value{};
    // Reads into a local so that the caller's variable is untouched on failure, which the getters
    // with defaults rely on. "12abc" gives 12, while "nope" is a type error.
    if (std::sscanf(v, hex ? hexFmt : fmt, &value) != 1) return XML_WRONG_ATTRIBUTE_TYPE;
    *out = value;
    return XML_SUCCESS;
}

}  // namespace

XMLError XMLElement::QueryIntAttribute(const char* name, int* value) const {
    return queryNumber(this, name, value, "%d", "%x");
}
XMLError XMLElement::QueryUnsignedAttribute(const char* name, unsigned* value) const {
    // A minus sign is accepted and wraps: "-3" gives 4294967293 with a 32-bit unsigned.
    return queryNumber(this, name, value, "%u", "%x");
}
XMLError XMLElement::QueryInt64Attribute(const char* name, long long* value) const {
    return queryNumber(this, name, value, "%lld", "%llx");
}
XMLError XMLElement::QueryFloatAttribute(const char* name, float* value) const {
    return queryNumber(this, name, value, "%f", nullptr);
}
XMLError XMLElement::QueryDoubleAttribute(const char* name, double* value) const {
    return queryNumber(this, name, value, "%lf", nullptr);
}
XMLError XMLElement::QueryBoolAttribute(const char* name, bool* value) const {
    const char* v = Attribute(name);
    if (!v) return XML_NO_ATTRIBUTE;
    int n = 0;
    // A number is tried first, so "0" is false and "2" is true; only then are the words compared.
    if (std::sscanf(v, "%d", &n) == 1) {
        *value = n != 0;
        return XML_SUCCESS;
    }
    for (const char* t : {"true", "True", "TRUE"}) {
        // Just these three spellings count; a mixture such as "tRUE" falls through to the type
        // error.
        if (std::strcmp(v, t) == 0) return *value = true, XML_SUCCESS;
    }
    for (const char* f : {"false", "False", "FALSE"}) {
        if (std::strcmp(v, f) == 0) return *value = false, XML_SUCCESS;
    }
    return XML_WRONG_ATTRIBUTE_TYPE;
}

int XMLElement::IntAttribute(const char* name, int defaultValue) const {
    // The result can be ignored: a missing or unreadable attribute leaves the parameter as it was,
    // still holding the default. The getters below work the same way.
    QueryIntAttribute(name, &defaultValue);
    return defaultValue;
}
unsigned XMLElement::UnsignedAttribute(const char* name, unsigned defaultValue) const {
    QueryUnsignedAttribute(name, &defaultValue);
    return defaultValue;
}
long long XMLElement::Int64Attribute(const char* name, long long defaultValue) const {
    QueryInt64Attribute(name, &defaultValue);
    return defaultValue;
}
bool XMLElement::BoolAttribute(const char* name, bool defaultValue) const {
    QueryBoolAttribute(name, &defaultValue);
    return defaultValue;
}
float XMLElement::FloatAttribute(const char* name, float defaultValue) const {
    QueryFloatAttribute(name, &defaultValue);
    return defaultValue;
}
double XMLElement::DoubleAttribute(const char* name, double defaultValue) const {
    QueryDoubleAttribute(name, &defaultValue);
    return defaultValue;
}

const char* XMLElement::GetText() const {
    // Only the first child counts: if an element comes before the text, the answer is null, as it
    // is for an empty element. Whitespace before a first child element is no obstacle, since the
    // parser makes no node of it.
    const XMLNode* first = FirstChild();
    const XMLText* t = first ? first->ToText() : nullptr;
    return t ? t->Value() : nullptr;
}

// With processEntities false, references stay as written in texts and attribute values, but line
// ends are still normalised.
XMLDocument::XMLDocument(bool processEntities, Whitespace) : processEntities_(processEntities) {}

XMLDocument::~XMLDocument() = default;

void XMLDocument::Clear() {
    // Frees every node, so pointers taken from the document earlier are dangling after Clear, and
    // after Parse, which calls it. The entity setting is kept.
    children_.clear();
    error_ = XML_SUCCESS;
    errorLine_ = 0;
    errorStr_.clear();
}

// Replaces whatever the document held. The text is needed only during the call, because names and
// values are copied into the nodes.
XMLError XMLDocument::Parse(const char* xml, size_t nBytes) {
    Clear();
    if (!xml || nBytes == 0) {
        error_ = XML_ERROR_EMPTY_DOCUMENT;
        // Written out by hand, so the 13 must stay equal to the value of XML_ERROR_EMPTY_DOCUMENT.
        errorStr_ = "Error=XML_ERROR_EMPTY_DOCUMENT ErrorID=13 (0xd) Line number=0";
        return error_;
    }
    // The largest size_t means the length is unknown and the text ends with a null; it must be
    // resolved before end is computed.
    if (nBytes == static_cast<size_t>(-1)) nBytes = std::strlen(xml);
    const char* p = xml;
    const char* end = xml + nBytes;
    // Skipped so that it is not read as text before the root. A text holding nothing else is then
    // reported as an empty document.
    if (nBytes >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;  // byte-order mark
    XMLParser(*this, p, end).run();
    // A failed parse leaves no partial tree, so RootElement answers null. Clear() would not do
    // here, as it would wipe the error too.
    if (error_ != XML_SUCCESS) children_.clear();
    return error_;
}

const char* XMLDocument::ErrorIDToName(XMLError error) {
    // Indexed by the error's value, so the order must match the XMLError enum; a new code needs
    // its name at the same position.
    static const char* const kNames[XML_ERROR_COUNT] = {"XML_SUCCESS",
                                                        "XML_NO_ATTRIBUTE",
                                                        "XML_WRONG_ATTRIBUTE_TYPE",
                                                        "XML_ERROR_FILE_NOT_FOUND",
                                                        "XML_ERROR_FILE_COULD_NOT_BE_OPENED",
                                                        "XML_ERROR_FILE_READ_ERROR",
                                                        "XML_ERROR_PARSING_ELEMENT",
                                                        "XML_ERROR_PARSING_ATTRIBUTE",
                                                        "XML_ERROR_PARSING_TEXT",
                                                        "XML_ERROR_PARSING_CDATA",
                                                        "XML_ERROR_PARSING_COMMENT",
                                                        "XML_ERROR_PARSING_DECLARATION",
                                                        "XML_ERROR_PARSING_UNKNOWN",
                                                        "XML_ERROR_EMPTY_DOCUMENT",
                                                        "XML_ERROR_MISMATCHED_ELEMENT",
                                                        "XML_ERROR_PARSING",
                                                        "XML_CAN_NOT_CONVERT_TEXT",
                                                        "XML_NO_TEXT_NODE",
                                                        "XML_ELEMENT_DEPTH_EXCEEDED"};
    // The range check keeps a value outside the enum, or XML_ERROR_COUNT itself, from reading past
    // the table.
    return error >= 0 && error < XML_ERROR_COUNT ? kNames[error] : "XML_ERROR_UNKNOWN";
}

}  // namespace tinyxml2

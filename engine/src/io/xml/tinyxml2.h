#pragma once
// The XML reader of the web build. Debian ships tinyxml2 as headers and a native library only,
// with no source to compile to WebAssembly, so the browser build uses this reader in its place:
// the part of tinyxml2's reading interface that the engine, the game and the tools call, with the
// same meaning (whitespace-only text between elements is dropped, entities are expanded, line
// numbers count from 1, Query* answer XML_NO_ATTRIBUTE or XML_WRONG_ATTRIBUTE_TYPE). Not
// implemented: writing, printing, visitors, handles, editing a tree. Desktop builds use the real
// tinyxml2; the XML tests run against that one.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tinyxml2 {

enum XMLError {
    XML_SUCCESS = 0,
    XML_NO_ATTRIBUTE,
    XML_WRONG_ATTRIBUTE_TYPE,
    XML_ERROR_FILE_NOT_FOUND,
    XML_ERROR_FILE_COULD_NOT_BE_OPENED,
    XML_ERROR_FILE_READ_ERROR,
    XML_ERROR_PARSING_ELEMENT,
    XML_ERROR_PARSING_ATTRIBUTE,
    XML_ERROR_PARSING_TEXT,
    XML_ERROR_PARSING_CDATA,
    XML_ERROR_PARSING_COMMENT,
    XML_ERROR_PARSING_DECLARATION,
    XML_ERROR_PARSING_UNKNOWN,
    XML_ERROR_EMPTY_DOCUMENT,
    XML_ERROR_MISMATCHED_ELEMENT,
    XML_ERROR_PARSING,
    XML_CAN_NOT_CONVERT_TEXT,
    XML_NO_TEXT_NODE,
    XML_ELEMENT_DEPTH_EXCEEDED,
    XML_ERROR_COUNT
};

enum Whitespace { PRESERVE_WHITESPACE, COLLAPSE_WHITESPACE, PEDANTIC_WHITESPACE };

class XMLDocument;
class XMLElement;
class XMLText;
class XMLComment;

class XMLAttribute {
public:
    const char* Name() const { return name_.c_str(); }
    const char* Value() const { return value_.c_str(); }
    const XMLAttribute* Next() const { return next_; }
    int GetLineNum() const { return line_; }

private:
    friend class XMLElement;
    friend class XMLParser;
    std::string name_, value_;
    int line_ = 0;
    XMLAttribute* next_ = nullptr;
};

class XMLNode {
public:
    virtual ~XMLNode();
    XMLNode(const XMLNode&) = delete;
    XMLNode& operator=(const XMLNode&) = delete;

    // Element name, text content or comment body.
    const char* Value() const { return value_.c_str(); }
    int GetLineNum() const { return line_; }
    const XMLNode* Parent() const { return parent_; }
    const XMLNode* FirstChild() const {
        return children_.empty() ? nullptr : children_.front().get();
    }
    const XMLNode* LastChild() const {
        return children_.empty() ? nullptr : children_.back().get();
    }
    const XMLNode* NextSibling() const { return next_; }
    const XMLNode* PreviousSibling() const { return prev_; }
    bool NoChildren() const { return children_.empty(); }
    const XMLElement* FirstChildElement(const char* name = nullptr) const;
    const XMLElement* LastChildElement(const char* name = nullptr) const;
    const XMLElement* NextSiblingElement(const char* name = nullptr) const;
    const XMLElement* PreviousSiblingElement(const char* name = nullptr) const;

    virtual const XMLElement* ToElement() const { return nullptr; }
    virtual const XMLText* ToText() const { return nullptr; }
    virtual const XMLComment* ToComment() const { return nullptr; }
    virtual const XMLDocument* ToDocument() const { return nullptr; }

protected:
    XMLNode() = default;

private:
    friend class XMLParser;
    friend class XMLDocument;
    std::string value_;
    int line_ = 0;
    XMLNode* parent_ = nullptr;
    XMLNode* prev_ = nullptr;
    XMLNode* next_ = nullptr;
    std::vector<std::unique_ptr<XMLNode>> children_;
};

class XMLText : public XMLNode {
public:
    const XMLText* ToText() const override { return this; }
    bool CData() const { return cdata_; }

private:
    friend class XMLParser;
    bool cdata_ = false;
};

class XMLComment : public XMLNode {
public:
    const XMLComment* ToComment() const override { return this; }
};

// Declarations (<?xml ...?>) and <!DOCTYPE ...> are kept as nodes of this kind.
class XMLUnknown : public XMLNode {};

class XMLElement : public XMLNode {
public:
    const char* Name() const { return Value(); }
    const XMLElement* ToElement() const override { return this; }

    // The attribute's value; with `value`, only when it equals that text.
    const char* Attribute(const char* name, const char* value = nullptr) const;
    const XMLAttribute* FindAttribute(const char* name) const;
    const XMLAttribute* FirstAttribute() const {
        return attributes_.empty() ? nullptr : attributes_.front().get();
    }

    XMLError QueryIntAttribute(const char* name, int* value) const;
    XMLError QueryUnsignedAttribute(const char* name, unsigned* value) const;
    XMLError QueryInt64Attribute(const char* name, long long* value) const;
    XMLError QueryBoolAttribute(const char* name, bool* value) const;
    XMLError QueryFloatAttribute(const char* name, float* value) const;
    XMLError QueryDoubleAttribute(const char* name, double* value) const;
    int IntAttribute(const char* name, int defaultValue = 0) const;
    unsigned UnsignedAttribute(const char* name, unsigned defaultValue = 0) const;
    long long Int64Attribute(const char* name, long long defaultValue = 0) const;
    bool BoolAttribute(const char* name, bool defaultValue = false) const;
    float FloatAttribute(const char* name, float defaultValue = 0) const;
    double DoubleAttribute(const char* name, double defaultValue = 0) const;

    // The text of the first child when that child is text, else nullptr.
    const char* GetText() const;

private:
    friend class XMLParser;
    std::vector<std::unique_ptr<XMLAttribute>> attributes_;
};

class XMLDocument : public XMLNode {
public:
    explicit XMLDocument(bool processEntities = true, Whitespace whitespace = PRESERVE_WHITESPACE);
    ~XMLDocument() override;

    // Replaces the tree with the one in `xml` (nBytes, or up to the first NUL).
    XMLError Parse(const char* xml, size_t nBytes = static_cast<size_t>(-1));
    const XMLDocument* ToDocument() const override { return this; }
    const XMLElement* RootElement() const { return FirstChildElement(); }

    bool Error() const { return error_ != XML_SUCCESS; }
    XMLError ErrorID() const { return error_; }
    const char* ErrorName() const { return ErrorIDToName(error_); }
    // "Error=NAME ErrorID=N (0xN) Line number=L: detail".
    const char* ErrorStr() const { return errorStr_.c_str(); }
    int ErrorLineNum() const { return errorLine_; }
    static const char* ErrorIDToName(XMLError error);
    void Clear();

private:
    friend class XMLParser;
    bool processEntities_;
    XMLError error_ = XML_SUCCESS;
    int errorLine_ = 0;
    std::string errorStr_;
};

}  // namespace tinyxml2

#pragma once
// A text picture of an XML tree, for comparing the web build's reader with tinyxml2: every
// node with its kind, line, name or text, attributes, and what the typed queries answer. It
// includes whichever tinyxml2.h the including target sees.

#include <tinyxml2.h>

#include <cstdio>
#include <string>

namespace xmldump {

inline void node(const tinyxml2::XMLNode* parent, int depth, std::string& out) {
    char buf[128];
    for (const tinyxml2::XMLNode* n = parent->FirstChild(); n; n = n->NextSibling()) {
        out.append(static_cast<size_t>(depth) * 2, ' ');
        if (const tinyxml2::XMLElement* e = n->ToElement()) {
            std::snprintf(buf, sizeof buf, "element %s line %d", e->Name(), e->GetLineNum());
            out += buf;
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
                out += std::string(" ") + a->Name() + "=[" + a->Value() + "]";
            int i = -7;
            unsigned u = 7;
            int ri = e->QueryIntAttribute("x", &i), ru = e->QueryUnsignedAttribute("x", &u);
            std::snprintf(buf, sizeof buf, " int %d/%d unsigned %d/%u float %g", ri, i, ru, u,
                          static_cast<double>(e->FloatAttribute("y", -1)));
            out += buf;
            out += std::string(" text [") + (e->GetText() ? e->GetText() : "(none)") + "]\n";
            node(e, depth + 1, out);
        } else if (const tinyxml2::XMLText* t = n->ToText()) {
            std::snprintf(buf, sizeof buf, "text line %d [", t->GetLineNum());
            out += buf + std::string(t->Value()) + "]\n";
        } else if (n->ToComment()) {
            std::snprintf(buf, sizeof buf, "comment line %d [", n->GetLineNum());
            out += buf + std::string(n->Value()) + "]\n";
        } else {
            out += "other\n";
        }
    }
}

// The document's picture, or its error and line.
inline std::string of(const std::string& text) {
    tinyxml2::XMLDocument doc;
    std::string out;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "error %s line %d\n", doc.ErrorName(), doc.ErrorLineNum());
        return buf;
    }
    node(&doc, 0, out);
    return out;
}

}  // namespace xmldump

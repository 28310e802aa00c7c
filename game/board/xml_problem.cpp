/*
 * Turns the error code that tinyxml2 keeps after a failed parse into one fixed phrase; the phrase
 * itself carries neither the file name nor the line number.
 */
#include "board/xml_problem.h"

#include <tinyxml2.h>

namespace board {

std::string xmlProblem(const tinyxml2::XMLDocument& doc) {
    switch (doc.ErrorID()) {
        case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
            return "the file holds no XML element";
        case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
            return "an element is closed by a tag of another name";
        case tinyxml2::XML_ERROR_PARSING_ELEMENT:
            return "an element is not closed or is malformed";
        case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE:
            return "an attribute is malformed (name=\"value\")";
        case tinyxml2::XML_ERROR_PARSING_TEXT:
            return "text that is not XML (a stray '<' or '&'?)";
        case tinyxml2::XML_ERROR_PARSING_CDATA:
            return "a CDATA section is not closed";
        case tinyxml2::XML_ERROR_PARSING_COMMENT:
            return "a comment is not closed";
        case tinyxml2::XML_ERROR_PARSING_DECLARATION:
            return "the <?xml ...?> declaration is malformed";
        case tinyxml2::XML_ERROR_PARSING_UNKNOWN:
            return "a <! ...> section is malformed";
        case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
            return "elements are nested too deeply";
        // Codes without a case of their own end here, and so would XML_SUCCESS: a document that
        // parsed well would be called not well-formed, so this is only meaningful after a failure.
        default:
            return "not well-formed XML";
    }
}

}  // namespace board

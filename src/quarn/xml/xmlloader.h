#pragma once

#include <tinyxml2.h>

#include <string>

namespace tinyxml2 {
using TinyXMLDocument = XMLDocument;
}

namespace quarn {

/// Loads a file, whose path is in the system code page, and gives the first element of the document (null when it
/// has none), which lives as long as `document`. Returns 0, -1 an empty path, or -16 minus tinyxml2's error number:
/// -19 the file does not open, -21 a read fails, -29 it is empty, the others are faults of syntax.
int loadXmlFile(const std::string& path, tinyxml2::TinyXMLDocument& document, tinyxml2::XMLElement*& root);

/// The same for a text, up to its first zero byte.
int loadXmlString(const std::string& text, tinyxml2::TinyXMLDocument& document, tinyxml2::XMLElement*& root);

}  // namespace quarn

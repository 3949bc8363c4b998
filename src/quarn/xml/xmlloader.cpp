/*
 * Parses XML from a file or a string into the caller's document, after which both loaders pass
 * tinyxml2's error to one helper that turns it into a result code or fetches the root.
 */
#include "quarn/xml/xmlloader.h"

#include "platform/file.h"
#include "quarn/text/codepage.h"

namespace quarn {
namespace {

static_assert(tinyxml2::XML_ERROR_FILE_NOT_FOUND == 3 && tinyxml2::XML_ERROR_EMPTY_DOCUMENT == 13 &&
                  tinyxml2::XML_NO_TEXT_NODE == 17,
              "tinyxml2's error numbers are part of our result codes");

int takeRoot(tinyxml2::XMLError error, tinyxml2::TinyXMLDocument& document, tinyxml2::XMLElement*& root) {
    // tinyxml2's errors start at 1, so these codes start at -17 and cannot be mistaken for the -1
    // of an empty argument. `root` keeps its old value on this path.
    if (error != tinyxml2::XML_SUCCESS) return -16 - error;
    root = document.RootElement();
    return 0;
}

}  // namespace

int loadXmlFile(const std::string& path, tinyxml2::TinyXMLDocument& document, tinyxml2::XMLElement*& root) {
    if (path.empty()) return -1;
    const platform::Stream file = platform::openStream(string2wstring(path), {.read = true});
    // The empty name, which never opens, has the document clear itself and keep the error.
    return takeRoot(file ? document.LoadFile(file.get()) : document.LoadFile(""), document, root);
}

int loadXmlString(const std::string& text, tinyxml2::TinyXMLDocument& document, tinyxml2::XMLElement*& root) {
    if (text.empty()) return -1;
    return takeRoot(document.Parse(text.c_str()), document, root);
}

}  // namespace quarn

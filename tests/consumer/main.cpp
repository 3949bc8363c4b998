/*
 * Exits with 0 only if the formatted XML text loads.
 */
#include "quarn/quarn.h"

int main() {
    tinyxml2::TinyXMLDocument document;
    tinyxml2::XMLElement* root = nullptr;
    return quarn::loadXmlString(quarn::format("<size value='%dx%d'/>", 800, 480), document, root);
}

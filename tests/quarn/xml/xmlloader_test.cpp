#include "quarn/xml/xmlloader.h"

#include "support/support.h"

namespace quarn {
namespace {

using Xml = support::InTempFolder;

TEST_F(Xml, GivesTheFirstElementOrTheCodeOfTheFault) {
    const struct {
        std::string text;
        int code;
        std::string root;
    } cases[] = {{"<?xml version='1.0'?><!-- c --><a><b/></a>", 0, "a"},
                 {"<!-- only -->", 0, "none"},
                 {std::string(1, '\0'), -29, "old"},
                 {"<a></b>", -30, "old"},
                 {"<a b=></a>", -23, "old"}};
    tinyxml2::TinyXMLDocument other, document;
    const auto nameOf = [](const tinyxml2::XMLElement* root) { return root ? root->Name() : "none"; };
    for (const auto& row : cases) {
        support::put("表/t.xml", row.text);
        tinyxml2::XMLElement* root = other.NewElement("old");
        EXPECT_EQ(loadXmlFile(".\\表\\t.xml", document, root), row.code) << row.text;
        EXPECT_EQ(nameOf(root), row.root);
        root = other.NewElement("old");
        EXPECT_EQ(loadXmlString(row.text, document, root), row.code) << row.text;
        EXPECT_EQ(nameOf(root), row.root);
    }

    tinyxml2::XMLElement* root = nullptr;
    EXPECT_EQ(loadXmlFile("", document, root), -1);
    EXPECT_EQ(loadXmlFile("missing", document, root), -19);
    EXPECT_EQ(document.ErrorID(), tinyxml2::XML_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(loadXmlFile("表", document, root), -19);
}

}  // namespace
}  // namespace quarn

#include <set>

#include "quarn/websocket/websocketframe.h"
#include "support/support.h"

namespace quarn {
namespace {

using support::fromHex;
using support::toHex;

int parse(CWebSocketFrame& frame, const std::string& bytes) {
    // A block of the exact size, so that the address sanitizer sees a read past its end.
    const std::vector<unsigned char> block(bytes.begin(), bytes.end());
    return frame.parse(block.data(), static_cast<int>(block.size()));
}

std::string unmaskedHex(const CWebSocketFrame& frame) {
    std::string bytes = "old";
    const int size = frame.serialize(bytes, false);
    EXPECT_EQ(size, std::ssize(bytes));
    return toHex(bytes);
}

// The vectors are those of RFC 6455, section 5.7.
TEST(WebSocketFrame, ReadsAndWritesThePublishedExamples) {
    CWebSocketFrame frame;
    EXPECT_EQ(parse(frame, fromHex("818537fa213d7f9f4d5158") + "next"), 11);
    EXPECT_TRUE(frame.isText());
    EXPECT_EQ(frame.getPayload(), "Hello");
    EXPECT_EQ(unmaskedHex(frame), "810548656c6c6f");

    frame.initText("Hel", false, false);
    EXPECT_EQ(unmaskedHex(frame), "010348656c");
    frame.initPing("Hello");
    EXPECT_EQ(unmaskedHex(frame), "890548656c6c6f");
    frame.initPong("Hello");
    EXPECT_EQ(unmaskedHex(frame), "8a0548656c6c6f");
}

TEST(WebSocketFrame, ControlFramesKeepTheirLimits) {
    CWebSocketFrame frame(CWebSocketFrame::kClose, "", true, true);
    EXPECT_EQ(frame.initPing(std::string(126, 'x')), -1);
    EXPECT_EQ(frame.initPong(std::string(126, 'x')), -1);
    EXPECT_EQ(frame.initClose(std::string(126, 'x')), -1);
    EXPECT_EQ(unmaskedHex(frame), "8800");
    EXPECT_EQ(frame.initPong(std::string(125, 'x')), 0);
}

TEST(WebSocketFrame, UsesTheShortestLengthAndANewKey) {
    const std::pair<std::size_t, std::string> cases[] = {
        {0, "c280"}, {125, "c2fd"}, {126, "c2fe007e"}, {65535, "c2feffff"}, {65536, "c2ff0000000000010000"}};
    std::set<std::string> keys;
    for (const auto& [size, header] : cases) {
        CWebSocketFrame frame;
        frame.initBinary(support::noise(size), true, true);
        std::string bytes;
        ASSERT_EQ(frame.serialize(bytes, true), header.size() / 2 + 4 + size);
        EXPECT_THAT(toHex(bytes), testing::StartsWith(header));
        keys.insert(bytes.substr(header.size() / 2, 4));

        CWebSocketFrame read;
        EXPECT_EQ(parse(read, bytes), bytes.size());
        EXPECT_TRUE(read.isBinary() && read.isCompressed() && read.sPayload == frame.sPayload) << size;
    }
    EXPECT_GT(keys.size(), 3);
}

TEST(WebSocketFrame, AnIncompleteFrameChangesNothing) {
    const std::pair<const char*, int> cases[] = {{"", -1},
                                                 {"82", -1},
                                                 {"827e00", -2},
                                                 {"827f00000000000000", -2},
                                                 {"8281010203", -3},
                                                 {"82fe0001010203", -3},
                                                 {"820261", -4},
                                                 {"827f000000010000000161", -4},
                                                 {"827fffffffffffffffff61", -4}};
    for (const auto& [hex, result] : cases) {
        CWebSocketFrame frame(CWebSocketFrame::kText, "a", false, false);
        EXPECT_EQ(parse(frame, fromHex(hex)), result) << hex;
        EXPECT_EQ(unmaskedHex(frame), "010161");
    }
}

TEST(WebSocketFrame, PrintsItself) {
    EXPECT_EQ(support::printedBy([] { CWebSocketFrame(CWebSocketFrame::kText, "hi", true, true).print(); }),
              "|-- <------------------\n|-- nFinal = 1\n|-- nRsv = 4\n|-- opcode = 1\n|-- payload: hi\n"
              "|-- ------------------>\n");
    EXPECT_THAT(support::printedBy([] { CWebSocketFrame(CWebSocketFrame::kText, "hi", false, true).print(); }),
                testing::HasSubstr(",quarn::CWebSocketFrame::print(): sPayload.data()(2)=\n0000H: 68 69 \n|-- --"));
}

}  // namespace
}  // namespace quarn

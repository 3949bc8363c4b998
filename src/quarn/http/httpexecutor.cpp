#include "quarn/http/httpexecutor.h"

#include <array>

#include "quarn/http/fields.h"
#include "quarn/text/print.h"
#include "quarn/text/strings.h"
#include "quarn/z/zuncompress.h"

namespace quarn {
namespace {

/// What `CZUncompress::finish` gives for a checked stream that is cut short.
constexpr int kStreamCutShort = -5;

}  // namespace

int CHttpExecutor::execute(int nType, const std::string& sUrl, FuncOnOutput funcOnOutput, CHttpHeader& response) {
    m_bStop = false;
    if (const int result = open(nType, sUrl, response); result < 0) {
        print("http client open error %d\n", result);
        return -1;
    }
    if (nType == kHttpHead) return 0;
    if (!funcOnOutput) return -2;

    const std::string coding = detail::fieldValue(response, "Content-Encoding");
    if (equalsIgnoreCase(coding, "gzip")) return deliverDecodedBody(kZFormatGzip, funcOnOutput);
    if (equalsIgnoreCase(coding, "deflate")) return deliverDecodedBody(kZFormatRaw, funcOnOutput);
    return deliverBody(funcOnOutput);
}

int CHttpExecutor::stop() {
    m_bStop = true;
    return 0;
}

int CHttpExecutor::deliverBody(const FuncOnOutput& sink) {
    std::array<char, 16384> piece{};
    while (!m_bStop) {
        const int length = read(piece.data(), piece.size());
        if (length == 0) break;
        if (length < 0) {
            print("http client read error %d\n", length);
            return -4;
        }
        if (sink(piece.data(), length) < 0) return -5;
    }
    return 0;
}

int CHttpExecutor::deliverDecodedBody(int nMode, const FuncOnOutput& sink) {
    CZUncompress decoder(nMode);
    if (decoder.init(sink, {}, kRawWindowBits) < 0) return -3;

    const int delivered = deliverBody([&](const char* data, int length) {
        const int taken = decoder.update(data, length);
        if (taken < 0) {
            printBufferTrace("quarn/http/httpexecutor", "quarn::CHttpExecutor::execute", "szRecvBuffer",
                             std::string_view(data, length));
        }
        return taken;
    });
    if (delivered < 0) return delivered == -5 ? -6 : delivered;

    int result = decoder.finish();
    // Raw deflate data has no check, so only its final block shows that nothing was cut off.
    if (result == 0 && nMode == kZFormatRaw && !decoder.hasEnded()) result = kStreamCutShort;
    if (result < 0) {
        print("zcompress finish error %d\n", result);
        return -7;
    }
    return 0;
}

}  // namespace quarn

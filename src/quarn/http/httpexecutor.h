#pragma once

#include <atomic>
#include <string>

#include "quarn/http/httpconnector.h"
#include "quarn/output.h"

namespace quarn {

/// Runs a whole request.
class CHttpExecutor : public CHttpConnector {
public:
    /// Opens the request and hands the body to `funcOnOutput` in pieces, decoded when its content coding is gzip or
    /// deflate. A HEAD needs no sink. `response` is filled whenever the server's header was read.
    ///
    /// Returns 0 (also when stopped), -1 `open` failed, -2 no sink, -3 the decoder cannot be set up, -4 `read` failed,
    /// -5 the sink refused a piece, -6 the body does not decode, -7 its end does not, as when a stop cut it short.
    /// The decoder stands between a coded body and the sink, so there a refusal gives -6 or -7.
    int execute(int nType, const std::string& sUrl, FuncOnOutput funcOnOutput, CHttpHeader& response);

    /// Ends the running `execute` after at most one more piece; a later one is not affected.
    /// The one operation that another thread may call. Returns 0.
    int stop();

protected:
    /// Whether `stop` was called since the last `execute` began.
    bool wasStopped() const { return m_bStop; }

private:
    int deliverBody(const FuncOnOutput& sink);
    int deliverDecodedBody(int nMode, const FuncOnOutput& sink);

    std::atomic<bool> m_bStop = false;
};

}  // namespace quarn

// The texts of the opening handshake. Not part of the public interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quarn/http/httpheader.h"
#include "quarn/z/zformat.h"

namespace quarn::detail {

struct WebSocketUrl {
    std::string sHost;
    int nPort = 0;  ///< Not checked for its range.
    std::string sPath;
};

/// What the server's reply allows the client's compressor.
struct DeflateTerms {
    bool bEnabled = false;
    bool bKeepContext = true;
    int nWindowBits = kRawWindowBits;  ///< As `CSyncDeflater` takes them.
};

/// Finds "ws://host[:port][path]" anywhere in the text.
std::optional<WebSocketUrl> parseUrl(std::string_view text);

/// A random value for Sec-WebSocket-Key.
std::string makeHandshakeKey();

/// Nothing when the URL holds a character that would add lines to the request.
std::optional<CHttpHeader> makeHandshakeRequest(const WebSocketUrl& url, const std::string& sKey, bool bOfferDeflate);

/// The request as a trace may show it: a '?' stands for the query, which may carry a token.
CHttpHeader withQueryHidden(const CHttpHeader& request);

/// Nothing unless the reply accepts the request that carried `sKey`, with no extension but what it offered, on terms
/// that can be met: each permessage-deflate parameter one that a reply may hold, given once, with a sound value.
std::optional<DeflateTerms> readHandshakeReply(const CHttpHeader& reply, const std::string& sKey, bool bDeflateOffered);

}  // namespace quarn::detail

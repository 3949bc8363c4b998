#pragma once

#include <string>

namespace quarn {

/// Appends "&", the field ("sign" when empty), "=" and the `makeSignature` of the secret and of the parameters that
/// `parseHttpUrlParams` finds in the whole URL. No "?" is ever added.
/// Returns 0, -1 an empty URL or secret, -2 the parameters cannot be read, -3 the URL has that field already or signing
/// failed. A failure leaves `sSignedUrl` alone.
int signUrl(const std::string& sUrl, const std::string& sSecret, std::string& sSignedUrl, const std::string& sField);

}  // namespace quarn

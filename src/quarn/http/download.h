#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "quarn/http/httpheader.h"
#include "quarn/http/url.h"

namespace quarn {

/// May be empty; its result is not used.
using FuncOnDownloadProgress = std::function<int(std::int64_t nBytes, std::int64_t nTotal)>;

/// Fetches a resource into the file `sPath`, which changes only once all has arrived.
///
/// Until then the bytes are in "<sPath>@<MD5 of the ETag>". After a failure that file stays and the next call goes on
/// where it ends, unless the ETag has changed meanwhile, or the server insists on a content coding or sends other bytes
/// than the rest: the whole, or a part that does not say that it begins where the file ends. Two downloads to one path
/// must not overlap.
///
/// On success `pResponse`, which may be null, gets the header of the GET, or of the HEAD when nothing was left to get.
/// Returns 0, -1 the client refuses the parameters, -2 the interface, -3 the HEAD failed, -4 it gave no ETag, -5 it
/// gave no Content-Length although progress is to be reported, -6 the ETag cannot be hashed, -7 the client refuses the
/// range, -8 the GET failed or met another version, -9 the file cannot take its name, and is deleted.
int downloadFile(const std::string& sUrl, const std::string& sPath, FuncOnDownloadProgress funcOnProgress,
                 CHttpHeader* pResponse, const UrlParams& mapParams, const std::string& sInterface);
int downloadFile(const std::string& sUrl, const std::string& sPath, const UrlParams& mapParams,
                 const std::string& sInterface);

}  // namespace quarn

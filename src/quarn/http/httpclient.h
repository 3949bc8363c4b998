#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "quarn/http/httpexecutor.h"

namespace quarn {

/// Told after each piece how far the body has come. May be empty; its result is not used.
using FuncOnProgress = std::function<int(std::int64_t nBytes)>;

/// Requests whose body goes to a file or a string. Their settings are those of `CHttpConnector`.
class CHttpClientV1 : public CHttpExecutor {
public:
    /// Writes the body into a file, which is created with its folder when missing, from the start of the range on.
    /// Progress is the position in the file. After a complete body without a range, or with an open-ended one, the
    /// file ends where the body does; otherwise what lies behind stays.
    ///
    /// Returns 0, -1 the range cannot be read, the failure of the narrow `locateFile64`, or that of `execute` minus
    /// 32. A failed write is a refused piece; a file that cannot be cut or closed gives -37 too.
    int requestToFile(int nType, const std::string& sUrl, const std::string& sPath, CHttpHeader& response,
                      FuncOnProgress funcOnProgress = {});

    /// `nMaxSize` above 0 limits the body. Returns what `execute` does; a piece over the limit is refused.
    /// After a failure `sBody` holds the pieces that were accepted.
    int requestToString(int nType, const std::string& sUrl, std::string& sBody, int nMaxSize, CHttpHeader& response,
                        FuncOnProgress funcOnProgress = {});

    int get(const std::string& sUrl, const std::string& sPath, CHttpHeader& response,
            FuncOnProgress funcOnProgress = {});
    int get(const std::string& sUrl, const std::string& sPath, FuncOnProgress funcOnProgress = {});
    int get(const std::string& sUrl, std::string& sBody, int nMaxSize, CHttpHeader& response,
            FuncOnProgress funcOnProgress = {});
    int get(const std::string& sUrl, std::string& sBody, int nMaxSize, FuncOnProgress funcOnProgress = {});

    int post(const std::string& sUrl, const std::string& sPath, CHttpHeader& response,
             FuncOnProgress funcOnProgress = {});
    int post(const std::string& sUrl, const std::string& sPath, FuncOnProgress funcOnProgress = {});
    int post(const std::string& sUrl, std::string& sBody, int nMaxSize, CHttpHeader& response,
             FuncOnProgress funcOnProgress = {});
    int post(const std::string& sUrl, std::string& sBody, int nMaxSize, FuncOnProgress funcOnProgress = {});

    /// Returns what `execute` does.
    int head(const std::string& sUrl, CHttpHeader& response);
};

namespace detail {

/// Not part of the public interface. Runs a request of `client` whose body goes into the file open at `fd`, which stays
/// open, from its present position on: `position` tells where that is, and then where the body has come to. Progress
/// is reported as `requestToFile` reports it. Returns what `execute` does; a failed write is a refused piece.
int requestToOpenFile(CHttpExecutor& client, int nType, const std::string& sUrl, int fd, std::int64_t& position,
                      CHttpHeader& response, const FuncOnProgress& funcOnProgress);

}  // namespace detail

}  // namespace quarn

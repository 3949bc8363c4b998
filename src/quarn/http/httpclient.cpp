#include "quarn/http/httpclient.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/file.h"
#include "quarn/file/file.h"
#include "quarn/file/write.h"
#include "quarn/handup.h"

namespace quarn {
namespace {

constexpr int kFileResultOffset = 32;
constexpr int kWriteFailed = -5 - kFileResultOffset;

/// A sink that gives each piece to `store`, which may refuse it, and then advances and reports `position`.
template <class Store>
FuncOnOutput reportingSink(Store store, std::int64_t& position, const FuncOnProgress& funcOnProgress) {
    return [store, &position, &funcOnProgress](const char* data, int length) {
        if (!data || length < 0) return -1;
        if (length == 0) return 0;
        if (!store(data, length)) return -2;
        position += length;
        if (funcOnProgress) funcOnProgress(position);
        return length;
    };
}

}  // namespace

int detail::requestToOpenFile(CHttpExecutor& client, int nType, const std::string& sUrl, int fd, std::int64_t& position,
                              CHttpHeader& response, const FuncOnProgress& funcOnProgress) {
    const auto store = [fd](const char* data, int size) { return writeToFile(data, size, fd) == size; };
    return client.execute(nType, sUrl, reportingSink(store, position, funcOnProgress), response);
}

int CHttpClientV1::requestToFile(int nType, const std::string& sUrl, const std::string& sPath, CHttpHeader& response,
                                 FuncOnProgress funcOnProgress) {
    std::int64_t start = 0, length = 0;
    if (getRange(start, length) < 0) return -1;
    const bool bounded = length > 0;
    std::int64_t position = bounded ? start : std::max<std::int64_t>(start, 0);

    int fd = -1;
    const int opened = locateFile64(sPath, false, true, position, SEEK_SET, &fd, nullptr, nullptr);
    if (opened < 0) return opened;
    platform::Descriptor file(fd);

    const int result = detail::requestToOpenFile(*this, nType, sUrl, fd, position, response, funcOnProgress);
    if (result < 0) return detail::handUp(result, kFileResultOffset);

    const bool reachedEnd = nType != kHttpHead && !bounded && !wasStopped();
    if (reachedEnd && !platform::cutTail(fd, position)) return kWriteFailed;
    return file.close() ? 0 : kWriteFailed;
}

int CHttpClientV1::requestToString(int nType, const std::string& sUrl, std::string& sBody, int nMaxSize,
                                   CHttpHeader& response, FuncOnProgress funcOnProgress) {
    sBody.clear();
    std::int64_t received = 0;
    const auto store = [&](const char* data, int size) {
        if (nMaxSize > 0 && received + size > nMaxSize) return false;
        sBody.append(data, size);
        return true;
    };
    return execute(nType, sUrl, reportingSink(store, received, funcOnProgress), response);
}

int CHttpClientV1::get(const std::string& sUrl, const std::string& sPath, CHttpHeader& response,
                       FuncOnProgress funcOnProgress) {
    return requestToFile(kHttpGet, sUrl, sPath, response, std::move(funcOnProgress));
}

int CHttpClientV1::get(const std::string& sUrl, const std::string& sPath, FuncOnProgress funcOnProgress) {
    CHttpHeader response;
    return get(sUrl, sPath, response, std::move(funcOnProgress));
}

int CHttpClientV1::get(const std::string& sUrl, std::string& sBody, int nMaxSize, CHttpHeader& response,
                       FuncOnProgress funcOnProgress) {
    return requestToString(kHttpGet, sUrl, sBody, nMaxSize, response, std::move(funcOnProgress));
}

int CHttpClientV1::get(const std::string& sUrl, std::string& sBody, int nMaxSize, FuncOnProgress funcOnProgress) {
    CHttpHeader response;
    return get(sUrl, sBody, nMaxSize, response, std::move(funcOnProgress));
}

int CHttpClientV1::post(const std::string& sUrl, const std::string& sPath, CHttpHeader& response,
                        FuncOnProgress funcOnProgress) {
    return requestToFile(kHttpPost, sUrl, sPath, response, std::move(funcOnProgress));
}

int CHttpClientV1::post(const std::string& sUrl, const std::string& sPath, FuncOnProgress funcOnProgress) {
    CHttpHeader response;
    return post(sUrl, sPath, response, std::move(funcOnProgress));
}

int CHttpClientV1::post(const std::string& sUrl, std::string& sBody, int nMaxSize, CHttpHeader& response,
                        FuncOnProgress funcOnProgress) {
    return requestToString(kHttpPost, sUrl, sBody, nMaxSize, response, std::move(funcOnProgress));
}

int CHttpClientV1::post(const std::string& sUrl, std::string& sBody, int nMaxSize, FuncOnProgress funcOnProgress) {
    CHttpHeader response;
    return post(sUrl, sBody, nMaxSize, response, std::move(funcOnProgress));
}

int CHttpClientV1::head(const std::string& sUrl, CHttpHeader& response) {
    return execute(kHttpHead, sUrl, {}, response);
}

}  // namespace quarn

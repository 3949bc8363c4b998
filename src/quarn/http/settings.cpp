// The settings of CHttpConnector, and the request header that they make.
#include <algorithm>
#include <limits>

#include "platform/file.h"
#include "quarn/file/narrowpath.h"
#include "quarn/http/fields.h"
#include "quarn/http/httpconnector.h"
#include "quarn/text/format.h"
#include "quarn/text/split.h"

namespace quarn {
namespace {

/// In the order of `HttpRequestType`.
constexpr const char* kMethods[] = {"HEAD", "GET", "POST"};

std::string rangeText(std::int64_t start, std::int64_t length) {
    if (length < 1) return format("bytes=%lld-", start);
    const std::int64_t room = std::numeric_limits<std::int64_t>::max() - std::max<std::int64_t>(start, 0);
    return format("bytes=%lld-%lld", start, start + std::min(length - 1, room));
}

/// The query's own pairs and the added ones, in name order. `parseUrlParams` would cut a pair at the first character
/// that its pattern lacks, so the own pairs are carried over as they are written.
std::string mergedQuery(const std::string& query, const UrlParams& added) {
    std::vector<std::string> own;
    // Pairs that came to stand behind a fragment would be lost on the server.
    splitString(query.substr(0, query.find('#')), "&", &own, false, true);

    std::multimap<std::string, std::string> pairs;
    for (const std::string& pair : own) pairs.emplace(pair.substr(0, pair.find('=')), pair);
    for (const auto& [name, value] : added) {
        if (!pairs.contains(name)) pairs.emplace(name, name + '=' + value);
    }

    std::string merged;
    for (const auto& [name, pair] : pairs) merged += (merged.empty() ? "" : "&") + pair;
    return merged;
}

}  // namespace

int CHttpConnector::addHeader(const std::string& sName, const std::string& sValue) {
    m_mapHeaders.emplace(sName, sValue);
    return detail::breaksLine(sName) || detail::breaksLine(sValue) ? -1 : 0;
}

int CHttpConnector::addHeader(const std::map<std::string, std::string>& mapHeaders) {
    int result = 0;
    for (const auto& [name, value] : mapHeaders) result = std::min(result, addHeader(name, value));
    return result;
}

int CHttpConnector::removeHeader(const std::string& sName) {
    m_mapHeaders.erase(sName);
    return 0;
}

int CHttpConnector::addParam(const std::string& sName, const std::string& sValue) {
    m_mapParams.emplace(sName, sValue);
    return 0;
}

int CHttpConnector::addUrlParams(const UrlParams& mapParams) {
    m_mapParams.insert(mapParams.begin(), mapParams.end());
    return 0;
}

int CHttpConnector::setBodyData(const std::string& sData, int nContentType) {
    if (!sData.empty() && nContentType == kContentNone) return -1;
    m_sBodyData = sData;
    m_nContentType = nContentType;
    return 0;
}

int CHttpConnector::setBodyFile(const std::string& sPath, int nContentType) {
    if (!sPath.empty() && (nContentType == kContentNone || !platform::canRead(detail::widePath(sPath)))) return -1;
    m_sBodyFile = sPath;
    m_nContentType = nContentType;
    return 0;
}

int CHttpConnector::setGzip(bool bGzip) {
    m_bGzip = bGzip;
    return 0;
}

int CHttpConnector::setRange(std::int64_t nStart, std::int64_t nLength) {
    m_nRangeStart = nStart;
    m_nRangeLength = nLength;
    m_bRange = nStart > 0 || nLength > 0;
    removeHeader("Range");
    return m_bRange ? addHeader("Range", rangeText(nStart, nLength)) : 0;
}

int CHttpConnector::getRange(std::int64_t& nStart, std::int64_t& nLength) const {
    nStart = m_nRangeStart;
    nLength = m_nRangeLength;
    return 0;
}

int CHttpConnector::setDnsServers(const std::vector<std::string>& vecServers) {
    m_vecDnsServers = vecServers;
    return 0;
}

int CHttpConnector::setInterface(const std::string& sInterface) {
    m_sInterface = sInterface;
    return 0;
}

int CHttpConnector::setProxy(const std::string& sHost, int nPort) {
    const bool usable = !sHost.empty() && nPort >= 1 && nPort <= 65535;
    m_sProxyHost = usable ? sHost : "";
    m_nProxyPort = usable ? nPort : -1;
    return 0;
}

int CHttpConnector::setTimeout(int nMilliseconds) {
    m_nTimeout = nMilliseconds > 0 ? nMilliseconds : kDefaultTimeout;
    return 0;
}

int CHttpConnector::reset() {
    m_nSocket.close();
    m_nContentLength = -1;
    m_nReceived = 0;
    m_bChunked = false;

    m_sInterface.clear();
    m_nTimeout = kDefaultTimeout;
    m_mapParams.clear();
    m_mapHeaders.clear();
    m_sBodyData.clear();
    m_sBodyFile.clear();
    m_nContentType = kContentNone;
    m_bGzip = true;
    return setRange(0, -1);
}

int CHttpConnector::settleType(int& nType) const {
    if (!m_sBodyData.empty() && !m_sBodyFile.empty()) return -1;
    if (nType == kHttpHead) return hasBody() ? -2 : 0;
    if (nType != kHttpGet && nType != kHttpPost) return -3;
    nType = hasBody() || (nType == kHttpPost && !m_mapParams.empty()) ? kHttpPost : kHttpGet;
    return 0;
}

int CHttpConnector::setFields(const tagHTTP_URL_T& url, CHttpHeader& request) const {
    request.setHeader("Host", url.sHostPort);
    request.setHeader("Accept-Encoding", "gzip, deflate");
    for (const auto& [name, value] : m_mapHeaders) {
        if (detail::breaksLine(name) || detail::breaksLine(value)) return -4;
        request.setHeader(name, value);
    }
    return 0;
}

int CHttpConnector::placeParams(int nType, tagHTTP_URL_T& url) {
    if (m_mapParams.empty()) return 0;
    if (nType != kHttpPost || hasBody()) {
        return parseHttpUrl(url.sUrlNoQuery + '?' + mergedQuery(url.sQuery, m_mapParams), url) < 0 ? -7 : 0;
    }
    if (joinUrlParams(m_mapParams, m_sBodyData) < 0) return -5;
    m_nContentType = kContentForm;
    m_mapParams.clear();
    return 0;
}

int CHttpConnector::buildRequest(int nType, tagHTTP_URL_T& url, CHttpHeader& request) {
    if (const int result = setFields(url, request); result < 0) return result;
    if (const int result = placeParams(nType, url); result < 0) return result;
    if (request.setRequestLine(kMethods[nType], hasProxy() ? url.sUrl : url.sPath, kHttp11) < 0) return -4;
    if (!hasBody()) return 0;

    std::string contentType;
    if (contentTypeText(m_nContentType, contentType) < 0) return -8;
    return request.setHeader("Content-Type", contentType);
}

}  // namespace quarn

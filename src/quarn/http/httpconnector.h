#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/descriptor.h"
#include "quarn/http/httpheader.h"
#include "quarn/http/url.h"

namespace quarn {

enum HttpRequestType : int { kHttpHead, kHttpGet, kHttpPost };

/// An HTTP/1.1 client: the settings of a request, which hold until they are changed or reset, and the connection of
/// the last one. It speaks no TLS, follows no redirect, makes a new connection for each request, and takes no body
/// that ends only with its connection.
///
/// An operation returns 0 unless its comment says otherwise. One thread at a time.
class CHttpConnector {
public:
    CHttpConnector();
    virtual ~CHttpConnector() = default;

    /// A name that is there already, in the same case, keeps its value. A field with an empty value is not sent.
    /// Returns -1 for a CR, LF or NUL. So that no request goes out without the field, `open` then fails until the
    /// name is removed.
    int addHeader(const std::string& sName, const std::string& sValue);
    int addHeader(const std::map<std::string, std::string>& mapHeaders);
    int removeHeader(const std::string& sName);

    /// Parameters become the body of a POST that has none, and otherwise join the URL's query. They are sent without
    /// percent coding. A name that is there already, here or in the query, keeps its value.
    int addParam(const std::string& sName, const std::string& sValue);
    int addUrlParams(const UrlParams& mapParams);

    /// `nContentType` is an `HttpContentType`; an empty text clears that kind of body.
    /// Both return -1 for a body with `kContentNone`, the second also for a file that cannot be read.
    int setBodyData(const std::string& sData, int nContentType);
    int setBodyFile(const std::string& sPath, int nContentType);
    /// Whether bodies are sent compressed, as they are at first.
    int setGzip(bool bGzip);

    /// Asks for `nLength` bytes from `nStart`, or for the rest when `nLength` is below 1. Both below 1: no range.
    int setRange(std::int64_t nStart, std::int64_t nLength);
    int getRange(std::int64_t& nStart, std::int64_t& nLength) const;

    /// Asked beside the machine's own.
    int setDnsServers(const std::vector<std::string>& vecServers);
    /// Only stored: connections are not bound to a local address.
    int setInterface(const std::string& sInterface);
    /// An empty host, or a port outside 1 to 65535, means no proxy.
    int setProxy(const std::string& sHost, int nPort);
    /// For connecting and for each wait to send; below 1 means 6000. A wait to receive always has 6 seconds.
    int setTimeout(int nMilliseconds);

    /// Closes the connection and restores every setting but the proxy and the DNS servers.
    int reset();

    /// The IPv4 addresses of a name, from `udpDns`.
    /// Returns 0, -1 `sHost` is an address already, -2 the resolver failed, -3 the name has no address.
    int resolveHost(const std::string& sHost, std::vector<std::string>& vecAddresses,
                    std::vector<std::string>& vecSecond) const;

    /// Connects, sends a request of an `HttpRequestType` and reads the response's header. A GET with a body goes out
    /// as a POST, and a POST with neither body nor parameters as a GET. `response` is filled whenever a header was
    /// read. Interim replies, of a status from 100 to 199 but 101, are passed over. The header may take 16384 bytes
    /// with its blank line, and the interim replies before it as many together. Returns 0 or:
    ///
    ///      -1  both kinds of body are set
    ///      -2  a HEAD with a body
    ///      -3  an unknown type
    ///      -4  no valid http URL, or a CR, LF or NUL in it, in its parameters or in a field
    ///      -5  the parameters cannot be joined into a body
    ///      -7  `parseHttpUrl` refuses the URL once the parameters have joined it
    ///      -8  an unknown content type
    ///      -9  resolving or connecting failed
    ///     -10  sending failed, or no header came that tells where its body ends, or the header or the interim
    ///          replies are longer than they may be
    ///     -11  the answer is a request
    ///     -12  a range is set, and the status is not 206 or the part begins elsewhere
    ///     -13  no range is set, and the status is not 200
    int open(int nType, const std::string& sUrl, CHttpHeader& response);

    /// The next bytes of the body, without their framing but still in their content coding.
    /// Returns 1 to `nSize`, 0 at the end, -1 not open or no room, -2 no length is known, -3 nothing came in time,
    /// -4 the connection failed or closed early, -5 a chunk has no valid size or no line end after its data.
    int read(char* pBuffer, int nSize);

protected:
    /// Tries all addresses at once, and keeps the first that answers.
    /// Returns 0, -1 no address, -2 no socket, -3 no connection in time.
    static int connectAny(const std::vector<std::string>& vecAddresses, int nPort, int nTimeout,
                          platform::Descriptor& socket);

private:
    static constexpr int kDefaultTimeout = 6000;
    static constexpr int m_nBufferSize = 16384;

    bool hasProxy() const { return m_nProxyPort > 0; }
    bool hasBody() const { return !m_sBodyData.empty() || !m_sBodyFile.empty(); }

    // Building the request. These return 0 or the failure of `open`.
    int settleType(int& nType) const;
    int setFields(const tagHTTP_URL_T& url, CHttpHeader& request) const;
    int placeParams(int nType, tagHTTP_URL_T& url);
    int buildRequest(int nType, tagHTTP_URL_T& url, CHttpHeader& request);

    /// Closes the last connection once the host is known. Returns 0, -2 resolving failed, -3 connecting did.
    int prepareConnect(const std::string& sHost, int nPort, platform::Descriptor& socket, int nTimeout,
                       const std::string& sInterface);

    /// Returns 0, -1 no socket, -2 the body file does not open or sending failed, -3 no room to send in time, -4 no
    /// answer in time, -5 sending the body file failed, or the header outlasts the connection or the buffer, or the
    /// interim replies do, -6 receiving failed, -7 the header does not parse, -8 it has neither chunks nor a valid
    /// Content-Length.
    int requestServer(int nSocket, CHttpHeader& request, CHttpHeader& response);
    // Its steps, with its results.
    int sendHeader(int nSocket, const CHttpHeader& request, std::string_view body) const;
    int sendWithData(int nSocket, CHttpHeader& request) const;
    int sendWithFile(int nSocket, CHttpHeader& request) const;
    /// Passes over interim replies, which have a status from 100 to 199 but 101, while together they are no longer
    /// than the buffer; past that it fails as for a header that does not fit.
    int receiveFinalHeader(int nSocket, CHttpHeader& response);
    /// Returns the size of the header with its blank line, or a failure.
    int receiveHeader(int nSocket, CHttpHeader& response);
    int readFraming(const CHttpHeader& response);

    /// Returns the length, 0 no room in time, -1 no data, -3 waiting failed, -4 sending did.
    std::int64_t sendAll(int nSocket, std::string_view data) const;

    /// Returns 0 or the failure of `open`.
    int checkStatus(const CHttpHeader& response) const;

    // These return what `read` does.
    int readSized(char* pBuffer, int nSize);
    int readChunked(char* pBuffer, int nSize);
    int beginChunk();
    int receiveChunkData();

    std::string_view buffered() const { return std::string_view(m_pBuffer.get() + m_nBufferedAt, m_nBuffered); }
    void dropBuffered(std::size_t nCount);
    /// Returns the number of bytes added, 0 the peer has closed or the buffer is full, -1 receiving failed; none when
    /// nothing came in time.
    std::optional<int> fillBuffer(int nSocket);

    platform::Descriptor m_nSocket;
    std::int64_t m_nContentLength = -1;
    std::int64_t m_nReceived = 0;  ///< Of a body with a Content-Length.
    bool m_bChunked = false;
    std::int32_t m_nChunkSize = -1;  ///< -1 while a size line is expected; 0 is the last chunk.
    std::int32_t m_nChunkRead = 0;
    std::unique_ptr<char[]> m_pBuffer;
    std::int32_t m_nBufferedAt = 0;  ///< Where the bytes begin that were received and not yet handed out.
    std::int32_t m_nBuffered = 0;

    std::string m_sProxyHost;
    std::int32_t m_nProxyPort = -1;
    std::vector<std::string> m_vecDnsServers;
    std::string m_sInterface;
    std::int32_t m_nTimeout = kDefaultTimeout;

    UrlParams m_mapParams;
    std::map<std::string, std::string> m_mapHeaders;
    std::string m_sBodyData;
    std::string m_sBodyFile;
    std::int32_t m_nContentType = kContentNone;
    bool m_bGzip = true;
    bool m_bRange = false;
    std::int64_t m_nRangeStart = 0;
    std::int64_t m_nRangeLength = -1;
};

}  // namespace quarn

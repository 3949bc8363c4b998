#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace quarn {

/// Names with their values, in order.
using HttpFields = std::list<std::pair<std::string, std::string>>;

/// Version ids are ten times the version. Every id but 10 and 11 is written "2.0".
inline constexpr std::int32_t kHttp10 = 10;
inline constexpr std::int32_t kHttp11 = 11;

struct tagHTTP_HEADER_T {
    bool m_bRequest = true;
    std::string m_sMethod;
    std::string m_sUrl;
    std::int32_t m_nVersion = 21;
    std::int32_t m_nStatus = 200;
    std::string m_sReason;
    HttpFields m_lstHeaders;

    std::string toString() const;
};

/// The start line and the fields of one HTTP/1.x message, as the bytes on the wire. Names are compared without case.
/// An operation returns 0 unless its comment says otherwise, and one that fails changes nothing.
class CHttpHeader {
public:
    CHttpHeader() = default;
    CHttpHeader(const CHttpHeader&) = default;
    CHttpHeader& operator=(const CHttpHeader&) = default;
    virtual ~CHttpHeader() = default;

    int clear();

    /// The setters return -1 for a text that is empty or holds a CR, LF or NUL, and for a version id outside 1 to 20.
    int setRequestLine(const std::string& sMethod, const std::string& sUrl, std::int32_t nVersion);
    int setResponseLine(std::int32_t nVersion, std::int32_t nStatus, const std::string& sReason);
    /// Replaces the value of the first field of that name, or appends a field under its `canonicalHeaderName`.
    int setHeader(const std::string& sName, const std::string& sValue);

    bool isRequest() const { return m_head.m_bRequest; }
    int getVersion(std::int32_t& nVersion) const;

    /// These return -1 on a response.
    int getMethod(std::string& sMethod) const;
    int getUrl(std::string& sUrl) const;
    int getRequestLine(std::string& sMethod, std::string& sUrl, std::int32_t& nVersion) const;

    /// These return -1 on a request.
    int getStatus(std::int32_t& nStatus) const;
    int getReason(std::string& sReason) const;
    int getResponseLine(std::int32_t& nVersion, std::int32_t& nStatus, std::string& sReason) const;

    /// The first field of that name. Returns 0, -1 an empty name, -127 there is none.
    int getHeader(const std::string& sName, std::string& sValue) const;
    /// All fields, in the order in which they were set or read.
    const HttpFields& fields() const { return m_head.m_lstHeaders; }
    /// Removes the first field of that name, if any. Returns -1 for an empty name.
    int removeHeader(const std::string& sName);

    /// The usual spelling of a well-known name; any other name as it is.
    static std::string canonicalHeaderName(const std::string& sName);

    /// What follows "filename" and a run of '=', ' ' and '"', up to the next '"'. It is the sender's text, and may be
    /// any path. Returns 0, -1 no Content-Disposition field, -2 no file name in it.
    int getContentDispositionFilename(std::string& sFileName) const;

    /// Replaces the header by all lines of `sText`. Empty lines are skipped, fields are kept as written, and the target
    /// of a request goes through `decodeUrl`. Returns 0, -1 that failed, -2 the first line is no start line, -3 a later
    /// one is no field.
    int parse(const std::string& sText);

    /// With the empty line that ends a header.
    std::string toString() const { return m_head.toString(); }
    void print() const;

private:
    static std::map<std::string, std::string> initHeaderNames();

    tagHTTP_HEADER_T m_head;
    /// From the lower-case form of a name to its usual spelling. Inline, so that it is built before any global header.
    static inline const std::map<std::string, std::string> m_mapHeaderNames = initHeaderNames();
};

}  // namespace quarn

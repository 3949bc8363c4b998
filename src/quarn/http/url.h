// The parts of a URL, parameter texts and percent coding. An output is replaced, and left alone after a failure.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace quarn {

using UrlParams = std::map<std::string, std::string>;

/// The examples are those of "HTTP://host:8080/a/b?x=1".
struct tagHTTP_URL_T {
    std::string sUrl;
    std::string sUrlNoQuery;  ///< "HTTP://host:8080/a/b"
    std::string sScheme;      ///< "http"; empty without "://".
    std::string sHostPort;    ///< "host:8080"
    std::string sPath;        ///< "/a/b?x=1": the request target, which always begins with "/".
    std::string sQuery;       ///< "x=1"
    std::string sHost;        ///< "host"
    std::int32_t nPort = -1;  ///< As written, not checked for its range; else that of a well-known scheme; else -1.
    UrlParams mapParams;      ///< Of `sQuery`, as `parseUrlParams` reads it.
};

/// Returns 0, -3 `parseUrlParams` refuses the query, -4 the port is no decimal number.
int parseHttpUrl(const std::string& url, tagHTTP_URL_T& parts);

/// Finds every name=value in `text`. Both consist of letters, digits, '_' and '.' alone, and whatever else stands
/// between the pairs is skipped: "a=x-y" gives "x". URL signatures depend on exactly this reading.
/// Returns 0, or -1 when a name occurs twice.
int parseUrlParams(const std::string& text, UrlParams& params);
/// The same, but of a name that occurs twice the first value stays. Returns 0.
int parseHttpUrlParams(const std::string& text, UrlParams& params);

/// "a=1&b=2", without percent coding. Returns 0.
int joinUrlParams(const UrlParams& params, std::string& text);

/// '+' gives a space. '%' and the two characters behind it give the byte that `strtoul` reads from them in base 16,
/// which is zero without a digit. Returns 0.
int decodeUrl(const std::string& in, std::string& out);

/// Letters, digits and "-_.~" stay as they are, and unless `bComponent` so do "?/!*'();:@&=+$,#". All return 0.
int encodeUrl(const std::string& in, bool bComponent, std::string& out);
int encodeUrl(const std::string& in, std::string& out);
int encodeUrlComponent(const std::string& in, std::string& out);

/// The content-type codes of a request body.
enum HttpContentType : int {
    kContentForm,    ///< application/x-www-form-urlencoded
    kContentXml,     ///< text/xml
    kContentJson,    ///< application/json
    kContentText,    ///< text/plain
    kContentBinary,  ///< application/octet-stream
    kContentNone,
};

/// Returns 0, or -1 for `kContentNone` and any unknown code.
int contentTypeText(int nCode, std::string& text);

}  // namespace quarn

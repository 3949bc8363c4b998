#include "quarn/http/signurl.h"

#include "quarn/digest/signature.h"
#include "quarn/http/url.h"
#include "quarn/text/print.h"

namespace quarn {

int signUrl(const std::string& sUrl, const std::string& sSecret, std::string& sSignedUrl, const std::string& sField) {
    if (sUrl.empty() || sSecret.empty()) return -1;
    const std::string field = sField.empty() ? "sign" : sField;

    UrlParams params;
    if (parseHttpUrlParams(sUrl, params) < 0) {
        print("parseHttpUrlParams error\n");
        return -2;
    }
    if (params.contains(field)) {
        print("have exist %s field\n", field);
        return -3;
    }
    std::string signature;
    if (makeSignature(params, sSecret, signature) < 0) {
        print("makeSignature error\n");
        return -3;
    }
    sSignedUrl = sUrl + '&' + field + '=' + signature;
    return 0;
}

}  // namespace quarn

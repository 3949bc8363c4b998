#include "quarn/secure/pvtaes.h"

#include <utility>

#include "quarn/digest/hmac.h"
#include "quarn/handup.h"

namespace quarn {
namespace {

using detail::HmacBlock;

int derive(HmacBlock block, const std::string& passPhrase, const std::string& salt, std::string& key, std::string& iv) {
    std::string mac;
    if (detail::hmacShaOfAnyMessage(384, block, passPhrase, passPhrase + salt, mac) < 0) return -1;
    key = mac.substr(0, CRawAes::kKeySize);
    iv = mac.substr(CRawAes::kKeySize);
    return 0;
}

}  // namespace

int CPvtAesBase::init(const std::string& passPhrase, const std::string& salt, bool bEncrypt,
                      FuncOnOutput funcOnOutput) {
    if (passPhrase.empty() && salt.empty()) return -1;
    std::string key, iv;
    if (convert(passPhrase, salt, key, iv) < 0) return -2;
    return detail::handUp(m_rawAes.init(key.data(), iv.data(), bEncrypt, std::move(funcOnOutput)));
}

int CPvtAesV0::convert(const std::string& passPhrase, const std::string& salt, std::string& key, std::string& iv) {
    return derive(HmacBlock::Fixed, passPhrase, salt, key, iv);
}

int CPvtAesV1::convert(const std::string& passPhrase, const std::string& salt, std::string& key, std::string& iv) {
    return derive(HmacBlock::OfDigest, passPhrase, salt, key, iv);
}

}  // namespace quarn

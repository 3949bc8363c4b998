#include "ktpffile/algorithm.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <string_view>

#include "apiwrap/apiwrap.h"
#include "ktpffile/layout.h"
#include "ktpffile/messages.h"
#include "ktpffile/settings.h"
#include "platform/descriptor.h"
#include "platform/file.h"
#include "platform/random.h"
#include "quarn/archive/tgza.h"
#include "quarn/digest/hmac.h"
#include "quarn/digest/sha.h"
#include "quarn/file/file.h"
#include "quarn/file/read.h"
#include "quarn/text/codepage.h"

using namespace ktpf;

namespace {

constexpr int kAlgorithmCount = 2;
constexpr int kPrintables = '~' - ' ' + 1;

/// Tells the failure, and returns `result`.
int fail(const char* routine, int number, int result) {
    tellFailure(routine, "ktpffile/algorithm", number);
    return result;
}

/// Returns 0 or -2 to -4 as `algorithmPayLoadTGZ`.
int streamPayload(const std::wstring& folder, const std::vector<std::wstring>& paths, const std::string& passPhrase,
                  const std::string& salt, const quarn::FuncOnOutput& funcOnOutput) {
    quarn::CTgza tgza;
    if (const int code = tgza.init(folder, passPhrase, salt, funcOnOutput); code < 0) {
        quarn::print("tgza.init error %d\n", code);
        return -2;
    }
    if (paths.empty() && tgza.addAll(true) < 0) return -3;
    for (const std::wstring& path : paths) {
        if (tgza.addFile(path, true) < 0) return -3;
    }
    if (const int code = tgza.finish(); code < 0) {
        quarn::print("tgza.finish error %d\n", code);
        return -4;
    }
    return 0;
}

/// Whether both forms of `algorithmPayLoadTGZ` may go on, whatever their output.
bool hasPayloadArguments(int nAlgorithm, const std::wstring& wsSourceDir, const std::string& sKeyBlock,
                         const std::string& sRandom, const quarn::MD5_CTX* pDigest) {
    return !wsSourceDir.empty() && !sKeyBlock.empty() && !sRandom.empty() && pDigest && nAlgorithm < kAlgorithmCount;
}

/// Takes a container of a known size piece by piece, and compares its file check with its content.
class FileChecker {
public:
    explicit FileChecker(long long size) : m_size(size) { quarn::MD5Init(&m_digest); }

    int onCheckFileData(const char* data, int length) {
        if (m_position + length > m_size) return fail("operator ()", 340, -1);
        std::string_view piece(data, length);
        m_header += takeUpTo(kHeaderSize, piece);
        const std::string_view payload = takeUpTo(m_size - kFileCheckSize, piece);
        quarn::MD5Update(&m_digest, payload.data(), payload.size());
        m_stored += takeUpTo(m_size, piece);
        return length;
    }

    /// To be asked once, after the last piece.
    bool matches() {
        unsigned char expected[kFileCheckSize] = {};
        quarn::MD5Update(&m_digest, m_header.data(), m_header.size());
        quarn::MD5Final(&m_digest, expected);
        return m_stored == std::string(std::begin(expected), std::end(expected));
    }

private:
    /// Cuts off the front of `piece` what lies before the file offset `end`.
    std::string_view takeUpTo(long long end, std::string_view& piece) {
        const std::string_view front = piece.substr(0, std::max(end - m_position, 0LL));
        piece.remove_prefix(front.size());
        m_position += std::ssize(front);
        return front;
    }

    long long m_size;
    long long m_position = 0;
    quarn::MD5_CTX m_digest;
    std::string m_header;
    std::string m_stored;
};

}  // namespace

int algorithmProduceRandom(int nAlgorithm, char* pBuffer, int nLength) {
    if (!pBuffer || nLength <= 0 || nAlgorithm >= kAlgorithmCount) {
        tellFailure(__func__, 77);
        return -1;
    }
    if (nAlgorithm != 0) return 0;

    // With 32 bits behind each, no character is measurably more likely than another.
    std::vector<std::uint32_t> draws(nLength);
    platform::fillRandom(draws.data(), std::span(draws).size_bytes());
    std::ranges::transform(draws, pBuffer, [](std::uint32_t draw) { return ' ' + draw % kPrintables; });
    return 0;
}

int algorithmUsrKey(int nAlgorithm, const std::string& sUsrKey, std::int64_t nCreationTime, const std::string& sRandom,
                    std::string& sKeyBlock) {
    if (sRandom.empty() || nAlgorithm >= kAlgorithmCount) return fail(__func__, 104, -1);
    if (nAlgorithm != 0) return 0;

    const std::string keyText = sUsrKey + quarn::format("%s%lld", kKeyText, nCreationTime);
    // The zero bytes behind the digest are part of the message.
    std::string message(64, '\0');
    int digestSize = 0;
    if (quarn::shaDigestRaw(256, keyText.data(), std::ssize(keyText), message.data(), &digestSize) < 0) return -2;
    return quarn::hmacShaFixedBlock(512, message, sRandom, sKeyBlock) < 0 ? -2 : 0;
}

int algorithmGetHeadKey(int nAlgorithm, const char* pHeader, char* pHeadKey) {
    if (!pHeader || !pHeadKey || nAlgorithm >= kAlgorithmCount) return fail(__func__, 30, -1);
    if (nAlgorithm != 0) return 0;

    std::string mac;
    quarn::hmacShaFixedBlock(512, kPlainPart.copyFrom(pHeader), kRandom.copyFrom(pHeader), mac);
    return quarn::md5Raw(mac, pHeadKey);
}

int algorithmUsrOtherInfo(int /*nAlgorithm*/, const std::string& sText, char* pField, int nFieldLength) {
    if (!pField || std::ssize(sText) >= nFieldLength) return fail(__func__, 55, -1);
    const int length = static_cast<int>(sText.size());
    pField[0] = static_cast<char>(std::min(length, kMaxToldLength));
    sText.copy(pField + 1, length);
    return algorithmProduceRandom(0, pField + 1 + length, nFieldLength - 1 - length);
}

int algorithmEncryptionHeadData(int nAlgorithm, char* pBuffer, int nLength, const char* pKey, int nKeyLength) {
    if (nKeyLength == 0) return -1;
    if (!pBuffer || !pKey || nLength <= 0 || nKeyLength < 0 || nAlgorithm >= kAlgorithmCount) {
        return fail(__func__, 144, -2);
    }
    if (nAlgorithm != 0) return 0;

    for (int at = 0; at < nLength; ++at) pBuffer[at] ^= pKey[at % nKeyLength];
    return 0;
}

int getProduceHeadCheck(int nAlgorithm, const char* pHeader, const char* pMasked, char* pHeadCheck) {
    if (!pHeader || !pMasked || !pHeadCheck || nAlgorithm >= kAlgorithmCount) return fail(__func__, 184, -1);
    if (nAlgorithm != 0) return -3;

    const std::string message = kPlainPart.copyFrom(pHeader).append(pMasked, kMaskedPart.size);
    std::string mac;
    if (quarn::hmacShaFixedBlock(256, message, kRandom.copyFrom(pHeader), mac) < 0) return -2;
    mac.copy(pHeadCheck, kHeadCheck.size);
    return 0;
}

int algorithmPayLoadTGZ(int nAlgorithm, const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                        const std::wstring& wsOutFile, int nHeadSize, const std::string& sKeyBlock,
                        const std::string& sRandom, quarn::MD5_CTX* pDigest) {
    if (!hasPayloadArguments(nAlgorithm, wsSourceDir, sKeyBlock, sRandom, pDigest) || wsOutFile.empty()) {
        return fail(__func__, 214, -1);
    }
    if (ApiWrap::IsPathExists(wsOutFile)) quarn::deleteFile(wsOutFile);
    if (nAlgorithm != 0) return 0;

    int fd = -1;
    if (const int code = quarn::locateFile64(wsOutFile, false, true, true, nHeadSize, SEEK_SET, &fd, nullptr, nullptr);
        code < 0) {
        quarn::print("locateFile64 error %d\n", code);
        return fail(__func__, 242, -1);
    }
    platform::Descriptor output(fd);
    const int code =
        algorithmPayLoadTGZ(nAlgorithm, wsSourceDir, vecFileList, fd, nHeadSize, sKeyBlock, sRandom, pDigest);
    if (code < 0) return code;
    return output.close() ? 0 : -4;
}

int algorithmPayLoadTGZ(int nAlgorithm, const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                        int fd, int nHeadSize, const std::string& sKeyBlock, const std::string& sRandom,
                        quarn::MD5_CTX* pDigest) {
    if (!hasPayloadArguments(nAlgorithm, wsSourceDir, sKeyBlock, sRandom, pDigest)) return fail(__func__, 214, -1);
    if (fd < 0) return fail(__func__, 242, -1);
    if (nAlgorithm != 0) return 0;

    std::string passPhrase;
    quarn::hmacShaFixedBlock(512, sKeyBlock, sRandom, passPhrase);
    long long offset = nHeadSize;
    const auto onPayloadOutput = [pDigest, fd, &offset](const char* data, int length) {
        quarn::MD5Update(pDigest, data, length);
        if (!platform::writeAllAt(fd, data, length, offset)) return -2;
        offset += length;
        return length;
    };
    if (const int code = streamPayload(wsSourceDir, vecFileList, passPhrase, sRandom, onPayloadOutput); code < 0) {
        return code;
    }
    quarn::print("tgza done %d\n", nHeadSize);
    // A file system that reports a lost write only when the file is closed reports it now, while `fd` stays open.
    return platform::closeDuplicate(fd) ? 0 : -4;
}

int algorithmCheckFile(int nAlgorithm, const std::string& sPath) {
    const std::wstring path = quarn::string2wstring(sPath);
    int fd = -1;
    if (quarn::locateFile64(path, true, false, 0, SEEK_SET, &fd, nullptr, nullptr) < 0) return fail(__func__, 292, -1);
    const platform::Descriptor file(fd);
    if (nAlgorithm != 0) return 0;

    const long long size = quarn::getFileSize64(fd);
    FileChecker checker(size);
    if (quarn::readFile64(path, quarn::kFilePieceSize, std::bind_front(&FileChecker::onCheckFileData, &checker)) < 0) {
        return fail(__func__, 348, -2);
    }
    if (size < kHeaderSize + kFileCheckSize) return fail(__func__, 354, -3);
    return checker.matches() ? 0 : fail(__func__, 360, -4);
}

#include "ktpffile/packfile.h"

#include <cstring>
#include <utility>

#include "ktpffile/algorithm.h"
#include "ktpffile/messages.h"
#include "platform/descriptor.h"
#include "platform/file.h"
#include "platform/folder.h"
#include "platform/stagedfile.h"
#include "quarn/file/file.h"
#include "quarn/text/bytes.h"
#include "quarn/text/print.h"
#include "quarn/time/clock.h"

using namespace ktpf;

namespace {

constexpr int kAlgorithm = 0;
constexpr std::uint32_t kContainerVersion = 1;
constexpr std::uint32_t kFormatNumber = 2;
constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 31;
/// What the payload step tells when its file cannot be made: the codes of `quarn::locateFile64`.
constexpr int kNoFolder = -2;
constexpr int kNoFile = -3;

/// Tells the failure, and returns -1.
int fail(const char* routine, int number) {
    tellFailure(routine, "ktpffile/packfile", number);
    return -1;
}

}  // namespace

CPackFile::CPackFile() {
    std::memcpy(kMagic.in(m_szHeader), "KTPF", kMagic.size);
    quarn::storeLittleEndian(kContainerVersion, kVersion.in(m_szHeader));
    quarn::storeLittleEndian<std::uint64_t>(quarn::getTimeUs(), kCreationTime.in(m_szHeader));
    algorithmProduceRandom(kAlgorithm, kRandom.in(m_szHeader), kRandom.size);
    produceHeadKey();
}

int CPackFile::init(const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                    const std::wstring& wsOutFile) {
    return setPayloadInfo(wsSourceDir, vecFileList, wsOutFile);
}

int CPackFile::setPayloadInfo(const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                              const std::wstring& wsOutFile) {
    if (wsSourceDir.empty() || wsOutFile.empty()) {
        tellFailure(__func__, 92);
        return -1;
    }
    m_wsSourceDir = wsSourceDir;
    m_vecFileList = vecFileList;
    m_wsOutFile = wsOutFile;
    return 0;
}

int CPackFile::setPayloadInfo(const std::wstring& wsSourceDir, const std::wstring& wsOutFile) {
    if (wsSourceDir.empty() || wsOutFile.empty()) {
        tellFailure(__func__, 108);
        return -1;
    }
    return setPayloadInfo(wsSourceDir, {}, wsOutFile);
}

int CPackFile::setsFileDescribe(const std::string& sFileDescribe) {
    m_sFileDescribe = sFileDescribe;
    return 0;
}

int CPackFile::setUsrKey(const std::string& sUsrKey) {
    m_sUsrKey = sUsrKey;
    return 0;
}

int CPackFile::setCusTomInfo(const std::string& sCusTomInfo) {
    m_sCusTomInfo = sCusTomInfo;
    return 0;
}

int CPackFile::PackFinish() { return doPack(); }

// The whole masked part is filled anew, so that a second attempt does not start from masked bytes.
int CPackFile::doPack() {
    platform::StagedFile staged(m_wsOutFile);
    platform::Descriptor file;
    quarn::MD5Init(&m_md5Context);
    fillFormatNumbers();
    if (const int code = encryptionUsrKey(); code < 0) return code;
    if (const int code = fillCusTomInfo(); code < 0) return code;
    if (const int code = fillFileDescribe(); code < 0) return code;
    if (const int code = writePayloadData(staged, file); code < 0) return code;
    if (const int code = maskHeadData(); code < 0) return code;
    if (const int code = ProduceHeadCheck(); code < 0) return code;
    if (const int code = writeHeadData(file.get()); code < 0) return code;
    if (const int code = writeFileCheck(file.get()); code < 0) return code;
    return staged.commit(std::move(file)) ? 0 : -1;
}

void CPackFile::produceHeadKey() { algorithmGetHeadKey(kAlgorithm, m_szHeader, m_szHeadKey); }

int CPackFile::encryptionUsrKey() {
    const auto creationTime = quarn::loadLittleEndian<std::uint64_t>(kCreationTime.in(m_szHeader));
    std::string block;
    const int code = algorithmUsrKey(kAlgorithm, m_sUsrKey, static_cast<std::int64_t>(creationTime),
                                     kRandom.copyFrom(m_szHeader), block);
    if (std::ssize(block) > kUserKeyBlock.size) return fail(__func__, 129);
    block.copy(kUserKeyBlock.in(m_szHeader), block.size());
    return code;
}

int CPackFile::fillCusTomInfo() {
    return algorithmUsrOtherInfo(kAlgorithm, m_sCusTomInfo, kCustomInfo.in(m_szHeader), kCustomInfo.size);
}

int CPackFile::fillFileDescribe() {
    return algorithmUsrOtherInfo(kAlgorithm, m_sFileDescribe, kDescription.in(m_szHeader), kDescription.size);
}

void CPackFile::fillFormatNumbers() {
    quarn::storeLittleEndian(kFormatNumber, kFormatA.in(m_szHeader));
    quarn::storeLittleEndian(kFormatNumber, kFormatB.in(m_szHeader));
}

int CPackFile::writePayloadData(platform::StagedFile& staged, platform::Descriptor& file) {
    if (m_wsOutFile.empty() || m_wsSourceDir.empty()) {
        tellFailure(__func__, 236);
        return -1;
    }
    // Made afresh and never through a link. Where others may rename, the name may lead anywhere a moment later, so
    // every later step goes through this descriptor alone.
    if (!platform::makeParentFolders(staged.path())) {
        quarn::print("locateFile64 error %d\n", kNoFolder);
    } else if (file = staged.create(); !file) {
        quarn::print("locateFile64 error %d\n", kNoFile);
    }
    const int code =
        algorithmPayLoadTGZ(kAlgorithm, m_wsSourceDir, m_vecFileList, file.get(), m_nHeadSize,
                            kUserKeyBlock.copyFrom(m_szHeader), kRandom.copyFrom(m_szHeader), &m_md5Context);
    if (code < 0) return code;

    // In 64 bits, or a file of 4 GiB would pass for a small one.
    const long long fileSize = quarn::getFileSize64(file.get());
    if (fileSize < m_nHeadSize) return -1;
    m_nPayloadSize = fileSize - m_nHeadSize;
    quarn::storeLittleEndian(m_nPayloadSize, kPayloadSize.in(m_szHeader));
    return 0;
}

int CPackFile::maskHeadData() {
    return algorithmEncryptionHeadData(kAlgorithm, kMaskedPart.in(m_szHeader), kMaskedPart.size, m_szHeadKey,
                                       kHeadKeySize);
}

int CPackFile::ProduceHeadCheck() {
    const int code = getProduceHeadCheck(kAlgorithm, m_szHeader, kMaskedPart.in(m_szHeader), kHeadCheck.in(m_szHeader));
    return code == 0 ? 0 : fail(__func__, 169);
}

int CPackFile::writeHeadData(int fd) {
    if (!platform::writeAllAt(fd, m_szHeader, m_nHeadSize, 0)) return fail(__func__, 215);
    quarn::MD5Update(&m_md5Context, m_szHeader, m_nHeadSize);
    return 0;
}

int CPackFile::writeFileCheck(int fd) {
    const std::uint64_t offset = m_nHeadSize + m_nPayloadSize;
    if (offset + kFileCheckSize >= kSizeLimit) return fail(__func__, 268);
    quarn::MD5Final(&m_md5Context, m_szFileCheck);
    if (!platform::writeAllAt(fd, m_szFileCheck, kFileCheckSize, static_cast<long long>(offset))) {
        return fail(__func__, 268);
    }
    return 0;
}

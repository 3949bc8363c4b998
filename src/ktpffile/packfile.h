#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ktpffile/layout.h"
#include "platform/descriptor.h"
#include "platform/stagedfile.h"
#include "quarn/digest/md5.h"

/// Writes one "KTPF" container: call `init` and the setters, then `PackFinish`.
/// Every key follows from the header, so the encryption keeps no secret.
class CPackFile {
public:
    /// Fixes the creation time and the random field, and with them the head key.
    CPackFile();
    CPackFile(const CPackFile&) = delete;
    CPackFile& operator=(const CPackFile&) = delete;

    /// The payload is the listed paths below the source folder, or all of it for an empty list.
    /// Returns 0, or -1 when the folder or the output path is empty.
    int init(const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
             const std::wstring& wsOutFile);
    /// `init`, with and without a list.
    int setPayloadInfo(const std::wstring& wsSourceDir, const std::vector<std::wstring>& vecFileList,
                       const std::wstring& wsOutFile);
    int setPayloadInfo(const std::wstring& wsSourceDir, const std::wstring& wsOutFile);

    /// The setters return 0. `PackFinish` refuses a description over 62 bytes and custom info over 510.
    int setsFileDescribe(const std::string& sFileDescribe);
    int setUsrKey(const std::string& sUsrKey);
    int setCusTomInfo(const std::string& sCusTomInfo);

    /// Writes the container, and makes its folder when missing. A failure leaves a file at the output path as it was.
    /// Returns 0, -2 to -4 as `algorithmPayLoadTGZ`, or -1: `init` is missing, a text is too long, the output cannot
    /// be written or put in place, or it would reach 2 GiB.
    int PackFinish();

private:
    int doPack();
    void produceHeadKey();
    int encryptionUsrKey();
    int fillCusTomInfo();
    int fillFileDescribe();
    void fillFormatNumbers();
    /// Creates the file of `staged`, hands it over open in `file`, and writes the payload into it.
    int writePayloadData(platform::StagedFile& staged, platform::Descriptor& file);
    int maskHeadData();
    int ProduceHeadCheck();
    int writeHeadData(int fd);
    int writeFileCheck(int fd);

    char m_szHeader[ktpf::kHeaderSize] = {};
    char m_szHeadKey[ktpf::kHeadKeySize] = {};
    std::int32_t m_nHeadSize = ktpf::kHeaderSize;
    std::string m_sUsrKey;
    std::string m_sCusTomInfo;
    std::string m_sFileDescribe;
    std::wstring m_wsOutFile;
    std::wstring m_wsSourceDir;
    std::vector<std::wstring> m_vecFileList;
    unsigned char m_szFileCheck[ktpf::kFileCheckSize] = {};
    quarn::MD5_CTX m_md5Context{};
    std::uint64_t m_nPayloadSize = 0;  ///< The header's copy is masked by the time that the file check needs it.
};

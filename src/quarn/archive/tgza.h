#pragma once

#include <atomic>
#include <string>

#include "quarn/archive/tarwriter.h"
#include "quarn/output.h"
#include "quarn/secure/pvtaes.h"
#include "quarn/z/zcompress.h"

namespace quarn {

/// Turns files below a folder into one stream: a tar archive, in one gzip member, encrypted with AES-256-CFB under the
/// key of `CPvtAesV0` and not padded. Bytes pass from stage to stage as they come, so memory does not grow with the
/// input. Destruction does not finish the stream. One thread at a time.
class CTgza {
public:
    CTgza() = default;
    virtual ~CTgza() = default;

    /// Pass phrase and salt may hold any bytes; `funcFilter` may be empty.
    /// Returns 0, -1 the folder is missing or not readable, -2 no pass phrase, salt or output, or for a stage that does
    /// not start, which spends the stream: -3 AES, -4 gzip, -5 tar.
    int init(const std::wstring& sourceDir, const std::string& passPhrase, const std::string& salt,
             FuncOnOutput funcOnOutput, FuncOnTarEntry funcFilter = nullptr);

    /// As in `CTarWriter`, or -127 when not initialised. A failed add or `finish` may leave any stage half way, so it
    /// spends the stream: every later add and `finish` fails, until `init` starts another.
    int addAll(bool bRecursive);
    int addFile(const std::wstring& path, bool bRecursive);
    int addStream(const std::wstring& name, int size, FuncOnOutput reader);

    /// Returns 0, or for a stage that does not finish: -1 tar (also a spent stream), -2 gzip, -3 AES.
    int finish();

private:
    /// Returns `code`; a failure spends the stream.
    int spendIfFailed(int code);

    CTarWriter m_tarWriter;
    CGzip m_gzip;
    CPvtAesV0 m_aes;
    FuncOnOutput m_funcOnOutput;
    std::atomic<bool> m_bInited = false;
    bool m_bSpent = false;
};

}  // namespace quarn

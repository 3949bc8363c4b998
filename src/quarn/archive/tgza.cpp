#include "quarn/archive/tgza.h"

#include <utility>

#include "platform/file.h"
#include "quarn/text/print.h"

namespace quarn {
namespace {

constexpr int kNotInitialised = -127;

}  // namespace

int CTgza::init(const std::wstring& sourceDir, const std::string& passPhrase, const std::string& salt,
                FuncOnOutput funcOnOutput, FuncOnTarEntry funcFilter) {
    if (!platform::canRead(sourceDir)) return -1;
    if (passPhrase.empty() || salt.empty() || !funcOnOutput) return -2;
    // Until every stage has started, the stages may still hold an earlier stream.
    m_bInited = false;
    m_bSpent = true;
    m_funcOnOutput = std::move(funcOnOutput);

    const auto tarLink = [this](const char* data, int length) {
        return printIfFailed(m_gzip.update(data, length), "CTgza::init m_gzip.update error %d\n");
    };
    const auto gzipLink = [this](const char* data, int length) {
        return printIfFailed(m_aes.update(data, length), "CTgza::init m_aes.update error %d\n");
    };
    const auto aesLink = [this](const char* data, int length) {
        return printIfFailed(m_funcOnOutput(data, length), "CTgza::init m_funcOnOutput error %d\n");
    };

    // The last stage starts first, since gzip writes its header at once.
    if (printIfFailed(m_aes.init(passPhrase, salt, true, aesLink), "CTgza::init aes error %d\n") < 0) return -3;
    if (printIfFailed(m_gzip.init(gzipLink, 0, kRawWindowBits), "CTgza::init gzip error %d\n") < 0) return -4;
    const int tar = m_tarWriter.init(sourceDir, tarLink, std::move(funcFilter));
    if (printIfFailed(tar, "CTgza::init tar writer error %d\n") < 0) return -5;
    m_bSpent = false;
    m_bInited = true;
    return 0;
}

int CTgza::addAll(bool bRecursive) {
    return m_bInited ? spendIfFailed(m_tarWriter.addAll(bRecursive)) : kNotInitialised;
}

int CTgza::addFile(const std::wstring& path, bool bRecursive) {
    return m_bInited ? spendIfFailed(m_tarWriter.addFile(path, bRecursive)) : kNotInitialised;
}

int CTgza::addStream(const std::wstring& name, int size, FuncOnOutput reader) {
    return m_bInited ? spendIfFailed(m_tarWriter.addStream(name, size, std::move(reader))) : kNotInitialised;
}

int CTgza::finish() {
    if (m_bSpent) return -1;
    if (printIfFailed(m_tarWriter.finish(), "CTgza::finish tar writer error %d\n") < 0) return spendIfFailed(-1);
    if (printIfFailed(m_gzip.finish(), "CTgza::finish gzip error %d\n") < 0) return spendIfFailed(-2);
    if (printIfFailed(m_aes.finish(), "CTgza::finish aes error %d\n") < 0) return spendIfFailed(-3);
    m_bInited = false;
    return 0;
}

int CTgza::spendIfFailed(int code) {
    if (code < 0) {
        m_bInited = false;
        m_bSpent = true;
    }
    return code;
}

}  // namespace quarn

#include "quarn/secure/aesfunctions.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "platform/file.h"
#include "platform/stagedfile.h"
#include "quarn/file/destination.h"
#include "quarn/file/narrowpath.h"
#include "quarn/file/read.h"
#include "quarn/handup.h"
#include "quarn/secure/pvtaes.h"
#include "quarn/secure/rawaes.h"
#include "quarn/text/bytes.h"

namespace quarn {
namespace {

using detail::Destination;
using detail::handUp;
using detail::widePath;

/// Hands the whole input to a stream's update. Negative when that, or reading, fails.
using Source = std::function<int(const FuncOnOutput& update)>;

Source fromBuffer(const std::string& input) {
    return [&input](const FuncOnOutput& update) { return update(input.data(), lengthOf(input)); };
}

Source fromFile(const std::string& path) {
    return [&path](const FuncOnOutput& update) { return readFile64(path, kFilePieceSize, update); };
}

/// One stream from `source` to `sink`. Returns 0, or the step that fails: -1 init, -2 reading or update, -3 finish.
template <class Aes, class Secret>
int runStream(const Source& source, const Secret& first, const Secret& second, bool encrypt, FuncOnOutput sink) {
    Aes aes;
    if (aes.init(first, second, encrypt, std::move(sink)) < 0) return -1;
    if (source([&](const char* data, int length) { return aes.update(data, length) < 0 ? -1 : length; }) < 0) return -2;
    return aes.finish() < 0 ? -3 : 0;
}

/// The stream of each key version.
constexpr std::array kPvtStreams = {runStream<CPvtAesV0, std::string>, runStream<CPvtAesV1, std::string>};

bool isKeyVersion(int number) { return number >= 0 && number < std::ssize(kPvtStreams); }

/// Makes `output` what `produce` writes, also after a failure. Until then it stays, for it may be the input.
template <class Produce>
int toBuffer(std::string& output, Produce produce) {
    std::string bytes;
    const int result = produce([&](const char* data, int length) {
        bytes.append(data, length);
        return length;
    });
    output = std::move(bytes);
    return result;
}

/// The file that takes the place of `input` once it holds the whole result, which may be the input's plain text. So
/// it is the input's owner's and allows no more than the input, from the moment it exists; closed when the caller
/// may not give it that owner.
Destination stagedFor(const std::wstring& input, platform::StagedFile& staged) {
    const auto ownership = platform::ownershipOf(input);
    if (!ownership) return Destination(staged.path(), platform::Descriptor());
    // Until it is in the input's group, the file is in the group of its maker.
    platform::Descriptor file = staged.create(platform::withGroupAsOthers(ownership->permissions));
    if (file && !platform::giveOwnership(file.get(), *ownership)) file.close();
    return Destination(staged.path(), std::move(file));
}

/// Makes the output file of what `produce` writes. Returns 0, -1 it does not open, -2 any other failure.
template <class Produce>
int toFile(const std::string& inputPath, const std::string& outputPath, Produce produce) {
    const std::wstring input = widePath(inputPath);
    const std::wstring output = widePath(outputPath);
    // Opening the output would create a missing input of the same name, which would then pass for an empty file.
    const bool hasInput = platform::exists(input);
    // Written in place, the input would be left half converted by a failure; so only a whole result replaces it.
    std::optional<platform::StagedFile> staged;
    if (hasInput && platform::isSameFile(input, output)) staged.emplace(platform::linkedPath(output));

    Destination file = staged ? stagedFor(input, *staged) : Destination(L"", output, Destination::Mode::Overwrite);
    if (!file) return -1;
    if (!hasInput || produce([&](const char* data, int length) { return file.write(data, length); }) < 0) return -2;
    return (staged ? file.commit(*staged) : file.commit()) ? 0 : -2;
}

}  // namespace

int pvtAesString(const std::string& input, const std::string& passPhrase, const std::string& salt, bool bEncrypt,
                 std::string& output, int nKeyVersion, int nOption) {
    if (input.empty()) return -1;
    if (nOption != 0) return -2;
    if (!isKeyVersion(nKeyVersion)) return -3;
    return toBuffer(output, [&](FuncOnOutput sink) {
        return handUp(kPvtStreams[nKeyVersion](fromBuffer(input), passPhrase, salt, bEncrypt, std::move(sink)), 3);
    });
}

int pvtAesFileToSink(const std::string& inputPath, const std::string& passPhrase, const std::string& salt,
                     bool bEncrypt, FuncOnOutput funcOnOutput, int nKeyVersion, int nOption) {
    if (!platform::canRead(widePath(inputPath)) || (passPhrase.empty() && salt.empty())) return -1;
    if (nOption != 0) return -2;
    if (!isKeyVersion(nKeyVersion)) return -3;
    return handUp(kPvtStreams[nKeyVersion](fromFile(inputPath), passPhrase, salt, bEncrypt, std::move(funcOnOutput)),
                  3);
}

int pvtAesFile(const std::string& inputPath, const std::string& passPhrase, const std::string& salt, bool bEncrypt,
               const std::string& outputPath, int nKeyVersion, int nOption) {
    return toFile(inputPath, outputPath, [&](FuncOnOutput sink) {
        return pvtAesFileToSink(inputPath, passPhrase, salt, bEncrypt, std::move(sink), nKeyVersion, nOption);
    });
}

int rawAesString(const std::string& input, const unsigned char* key, const unsigned char* iv, bool bEncrypt,
                 std::string& output, int nOption) {
    if (input.empty() || !key || !iv) return -1;
    if (nOption != 0) return -2;
    return toBuffer(output, [&](FuncOnOutput sink) {
        return handUp(runStream<CRawAes>(fromBuffer(input), key, iv, bEncrypt, std::move(sink)), 2);
    });
}

int rawAesFileToSink(const std::string& inputPath, const unsigned char* key, const unsigned char* iv, bool bEncrypt,
                     FuncOnOutput funcOnOutput, int nOption) {
    if (!platform::canRead(widePath(inputPath)) || !key || !iv) return -1;
    if (nOption != 0) return -2;
    return handUp(runStream<CRawAes>(fromFile(inputPath), key, iv, bEncrypt, std::move(funcOnOutput)), 2);
}

int rawAesFile(const std::string& inputPath, const unsigned char* key, const unsigned char* iv, bool bEncrypt,
               const std::string& outputPath, int nOption) {
    return toFile(inputPath, outputPath, [&](FuncOnOutput sink) {
        return rawAesFileToSink(inputPath, key, iv, bEncrypt, std::move(sink), nOption);
    });
}

}  // namespace quarn

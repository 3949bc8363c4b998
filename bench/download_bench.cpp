// A 256 MiB download on loopback: its time by the wall clock against curl's from the same server, each in a new
// process, and its peak memory against that of a small download.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "comparison.h"
#include "quarn/http/download.h"
#include "support/peerprocess.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using bench::Cost;
using bench::Target;

Cost withQuarn(const std::string& url, const fs::path& target) {
    return bench::costOf([&] { return quarn::downloadFile(url, target.string(), {}, "") == 0; });
}

// `-q` must come first to keep curl from reading its configuration file, and `--fail` turns an
// HTTP error into an exit code that makes `costOf` throw. The command runs in the folder of
// `target`, so the bare file name is enough. The shell sees the name and the URL unquoted, so they
// must hold nothing special to it.
Cost withCurl(const std::string& url, const fs::path& target) {
    return bench::costOf("curl -q --silent --fail --noproxy '*' --output " + target.filename().string() + " " + url,
                         target.parent_path());
}

/// A server with one file.
class Site {
public:
    // The members are ready before this body runs, so the server is constructed before its file is
    // written.
    explicit Site(int mebibytes) { bench::writeNoise(file(), mebibytes); }

    Cost download(Cost (*fetch)(const std::string& url, const fs::path& target)) const {
        const support::TempFolder folder;
        const fs::path target = folder.path() / "target";
        const Cost cost = fetch("http://127.0.0.1:" + std::to_string(m_server.port()) + "/file/noise", target);
        // Runs after the cost has been taken, so it adds nothing to the figure. It compares sizes,
        // not contents.
        if (fs::file_size(target) != fs::file_size(file())) throw std::runtime_error("the download is not whole");
        return cost;
    }

private:
    fs::path file() const { return m_folder.path() / "noise"; }

    // Must stay above `m_server`, which takes its path when constructed and is destroyed before
    // the folder is removed.
    support::TempFolder m_folder;
    support::PeerProcess m_server{
        {support::kPython, VARNELT_SOURCE_DIR "/tests/quarn/http/server.py", m_folder.path()}};
};

void downloadTime(benchmark::State& state) {
    // Shared by all iterations, so the noise is written once and both sides load the same server.
    const Site site(256);
    bench::compare(state, {.unit = "s",
                           .peerName = "curl",
                           .target = {Target::Ratio, 1.5},
                           .ours = [&] { return site.download(withQuarn).seconds; },
                           .peer = [&] { return site.download(withCurl).seconds; }});
}
BENCHMARK(downloadTime)->Iterations(7);

void downloadMemory(benchmark::State& state) {
    // Each temporary `Site` lives until its figure has been read, so its server outlasts the
    // download. With a limit of 1, a peak of 12.5 MB against 12 MB passes and 14 MB does not,
    // though the file is 64 times as large.
    bench::compare(state, {.unit = "MB",
                           .peerName = "ours, 4 MiB",
                           .target = {Target::Excess, 1},
                           .ours = [] { return Site(256).download(withQuarn).peakMegabytes; },
                           .peer = [] { return Site(4).download(withQuarn).peakMegabytes; }});
}
BENCHMARK(downloadMemory)->Iterations(1);

}  // namespace

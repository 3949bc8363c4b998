// A 256 MiB download on loopback, beside curl fetching the same file from the same server.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "quarn/http/download.h"
#include "support/peerprocess.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMiB = 1 << 20;
constexpr std::int64_t kSmall = 4 * kMiB;
constexpr std::int64_t kLarge = 256 * kMiB;

/// A temporary folder with a file of each size, named after it, and a server for them.
class Site {
public:
    Site() {
        const std::string block(kMiB, 'x');
        for (const std::int64_t size : {kSmall, kLarge}) {
            std::ofstream file(m_folder / std::to_string(size), std::ios::binary);
            for (std::int64_t written = 0; written < size; written += kMiB) file << block;
        }
    }
    ~Site() { fs::remove_all(m_folder); }

    /// The seconds that `fetch` takes to bring the file of that size from a URL to a new file.
    template <class Fetch>
    double time(std::int64_t size, Fetch fetch) const {
        const std::string url = "http://127.0.0.1:" + std::to_string(m_server.port()) + "/file/" + std::to_string(size);
        const fs::path target = m_folder / "target";
        const auto start = std::chrono::steady_clock::now();
        const int result = fetch(url, target);
        const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
        if (result != 0 || std::cmp_not_equal(fs::file_size(target), size)) throw std::runtime_error("no download");
        fs::remove(target);
        return taken.count();
    }

private:
    static fs::path makeFolder() {
        std::string name = fs::temp_directory_path() / "varnelt-bench-XXXXXX";
        if (!mkdtemp(name.data())) throw std::runtime_error("no temporary folder");
        return name;
    }

    const fs::path m_folder = makeFolder();
    support::PeerProcess m_server{{support::kPython, VARNELT_HTTP_SERVER, m_folder}};
};

int withQuarn(const std::string& url, const std::string& target) {
    // Every download prints its header, which does not belong in the report.
    std::fflush(stdout);
    const int report = dup(STDOUT_FILENO);
    const int result = std::freopen("/dev/null", "w", stdout) ? quarn::downloadFile(url, target, {}, "") : -1;
    std::fflush(stdout);
    dup2(report, STDOUT_FILENO);
    close(report);
    return result;
}

int withCurl(const std::string& url, const std::string& target) {
    return std::system(("curl -q --silent --fail --noproxy '*' --output '" + target + "' " + url).c_str());
}

double peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss);
}

void download(benchmark::State& state) {
    const Site site;
    site.time(kSmall, withQuarn);
    const double peakAfterSmall = peakKiB();

    double own = 0, curl = 0;
    for ([[maybe_unused]] const auto iteration : state) {
        const double taken = site.time(kLarge, withQuarn);
        state.SetIterationTime(taken);
        own += taken;
        curl += site.time(kLarge, withCurl);
    }
    state.SetBytesProcessed(state.iterations() * kLarge);
    state.counters["time_vs_curl"] = own / curl;
    state.counters["peak_KiB"] = peakKiB();
    state.counters["peak_growth_KiB"] = peakKiB() - peakAfterSmall;
}
BENCHMARK(download)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

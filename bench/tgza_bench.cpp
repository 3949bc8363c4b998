// CTgza against bare zlib on data that does not compress, and its peak memory for a small and a large file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <ctime>
#include <fstream>
#include <string>

#include "quarn/archive/tgza.h"
#include "support/support.h"

namespace {

constexpr int kMiB = 1 << 20;

/// A folder that holds one file of noise.
class Source : public support::TempFolder {
public:
    explicit Source(int mebibytes) {
        std::ofstream out(file(), std::ios::binary);
        for (int seed = 1; seed <= mebibytes; ++seed) out << support::noise(kMiB, seed);
        m_size = out.flush() ? static_cast<long long>(mebibytes) * kMiB : -1;
    }

    std::filesystem::path file() const { return path() / "noise"; }

    /// Whether the whole file went through.
    bool pack() const {
        long long written = 0;
        const auto count = [&written](const char*, int length) {
            written += length;
            return length;
        };
        quarn::CTgza tgza;
        return m_size > 0 && tgza.init(path().wstring(), "phrase", "salt", count) == 0 && tgza.addAll(true) == 0 &&
               tgza.finish() == 0 && written > m_size;
    }

private:
    long long m_size;
};

/// From memory, with the parameters of CTgza and without a checksum.
bool deflateBare(std::string& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 4, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(data.data());
    stream.avail_in = data.size();
    int code = Z_OK;
    for (Bytef piece[32768]; code == Z_OK; code = deflate(&stream, Z_FINISH)) {
        stream.next_out = piece;
        stream.avail_out = sizeof piece;
    }
    deflateEnd(&stream);
    return code == Z_STREAM_END;
}

/// The peak resident bytes of a process that packs `source`, or -1.
double peakMemory(const Source& source) {
    const pid_t child = fork();
    if (child == 0) _exit(source.pack() ? 0 : 1);
    int status = 0;
    rusage usage{};
    return child > 0 && wait4(child, &status, 0, &usage) == child && status == 0 ? usage.ru_maxrss * 1024.0 : -1;
}

void tgzaMemory(benchmark::State& state) {
    const Source small(1), large(512);
    for (auto _ : state) {
        const double forSmall = peakMemory(small), forLarge = peakMemory(large);
        if (forSmall < 0 || forLarge < 0) return state.SkipWithError("packing failed");
        state.counters["peak_1MiB_MB"] = forSmall / 1e6;
        state.counters["peak_512MiB_MB"] = forLarge / 1e6;
        state.counters["growth_MB"] = (forLarge - forSmall) / 1e6;
    }
}
BENCHMARK(tgzaMemory)->Iterations(1)->Unit(benchmark::kSecond);

/// The two take turns and are timed in processor time, so that other load on the machine weighs on both alike.
void tgzaSpeed(benchmark::State& state) {
    const Source source(8);
    std::string data = support::contentOf(source.file());
    double ours = 0, bare = 0;
    for (auto _ : state) {
        const std::clock_t start = std::clock();
        const bool packed = source.pack();
        const std::clock_t middle = std::clock();
        if (!packed || !deflateBare(data)) return state.SkipWithError("packing failed");
        ours += middle - start;
        bare += std::clock() - middle;
    }
    const double megabytes = state.iterations() * data.size() / 1e6;
    state.counters["tgza_MB/s"] = megabytes * CLOCKS_PER_SEC / ours;
    state.counters["zlib_MB/s"] = megabytes * CLOCKS_PER_SEC / bare;
    state.counters["speed_ratio"] = bare / ours;
}
BENCHMARK(tgzaSpeed)->Iterations(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

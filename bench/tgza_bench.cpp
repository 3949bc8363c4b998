// CTgza on data that does not compress: its processor time against bare zlib's, and its peak memory for 512 MiB
// against that for a small file.
#include <zlib.h>

#include <filesystem>
#include <string>
#include <utility>

#include "comparison.h"
#include "quarn/archive/tgza.h"
#include "support/support.h"

namespace {

using bench::Cost;
using bench::Target;

/// A folder that holds one file of noise.
class Source : public support::TempFolder {
public:
    explicit Source(int mebibytes) { bench::writeNoise(file(), mebibytes); }

    std::filesystem::path file() const { return path() / "noise"; }
};

Cost pack(const Source& source) {
    return bench::costOf([&] {
        long long written = 0;
        const auto count = [&written](const char*, int length) {
            written += length;
            return length;
        };
        quarn::CTgza tgza;
        return tgza.init(source.path().wstring(), "phrase", "salt", count) == 0 && tgza.addAll(true) == 0 &&
               tgza.finish() == 0 && std::cmp_greater(written, file_size(source.file()));
    });
}

/// From memory, with the parameters of CTgza and without a checksum.
Cost deflateBare(std::string& data) {
    return bench::costOf([&] {
        z_stream stream{};
        int code = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 4, Z_DEFAULT_STRATEGY);
        stream.next_in = reinterpret_cast<Bytef*>(data.data());
        stream.avail_in = data.size();
        for (Bytef piece[32768]; code == Z_OK; code = deflate(&stream, Z_FINISH)) {
            stream.next_out = piece;
            stream.avail_out = sizeof piece;
        }
        deflateEnd(&stream);
        return code == Z_STREAM_END;
    });
}

void tgzaTime(benchmark::State& state) {
    const Source source(8);
    std::string data = support::contentOf(source.file());
    bench::compare(state, {.unit = "s",
                           .peerName = "bare zlib",
                           .target = {Target::Ratio, 1.25},  // 0.8 of its speed
                           .ours = [&] { return pack(source).processorSeconds; },
                           .peer = [&] { return deflateBare(data).processorSeconds; }});
}
BENCHMARK(tgzaTime)->Iterations(7);

void tgzaMemory(benchmark::State& state) {
    bench::compare(state, {.unit = "MB",
                           .peerName = "ours, 1 MiB",
                           .target = {Target::Excess, 8},
                           .ours = [] { return pack(Source(512)).peakMegabytes; },
                           .peer = [] { return pack(Source(1)).peakMegabytes; }});
}
BENCHMARK(tgzaMemory)->Iterations(1);

}  // namespace

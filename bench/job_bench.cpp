// The reference job, which is the application in examples/, against job_peer.sh. Times are by the wall clock, and
// start-up counts on both sides: every run is a new Mono process with its libraries and Python, or ten new tools.
#include <filesystem>
#include <string>

#include "comparison.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using bench::Cost;
using bench::Target;

/// A new folder that holds the source as "picture", with its extension.
class Workplace : public support::TempFolder {
public:
    explicit Workplace(const fs::path& picture) : m_picture("picture" + picture.extension().string()) {
        fs::copy(VARNELT_BENCH_PICTURES / picture, path() / m_picture);
    }

    const std::string& picture() const { return m_picture; }

private:
    std::string m_picture;
};

Cost ourJob(const char* picture) {
    const Workplace place(picture);
    for (const char* shipped : {VARNELT_DIST, VARNELT_APPLICATION}) fs::copy(shipped, place.path());
    fs::copy(VARNELT_SOURCE_DIR "/examples/LogoCfg", place.path() / "LogoCfg");
    return bench::costOf("mono MakeLogo.exe " + place.picture() + " logo", place.path());
}

Cost peerJob(const char* picture) {
    const Workplace place(picture);
    fs::copy(VARNELT_SOURCE_DIR "/bench/job_peer.sh", place.path());
    return bench::costOf("./job_peer.sh " + place.picture(), place.path());
}

void jobTime(benchmark::State& state, const char* picture) {
    bench::compare(state, {.unit = "s",
                           .peerName = "vips, zip, tar",
                           .target = {Target::Ratio, 0.5},
                           .ours = [=] { return ourJob(picture).seconds; },
                           .peer = [=] { return peerJob(picture).seconds; }});
}
BENCHMARK_CAPTURE(jobTime, jpeg, "photograph.jpg")->Iterations(5);
BENCHMARK_CAPTURE(jobTime, png, "artwork.png")->Iterations(5);

void jobMemory(benchmark::State& state, const char* picture) {
    bench::compare(state, {.unit = "MB",
                           .peerName = "vips, zip, tar",
                           .target = {Target::Figure, 200},
                           .ours = [=] { return ourJob(picture).peakMegabytes; },
                           .peer = [=] { return peerJob(picture).peakMegabytes; }});
}
BENCHMARK_CAPTURE(jobMemory, jpeg, "photograph.jpg")->Iterations(1);
BENCHMARK_CAPTURE(jobMemory, png, "artwork.png")->Iterations(1);

}  // namespace

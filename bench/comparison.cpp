/*
 * Measures the two sides of a benchmark in turn, reduces each to a median, judges the pair against
 * its target and prints it as one table row. `compare` leaves its result in the benchmark state as
 * counters and a label. `Table` later prints that label and reads the "missed" counter, so both
 * must keep to that name. `costOf` gives the work a process of its own, so that its processor time
 * and peak memory can be read apart from the benchmark's.
 */
#include "comparison.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "quarn/text/print.h"
#include "support/support.h"

namespace bench {
namespace {

constexpr char kNameColumn[] = "%-24s%s\n";
constexpr char kOtherColumns[] = "%10s %10s  %-14s %5s  %s";

double secondsOf(timeval time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

double medianOf(std::vector<double> values) {
    std::ranges::sort(values);
    // Five values give index 2 twice, and four give 1 and 2, whose mean is taken. At least one
    // value is needed.
    return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

struct Verdict {
    std::string text;
    bool missed = false;
};

Verdict judge(const Comparison& comparison, double ours, double peer) {
    const double limit = comparison.target.limit;
    const auto verdict = [limit](double value, const std::string& target) {
        // A value equal to the limit meets it: 3 s against the peer's 2 s passes a ratio of 1.5.
        return Verdict{target + (value > limit ? ": MISSED" : ": met"), value > limit};
    };
    switch (comparison.target.kind) {
        case Target::Ratio: return verdict(ours / peer, quarn::format("ratio <= %g", limit));
        case Target::Figure: return verdict(ours, quarn::format("ours <= %g %s", limit, comparison.unit));
        case Target::Excess: return verdict(ours - peer, quarn::format("ours <= peer + %g %s", limit, comparison.unit));
        case Target::None: break;
    }
    return {"none"};
}

}  // namespace

Cost costOf(const std::function<bool()>& work) {
    // The child would write our buffers again, and could grow unseen into memory that we have freed.
    std::fflush(stdout);
    malloc_trim(0);

    // The clock stops only after the child has been waited for, so `seconds` includes the fork and
    // the exit.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    // The child must never return into the caller's code. `noexcept` turns an exception into
    // termination, which the parent sees as a status other than 0, and `_exit` skips the exit
    // handlers that the child has inherited.
    if (child == 0) [&]() noexcept { _exit(std::freopen("/dev/null", "w", stdout) && work() ? 0 : 1); }();
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || status != 0) {
        throw std::runtime_error("the measured process failed");
    }
    // Linux gives `ru_maxrss` in KiB, so 100000 becomes 102.4 MB.
    return {.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            .processorSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime),
            .peakMegabytes = static_cast<double>(usage.ru_maxrss) * 1024 / 1e6};
}

Cost costOf(const std::string& command, const std::string& folder) {
    return costOf([&] {
        // `execlp` returns only on failure; otherwise the exit code of bash becomes that of the
        // child. With `pipefail`, a failure early in a pipeline counts too.
        if (chdir(folder.c_str()) == 0) execlp("bash", "bash", "-eo", "pipefail", "-c", command.c_str(), nullptr);
        return false;
    });
}

void writeNoise(const std::filesystem::path& file, int mebibytes) {
    const std::string block = support::noise(1 << 20);  // Deflate cannot look back as far as the block before.
    std::ofstream out(file, std::ios::binary);
    for (int count = 0; count < mebibytes; ++count) out << block;
    // A failed write leaves the stream in a failed state, so one check after the last block covers
    // them all.
    if (!out.flush()) throw std::runtime_error("no room for " + file.string());
}

void compare(benchmark::State& state, const Comparison& comparison) try {
    std::vector<double> ourFigures, peerFigures;
    for ([[maybe_unused]] const auto iteration : state) {
        ourFigures.push_back(comparison.ours());
        peerFigures.push_back(comparison.peer());
    }
    const double ours = medianOf(ourFigures), peer = medianOf(peerFigures);
    const Verdict verdict = judge(comparison, ours, peer);
    state.counters = {{"ours", ours}, {"peer", peer}, {"ratio", ours / peer}, {"missed", verdict.missed}};

    const auto withUnit = [&](double figure) { return quarn::format("%.3g %-2s", figure, comparison.unit); };
    state.SetLabel(quarn::format(kOtherColumns, withUnit(ours), withUnit(peer), comparison.peerName,
                                 quarn::format("%.2f", ours / peer), verdict.text));
} catch (const std::exception& error) {
    state.SkipWithError(error.what());
}

bool Table::ReportContext(const Context& context) {
    const benchmark::CPUInfo& machine = context.cpu_info;
    quarn::print("%d processors, load %.1f\n", machine.num_cpus, machine.load_avg.empty() ? 0 : machine.load_avg[0]);
    // The three blanks after "ours" and "peer" stand above the blank and the two-character unit
    // that `withUnit` puts after each number.
    quarn::print(kNameColumn, "", quarn::format(kOtherColumns, "ours   ", "peer   ", "", "ratio", "target"));
    return true;
}

void Table::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Skips the aggregates, such as means, that the library adds for repeated runs.
        if (run.run_type != Run::RT_Iteration) continue;
        quarn::print(kNameColumn, run.run_name.function_name,
                     run.error_occurred ? run.error_message : run.report_label);
        // The error is tested first because a failed run may have no counters, and `at` would then
        // throw.
        if (run.error_occurred || run.counters.at("missed") != 0) m_allMet = false;
    }
    std::fflush(stdout);
}

}  // namespace bench

// What all benchmarks share. Each sets one figure of ours against its peer's, and becomes one row of the table.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

/// What a process and its children took, from its start to its end.
struct Cost {
    double seconds;
    double processorSeconds;
    double peakMegabytes;  ///< Resident, of the largest process.
};

/// Does `work` in a new process, whose standard output is dropped. Throws when `work` returns false.
Cost costOf(const std::function<bool()>& work);
/// The same for a shell command, run in `folder`.
Cost costOf(const std::string& command, const std::string& folder);

/// Writes a file that does not compress. Throws when that fails.
void writeNoise(const std::filesystem::path& file, int mebibytes);

/// The upper limit of one of a row's numbers.
struct Target {
    enum Kind {
        None,
        Ratio,   ///< Our figure over the peer's.
        Figure,  ///< Our figure.
        Excess,  ///< Our figure less the peer's.
    };
    Kind kind = None;
    double limit = 0;
};

struct Comparison {
    const char* unit;
    const char* peerName;
    Target target;
    /// Each measures once, and throws when the work fails.
    std::function<double()> ours, peer;
};

/// Lets the two take turns, so that other load on the machine weighs on both alike. Reports their medians as the
/// counters "ours" and "peer", with "ratio" and "missed" (0 or 1), and the row as the label.
void compare(benchmark::State& state, const Comparison& comparison);

/// Shows only the rows that `compare` has made.
class Table : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    /// Whether every benchmark has run and met its target.
    bool allMet() const { return m_allMet; }

private:
    bool m_allMet = true;
};

}  // namespace bench

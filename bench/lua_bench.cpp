// The embedded interpreter against Debian's lua5.3. `time_ratio` is our time over its time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "quarn/lua/interpreter.h"

namespace {

constexpr char kLoops[] = R"(
    local sum = 0
    for i = 1, 5000000 do sum = sum + i % 7 end
    local n = 0
    while n < 3000000 do n = n + 1 if n & 1 == 0 then sum = sum + 1 end end
    local composite = {}
    for i = 1, 500000 do composite[i] = false end
    for i = 2, 700 do for j = i * i, #composite, i do composite[j] = true end end
    local function fibonacci(k) if k < 2 then return k end return fibonacci(k - 1) + fibonacci(k - 2) end
    return sum + fibonacci(27))";

// The next two show the price of the lock, which changes hands at each allocation and each call of the interface.
constexpr char kAllocations[] = R"(
    local sum = 0
    for i = 1, 1000000 do local pair = {i, i} sum = sum + pair[2] end
    return sum)";

constexpr char kHostCalls[] = R"(
    local sum, abs = 0, math.abs
    for i = 1, 2000000 do sum = sum + abs(-i) end
    return sum)";

/// Each interpreter times the script itself, in processor time, so that starting a process does not count.
struct Outcome {
    double seconds = 0;
    long long result = 0;
};

std::string timed(const char* script) {
    return std::string("local start = os.clock() local result = (function() ") + script +
           " end)() return os.clock() - start, result";
}

Outcome runEmbedded(const std::string& chunk) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> pState(luaL_newstate(), lua_close);
    lua_State* L = pState.get();
    luaL_openlibs(L);
    if (luaL_dostring(L, chunk.c_str())) return {};
    return {lua_tonumber(L, -2), lua_tointeger(L, -1)};
}

Outcome runPeer(const std::string& chunk) {
    const std::string command = "lua5.3 -e 'print((function() " + chunk + " end)())'";
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> pOutput(popen(command.c_str(), "r"), pclose);
    Outcome outcome;
    if (!pOutput || std::fscanf(pOutput.get(), "%lf %lld", &outcome.seconds, &outcome.result) != 2) return {};
    return outcome;
}

void lua(benchmark::State& state, const char* script) {
    // Until a process has had a second thread, the C library makes its mutexes cheaper than a host would find them.
    std::thread([] {}).join();

    const std::string chunk = timed(script);
    double ourSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        const Outcome ours = runEmbedded(chunk), peer = runPeer(chunk);
        if (peer.result == 0 || ours.result != peer.result) {
            return state.SkipWithError("lua5.3 did not run, or the results differ");
        }
        state.SetIterationTime(ours.seconds);
        ourSeconds += ours.seconds;
        peerSeconds += peer.seconds;
    }
    state.counters["time_ratio"] = ourSeconds / peerSeconds;
}

void inTurns(benchmark::internal::Benchmark* pBenchmark) {
    pBenchmark->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(lua, loops, kLoops)->Apply(inTurns);
BENCHMARK_CAPTURE(lua, allocations, kAllocations)->Apply(inTurns);
BENCHMARK_CAPTURE(lua, hostCalls, kHostCalls)->Apply(inTurns);

}  // namespace

BENCHMARK_MAIN();

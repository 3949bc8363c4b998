// The embedded interpreter against Debian's lua5.3. Each times the script itself, in processor time, so that starting
// a process does not count.
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "comparison.h"
#include "quarn/lua/interpreter.h"
#include "support/support.h"

namespace {

using bench::Target;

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

/// A chunk that returns the seconds that `script` takes, and fails unless it gives `result`.
std::string timed(const std::string& script, long long result) {
    return "local start = os.clock() assert((function() " + script + " end)() == " + std::to_string(result) +
           ") return os.clock() - start";
}

double runEmbedded(const std::string& chunk) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> pState(luaL_newstate(), lua_close);
    lua_State* L = pState.get();
    luaL_openlibs(L);
    if (luaL_dostring(L, chunk.c_str())) throw std::runtime_error(lua_tostring(L, -1));
    return lua_tonumber(L, -1);
}

double runPeer(const std::string& chunk) {
    return std::stod(support::outputOf("lua5.3 -e 'print((function() " + chunk + " end)())'"));
}

void luaTime(benchmark::State& state, const char* script, long long result, Target target) {
    // Until a process has had a second thread, the C library makes its mutexes cheaper than a host would find them.
    std::thread([] {}).join();

    const std::string chunk = timed(script, result);
    bench::compare(state, {.unit = "s",
                           .peerName = "lua5.3",
                           .target = target,
                           .ours = [&] { return runEmbedded(chunk); },
                           .peer = [&] { return runPeer(chunk); }});
}
BENCHMARK_CAPTURE(luaTime, loops, kLoops, 16'696'418, Target{Target::Ratio, 1.25})->Iterations(21);
BENCHMARK_CAPTURE(luaTime, allocations, kAllocations, 500'000'500'000, Target{})->Iterations(21);
BENCHMARK_CAPTURE(luaTime, hostCalls, kHostCalls, 2'000'001'000'000, Target{})->Iterations(21);

}  // namespace

#include <atomic>
#include <cstdlib>
#include <latch>
#include <list>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "quarn/quarn.h"
#include "support/support.h"

namespace {

using testing::EndsWith;
using testing::StartsWith;

/// Runs the chunk that a load has left. Gives its first result as text, or the status and the message.
std::string finish(lua_State* L, int status) {
    if (status == LUA_OK) status = lua_pcall(L, 0, 1, 0);
    const std::string text = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return status == LUA_OK ? text : "error " + std::to_string(status) + ": " + text;
}

std::string run(lua_State* L, std::string_view script) {
    return finish(L, luaL_loadbuffer(L, script.data(), script.size(), "=script"));
}

class Lua : public support::InTempFolder {
protected:
    using HostFunction = std::function<int(lua_State*)>;

    Lua() {
        luaL_openlibs(L);
        define("request", [](lua_State* L) { return lua_requestupdate(L), 0; });
        define("updated", [](lua_State* L) { return lua_pushboolean(L, lua_isupdated(L)), 1; });
        define("check", [](lua_State* L) { return lua_pushboolean(L, lua_checkupdate(L)), 1; });
    }
    ~Lua() override { lua_close(L); }

    void define(const char* name, HostFunction function) {
        lua_pushlightuserdata(L, &m_functions.emplace_back(std::move(function)));
        const auto call = [](lua_State* L) {
            return (*static_cast<HostFunction*>(lua_touserdata(L, lua_upvalueindex(1))))(L);
        };
        lua_pushcclosure(L, call, 1);
        lua_setglobal(L, name);
    }

    /// Runs a script in a thread and on a coroutine of its own.
    std::jthread start(std::string script, std::string& result) {
        lua_State* pCoroutine = lua_newthread(L);
        luaL_ref(L, LUA_REGISTRYINDEX);
        return std::jthread([pCoroutine, script, &result] { result = run(pCoroutine, script); });
    }

    lua_State* const L = luaL_newstate();

private:
    std::list<HostFunction> m_functions;
};

/// Holds a thread inside a host function.
struct Gate {
    int pass() {
        reached.count_down();
        opened.wait();
        return 0;
    }
    std::latch reached{1}, opened{1};
};

TEST_F(Lua, AnotherThreadStopsEveryKindOfLoop) {
    // Between started() and its loop no script has a jump or call that could take the request in the loop's place.
    for (const char* script : {
             "started()\n while true do end",
             "local done started()\n repeat until done",
             "local n = 0 started()\n repeat until n > 0",
             "started()\n ::again:: goto again",
             "started()\n for i = 1, math.maxinteger do end",
             "started()\n for x = 0.5, math.huge do end",
             "started()\n for _ in function() return 1 end do end",
             "started()\n local function spin() return spin() end return spin()",
             "\n coroutine.wrap(function() started() while true do end end)()",
         }) {
        SCOPED_TRACE(script);
        std::latch started(1);
        define("started", [&](lua_State*) { return started.count_down(), 0; });
        const std::jthread requester([&] {
            started.wait();
            lua_requestupdate(L);
        });
        EXPECT_THAT(run(L, script), testing::MatchesRegex("error 2: (script:2: )+Script updated!"));
        EXPECT_FALSE(lua_isupdated(L));
        EXPECT_EQ(run(L, "local sum = 0 for i = 1, 10 do sum = sum + i end return sum"), "55");
    }
}

TEST_F(Lua, TheInnermostProtectedCallTakesAnUpdateAndEndsIt) {
    const std::string caught = R"(
        local _, seen = xpcall(function() request() type(1) end, function(text) return text .. tostring(updated()) end)
        return seen .. ' ' .. tostring(updated()))";
    EXPECT_EQ(run(L, caught), "script:2: Script updated!true false");
    EXPECT_EQ(run(L, "return coroutine.wrap(function()" + caught + " end)()"), "script:2: Script updated!true false");
}

TEST_F(Lua, OnlyAProtectedCallDropsARequest) {
    lua_requestupdate(L);
    EXPECT_EQ(run(L, "return 1"), "1");
    EXPECT_EQ(run(L, "return tostring(2)"), "2");

    lua_requestupdate(L);
    luaL_loadstring(L, "local x = 1");
    lua_call(L, 0, 0);
    EXPECT_FALSE(lua_isupdated(L));
    EXPECT_EQ(run(L, "return tostring(3)"), "error 2: script:1: Script updated!");
}

TEST_F(Lua, AHostFunctionCanHonourARequest) {
    define("work", [](lua_State* L) {
        lua_requestupdate(L);
        lua_checkupdate(L);
        ADD_FAILURE() << "returned";
        return 0;
    });
    EXPECT_EQ(run(L, "return check()"), "false");
    EXPECT_EQ(run(L, "return select(2, xpcall(work, function(text) return text .. tostring(updated()) end))"),
              "Script updated!true");
}

TEST_F(Lua, ThreadsShareOneState) {
    define("describe", [](lua_State* L) {
        const lua_Integer number = luaL_checkinteger(L, 1);
        lua_getfield(L, 2, "name");
        lua_pushfstring(L, "%s=%I", luaL_checkstring(L, -1), number);
        return 1;
    });
    // The recursion grows a stack, which the collections of the other threads then shrink and move.
    const std::string script = R"(
        local function depth(n) return n == 0 and 0 or 1 + depth(n - 1) end
        local sum = 0
        for i = 1, 1000 do
            local text = describe(i, {name = 'n' .. i})
            assert(text == ('n%d=%s'):format(i, i) and not pcall(describe, {}))
            sum = sum + tonumber(text:match('=(%d+)')) + coroutine.wrap(function() coroutine.yield(1) end)()
            if i % 20 == 0 then
                assert(depth(200) == 200)
                for j = 1, 200 do local box = {j} assert(box[1] == j) end
                collectgarbage()
            end
        end
        return sum)";
    std::vector<std::string> results(4);
    std::vector<std::jthread> threads;
    for (std::string& result : results) threads.push_back(start(script, result));
    threads.clear();
    EXPECT_THAT(results, testing::Each("501500"));
}

TEST_F(Lua, AnotherThreadMayMoveTheStackOfAHostFunction) {
    std::atomic<bool> done = false;
    define("done", [&](lua_State* L) { return lua_pushboolean(L, done), 1; });
    define("lookUp", [](lua_State* L) {
        for (int i = 0; i < 20; ++i, lua_settop(L, 0)) EXPECT_EQ(lua_getglobal(L, "math"), LUA_TTABLE);
        return 0;
    });
    std::string result;
    const std::jthread collector = start("repeat collectgarbage('step') until done()", result);
    EXPECT_EQ(run(L, "for i = 1, 1000 do string.byte(('x'):rep(200), 1, -1) lookUp() end"), "nil");
    done = true;
}

TEST_F(Lua, ABlockedHostFunctionLeavesTheStateToOthers) {
    Gate gate;
    define("block", [&](lua_State*) { return gate.pass(); });
    std::string result;
    std::jthread blocked = start("block() return answer", result);
    gate.reached.wait();
    run(L, "answer = 42");
    gate.opened.count_down();
    blocked.join();
    EXPECT_EQ(result, "42");
}

TEST_F(Lua, FinalizersThatOverlapLeaveTheCollectorRunning) {
    Gate gates[2];
    define("block", [&](lua_State* L) { return gates[lua_tointeger(L, 1)].pass(); });
    std::string results[2];
    std::jthread threads[2];
    for (const int i : {0, 1}) {
        threads[i] =
            start(quarn::format("setmetatable({}, {__gc = function() block(%d) end}) collectgarbage()", i), results[i]);
        gates[i].reached.wait();
    }
    for (const int i : {0, 1}) {
        gates[i].opened.count_down();
        threads[i].join();
    }
    EXPECT_EQ(run(L, "for i = 1, 100000 do local garbage = {} end return collectgarbage('count') < 1000"), "true");
}

TEST_F(Lua, ErrorsAndExceptionsUnwindHostFunctionsWithoutTheLock) {
    define("fail", [](lua_State* L) {
        const auto mark = [](lua_State* L) {
            lua_pushboolean(L, true);
            lua_setglobal(L, "unwound");
        };
        const std::unique_ptr<lua_State, decltype(mark)> marker(L);
        return luaL_error(L, "failed");
    });
    define("raise", [](lua_State*) -> int { throw std::runtime_error("foreign"); });
    EXPECT_EQ(run(L, "return select(2, pcall(fail)) .. tostring(unwound)"), "failedtrue");
    EXPECT_EQ(run(L, "return pcall(raise, 1)"), "false");
}

TEST(LuaState, IsNotCreatedWhenAnyAllocationFails) {
    const lua_Alloc rationed = [](void* pLeft, void* block, size_t, size_t size) -> void* {
        if (size == 0) return std::free(block), nullptr;
        return (*static_cast<int*>(pLeft))-- > 0 ? std::realloc(block, size) : nullptr;
    };
    for (int allowed = 0;; ++allowed) {
        int left = allowed;
        if (lua_State* L = lua_newstate(rationed, &left)) {
            EXPECT_EQ(left, 0);
            return lua_close(L);
        }
    }
}

TEST_F(Lua, LoadsSourceAndPrecompiledFilesByAnyEncoding) {
    ASSERT_EQ(luaL_dostring(L, "return string.dump(load('return 6 * 7'))"), LUA_OK);
    const std::string compiled(lua_tostring(L, -1), lua_rawlen(L, -1));
    const std::size_t descriptors = support::openDescriptors();

    for (const std::string& content : {std::string("return 42"), compiled, "\xEF\xBB\xBF#!lua\n" + compiled}) {
        support::put("dir/脚本.lua", content);
        for (const char* path : {"dir/脚本.lua", "dir\\\xBD\xC5\xB1\xBE.lua"}) {
            EXPECT_EQ(finish(L, luaL_loadfile(L, path)), "42") << path;
        }
    }
    EXPECT_EQ(run(L, R"(return dofile('dir/\xBD\xC5\xB1\xBE.lua'))"), "42");
    EXPECT_THAT(finish(L, luaL_loadfilex(L, "dir/脚本.lua", "t")), EndsWith("binary chunk (mode is 't')"));
    EXPECT_EQ(support::openDescriptors(), descriptors);
}

TEST_F(Lua, LoadingNamesTheFileInItsErrors) {
    support::put("\xFF.lua", "return 1");
    support::put("bad.lua", "#!lua\nreturn return");
    EXPECT_EQ(finish(L, luaL_loadfile(L, "\xFF.lua")), "error 7: cannot open \xFF.lua: No such file or directory");
    EXPECT_EQ(finish(L, luaL_loadfile(L, "none.lua")), "error 7: cannot open none.lua: No such file or directory");
    EXPECT_THAT(finish(L, luaL_loadfile(L, "bad.lua")), StartsWith("error 3: bad.lua:2:"));
}

}  // namespace

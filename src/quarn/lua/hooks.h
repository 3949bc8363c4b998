// What the interpreter is compiled with: its lua.h includes this file as LUA_USER_H. Not part of the public interface.
//
// The lock is held inside the interpreter and nowhere else. An exception travels without it, whether it is an error of
// the interpreter or comes from a host function, so the destructors on its way may call the interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

struct lua_State;

namespace quarn::detail {

enum class LuaUpdate : std::uint16_t { None = 0, Requested = 1, Raised = 2 };

/// The member `added` of the global state, which all coroutines of a state share.
struct LuaAdditions {
    std::unique_ptr<std::mutex> pMutex;  ///< Null while the state is being built.
    std::atomic<LuaUpdate> update = LuaUpdate::None;
    int nFinalizers = 0;  ///< How many are running; the collector takes no step meanwhile.
};

void createLuaMutex(lua_State* L);
/// The caller holds the lock.
void destroyLuaMutex(lua_State* L);
void lockLua(lua_State* L);
void unlockLua(lua_State* L);

/// Raises "Script updated!" if an update is requested. The caller holds the lock.
[[gnu::cold]] void raiseLuaUpdate(lua_State* L);

/// Opens an ASCII, UTF-8 or GBK path for reading. Null when that fails; `errno` then says why.
std::FILE* openLuaFile(const char* path);

}  // namespace quarn::detail

#define luai_initadditions(L) std::construct_at(&G(L)->added)
#define luai_userstateopen(L) quarn::detail::createLuaMutex(L)
#define luai_userstateclose(L) quarn::detail::destroyLuaMutex(L)

#define lua_lock(L) quarn::detail::lockLua(L)
#define lua_unlock(L) quarn::detail::unlockLua(L)
// Another thread's collection may move our stack meanwhile; Protect has the virtual machine find it again.
#define luai_threadyield(L) Protect(lua_unlock(L); lua_lock(L))

#define LUAI_THROW(L, handler) (lua_unlock(L), throw(handler))
#define LUAI_TRY(L, handler, action)                             \
    try {                                                        \
        action                                                   \
    } catch (...) {                                              \
        lua_lock(L);                                             \
        if ((handler)->status == LUA_OK) (handler)->status = -1; \
    }
#define luai_jmpbuf int

#define luai_checkupdate(L)                                                                        \
    if (G(L)->added.update.load(std::memory_order_relaxed) == quarn::detail::LuaUpdate::Requested) \
    quarn::detail::raiseLuaUpdate(L)
#define luai_endpcall(L) G(L)->added.update.store(quarn::detail::LuaUpdate::None, std::memory_order_release)

// The auxiliary library opens files in luaL_loadfilex alone. Text and binary mode are the same here.
#ifdef lauxlib_c
#define fopen(path, mode) quarn::detail::openLuaFile(path)
#define freopen(path, mode, stream) (std::fclose(stream), quarn::detail::openLuaFile(path))
#endif

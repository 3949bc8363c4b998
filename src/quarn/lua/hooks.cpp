#include "quarn/lua/hooks.h"

#include <new>

#include "platform/file.h"
#include "quarn/file/narrowpath.h"

// Last, because their macros have everyday names.
#include <ldebug.h>
#include <ldo.h>
#include <lstate.h>

namespace quarn::detail {
namespace {

std::mutex* mutexOf(lua_State* L) { return L && G(L) ? G(L)->added.pMutex.get() : nullptr; }

}  // namespace

void createLuaMutex(lua_State* L) {
    G(L)->added.pMutex.reset(new (std::nothrow) std::mutex);
    if (!mutexOf(L)) luaD_throw(L, LUA_ERRMEM);
}

void destroyLuaMutex(lua_State* L) {
    unlockLua(L);
    G(L)->added.pMutex.reset();
}

void lockLua(lua_State* L) {
    if (std::mutex* pMutex = mutexOf(L)) pMutex->lock();
}

void unlockLua(lua_State* L) {
    if (std::mutex* pMutex = mutexOf(L)) pMutex->unlock();
}

void raiseLuaUpdate(lua_State* L) {
    LuaUpdate expected = LuaUpdate::Requested;
    if (G(L)->added.update.compare_exchange_strong(expected, LuaUpdate::Raised)) luaG_runerror(L, "Script updated!");
}

std::FILE* openLuaFile(const char* path) { return platform::openStream(widePath(path), {.read = true}).release(); }

}  // namespace quarn::detail

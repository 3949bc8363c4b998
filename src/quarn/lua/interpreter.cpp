#include "quarn/lua/interpreter.h"

#include "quarn/lua/hooks.h"

// Last, because its macros have everyday names.
#include <lstate.h>

using quarn::detail::LuaUpdate;

void lua_requestupdate(lua_State* L) {
    if (L && G(L)) G(L)->added.update = LuaUpdate::Requested;
}

bool lua_isupdated(lua_State* L) { return L && G(L) && G(L)->added.update == LuaUpdate::Raised; }

bool lua_checkupdate(lua_State* L) {
    if (!L || !G(L) || G(L)->added.update != LuaUpdate::Requested) return false;
    lua_lock(L);
    quarn::detail::raiseLuaUpdate(L);
    lua_unlock(L);
    return false;
}

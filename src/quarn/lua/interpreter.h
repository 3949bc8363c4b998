// The Lua 5.3 interface, with a lock for each state and a request that stops a running script.
//
// Threads may share a state, each on a coroutine of its own. The lock is held for one `lua_` call, or while a script
// runs, and is released around host functions and hooks and where a script allocates. A `luaL_` function is a series
// of such calls, so threads that use `luaL_ref` on one table have to take turns. The functions that set and read a
// debug hook take no lock.
//
// The interpreter is C++: its errors run the destructors of host functions, and its names have C++ linkage.
// `luaL_loadfilex`, and with it `loadfile` and `dofile`, takes a path in ASCII, UTF-8 or GBK.
#pragma once

#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

/// Has the next jump, call or loop step of a script in this state raise the runtime error "Script updated!".
/// The request is dropped when any protected call ends first. Takes no lock: it is meant for another thread.
void lua_requestupdate(lua_State* L);

/// Whether that error has been raised and no protected call has ended since. Takes no lock.
bool lua_isupdated(lua_State* L);

/// For a host function that runs long: raises the error if it is requested, and else returns false.
bool lua_checkupdate(lua_State* L);

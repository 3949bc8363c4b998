// The interpreter's lapi.c, compiled so that every call is under the lock from start to end. Left to itself it reads
// the caller's stack without the lock, in some functions throughout and in others for their result, although another
// thread's collection may move that stack at any time.

#include <type_traits>

#include "quarn/lua/hooks.h"

namespace {

/// Releases the lock at the end of its scope. An error releases the lock itself, so nothing in that scope may raise.
class DeferredUnlock {
public:
    explicit DeferredUnlock(lua_State* L) : m_pState(L) {}
    DeferredUnlock(const DeferredUnlock&) = delete;
    DeferredUnlock& operator=(const DeferredUnlock&) = delete;
    ~DeferredUnlock() { quarn::detail::unlockLua(m_pState); }

private:
    lua_State* m_pState;
};

template <auto function, class... Args>
auto locked(lua_State* L, Args... args) {
    lua_lock(L);
    if constexpr (std::is_void_v<decltype(function(L, args...))>) {
        function(L, args...);
        lua_unlock(L);
    } else {
        const auto result = function(L, args...);
        lua_unlock(L);
        return result;
    }
}

}  // namespace

// Keeps the lock while the `return` that follows is evaluated.
#undef lua_unlock
#define lua_unlock(L) const DeferredUnlock deferredUnlock(L)

// The functions that take no lock get other names. A name in parentheses, as in lua.h and below, is not replaced.
#define lua_absindex(...) unlocked_absindex(__VA_ARGS__)
#define lua_gettop(...) unlocked_gettop(__VA_ARGS__)
#define lua_status(...) unlocked_status(__VA_ARGS__)
#define lua_type(...) unlocked_type(__VA_ARGS__)
#define lua_iscfunction(...) unlocked_iscfunction(__VA_ARGS__)
#define lua_isinteger(...) unlocked_isinteger(__VA_ARGS__)
#define lua_isnumber(...) unlocked_isnumber(__VA_ARGS__)
#define lua_isstring(...) unlocked_isstring(__VA_ARGS__)
#define lua_isuserdata(...) unlocked_isuserdata(__VA_ARGS__)
#define lua_toboolean(...) unlocked_toboolean(__VA_ARGS__)
#define lua_tocfunction(...) unlocked_tocfunction(__VA_ARGS__)
#define lua_tointegerx(...) unlocked_tointegerx(__VA_ARGS__)
#define lua_tolstring(...) unlocked_tolstring(__VA_ARGS__)
#define lua_tonumberx(...) unlocked_tonumberx(__VA_ARGS__)
#define lua_topointer(...) unlocked_topointer(__VA_ARGS__)
#define lua_tothread(...) unlocked_tothread(__VA_ARGS__)
#define lua_touserdata(...) unlocked_touserdata(__VA_ARGS__)
#define lua_rawequal(...) unlocked_rawequal(__VA_ARGS__)
#define lua_rawlen(...) unlocked_rawlen(__VA_ARGS__)
#define lua_stringtonumber(...) unlocked_stringtonumber(__VA_ARGS__)
#define lua_upvalueid(...) unlocked_upvalueid(__VA_ARGS__)
#define lua_upvaluejoin(...) unlocked_upvaluejoin(__VA_ARGS__)

#include <lapi.c>  // NOLINT(bugprone-suspicious-include)

// clang-format off
int (lua_absindex)(lua_State* L, int index) { return locked<unlocked_absindex>(L, index); }
int (lua_gettop)(lua_State* L) { return locked<unlocked_gettop>(L); }
int (lua_status)(lua_State* L) { return locked<unlocked_status>(L); }
int (lua_type)(lua_State* L, int index) { return locked<unlocked_type>(L, index); }
int (lua_iscfunction)(lua_State* L, int index) { return locked<unlocked_iscfunction>(L, index); }
int (lua_isinteger)(lua_State* L, int index) { return locked<unlocked_isinteger>(L, index); }
int (lua_isnumber)(lua_State* L, int index) { return locked<unlocked_isnumber>(L, index); }
int (lua_isstring)(lua_State* L, int index) { return locked<unlocked_isstring>(L, index); }
int (lua_isuserdata)(lua_State* L, int index) { return locked<unlocked_isuserdata>(L, index); }
int (lua_toboolean)(lua_State* L, int index) { return locked<unlocked_toboolean>(L, index); }
lua_CFunction (lua_tocfunction)(lua_State* L, int index) { return locked<unlocked_tocfunction>(L, index); }
lua_Integer (lua_tointegerx)(lua_State* L, int index, int* pIsNumber) {
    return locked<unlocked_tointegerx>(L, index, pIsNumber);
}
const char* (lua_tolstring)(lua_State* L, int index, size_t* pLength) {
    return locked<unlocked_tolstring>(L, index, pLength);
}
lua_Number (lua_tonumberx)(lua_State* L, int index, int* pIsNumber) {
    return locked<unlocked_tonumberx>(L, index, pIsNumber);
}
const void* (lua_topointer)(lua_State* L, int index) { return locked<unlocked_topointer>(L, index); }
lua_State* (lua_tothread)(lua_State* L, int index) { return locked<unlocked_tothread>(L, index); }
void* (lua_touserdata)(lua_State* L, int index) { return locked<unlocked_touserdata>(L, index); }
int (lua_rawequal)(lua_State* L, int first, int second) { return locked<unlocked_rawequal>(L, first, second); }
size_t (lua_rawlen)(lua_State* L, int index) { return locked<unlocked_rawlen>(L, index); }
size_t (lua_stringtonumber)(lua_State* L, const char* text) { return locked<unlocked_stringtonumber>(L, text); }
void* (lua_upvalueid)(lua_State* L, int index, int n) { return locked<unlocked_upvalueid>(L, index, n); }
void (lua_upvaluejoin)(lua_State* L, int to, int nTo, int from, int nFrom) {
    locked<unlocked_upvaluejoin>(L, to, nTo, from, nFrom);
}
// clang-format on

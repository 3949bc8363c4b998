#include "quarn/lua/luastrings.h"

#include <cctype>
#include <istream>
#include <memory>
#include <span>
#include <string_view>

#include "quarn/file/read.h"
#include "quarn/lua/interpreter.h"
#include "quarn/text/format.h"

// Last, because their macros have everyday names.
#include <lobject.h>
#include <lopcodes.h>
#include <lstate.h>

namespace quarn {
namespace {

std::string escaped(std::string_view text) {
    constexpr std::string_view kNamedBytes = "\a\b\t\n\v\f\r\"\\";
    constexpr std::string_view kNames = "abtnvfr\"\\";

    std::string result;
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (const std::size_t named = kNamedBytes.find(character); named != std::string_view::npos) {
            result += {'\\', kNames[named]};
        } else if (std::isprint(byte)) {
            result += character;
        } else {
            result += format("\\%03d", byte);
        }
    }
    return result;
}

/// The constant that `instruction` loads or stores in a global, or null.
const TValue* constantOf(const Proto& function, Instruction instruction) {
    const OpCode operation = GET_OPCODE(instruction);
    if (operation == OP_LOADK) return &function.k[GETARG_Bx(instruction)];
    if (operation == OP_SETTABUP && ISK(GETARG_C(instruction))) return &function.k[INDEXK(GETARG_C(instruction))];
    return nullptr;
}

void collectStrings(const Proto& function, std::list<std::string>& strings) {
    for (const Instruction instruction : std::span(function.code, function.sizecode)) {
        const TValue* pConstant = constantOf(function, instruction);
        if (pConstant && ttisstring(pConstant) && vslen(pConstant) > 0) {
            strings.push_back(escaped({svalue(pConstant), vslen(pConstant)}));
        }
    }
    for (const Proto* pNested : std::span(function.p, function.sizep)) collectStrings(*pNested, strings);
}

}  // namespace

int getLuaStrings(std::istream& input, std::list<std::string>& strings) {
    if (!input.good()) return -1;
    std::string text;
    for (char character = 0; input.get(character);) text += character;
    return input.bad() ? -1 : getLuaStrings(text, strings);
}

int getLuaStrings(const std::string& text, std::list<std::string>& strings) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> pState(luaL_newstate(), lua_close);
    if (!pState) return -2;
    if (luaL_loadstring(pState.get(), text.c_str()) != LUA_OK) return -3;
    strings.clear();
    collectStrings(*getproto(pState->top - 1), strings);
    return 0;
}

int getLuaStringsFromFile(const std::string& path, std::list<std::string>& strings) {
    std::string text;
    return readFile(path, text, 0) < 0 ? -1 : getLuaStrings(text, strings);
}

}  // namespace quarn

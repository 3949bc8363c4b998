// The string constants of a Lua chunk.
#pragma once

#include <iosfwd>
#include <list>
#include <string>

namespace quarn {

/// Compiles a chunk, which ends at its first zero byte, without running it. Lists each string that is not empty once
/// for every instruction that loads it or stores it in a global: those of a function, then those of the functions
/// inside it. They are escaped as between the double quotes of a Lua literal.
/// Returns 0, -1 the input cannot be read, -2 no memory for an interpreter, -3 the chunk does not compile.
/// A failure leaves `strings` alone.
int getLuaStrings(std::istream& input, std::list<std::string>& strings);
int getLuaStrings(const std::string& text, std::list<std::string>& strings);
int getLuaStringsFromFile(const std::string& path, std::list<std::string>& strings);

}  // namespace quarn

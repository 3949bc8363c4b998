// Every message of the system goes through here. Patterns are those of `format`, so "%ls" prints UTF-8 in any locale.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "quarn/text/format.h"

namespace quarn {

/// Writes `text` as it is, in one piece. False when the stream did not take all of it.
bool printText(std::FILE* stream, std::string_view text);

/// Prints to standard output.
template <class... Arguments>
void print(std::string_view pattern, const Arguments&... arguments) {
    printText(stdout, detail::formatList(pattern, {detail::FormatArgument(arguments)...}));
}

/// Prints to standard error.
template <class... Arguments>
void printError(std::string_view pattern, const Arguments&... arguments) {
    printText(stderr, detail::formatList(pattern, {detail::FormatArgument(arguments)...}));
}

/// Returns `result`; a negative one is first printed as the one argument of `pattern`.
int printIfFailed(int result, std::string_view pattern);

/// `bytes` in upper-case hex, 16 to a line behind their offset, followed by a line break.
std::string hexDump(std::string_view bytes);

/// Prints where the caller stands, the name and length of a buffer, and its `hexDump`.
/// `file` is the source's path under src/ without extension; `function` is the qualified name.
void printBufferTrace(const char* file, const char* function, const char* bufferName, std::string_view bytes,
                      int line = __builtin_LINE());

}  // namespace quarn

/*
 * Writes text to a stream in one call and builds hex dumps and traces on top of the type-aware
 * formatter.
 */
#include "quarn/text/print.h"

namespace quarn {

bool printText(std::FILE* stream, std::string_view text) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

int printIfFailed(int result, std::string_view pattern) {
    if (result < 0) print(pattern, result);
    return result;
}

std::string hexDump(std::string_view bytes) {
    std::string text;
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        if (offset % 16 == 0) text += format("%04xH: ", offset);
        // "hh" is needed: a `char` holding 0xFF may be promoted to an `int` of -1, which "%02X"
        // would print as FFFFFFFF.
        text += format("%02hhX ", bytes[offset]);
        if (offset % 8 == 7) text += offset % 16 == 15 ? '\n' : ' ';
    }
    return text + '\n';
}

void printBufferTrace(const char* file, const char* function, const char* bufferName, std::string_view bytes,
                      int line) {
    print("%s,line %d,%s(): %s(%d)=\n%s", file, line, function, bufferName, bytes.size(), hexDump(bytes));
}

}  // namespace quarn

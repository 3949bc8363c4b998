// The two forms in which the container tells a failure. The numbers are fixed: they identify the failure in a log.
#pragma once

#include "quarn/text/print.h"

namespace ktpf {

inline void tellFailure(const char* routine, int number) { quarn::print("err_%s_%d\r\n", routine, number); }

inline void tellFailure(const char* routine, const char* sourceFile, int number) {
    quarn::print("err_%s_%s_%d\r\n", routine, sourceFile, number);
}

}  // namespace ktpf

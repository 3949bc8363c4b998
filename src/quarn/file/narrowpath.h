// The adapters behind the overloads that take a narrow path. Not part of the public interface.
#pragma once

#include <string>

#include "quarn/handup.h"
#include "quarn/text/encoding.h"

namespace quarn::detail {

/// The wide form of a narrow path. One that does not convert becomes empty, and so names no file.
inline std::wstring widePath(const std::string& path) {
    std::wstring wide;
    toWstring(path, wide);
    return wide;
}

/// Calls `wideForm` with the converted path. Returns 0, -1 the path does not convert, or its failure minus 100.
template <class WideForm>
int withWidePath(const std::string& path, WideForm wideForm) {
    std::wstring wide;
    if (toWstring(path, wide) < 0) return -1;
    const int result = wideForm(wide);
    return result < 0 ? handUp(result) : 0;
}

}  // namespace quarn::detail

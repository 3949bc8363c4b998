#include "package/resolutioninfo.h"

#include "quarn/text/numbers.h"

namespace package {

void scanResolution(std::wstring_view text, int& width, int& height) {
    const auto first = quarn::scanInt(text);
    if (!first) return;
    width = *first;
    if (!text.starts_with(L'x')) return;
    text.remove_prefix(1);
    height = quarn::scanInt(text).value_or(height);
}

}  // namespace package

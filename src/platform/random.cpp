#include "platform/random.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

void fillRandom(void* buffer, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const long count = TEMP_FAILURE_RETRY(::getrandom(static_cast<char*>(buffer) + done, size - done, 0));
        if (count < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
        done += count;
    }
}

std::wstring randomHexDigits(std::size_t count) {
    std::wstring digits(count, L'\0');
    fillRandom(digits.data(), count * sizeof(wchar_t));
    for (wchar_t& digit : digits) digit = L"0123456789abcdef"[digit & 0xF];
    return digits;
}

}  // namespace platform

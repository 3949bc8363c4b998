// Preloaded into Mono, it makes the native library throw: when it copies a text of one of three lengths.
#include <cstdlib>
#include <new>
#include <stdexcept>

void* operator new(std::size_t size) {
    const std::size_t textLength = size / sizeof(wchar_t) - 1;
    if (textLength == 70001) throw std::bad_alloc();
    if (textLength == 70002) throw std::runtime_error("out of luck");
    if (textLength == 70003) throw 3;
    return std::malloc(size);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

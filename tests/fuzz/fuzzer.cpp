// The libFuzzer program. It takes --target=NAME beside libFuzzer's own options; seeds.py has seeds for each name.
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <span>

#include "fuzz/targets.h"
#include "quarn/text/format.h"
#include "quarn/text/print.h"

namespace {

struct Target {
    std::string name;
    void (*run)(const std::string& input);
};

const Target kTargets[] = {
    {"gzip", fuzz::gzip},
    {"zlib", fuzz::zlib},
    {"envelope", fuzz::envelope},
    {"text", fuzz::text},
    {"dns", fuzz::dns},
    {"url", fuzz::url},
    {"http-header", fuzz::httpHeader},
    {"http-reply", fuzz::httpReply},
    {"websocket-frame", fuzz::webSocketFrame},
    {"ppm", fuzz::ppm},
    {"jpeg", fuzz::jpeg},
    {"jpeg2000", fuzz::jpeg2000},
    {"picture", fuzz::picture},
};

const Target* chosen = nullptr;

}  // namespace

void fuzz::fail(const char* condition, const char* file, int line) {
    // Standard error is closed while fuzzing; the sanitizer has a copy of it.
    __sanitizer_report_error_summary(quarn::format("%s:%d: does not hold: %s", file, line, condition).c_str());
    std::abort();
}

// A few bytes may rightly describe a picture of a gigabyte. Here large blocks are refused, as on a machine that is
// short of memory, and `new` then throws where the sanitizer's own would end the process.
extern "C" [[gnu::visibility("default")]] const char* __asan_default_options() {
    return "max_allocation_size_mb=32:allocator_may_return_null=1:alloc_dealloc_mismatch=0";
}

// libmng loses a kilobyte over a faulty CLON chunk, which is no reason to refuse every file that has one.
extern "C" [[gnu::visibility("default")]] const char* __lsan_default_suppressions() {
    return "leak:mng_clone_imageobject";
}

void* operator new(std::size_t size) {
    if (void* block = std::malloc(size)) return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

extern "C" int LLVMFuzzerInitialize(int* count, char*** arguments) {
    for (const Target& target : kTargets) {
        for (const char* argument : std::span(*arguments, *count)) {
            if (argument == "--target=" + target.name) chosen = &target;
        }
    }
    if (chosen) return 0;
    quarn::printError("Choose one of:\n");
    for (const Target& target : kTargets) quarn::printError("    --target=%s\n", target.name);
    std::exit(EXIT_FAILURE);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chosen->run(std::string(data, data + size));
    return 0;
}

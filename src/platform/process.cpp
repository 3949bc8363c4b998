#include "platform/process.h"

#include <dlfcn.h>
#include <sys/auxv.h>
#include <sys/utsname.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/unicode.h"

namespace platform {

std::wstring modulePath(HINSTANCE module) {
    Dl_info info{};
    if (!::dladdr(module ? module : reinterpret_cast<HINSTANCE>(::getauxval(AT_PHDR)), &info)) return {};

    // The loader keeps the name that it was given, which may be relative to a folder that has long been left.
    std::istringstream mappings(readSystemFile("/proc/self/maps").value_or(""));
    for (std::string line; std::getline(mappings, line);) {
        if (std::strtoull(line.c_str(), nullptr, 16) != reinterpret_cast<std::uintptr_t>(info.dli_fbase)) continue;
        if (const std::size_t name = line.find('/'); name != line.npos) return fromNativePath(line.substr(name));
    }
    return {};
}

void shareSymbols(HINSTANCE module) {
    Dl_info info{};
    if (::dladdr(module, &info)) ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_GLOBAL);
}

std::optional<std::wstring> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional(fromUtf8(value)) : std::nullopt;
}

std::wstring temporaryFolder() {
    const std::wstring chosen = environmentVariable("TMPDIR").value_or(L"");
    return fullPath((chosen.empty() ? L"\\tmp" : chosen) + L'\\');
}

bool is32BitProcessOn64BitSystem() {
    utsname system{};
    return sizeof(void*) == 4 && ::uname(&system) == 0 && std::string_view(system.machine).ends_with("64");
}

}  // namespace platform

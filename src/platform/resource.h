// Resources are data linked into the main executable. Each is an ELF note, so that it is found at run time without
// a symbol or a linker option.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#define PLATFORM_RESOURCE_PREFIX "resource:"

/// At namespace scope in a source of the executable, links the bytes of `file` in as resource number `id` of `type`:
///     PLATFORM_RESOURCE("TEXT", 7, "licence.txt");
#define PLATFORM_RESOURCE(type, id, file) PLATFORM_RESOURCE_NOTE(PLATFORM_RESOURCE_PREFIX type, id, file)

// clang-format off
#define PLATFORM_RESOURCE_NOTE(name, id, file)          \
    asm(".pushsection .note.resource, \"a\", @note\n"   \
        ".balign 4\n"                                   \
        ".long 2f - 1f, 4f - 3f, " #id "\n"             \
        "1: .asciz \"" name "\"\n"                      \
        "2: .balign 4\n"                                \
        "3: .incbin \"" file "\"\n"                     \
        "4: .balign 4\n"                                \
        ".popsection")
// clang-format on

namespace platform {

/// The bytes of a resource, which are read-only and live as long as the process.
std::optional<std::span<const char>> findResource(std::wstring_view type, std::uint16_t id);

}  // namespace platform

#include "platform/resource.h"

#include <link.h>

#include <cstring>
#include <string>

#include "platform/unicode.h"

namespace platform {
namespace {

constexpr std::size_t padded(std::size_t size) { return (size + 3) / 4 * 4; }

dl_phdr_info mainExecutable() {
    dl_phdr_info first{};
    const auto keepAndStop = [](dl_phdr_info* module, std::size_t, void* kept) {
        *static_cast<dl_phdr_info*>(kept) = *module;
        return 1;
    };
    ::dl_iterate_phdr(keepAndStop, &first);
    return first;
}

std::optional<std::span<const char>> findNote(std::span<const char> notes, std::string_view name, std::uint16_t id) {
    for (ElfW(Nhdr) note; notes.size() >= sizeof note;) {
        std::memcpy(&note, notes.data(), sizeof note);
        const std::size_t data = sizeof note + padded(note.n_namesz);
        const std::size_t end = data + padded(note.n_descsz);
        if (end > notes.size()) break;
        if (note.n_type == id && std::string_view(notes.data() + sizeof note, note.n_namesz) == name) {
            return notes.subspan(data, note.n_descsz);
        }
        notes = notes.subspan(end);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::span<const char>> findResource(std::wstring_view type, std::uint16_t id) {
    const std::string name = PLATFORM_RESOURCE_PREFIX + toUtf8(type) + '\0';
    const dl_phdr_info program = mainExecutable();
    for (const auto& segment : std::span(program.dlpi_phdr, program.dlpi_phnum)) {
        if (segment.p_type != PT_NOTE || segment.p_align != 4) continue;
        const auto* notes = reinterpret_cast<const char*>(program.dlpi_addr + segment.p_vaddr);
        if (const auto found = findNote({notes, segment.p_memsz}, name, id)) return found;
    }
    return std::nullopt;
}

}  // namespace platform

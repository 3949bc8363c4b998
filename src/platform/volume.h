// Drives are the mounted file systems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Callers see these numbers.
enum class VolumeKind { Unknown, Invalid, Removable, Local, Network, Optical, Memory };

/// What cannot be read stays empty or 0.
struct Volume {
    std::wstring root;  ///< The mount point, with a separator at its end.
    VolumeKind kind = VolumeKind::Unknown;
    std::string label;
    std::string fileSystem;
    std::uint32_t serialNumber = 0;
    std::uint32_t maxNameLength = 0;
    std::uint32_t flags = 0;  ///< The mount flags of `statvfs`.
    std::int64_t totalBytes = 0;
    std::int64_t freeBytes = 0;
};

std::optional<std::vector<Volume>> listVolumes();

/// The number of the device that holds `path`, or would hold it if it were made.
std::optional<std::uint64_t> deviceOf(std::wstring_view path);

}  // namespace platform

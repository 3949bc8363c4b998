#include "platform/volume.h"

#include <mntent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <utility>

#include "platform/file.h"
#include "platform/path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::pair<std::string_view, VolumeKind> kKindOfFileSystem[] = {
    {"nfs", VolumeKind::Network},   {"nfs4", VolumeKind::Network},       {"cifs", VolumeKind::Network},
    {"smb3", VolumeKind::Network},  {"ceph", VolumeKind::Network},       {"9p", VolumeKind::Network},
    {"udf", VolumeKind::Optical},   {"fuse.sshfs", VolumeKind::Network}, {"iso9660", VolumeKind::Optical},
    {"tmpfs", VolumeKind::Memory},  {"ramfs", VolumeKind::Memory},       {"devtmpfs", VolumeKind::Memory},
    {"overlay", VolumeKind::Local}, {"zfs", VolumeKind::Local},          {"virtiofs", VolumeKind::Local},
};

bool isRemovable(const char* device) {
    struct stat status;
    if (::stat(device, &status) != 0) return false;
    const std::string folder =
        "/sys/dev/block/" + std::to_string(major(status.st_rdev)) + ':' + std::to_string(minor(status.st_rdev));
    // A partition lies in the folder of its disk.
    return readSystemFile(folder + "/removable") == "1\n" || readSystemFile(folder + "/../removable") == "1\n";
}

VolumeKind kindOf(const mntent& mount) {
    for (const auto& [name, kind] : kKindOfFileSystem) {
        if (name == mount.mnt_type) return kind;
    }
    if (!std::string_view(mount.mnt_fsname).starts_with("/dev/")) return VolumeKind::Unknown;
    return isRemovable(mount.mnt_fsname) ? VolumeKind::Removable : VolumeKind::Local;
}

/// The links under /dev/disk write a byte such as the blank as "\x20".
std::string unescaped(std::string name) {
    for (std::size_t at = 0; (at = name.find("\\x", at)) != name.npos; ++at) {
        name.replace(at, 4, 1, static_cast<char>(std::strtol(name.substr(at + 2, 2).c_str(), nullptr, 16)));
    }
    return name;
}

std::string labelOf(const char* device) {
    std::error_code error;
    const fs::path node = fs::canonical(device, error);
    if (error) return {};
    for (fs::directory_iterator link("/dev/disk/by-label", error), end; link != end; link.increment(error)) {
        if (fs::canonical(link->path(), error) == node) return unescaped(link->path().filename());
    }
    return {};
}

Volume describe(const mntent& mount) {
    Volume volume;
    volume.root = fromNativePath((fs::path(mount.mnt_dir) / "").native());
    volume.kind = kindOf(mount);
    struct statvfs status;
    if (::statvfs(mount.mnt_dir, &status) != 0) return volume;
    volume.label = labelOf(mount.mnt_fsname);
    volume.fileSystem = mount.mnt_type;
    volume.serialNumber = static_cast<std::uint32_t>(status.f_fsid);
    volume.maxNameLength = static_cast<std::uint32_t>(status.f_namemax);
    volume.flags = static_cast<std::uint32_t>(status.f_flag);
    volume.totalBytes = static_cast<std::int64_t>(status.f_blocks * status.f_frsize);
    volume.freeBytes = static_cast<std::int64_t>(status.f_bfree * status.f_frsize);
    return volume;
}

}  // namespace

std::optional<std::vector<Volume>> listVolumes() {
    const Stream table = openStream(L"/proc/self/mounts", {.read = true});
    if (!table) return std::nullopt;
    std::vector<Volume> volumes;
    std::vector<char> line(64 * 1024);
    for (mntent mount; ::getmntent_r(table.get(), &mount, line.data(), static_cast<int>(line.size()));) {
        volumes.push_back(describe(mount));
    }
    return volumes;
}

std::optional<std::uint64_t> deviceOf(std::wstring_view path) {
    for (fs::path level = nativePath(fullPath(path));; level = level.parent_path()) {
        if (struct stat status; ::stat(level.c_str(), &status) == 0) return status.st_dev;
        if (!level.has_relative_path()) return std::nullopt;
    }
}

}  // namespace platform

// What other local users meet. Only root may take their parts.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace support {

struct User {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups = {};
};

/// Numbers that no one on a machine uses. `kFirstUser` is in `kSharedGroup` too, `kSecondUser` is not.
inline constexpr gid_t kSharedGroup = 40003;
inline const User kFirstUser{40001, 40001, {kSharedGroup}};
inline const User kSecondUser{40002, 40002};

/// "uid:gid" of `user`, as chown takes it.
std::string ownerAndGroup(const User& user);

/// Whether this process may take other users' parts. A test that needs them begins with:
///
///     if (!support::mayActAsOthers()) return;
///
/// Where it may not, the test is skipped, or fails when the environment has CI=true.
[[nodiscard]] bool mayActAsOthers();

/// What `call` returns, run in a child process as `user`; an assertion in `call` is not seen. Fails the test when
/// the child cannot become `user`.
int resultAs(const User& user, const std::function<int()>& call);

/// Whether `user` can open `path` with `flags`, a link at its end not followed.
bool opensAs(const User& user, const std::filesystem::path& path, int flags);

}  // namespace support

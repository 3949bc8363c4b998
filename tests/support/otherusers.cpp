/*
 * Runs a call in a forked child that has taken another user's identity, and brings its int result
 * back through a pipe. INT_MIN stands for a child that could not be made, could not become the
 * user or died early, so a call should not return it itself.
 */
#include "support/otherusers.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include "support/support.h"

namespace support {
namespace {

// The user id changes last: once it is no longer root's, the process may not set its groups.
bool become(const User& user) {
    return setgroups(user.groups.size(), user.groups.data()) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
           setresuid(user.uid, user.uid, user.uid) == 0;
}

/// `call`'s result, or INT_MIN when the child cannot become `user`.
int runAs(const User& user, const std::function<int()>& call) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return INT_MIN;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        const int result = become(user) ? call() : INT_MIN;
        // `_exit` keeps the child from running the exit handlers and flushing the output buffers
        // it copied from the test.
        _exit(write(channel[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    // With this end still open here, the read below would wait for ever on a child that died
    // before it wrote.
    close(channel[1]);
    int result = INT_MIN;
    if (child < 0 || read(channel[0], &result, sizeof result) != sizeof result) result = INT_MIN;
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return result;
}

}  // namespace

std::string ownerAndGroup(const User& user) { return std::to_string(user.uid) + ":" + std::to_string(user.gid); }

bool mayActAsOthers() {
    if (runAs(kFirstUser, [] { return 0; }) == 0) return true;
    skipOrFail("this process may not take other users' parts");
    return false;
}

int resultAs(const User& user, const std::function<int()>& call) {
    const int result = runAs(user, call);
    EXPECT_NE(result, INT_MIN) << "cannot run as user " << user.uid;
    return result;
}

bool opensAs(const User& user, const std::filesystem::path& path, int flags) {
    return resultAs(user, [&] {
               const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
               if (fd >= 0) close(fd);
               // Becomes 1 or 0, so a failed open and INT_MIN both compare unequal to 1 and give
               // false.
               return fd >= 0;
           }) == 1;
}

}  // namespace support

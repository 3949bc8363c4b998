// Name lookups for tests that run `inOwnNamespaces`, and for no others.
#pragma once

#include <string>

#include "support/peerprocess.h"
#include "support/support.h"

namespace support {

/// Lays a new file of the current folder over the one of that name in /etc.
inline void replaceSystemFile(const std::string& name, const std::string& content) {
    put(name, content);
    outputOf("mount --bind " + name + " /etc/" + name);
}

/// A real server on port 53 of `address`, which knows only `records`.
struct Dnsmasq : PeerProcess {
    Dnsmasq(const std::string& address, const std::string& records)
        : PeerProcess({"/bin/sh", "-c",
                       "echo 53; exec /usr/sbin/dnsmasq --no-daemon --log-facility=- --conf-file=/dev/null --no-hosts "
                       "--no-resolv --bind-interfaces --listen-address=" +
                           address + " " + records + " 2>&1"}) {
        // It says so once it listens.
        EXPECT_THAT(readLine(), testing::HasSubstr("started"));
    }
};

}  // namespace support

#pragma once

namespace support {

/// Gives the current test a network and a mount namespace of its own, in which it is root, may mount what it likes
/// and has loopback as its only interface. Such a test begins with:
///
///     if (!support::inOwnNamespaces()) return;
///
/// The call runs the test once more in a process inside the namespaces, and is true only there; here it takes over
/// that run's verdict. Where namespaces are not allowed the test is skipped, or fails when the environment has CI=true.
[[nodiscard]] bool inOwnNamespaces();

}  // namespace support

// What the machine knows about its networks. In an address that is a number, the most significant octet is the first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Adapter {
    std::string name;
    std::uint32_t address = 0;  ///< Its first.
};

/// The interfaces that have an IPv4 address, without loopback, in the system's order.
std::optional<std::vector<Adapter>> listAdapters();

/// The name of every interface, loopback and those without an address too.
std::optional<std::vector<std::string>> listInterfaceNames();

struct Route {
    std::string interfaceName;
    std::uint32_t destination = 0;
    std::uint32_t gateway = 0;
    bool viaGateway = false;
    std::uint32_t metric = 0;
};

/// The IPv4 routes, in the system's order.
std::optional<std::vector<Route>> listRoutes();

/// What the `nameserver` lines of the resolver's configuration name, in their order and of every family.
std::optional<std::vector<std::string>> listNameServers();

struct HostLookup {
    std::optional<std::string> error;      ///< The resolver's message when the lookup failed.
    std::vector<std::string> addresses;    ///< In the resolver's order, with its repetitions.
    std::vector<std::string> unprintable;  ///< Its message for each result that has no numeric text.
};

HostLookup lookUpHost(const std::string& host);

}  // namespace platform

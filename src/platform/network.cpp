#include "platform/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <net/route.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <locale>
#include <memory>
#include <sstream>

#include "platform/file.h"

namespace platform {
namespace {

/// What `parse` makes of each line of a system file; it gives nothing for a line to pass over.
template <class Item>
std::optional<std::vector<Item>> parseLines(const std::string& file, std::optional<Item> (*parse)(std::istream&)) {
    const std::optional<std::string> text = readSystemFile(file);
    if (!text) return std::nullopt;
    std::vector<Item> items;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        if (std::optional<Item> item = parse(fields)) items.push_back(std::move(*item));
    }
    return items;
}

std::optional<std::string> parseInterfaceName(std::istream& fields) {
    std::string name;
    // The heading has no colon.
    if (!std::getline(fields >> std::ws, name, ':') || fields.eof()) return std::nullopt;
    return name;
}

std::optional<Route> parseRoute(std::istream& fields) {
    Route route;
    unsigned flags = 0;
    std::string references, uses;
    fields >> route.interfaceName >> std::hex >> route.destination >> route.gateway >> flags >> references >> uses >>
        std::dec >> route.metric;
    if (!fields) return std::nullopt;
    route.destination = ntohl(route.destination);
    route.gateway = ntohl(route.gateway);
    route.viaGateway = flags & RTF_GATEWAY;
    return route;
}

std::optional<std::string> parseNameServer(std::istream& fields) {
    std::string keyword, server;
    if (!(fields >> keyword >> server) || keyword != "nameserver") return std::nullopt;
    return server.substr(0, server.find_first_of("#;"));
}

}  // namespace

std::optional<std::vector<Adapter>> listAdapters() {
    ifaddrs* first = nullptr;
    if (::getifaddrs(&first) < 0) return std::nullopt;
    const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(first, ::freeifaddrs);

    std::vector<Adapter> adapters;
    for (const ifaddrs* entry = first; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        // A further address may carry a label such as "eth0:1".
        const std::string label = entry->ifa_name;
        const std::string name = label.substr(0, label.find(':'));
        if (std::ranges::find(adapters, name, &Adapter::name) != adapters.end()) continue;
        adapters.push_back({name, ntohl(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr)});
    }
    return adapters;
}

std::optional<std::vector<std::string>> listInterfaceNames() { return parseLines("/proc/net/dev", parseInterfaceName); }

std::optional<std::vector<Route>> listRoutes() { return parseLines("/proc/net/route", parseRoute); }

std::optional<std::vector<std::string>> listNameServers() { return parseLines("/etc/resolv.conf", parseNameServer); }

HostLookup lookUpHost(const std::string& host) {
    HostLookup lookup;
    addrinfo* first = nullptr;
    if (const int error = ::getaddrinfo(host.c_str(), nullptr, nullptr, &first)) {
        lookup.error = ::gai_strerror(error);
        return lookup;
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(first, ::freeaddrinfo);

    for (const addrinfo* entry = first; entry; entry = entry->ai_next) {
        char text[1024];
        const int error =
            ::getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
        if (error) {
            lookup.unprintable.emplace_back(::gai_strerror(error));
        } else {
            lookup.addresses.emplace_back(text);
        }
    }
    return lookup;
}

}  // namespace platform

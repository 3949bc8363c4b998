// The machine's network adapters, interfaces and gateways.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quarn {

/// The description of each adapter, which is its interface name, under its first IPv4 address. Loopback is no adapter.
/// Returns the number of entries, -2 there is no adapter, -3 they cannot be listed.
int getAdapters(std::map<std::string, std::string>& mapAdapters);
/// Those whose address begins with "192.168.", "172." or "10." and whose description holds neither "vmware" nor, with
/// `bSkipWireless`, "wireless", in any case. Returns 0, or -1 when `getAdapters` fails.
int getPrivateAdapters(std::map<std::string, std::string>& mapAdapters, bool bSkipWireless);

/// Adds the name of every interface. Returns 0, or -1 when they cannot be listed.
int listInterfaces(std::set<std::string>& setNames);
/// The first wired interface in name order, else the first wireless one, else the first of all.
/// Returns 0, or -1 when there is none.
int pickInterface(std::string& sName);

struct tagGATEWAY_ROUTE_T {
    std::int32_t nMetric = 0;
    std::string sGateway;
    std::string sInterface;
};

/// Lists and prints the routes through a gateway, lowest metric first. Returns 0, or -2 when they cannot be read.
int readGatewayRoutes(std::vector<tagGATEWAY_ROUTE_T>& vecRoutes);
/// The interface of each of those routes. Returns 0 or -102.
int listGatewayInterfaces(std::vector<std::string>& vecNames);

}  // namespace quarn

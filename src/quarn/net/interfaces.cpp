#include "quarn/net/interfaces.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/network.h"
#include "quarn/handup.h"
#include "quarn/text/address.h"
#include "quarn/text/print.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

std::string dotted(std::uint32_t address) {
    std::string text;
    uintToIpv4(address, text);
    return text;
}

bool startsWithAny(const std::string& text, std::initializer_list<std::string_view> prefixes) {
    return std::ranges::any_of(prefixes, [&](std::string_view prefix) { return text.starts_with(prefix); });
}

/// The lower, the better.
int preference(const std::string& name) {
    if (startsWithAny(name, {"eth", "enp"})) return 0;
    return startsWithAny(name, {"wlan", "wlp"}) ? 1 : 2;
}

}  // namespace

int getAdapters(std::map<std::string, std::string>& mapAdapters) {
    const auto adapters = platform::listAdapters();
    if (!adapters) return -3;
    if (adapters->empty()) return -2;
    mapAdapters.clear();
    for (const platform::Adapter& adapter : *adapters) mapAdapters.emplace(dotted(adapter.address), adapter.name);
    return static_cast<int>(mapAdapters.size());
}

int getPrivateAdapters(std::map<std::string, std::string>& mapAdapters, bool bSkipWireless) {
    std::map<std::string, std::string> all;
    if (getAdapters(all) < 0) return -1;
    mapAdapters.clear();
    for (const auto& [address, description] : all) {
        const std::string lowered = toLower(description);
        if (!startsWithAny(address, {"192.168.", "172.", "10."}) || lowered.find("vmware") != lowered.npos) continue;
        if (bSkipWireless && lowered.find("wireless") != lowered.npos) continue;
        mapAdapters.emplace(address, description);
    }
    return 0;
}

int listInterfaces(std::set<std::string>& setNames) {
    const auto names = platform::listInterfaceNames();
    if (!names) return -1;
    setNames.insert(names->begin(), names->end());
    return 0;
}

int pickInterface(std::string& sName) {
    std::set<std::string> names;
    if (listInterfaces(names) < 0 || names.empty()) return -1;
    sName = *std::ranges::min_element(names, {}, preference);
    return 0;
}

int readGatewayRoutes(std::vector<tagGATEWAY_ROUTE_T>& vecRoutes) {
    const auto routes = platform::listRoutes();
    if (!routes) return -2;
    vecRoutes.clear();
    for (const platform::Route& route : *routes) {
        if (route.gateway == 0 || (route.destination != 0 && !route.viaGateway)) continue;
        const auto metric = static_cast<std::int32_t>(std::min<std::uint32_t>(route.metric, INT32_MAX));
        vecRoutes.push_back({metric, dotted(route.gateway), route.interfaceName});
    }
    std::ranges::stable_sort(vecRoutes, {}, &tagGATEWAY_ROUTE_T::nMetric);
    for (const auto& route : vecRoutes) print("[%s] %s(%d)\n", route.sInterface, route.sGateway, route.nMetric);
    return 0;
}

int listGatewayInterfaces(std::vector<std::string>& vecNames) {
    std::vector<tagGATEWAY_ROUTE_T> routes;
    if (const int result = readGatewayRoutes(routes); result < 0) return detail::handUp(result);
    vecNames.clear();
    for (const auto& route : routes) vecNames.push_back(route.sInterface);
    return 0;
}

}  // namespace quarn

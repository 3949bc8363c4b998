#include "quarn/net/dns.h"

#include <algorithm>
#include <set>

#include "platform/network.h"
#include "quarn/net/datagram.h"
#include "quarn/net/dnsmessage.h"
#include "quarn/net/endpoint.h"
#include "quarn/text/address.h"
#include "quarn/text/numbers.h"
#include "quarn/text/print.h"
#include "quarn/text/split.h"
#include "quarn/text/strings.h"

namespace quarn {
namespace {

using platform::Deadline;
using platform::Endpoint;

constexpr int kDnsPort = 53;
constexpr int kDefaultTimeoutMs = 3000;
constexpr std::uint16_t kResponseFlag = 0x8000;
constexpr int kIpv4Parts = 4;
constexpr int kOctetBits = 8;

/// A part of a numeric address as C reads a number: hexadecimal behind "0x" or "0X", octal behind "0", else decimal.
/// Nothing unless the whole part is digits of its base; a value beyond 32 bits comes out as 2^32.
std::optional<std::uint64_t> readAddressPart(std::string_view part) {
    int base = 10;
    if (part.size() > 1 && part.front() == '0') {
        part.remove_prefix(1);
        base = 8;
        if (part.front() == 'x' || part.front() == 'X') {
            part.remove_prefix(1);
            base = 16;
        }
    }
    if (part.empty()) return std::nullopt;
    constexpr std::uint64_t kBeyond = std::uint64_t{1} << 32;
    std::uint64_t value = 0;
    for (const char unit : part) {
        const int digit = hexDigitValue(unit);
        if (digit < 0 || digit >= base) return std::nullopt;
        value = std::min(value * base + digit, kBeyond);
    }
    return value;
}

/// Whether the system's resolver reads the text, up to its first zero byte, as an IPv4 address: one to four parts
/// joined by points, each an octet but the last, which fills the octets that are left.
bool isNumericIpv4(const std::string& sHost) {
    std::vector<std::string> parts;
    const int count = splitString(sHost.substr(0, sHost.find('\0')), ".", &parts);
    if (count > kIpv4Parts) return false;
    for (int at = 0; at < count; ++at) {
        const int bits = at + 1 < count ? kOctetBits : kOctetBits * (kIpv4Parts - at);
        const std::optional<std::uint64_t> value = readAddressPart(parts[at]);
        if (!value || *value >> bits) return false;
    }
    return true;
}

/// Returns where the query went, or nothing when it was not sent.
std::optional<Endpoint> sendQuery(int nSocket, const std::string& sQuery, const std::string& sServer,
                                  Deadline deadline) {
    const platform::WaitResult wait = platform::waitWritable(nSocket, deadline);
    if (wait != platform::WaitResult::Ready) {
        print("dnsDetech select write error %d\n", wait == platform::WaitResult::Failed ? -1 : 0);
        return std::nullopt;
    }
    const std::optional<Endpoint> server = detail::inetEndpoint(sServer, kDnsPort);
    if (server && platform::sendDatagram(nSocket, sQuery, *server)) return server;
    print("dnsDetech send data error %d\n", -1);
    return std::nullopt;
}

/// Whether a message is the reply to the query: a response with its ID and its one question. Anyone may send to the
/// query's port, and a message that answers another question may still name the host.
bool repliesTo(const std::string& sMessage, const std::string& sQuery) {
    if (sMessage.size() < sQuery.size()) return false;
    tagDNS_HEADER_T asked, header;
    const int questionAt = decodeDnsHeader(sQuery.data(), static_cast<int>(sQuery.size()), asked);
    decodeDnsHeader(sMessage.data(), static_cast<int>(sMessage.size()), header);
    // No letter stands among the query's label lengths, type and class: the name is compared without case, the rest
    // exactly.
    const auto question = [&](const std::string& sBytes) {
        return toLower(sBytes.substr(questionAt, sQuery.size() - questionAt));
    };
    return header.nId == asked.nId && (header.nFlags & kResponseFlag) != 0 && header.nQuestions == 1 &&
           question(sMessage) == question(sQuery);
}

std::set<std::string> collectAddresses(int nSocket, const std::string& sName, const std::string& sQuery,
                                       const std::vector<Endpoint>& queried, bool bWaitAll, Deadline deadline) {
    std::set<std::string> collected;
    std::vector<Endpoint> awaited = queried;
    while (const auto datagram = detail::awaitDatagram(nSocket, deadline)) {
        if (std::ranges::count(queried, datagram->sender) == 0 || !repliesTo(datagram->bytes, sQuery)) continue;
        std::vector<std::string> addresses;
        if (decodeDnsResponse(sName, datagram->bytes, addresses) < 0) continue;
        collected.insert(addresses.begin(), addresses.end());
        std::erase(awaited, datagram->sender);
        if (!bWaitAll || awaited.empty()) break;
    }
    return collected;
}

}  // namespace

int udpDns(const std::string& sHost, int nTimeout, std::vector<std::string>& vecAddresses,
           std::vector<std::string>& vecReserved, const std::vector<std::string>& vecExtraServers, bool bWaitAll) {
    const Deadline deadline = Deadline::in(nTimeout > 0 ? nTimeout : kDefaultTimeoutMs);
    if (sHost.empty()) return -1;
    std::vector<std::string> servers;
    getDnsServers(servers);
    std::erase(servers, "");
    servers.insert(servers.end(), vecExtraServers.begin(), vecExtraServers.end());

    std::string query;
    if (buildDnsQuery(sHost, query) < 0) return -3;
    const platform::Descriptor socket = detail::openRequestSocket();
    if (!socket) return -4;

    std::vector<Endpoint> queried;
    for (const std::string& server : servers) {
        if (deadline.hasPassed()) return -4;
        if (const auto endpoint = sendQuery(socket.get(), query, server, deadline)) queried.push_back(*endpoint);
    }

    // Answers name their owner without the final dot.
    const std::string name = sHost.ends_with('.') ? sHost.substr(0, sHost.size() - 1) : sHost;
    const std::set<std::string> addresses = collectAddresses(socket.get(), name, query, queried, bWaitAll, deadline);
    if (addresses.empty()) return -5;
    vecReserved.clear();
    vecAddresses.assign(addresses.begin(), addresses.end());
    return 0;
}

int getDnsServers(std::vector<std::string>& vecServers) {
    auto servers = platform::listNameServers();
    if (!servers) return -3;
    std::erase_if(*servers, [](const std::string& server) { return !isIPv4(server); });
    if (servers->empty()) servers->emplace_back();
    vecServers.insert(vecServers.end(), servers->begin(), servers->end());
    return 0;
}

int lookupHost(const std::string& sHost, std::vector<std::string>& vecAddresses) {
    if (sHost.empty()) return -1;
    // The system's resolver reads a part with a leading zero as octal, and would name another address than the one
    // that the connect functions reach.
    if (unsigned address = 0; isIPv4(sHost) && ipv4ToUint(sHost, &address) == 0) {
        vecAddresses.assign(1, {});
        uintToIpv4(address, vecAddresses.front());
        return 1;
    }
    // Octal, hexadecimal or fewer parts: the connect functions refuse the address.
    if (isNumericIpv4(sHost)) return -2;
    const platform::HostLookup lookup = platform::lookUpHost(sHost);
    if (lookup.error) {
        print("getaddrinfo: %s\n", *lookup.error);
        return -2;
    }
    for (const std::string& message : lookup.unprintable) print("getnameinfo: %s\n", message);
    vecAddresses.clear();
    for (const std::string& address : lookup.addresses) {
        if (std::ranges::count(vecAddresses, address) == 0) vecAddresses.push_back(address);
    }
    return static_cast<int>(vecAddresses.size());
}

}  // namespace quarn

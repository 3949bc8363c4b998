// Host names and the servers that resolve them.
#pragma once

#include <string>
#include <vector>

namespace quarn {

/// Asks all of the machine's DNS servers and `vecExtraServers` at once for the IPv4 addresses of a host; no hosts file
/// is read. Only a reply counts that comes from a server asked and carries the query's ID and question; any other
/// datagram is passed over. The first answer with addresses ends the wait; with `bWaitAll`, only one from every server
/// does, or the time-out (3000 ms when below 1). The addresses come once each, in text order; `vecReserved` is emptied.
/// Returns 0, -1 an empty host, -3 a name that is too long, -4 no socket or no time to send, -5 no address in time.
int udpDns(const std::string& sHost, int nTimeout, std::vector<std::string>& vecAddresses,
           std::vector<std::string>& vecReserved, const std::vector<std::string>& vecExtraServers, bool bWaitAll);

/// Appends the IPv4 name servers of the resolver's configuration, or one empty text when it has none.
/// Returns 0, or -3 when it cannot be read.
int getDnsServers(std::vector<std::string>& vecServers);

/// Asks the system's own resolver, for addresses of every family. A dotted IPv4 address is its own answer, read as
/// `ipv4ToUint` reads it; any other text that the resolver would read as an IPv4 address (octal or hexadecimal parts,
/// fewer than four, a zero byte after it) is refused unasked, as the connect functions refuse it.
/// Returns their number, -1 an empty host, -2 the lookup fails or the host is such an address.
int lookupHost(const std::string& sHost, std::vector<std::string>& vecAddresses);

}  // namespace quarn

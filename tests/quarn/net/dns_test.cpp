// Every test here has a network of its own, so no query can leave the machine.
#include "quarn/net/dns.h"

#include <netdb.h>

#include <atomic>

#include "quarn/net/fixtures.h"
#include "support/dnsmasq.h"
#include "support/namespaces.h"

namespace net_test {
namespace {

using namespace quarn;
using support::Dnsmasq;
using support::replaceSystemFile;
using testing::ElementsAre;
using Texts = std::vector<std::string>;

class Dns : public LeakChecked {
protected:
    int resolve(const std::string& host, int timeout, const Texts& extraServers = {}, bool waitAll = false) {
        return udpDns(host, timeout, addresses, reserved, extraServers, waitAll);
    }

    Texts addresses = {"old"};
    Texts reserved = {"old"};
};

TEST_F(Dns, ResolvesThroughTheMachinesServer) {
    if (!support::inOwnNamespaces()) return;
    // Octal would make it 127.0.0.43.
    replaceSystemFile("resolv.conf", "nameserver 127.0.0.053\n");
    const Dnsmasq server("127.0.0.53",
                         "--host-record=panel.test,10.0.0.9 --host-record=panel.test,10.0.0.10 "
                         "--cname=www.test,panel.test --cname=far.test,www.test");
    for (const char* host : {"panel.test", "panel.test.", "PANEL.test", "far.test"}) {
        EXPECT_EQ(resolve(host, kPatience), 0) << host;
        EXPECT_THAT(addresses, ElementsAre("10.0.0.10", "10.0.0.9")) << host;
    }
    EXPECT_THAT(reserved, testing::IsEmpty());
    EXPECT_EQ(resolve("", kPatience), -1);
    EXPECT_EQ(resolve(std::string(64, 'a'), kPatience), -3);
    EXPECT_EQ(resolve("unknown.test", 1000), -5);
}

TEST_F(Dns, WaitsForAllServersOnlyWhenAsked) {
    if (!support::inOwnNamespaces()) return;
    replaceSystemFile("resolv.conf", "nameserver 127.0.0.1\n");
    const Dnsmasq first("127.0.0.1", "--host-record=a.test,10.0.0.1 --host-record=a.test,10.0.0.3");
    const Dnsmasq second("127.0.0.2", "--host-record=a.test,10.0.0.2 --host-record=a.test,10.0.0.3");
    const UdpPeer silent("127.0.0.3", 53);

    // Neither a server named twice nor one that cannot be reached is waited for.
    const std::string printed = support::printedBy([&] {
        EXPECT_EQ(resolve("a.test", INT_MAX, {"127.0.0.2", "127.0.0.1", "192.0.2.1"}, true), 0);
    });
    EXPECT_EQ(printed, "dnsDetech send data error -1\n");
    EXPECT_THAT(addresses, ElementsAre("10.0.0.1", "10.0.0.2", "10.0.0.3"));

    EXPECT_EQ(resolve("a.test", INT_MAX, {"127.0.0.3"}), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resolve("a.test", 0, {"127.0.0.3"}, true), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_THAT(addresses, ElementsAre("10.0.0.1", "10.0.0.3"));
}

TEST_F(Dns, OnlyASoundAnswerOfAQueriedServerCounts) {
    if (!support::inOwnNamespaces()) return;
    replaceSystemFile("resolv.conf", "");
    UdpPeer server(kLocal, 53);
    const std::jthread script([&] {
        const std::string query = server.receive();
        // Each gives a.test the address 10.0.0.n: only its header or its question can tell it from a reply.
        const auto message = [&](const char* flags, const char* question, char lastOctet) {
            return query.substr(0, 2) +
                   support::fromHex(std::string(flags) + "0001000100000000" + question +
                                    "01610474657374000001000100000e1000040a0000") +
                   lastOctet;
        };
        const char* asked = "016104746573740000010001";
        const auto answer = [&](char lastOctet) { return message("8180", asked, lastOctet); };
        std::string otherId = answer(3);
        otherId[1] ^= 1;
        UdpPeer("127.0.0.2", 53).send(server.sender, answer(1));
        UdpPeer(kLocal, 54).send(server.sender, answer(2));
        const std::string strangers[] = {
            otherId,
            query,
            answer(4).substr(0, query.size() + 5),
            message("0180", asked, 6),                       // no reply
            message("8180", "016204746573740000010001", 7),  // to another name
            message("8180", "0161047465737400001c0001", 8),  // of another type
            message("8180", "016104746573740000010003", 9),  // of another class
        };
        for (const std::string& bytes : strangers) server.send(server.sender, bytes);
        // The name of the question, too, is compared without case.
        server.send(server.sender, message("8180", "014104544553540000010001", 5));
    });
    EXPECT_EQ(resolve("a.test", kPatience, {kLocal}), 0);
    EXPECT_THAT(addresses, ElementsAre("10.0.0.5"));
}

TEST_F(Dns, StraysNeitherEndNorLengthenTheWait) {
    if (!support::inOwnNamespaces()) return;
    replaceSystemFile("resolv.conf", "");
    UdpPeer server(kLocal, 53);
    std::atomic<bool> ended = false;
    const std::jthread script([&] {
        const std::string query = server.receive();
        std::string otherId = query;
        otherId[2] |= '\x80';
        otherId[1] ^= 1;
        // Until well past the time-out, which a wait that began anew with each stray would never reach.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!ended && std::chrono::steady_clock::now() < until) {
            for (const std::string& stray : {query, otherId}) server.send(server.sender, stray);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // a pace, not a wait for an event
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(resolve("a.test", 300, {kLocal}), -5);
    ended = true;
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::seconds(2));
}

TEST_F(Dns, TheServersAreTheIpv4NameserverLines) {
    if (!support::inOwnNamespaces()) return;
    replaceSystemFile("resolv.conf",
                      "# nameserver 1.1.1.1\nsearch test\nnameserver\t10.0.0.2 # first\nnameserver ::1\n"
                      "nameserver\nsortlist 2.2.2.2\nnameserver 10.0.0.1");
    EXPECT_EQ(getDnsServers(addresses), 0);
    support::put("resolv.conf", "nameserver ::1\n");
    EXPECT_EQ(getDnsServers(addresses), 0);
    EXPECT_THAT(addresses, ElementsAre("old", "10.0.0.2", "10.0.0.1", ""));

    support::outputOf("mount -t tmpfs none /etc");
    EXPECT_EQ(getDnsServers(addresses), -3);
}

TEST_F(Dns, LookupHostAsksTheSystem) {
    if (!support::inOwnNamespaces()) return;
    // A caching daemon would answer from outside the namespaces.
    support::outputOf("[ ! -d /run/nscd ] || mount -t tmpfs none /run/nscd");
    replaceSystemFile("nsswitch.conf", "hosts: files\n");
    replaceSystemFile("hosts", "10.0.0.7 panel\n");
    EXPECT_EQ(lookupHost("panel", addresses), 1);
    EXPECT_THAT(addresses, ElementsAre("10.0.0.7"));
    EXPECT_EQ(lookupHost("::1", addresses), 1);
    EXPECT_THAT(addresses, ElementsAre("::1"));
    // As the connect functions read it; octal would make it 127.0.0.8.
    EXPECT_EQ(lookupHost("127.0.0.010", addresses), 1);
    EXPECT_THAT(addresses, ElementsAre("127.0.0.10"));
    EXPECT_EQ(lookupHost("", addresses), -1);
    EXPECT_THAT(support::printedBy([&] { EXPECT_EQ(lookupHost("unknown", addresses), -2); }),
                testing::StartsWith("getaddrinfo: "));
}

/// Whether the system's resolver reads the text as an IPv4 address, which sends no query.
bool systemReadsAsAddress(const std::string& text) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0) return false;
    freeaddrinfo(found);
    return true;
}

TEST_F(Dns, LookupHostRefusesTheNumbersThatConnectRefuses) {
    if (!support::inOwnNamespaces()) return;
    support::outputOf("[ ! -d /run/nscd ] || mount -t tmpfs none /run/nscd");
    replaceSystemFile("nsswitch.conf", "hosts: files\n");
    // The system would read each as another address than the connect functions, which refuse them all.
    const std::string numbers[] = {"127.0.0.0010",
                                   "0127.0.0.1",
                                   "127.1",
                                   "0x7f.0.0.1",
                                   "0X7F.0.0.1",
                                   "127.0.1",
                                   "127.0.65535",
                                   "127.0xFFFFFF",
                                   "2130706433",
                                   "0",
                                   "4294967295",
                                   "0xffffffff",
                                   "037777777777",
                                   "1.2.3.0x4",
                                   "0x000000000000000000000001.1",
                                   "000000000000000000000000000000001.2.3.4",
                                   std::string("127.0.0.1\0.2", 12)};
    for (const std::string& text : numbers) {
        EXPECT_TRUE(systemReadsAsAddress(text)) << text;
        int result = 0;
        EXPECT_EQ(support::printedBy([&] { result = lookupHost(text, addresses); }), "") << text;
        EXPECT_EQ(result, -2) << text << " gave " << testing::PrintToString(addresses);
    }
    // These the system reads as names.
    const std::string names[] = {"089",           "0x",         "0xg.1",      "x7f.0.0.1", "4294967296",
                                 "0x1.0x1000000", "256.1",      "1.16777216", "1.2.65536", "1.2.3.256",
                                 "1.2.3.4.5",     "127.0.0.1.", ".1",         "1..2",      "99999999999999999999",
                                 "+1.2.3.4",      "1.-2.3.4",   "0x100000000"};
    std::string hosts = "10.0.0.8";
    for (const std::string& text : names) hosts += " " + text;
    replaceSystemFile("hosts", hosts + "\n");
    for (const std::string& text : names) {
        EXPECT_FALSE(systemReadsAsAddress(text)) << text;
        EXPECT_EQ(lookupHost(text, addresses), 1) << text;
        EXPECT_THAT(addresses, ElementsAre("10.0.0.8")) << text;
    }
}

}  // namespace
}  // namespace net_test

#include "quarn/net/interfaces.h"

#include "support/namespaces.h"
#include "support/support.h"

namespace {

using namespace quarn;
using support::outputOf;
using testing::ElementsAre;
using testing::FieldsAre;
using Adapters = std::map<std::string, std::string>;

/// A bridge without ports: what is sent through it goes nowhere.
void addInterface(const std::string& name, const std::string& address = "") {
    outputOf("ip link add " + name + " up type bridge");
    if (!address.empty()) outputOf("ip address add " + address + "/24 dev " + name);
}

TEST(Interfaces, AdaptersAndThePrivateOnes) {
    if (!support::inOwnNamespaces()) return;
    Adapters adapters = {{"old", "gone"}};
    EXPECT_EQ(getAdapters(adapters), -2);
    EXPECT_EQ(getPrivateAdapters(adapters, false), -1);

    const Adapters all = {
        {"172.31.0.2", "eth0"}, {"192.168.1.5", "myVMware1"}, {"10.1.0.1", "Wireless0"}, {"100.64.0.1", "wan"}};
    for (const auto& [address, name] : all) addInterface(name, address);
    addInterface("twin", "172.31.0.2");
    addInterface("bare");
    outputOf("ip address add 10.9.9.9/24 dev eth0 label eth0:1");
    EXPECT_EQ(getAdapters(adapters), 4);
    EXPECT_EQ(adapters, all);

    EXPECT_EQ(getPrivateAdapters(adapters, false), 0);
    EXPECT_EQ(adapters, (Adapters{{"10.1.0.1", "Wireless0"}, {"172.31.0.2", "eth0"}}));
    EXPECT_EQ(getPrivateAdapters(adapters, true), 0);
    EXPECT_EQ(adapters, (Adapters{{"172.31.0.2", "eth0"}}));
}

TEST(Interfaces, WiredIsPickedBeforeWirelessBeforeTheRest) {
    if (!support::inOwnNamespaces()) return;
    const std::pair<std::string, std::string> steps[] = {
        {"br-0", "br-0"}, {"wlp2s0", "wlp2s0"}, {"eth1.100", "eth1.100"}, {"enp3s0", "enp3s0"}, {"wlan0", "enp3s0"}};
    for (const auto& [added, expected] : steps) {
        addInterface(added);
        std::string name;
        EXPECT_EQ(pickInterface(name), 0);
        EXPECT_EQ(name, expected);
    }
    std::set<std::string> names;
    EXPECT_EQ(listInterfaces(names), 0);
    EXPECT_THAT(names, testing::IsSupersetOf({"br-0", "enp3s0", "eth1.100", "lo", "wlan0", "wlp2s0"}));
    EXPECT_THAT(names, testing::Each(testing::MatchesRegex("[a-z0-9._-]+")));
}

TEST(Interfaces, GatewayRoutesComeByMetric) {
    if (!support::inOwnNamespaces()) return;
    addInterface("eth0", "192.168.1.2");
    addInterface("br-0", "10.0.0.2");
    outputOf(
        "ip route add default via 192.168.1.254 metric 100 && ip route add default dev br-0 metric 5 && "
        "ip route add 172.16.0.0/16 via 10.0.0.1 metric 20 && ip route add 172.17.0.0/16 via 10.0.0.3 metric 100");

    std::vector<tagGATEWAY_ROUTE_T> routes(1);
    EXPECT_EQ(support::printedBy([&] { EXPECT_EQ(readGatewayRoutes(routes), 0); }),
              "[br-0] 10.0.0.1(20)\n[eth0] 192.168.1.254(100)\n[br-0] 10.0.0.3(100)\n");
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_THAT(routes[0], FieldsAre(20, "10.0.0.1", "br-0"));
    std::vector<std::string> names = {"old"};
    EXPECT_EQ(listGatewayInterfaces(names), 0);
    EXPECT_THAT(names, ElementsAre("br-0", "eth0", "br-0"));
}

TEST(Interfaces, WithoutTheSystemsTablesTheyFail) {
    if (!support::inOwnNamespaces()) return;
    outputOf("mount -t tmpfs none /proc/" + std::filesystem::read_symlink("/proc/self").string() + "/net");
    std::set<std::string> interfaces;
    std::vector<std::string> gateways;
    std::string name;
    EXPECT_EQ(listInterfaces(interfaces), -1);
    EXPECT_EQ(pickInterface(name), -1);
    EXPECT_EQ(listGatewayInterfaces(gateways), -102);
}

}  // namespace

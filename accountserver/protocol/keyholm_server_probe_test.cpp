// The finding half of discovery against a scripted responder on loopback,
// which takes the probe at 127.0.0.2 and answers from the addresses its
// script names, as several account servers on a network would.

#include "accountserver/protocol/keyholm_server_probe.h"
#include "common/wire/port_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accountserver/protocol/discovery_responder_test_support.h"
#include "accountserver/protocol/responding_servers.h"

namespace nb_keyholm_server_probe_test {

using nb_discovery_test::CScriptedResponder;
using nb_discovery_test::kResponderAddress;

constexpr int32_t kShortWaitMs = 300;

// The list as "address:port" texts, the port read back as the wire's uint16.
std::vector<std::string> Found(const CScriptedResponder::Script& script, int32_t probes,
                               std::vector<std::string>* seen = nullptr) {
    CScriptedResponder responder(script);
    EXPECT_GT(responder.GetPort(), 0);
    CKeyholmServerProbe finder;
    finder.SetTarget(kResponderAddress, responder.GetPort());
    finder.SetReplyWaitMs(kShortWaitMs);
    CKHRespondingServerList list;
    finder.FindServers(list, probes);
    EXPECT_FALSE(finder.IsOpen());
    std::vector<std::string> found;
    for (ArrayIndexT i = 1; i <= list.GetCount(); ++i) {
        found.push_back(std::string(list.GetAt(i)->m_strAddress.GetText()) + ":" +
                        std::to_string(static_cast<uint16_t>(list.GetAt(i)->m_nPort)));
    }
    if (seen != nullptr) {
        *seen = responder.Probes();
    }
    return found;
}

TEST(KeyholmServerProbeTest, EachServerIsListedOnceWithItsPortInTheOrderOfItsAnswers) {
    const struct {
        const char* label;
        CScriptedResponder::Script script;
        std::vector<std::string> expected;
    } cases[] = {
        {"second server first",
         {{"127.0.0.3", "6100"}, {"127.0.0.2", "5100"}},
         {"127.0.0.3:6100", "127.0.0.2:5100"}},
        {"first server first",
         {{"127.0.0.2", "5100"}, {"127.0.0.3", "6100"}},
         {"127.0.0.2:5100", "127.0.0.3:6100"}},
        // This computer's own answer, and a server's second answer, are dropped.
        {"loopback and a repeat",
         {{"127.0.0.1", "7000"}, {"127.0.0.2", "5100"}, {"127.0.0.2", "5200"}},
         {"127.0.0.2:5100"}},
        {"a port above 32767", {{"127.0.0.2", "65535"}}, {"127.0.0.2:65535"}},
        {"not a number", {{"127.0.0.2", "Keyholm"}}, {"127.0.0.2:0"}},
        {"a full buffer without a terminator",
         {{"127.0.0.2", std::string(CKeyholmServerProbe::kMaxProbeBytes, '9')}},
         {"127.0.0.2:0"}},
        {"silence", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> probes;
        // Two probes: the servers answer both, each is listed once.
        EXPECT_EQ(Found(c.script, 2, &probes), c.expected);
        EXPECT_EQ(probes, (std::vector<std::string>{"gREQ", "gREQ"}));
    }
}

TEST(KeyholmServerProbeTest, PeerThatNeverStopsAnsweringDoesNotHoldTheFinder) {
    // The responder sends until it is stopped, after FindServers returned.
    CScriptedResponder responder({{"127.0.0.2", "5100"}}, true);
    CKeyholmServerProbe finder;
    finder.SetTarget(kResponderAddress, responder.GetPort());
    finder.SetReplyWaitMs(100);
    CKHRespondingServerList list;
    finder.FindServers(list, 1);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_STREQ(list.GetAt(1)->m_strAddress.GetText(), "127.0.0.2");
}

TEST(KeyholmServerProbeTest, NoProbeWithoutACountOrAUsableTarget) {
    const CScriptedResponder::Script script = {{"127.0.0.2", "5100"}};
    std::vector<std::string> probes;
    EXPECT_TRUE(Found(script, 0, &probes).empty());
    EXPECT_TRUE(probes.empty());

    CKeyholmServerProbe finder;
    finder.SetReplyWaitMs(kShortWaitMs);
    CKHRespondingServerList list;
    for (const char* target : {"", "keyholm.example", "127.0.0.256"}) {
        finder.SetTarget(target, CKeyholmServerProbe::kDefaultDiscoveryPort);
        ASSERT_TRUE(finder.CreateSocket(true));
        EXPECT_FALSE(finder.SendProbe()) << target;
    }
    finder.SetTarget(kResponderAddress, 0);
    EXPECT_FALSE(finder.SendProbe());
    finder.CloseSocket();
    EXPECT_FALSE(finder.SendProbe());
}

TEST(KeyholmServerProbeTest, AnswerTextsAndSenderAddresses) {
    const struct {
        const char* text;
        int32_t port;
    } texts[] = {{"5100", 5100}, {"0", 0},     {"00080", 80},     {"65535", 65535}, {"65536", 0},
                 {"-1", 0},      {"+5100", 0}, {"", 0},           {"51 00", 0},     {"5100\n", 0},
                 {"5100x", 0},   {" 5100", 0}, {"99999999999", 0}};
    for (const auto& t : texts) {
        EXPECT_EQ(NBReadPortText(t.text), t.port) << '"' << t.text << '"';
    }
    EXPECT_EQ(NBReadPortText(nullptr), 0);

    EXPECT_FALSE(CKeyholmServerProbe::IsUsableAddress("127.0.0.1"));
    EXPECT_FALSE(CKeyholmServerProbe::IsUsableAddress("0.0.0.0"));
    EXPECT_FALSE(CKeyholmServerProbe::IsUsableAddress(nullptr));
    EXPECT_TRUE(CKeyholmServerProbe::IsUsableAddress("127.0.0.2"));
    EXPECT_TRUE(CKeyholmServerProbe::IsUsableAddress("192.168.1.20"));
}

}  // namespace nb_keyholm_server_probe_test

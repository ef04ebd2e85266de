// Client and server as two processes over loopback: the forked test server
// answers, the test speaks through CNBSocket and the client back end.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "common/wire/backend.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wire_test_server.h"

namespace {

constexpr int16_t kClientKind = 1;
constexpr int16_t kUnknownType = 777;
constexpr int32_t kWait = 10;
constexpr const char* kAboutText = "Nimbra loopback test server 1.0";
constexpr const char* kCaption = "Echo test";

template <class T>
T* As(const std::unique_ptr<CNBRequest>& message) {
    return dynamic_cast<T*>(message.get());
}

std::string TextOf(const CNBString& text) {
    return std::string(text.GetText(), static_cast<size_t>(text.GetLength()));
}

std::string SomeBytes(size_t n) {
    std::mt19937 random(7);
    std::string bytes(n, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    return bytes;
}

// A connect request as a broken or foreign client writes it: a protocol
// level of its own choosing, and optionally no key-exchange value.
class CNBTestConnectAsWritten : public CNBRequestConnect {
public:
    CNBTestConnectAsWritten(int16_t level, bool withoutKey)
        : m_nLevel(level), m_bWithoutKey(withoutKey) {}

    int32_t WriteMembers(CNBReqBuffer& buffer) override {
        buffer.WriteShort(m_nLevel);
        buffer.WriteShort(GetClientKind());
        buffer.WriteLong(m_bWithoutKey ? 0 : GetKeyExchangeValue());
        buffer.WriteNBString(GetText());
        return 0;
    }

private:
    int16_t m_nLevel;
    bool m_bWithoutKey;
};

class WireLoopbackTest : public ::testing::Test {
protected:
    WireLoopbackTest() {
        RegisterTestWireMessages(m_factory);
        m_factory.RegisterResponse<CNBRequestResponse>(kUnknownType);
    }

    void StartServer(bool encrypt) {
        ASSERT_TRUE(m_serverFiles.Ok() && m_clientFiles.Ok());
        NBTestServerOptions options;
        options.m_bEncrypt = encrypt;
        options.m_strAboutText = kAboutText;
        options.m_strTempFolder = m_serverFiles.Root();
        ASSERT_TRUE(m_server.Start(options));
    }

    std::unique_ptr<CNBSocket> OpenClient() {
        auto socket = std::make_unique<CNBSocket>(&m_factory);
        EXPECT_TRUE(socket->Open("127.0.0.1", m_server.GetPort()))
            << socket->GetErrorText().GetText();
        socket->SetTempFolder(m_clientFiles.Root().c_str());
        return socket;
    }

    // Sends the request and waits for the message that answers it.
    static std::unique_ptr<CNBRequest> Transact(CNBSocket& socket, CNBRequest& request,
                                                const NBProgressCallback& callback = {}) {
        request.SetSequence(NextRequestSequence());
        EXPECT_TRUE(request.Validate());
        EXPECT_TRUE(socket.SendRequest(&request, callback)) << socket.GetErrorText().GetText();
        std::unique_ptr<CNBRequest> response;
        EXPECT_TRUE(socket.ReceiveRequest(response, kWait, true, callback))
            << socket.GetErrorText().GetText();
        // The server knows an unknown request only as type 0 of sequence 0,
        // and answers it so.
        const bool known = request.GetType() != kUnknownType;
        if (response) {
            EXPECT_EQ(response->GetSequence(), known ? request.GetSequence() : 0);
            EXPECT_EQ(response->GetType(), known ? request.GetType() : 0);
        }
        return response;
    }

    static std::unique_ptr<CNBRequest> Connect(CNBSocket& socket) {
        CNBRequestConnect request;
        request.SetClientKind(kClientKind);
        return Transact(socket, request);
    }

    static void ExpectHandshake(CNBSocket& socket) {
        CNBRequestHandshake request;
        std::unique_ptr<CNBRequest> response = Transact(socket, request);
        auto* answer = As<CNBRequestResponse>(response);
        ASSERT_NE(answer, nullptr);
        EXPECT_TRUE(answer->IsResponseTo(request));
        EXPECT_EQ(answer->GetStatus(), 0);
    }

    static void ExpectAboutText(CNBSocket& socket) {
        CNBRequestGetAboutText request;
        std::unique_ptr<CNBRequest> response = Transact(socket, request);
        auto* answer = As<CNBRequestGetAboutTextResp>(response);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(TextOf(answer->GetAboutText()), kAboutText);
    }

    // The server closed its end: the next receive meets the close.
    static void ExpectClosedByServer(CNBSocket& socket) {
        std::unique_ptr<CNBRequest> none;
        EXPECT_FALSE(socket.ReceiveRequest(none, kWait, false));
        EXPECT_EQ(socket.GetErrorKind(), kSocketErrorClosed) << socket.GetErrorText().GetText();
    }

    CNBMessageFactory m_factory;
    NBTempFolder m_serverFiles;
    NBTempFolder m_clientFiles;
    // Last, so the child is gone before its folder is removed.
    CNBTestWireServer m_server;
};

TEST_F(WireLoopbackTest, PlainConnectHandshakeAndAboutText) {
    StartServer(false);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    std::unique_ptr<CNBRequest> response = Connect(*socket);
    auto* connect = As<CNBRequestConnectResp>(response);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->GetStatus(), 0);
    EXPECT_EQ(connect->GetKeyExchangeValue(), 0);
    EXPECT_EQ(connect->GetEnclosedBlock().GetSize(), 0);
    EXPECT_FALSE(socket->IsCipherOn());
    ExpectHandshake(*socket);
    ExpectAboutText(*socket);
}

TEST_F(WireLoopbackTest, EncipheredConnectionTakesTheSessionKeyAndKeepsAnswering) {
    StartServer(true);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    std::unique_ptr<CNBRequest> response = Connect(*socket);
    auto* connect = As<CNBRequestConnectResp>(response);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->GetStatus(), 0);
    EXPECT_NE(connect->GetKeyExchangeValue(), 0);
    ASSERT_TRUE(socket->IsCipherOn());
    // The unwrapped inner response carries the session key the cipher now uses.
    const CNBBuffer& key = socket->GetCrypt().GetKey();
    ASSERT_EQ(key.GetSize(), 64);
    ASSERT_EQ(connect->GetEnclosedBlock().GetSize(), 64);
    EXPECT_EQ(std::string(key.GetData(), key.GetData() + 64),
              std::string(connect->GetEnclosedBlock().GetData(),
                          connect->GetEnclosedBlock().GetData() + 64));
    ExpectHandshake(*socket);
    ExpectAboutText(*socket);
}

struct RefusalCase {
    const char* m_pName;
    bool m_bEncrypt;
    bool m_bWrongLevel;
    bool m_bWithoutKey;
    const char* m_pText;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) {
    *out << refusal.m_pName;
}

class WireRefusalTest : public WireLoopbackTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WireRefusalTest, RefusesWithStatusAndTextThenCloses) {
    const RefusalCase& refusal = GetParam();
    StartServer(refusal.m_bEncrypt);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    const int16_t level = GetClientKindCode(kClientKind);
    CNBTestConnectAsWritten request(refusal.m_bWrongLevel ? level + 1 : level,
                                    refusal.m_bWithoutKey);
    request.SetClientKind(kClientKind);
    std::unique_ptr<CNBRequest> response = Transact(*socket, request);
    auto* connect = As<CNBRequestConnectResp>(response);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->GetStatus(), kTestStatusConnectRefused);
    EXPECT_TRUE(connect->HasFlag(kMsgFlagError));
    EXPECT_EQ(TextOf(connect->GetMessageText()), refusal.m_pText);
    EXPECT_FALSE(socket->IsCipherOn());
    ExpectClosedByServer(*socket);
}

INSTANTIATE_TEST_SUITE_P(
    Connect, WireRefusalTest,
    ::testing::Values(RefusalCase{"WrongLevel", false, true, false, kTestWrongLevelText},
                      RefusalCase{"WrongLevelEnciphered", true, true, false, kTestWrongLevelText},
                      RefusalCase{"NoKeyExchangeValue", true, false, true, kTestKeyExchangeText}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.m_pName; });

struct EchoCase {
    const char* m_pName;
    bool m_bEncrypt;
    size_t m_nBytes;
    std::vector<std::string> m_sending;
    std::vector<std::string> m_receiving;
};

void PrintTo(const EchoCase& echo, std::ostream* out) {
    *out << echo.m_pName;
}

class WireFileEchoTest : public WireLoopbackTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(WireFileEchoTest, EchoesTheBytesWithProgressInOrder) {
    const EchoCase& echo = GetParam();
    StartServer(echo.m_bEncrypt);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    ASSERT_NE(Connect(*socket), nullptr);
    ASSERT_EQ(socket->IsCipherOn(), echo.m_bEncrypt);

    const std::string bytes = SomeBytes(echo.m_nBytes);
    const std::string path = m_clientFiles.Path("upload.bin");
    WriteWholeFile(path, bytes);
    CNBRequestFileTransfer request(kTestMsgTypeFileEcho);
    request.GetTransfer().SetPath(path.c_str());
    request.GetTransfer().GetCaption() = kCaption;
    std::vector<std::string> progress;
    std::unique_ptr<CNBRequest> response =
        Transact(*socket, request, [&progress](CNBRequest* message) {
            if (message != nullptr && message->GetMessage() != nullptr) {
                progress.push_back(TextOf(*message->GetMessage()));
            }
        });

    std::vector<std::string> expected{path};
    expected.insert(expected.end(), echo.m_sending.begin(), echo.m_sending.end());
    expected.push_back(kTestEchoProgressText);
    expected.push_back(kCaption);
    expected.insert(expected.end(), echo.m_receiving.begin(), echo.m_receiving.end());
    EXPECT_EQ(progress, expected);

    auto* answer = As<CNBRequestFileTransferResponse>(response);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), 0);
    CNBFileTransferData& received = answer->GetTransfer();
    ASSERT_NE(received.GetFile(), nullptr);
    EXPECT_EQ(received.GetByteCount(), static_cast<int32_t>(bytes.size()));
    const std::string receivedPath = received.GetFile()->GetPathText();
    EXPECT_NE(receivedPath, path);
    EXPECT_TRUE(ReadWholeFile(receivedPath) == bytes);
    int32_t crc = -1;
    Crc32Update(bytes.data(), bytes.size(), crc);
    EXPECT_EQ(received.GetCRC(), crc);
    EXPECT_EQ(request.GetTransfer().GetCRC(), crc);

    // The next answer comes after the server has dropped its copy.
    ExpectHandshake(*socket);
    EXPECT_TRUE(ListTree(m_serverFiles.Root()).empty());
}

const std::vector<std::string> kSent68{"32 of 68 KB", "64 of 68 KB", "68 of 68 KB"};
const std::vector<std::string> kReceived68{"32 of 68 kb", "64 of 68 kb", "68 of 68 kb"};

INSTANTIATE_TEST_SUITE_P(
    Transfer, WireFileEchoTest,
    ::testing::Values(EchoCase{"Plain70000", false, 70000, kSent68, kReceived68},
                      EchoCase{"Enciphered70000", true, 70000, kSent68, kReceived68},
                      EchoCase{"Plain1000", false, 1000, {}, {}},
                      EchoCase{"Enciphered1000", true, 1000, {}, {}},
                      EchoCase{"Plain0", false, 0, {}, {}}),
    [](const ::testing::TestParamInfo<EchoCase>& info) { return info.param.m_pName; });

TEST_F(WireLoopbackTest, DisconnectClosesTheConnection) {
    StartServer(false);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    ASSERT_NE(Connect(*socket), nullptr);
    CNBRequestDisconnect request;
    ASSERT_TRUE(request.Validate());
    ASSERT_TRUE(socket->SendRequest(&request));
    ExpectClosedByServer(*socket);
}

TEST_F(WireLoopbackTest, UnknownTypeIsAnsweredWithStatus15AndTheConnectionStays) {
    StartServer(false);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    CNBRequestWithoutMembers<kUnknownType> request;
    std::unique_ptr<CNBRequest> response = Transact(*socket, request);
    auto* answer = As<CNBRequestResponse>(response);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->GetStatus(), kTestStatusUnknownType);
    EXPECT_TRUE(answer->HasFlag(kMsgFlagError));
    ExpectHandshake(*socket);
}

// Garbage of even and of odd length ahead of a frame: the server skips it
// and answers the frame, and the stream stays in step afterwards.
TEST_F(WireLoopbackTest, ServerResynchronisesAfterGarbage) {
    StartServer(false);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    for (const std::string& junk : {std::string(22, 'x'), std::string("0123456789abcdefg")}) {
        SCOPED_TRACE(junk);
        ASSERT_EQ(socket->Send(junk.data(), static_cast<int64_t>(junk.size()), 0),
                  static_cast<int64_t>(junk.size()));
        ExpectHandshake(*socket);
    }
    ExpectAboutText(*socket);
}

TEST_F(WireLoopbackTest, ServesSixtyFourConnectionsAtOnce) {
    StartServer(false);
    std::vector<std::unique_ptr<CNBSocket>> sockets;
    for (int i = 0; i < 64; ++i) {
        sockets.push_back(OpenClient());
        ASSERT_TRUE(sockets.back()->IsOpen());
    }
    // Every request waits while all the other connections stay open.
    for (auto it = sockets.rbegin(); it != sockets.rend() && !HasFailure(); ++it) {
        ExpectHandshake(**it);
    }
}

class WireBackendTest : public WireLoopbackTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WireBackendTest, BackEndConnectsAndHandshakes) {
    StartServer(GetParam());
    CNBBackendServer backend(&m_factory);
    ASSERT_TRUE(backend.Init(true));
    ASSERT_TRUE(backend.Connect("127.0.0.1", m_server.GetPort()));
    CNBRequestConnect connect;
    connect.SetClientKind(kClientKind);
    std::unique_ptr<CNBRequest> response;
    ASSERT_TRUE(backend.TransactDefault(&connect, response)) << backend.GetErrorText().GetText();
    ASSERT_NE(As<CNBRequestConnectResp>(response), nullptr);
    EXPECT_EQ(backend.GetSocket()->IsCipherOn(), GetParam());
    CNBRequestHandshake handshake;
    EXPECT_TRUE(backend.Transact(&handshake, response, kWait)) << backend.GetErrorText().GetText();
    EXPECT_NE(As<CNBRequestResponse>(response), nullptr);
    EXPECT_TRUE(backend.Disconnect());
    EXPECT_FALSE(backend.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(Cipher, WireBackendTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Enciphered" : "Plain";
                         });

TEST_F(WireLoopbackTest, BackEndReportsARefusedConnect) {
    StartServer(true);
    CNBBackendServer backend(&m_factory);
    ASSERT_TRUE(backend.Init(true));
    ASSERT_TRUE(backend.Connect("127.0.0.1", m_server.GetPort()));
    CNBTestConnectAsWritten connect(GetClientKindCode(kClientKind), true);
    connect.SetClientKind(kClientKind);
    std::unique_ptr<CNBRequest> response;
    EXPECT_FALSE(backend.TransactDefault(&connect, response));
    EXPECT_EQ(backend.GetStatus(), kTestStatusConnectRefused);
    EXPECT_EQ(TextOf(backend.GetErrorText()), kTestKeyExchangeText);
}

TEST_F(WireLoopbackTest, StopEndsTheChildCleanlyWhileAConnectionIsOpen) {
    StartServer(false);
    std::unique_ptr<CNBSocket> socket = OpenClient();
    ExpectHandshake(*socket);
    const pid_t pid = m_server.GetPid();
    EXPECT_TRUE(m_server.Stop());
    EXPECT_NE(::kill(pid, 0), 0);
    ExpectClosedByServer(*socket);
}

}  // namespace

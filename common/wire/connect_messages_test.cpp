#include "common/wire/connect_messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "common/wire/compression.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = NBBytes;

constexpr int16_t kTestFileType = 300;

class CNBTestFileRequest : public CNBRequestFileTransfer {
public:
    CNBTestFileRequest() : CNBRequestFileTransfer(kTestFileType) {}
};

class CNBTestFileResponse : public CNBRequestFileTransferResponse {
public:
    CNBTestFileResponse() : CNBRequestFileTransferResponse(kTestFileType) {}
};

CNBMessageFactory MakeFactory() {
    CNBMessageFactory factory;
    RegisterConnectionMessages(factory);
    factory.RegisterRequest<CNBTestFileRequest>(kTestFileType);
    factory.RegisterResponse<CNBTestFileResponse>(kTestFileType);
    return factory;
}

// Sent, received into a fresh buffer, built by the factory and read.
std::unique_ptr<CNBRequest> ThroughFactory(CNBRequest& sent, int32_t* readAnswer = nullptr) {
    std::unique_ptr<CNBReqBuffer> out = Written(sent);
    CNBReqBuffer received;
    EXPECT_EQ(received.LoadReceived(out->GetData(), out->GetLength()), out->GetLength());
    return MakeFactory().CreateServerMessage(received, readAnswer);
}

TEST(ConnectClientKindCode, Table) {
    struct Case {
        std::vector<int16_t> kinds;
        int16_t code;
    };
    const Case cases[] = {
        {{1, 2, 12, 18}, 25488}, {{3, 19}, 25633},
        {{4, 11, 20}, 25501},    {{5, 6, 7, 8, 9}, 25394},
        {{10}, 25442},           {{13, 14, 15}, 25456},
        {{16}, 25411},           {{17, 21}, 25459},
        {{22}, 25472},           {{23}, 25473},
        {{24}, 25440},           {{0, 25, -1, 32767, -32768}, 0},
    };
    for (const Case& c : cases) {
        for (int16_t kind : c.kinds) {
            EXPECT_EQ(GetClientKindCode(kind), c.code) << "kind " << kind;
        }
    }
}

TEST(ConnectRequest, GoldenBytes) {
    CNBRequestConnect connect;
    connect.SetSequence(3);
    connect.SetClientKind(4);
    connect.SetKeyExchangeValue(0x1234);
    connect.GetText() = "hi";
    EXPECT_EQ(WireBytes(connect), Hex("67 03 00 00 00 01 00 00 00 00 00 ff ff ff ff"
                                      " 9d 63 04 00 34 12 00 00 02 00 00 00 68 69"));
    connect.SetClientKind(25);
    EXPECT_EQ(WireBytes(connect)[15], 0);
    EXPECT_EQ(WireBytes(connect)[16], 0);
    EXPECT_EQ(NBMemberSignature(connect), "int16 int16 int32 text");
}

TEST(ConnectRequest, ReadKeepsTheSendersCode) {
    CNBReqBuffer buffer;
    // Code 1 for kind 4: the receiver compares it with its own table.
    Load(buffer, Hex("67 03 00 00 00 01 00 00 00 00 00 ff ff ff ff 01 00 04 00 00 00 00 00"
                     " 00 00 00 00"));
    CNBRequestConnect connect;
    EXPECT_EQ(connect.ReadFromBuffer(buffer), 0);
    EXPECT_EQ(connect.GetClientKindCode(), 1);
    EXPECT_EQ(connect.GetClientKind(), 4);
    connect.Init();
    EXPECT_EQ(connect.GetClientKind(), 0);
    EXPECT_EQ(connect.GetClientKindCode(), 0);
}

void FillConnectResponse(CNBRequestConnectResp& response, const Bytes& block) {
    response.GetWelcome() = "Hi";
    response.GetList().InsertItem(-1, 1, "A");
    response.GetList().InsertItem(-1, 2, "B");
    response.SetKeyExchangeValue(7);
    response.GetEnclosedBlock().Allocate(static_cast<int32_t>(block.size()));
    std::copy(block.begin(), block.end(), response.GetEnclosedBlock().GetData());
}

TEST(ConnectResponse, GoldenBytes) {
    CNBRequestConnectResp response;
    response.SetSequence(3);
    FillConnectResponse(response, {0xaa, 0xbb, 0xcc});
    EXPECT_EQ(WireBytes(response),
              Hex("67 03 00 00 00 01 00 01 00 00 00 ff ff ff ff"  // header, session
                  " 00 ff ff ff ff 00 00 00 00"                   // status, session, message
                  " 02 00 00 00 48 69 00 00 00 00 00 00 00 00"    // welcome, two empty texts
                  " 02 00 00 00 ff ff ff ff 01 00 00 00 01 00 00 00 41"
                  " 02 00 00 00 01 00 00 00 42"  // the list
                  " 07 00 00 00 03 00 00 00 aa bb cc"));
    EXPECT_EQ(NBMemberSignature(response), "byte int32 text text text text list int32 count");
}

TEST(ConnectResponse, EnclosedBlockSurvivesTheFactory) {
    Bytes block(64);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 37 + 1);
    }
    CNBRequestConnectResp sent;
    FillConnectResponse(sent, block);
    std::unique_ptr<CNBRequest> read = ThroughFactory(sent);
    auto* response = dynamic_cast<CNBRequestConnectResp*>(read.get());
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(response->GetEnclosedBlock().GetSize(), 64);
    EXPECT_EQ(
        Bytes(response->GetEnclosedBlock().GetData(), response->GetEnclosedBlock().GetData() + 64),
        block);
    EXPECT_EQ(response->GetList().GetCount(), 2);
    EXPECT_TRUE(Written(*response)->IsEqual(*Written(sent)));
}

TEST(ConnectResponse, RefusesBadEnclosedBlockCounts) {
    const Bytes head =
        Hex("67 03 00 00 00 01 00 01 00 00 00 ff ff ff ff 00 ff ff ff ff"
            " 00 00 00 00 02 00 00 00 48 69 00 00 00 00 00 00 00 00"
            " 00 00 00 00 ff ff ff ff 07 00 00 00");
    struct Case {
        const char* name;
        const char* tail;
    };
    const Case cases[] = {
        {"negative", "fb ff ff ff 01 02 03"},
        {"minus one", "ff ff ff ff 01 02 03"},
        {"longer than the rest", "04 00 00 00 01 02 03"},
        {"huge", "ff ff ff 7f 01 02 03"},
        {"count cut short", "03 00"},
    };
    for (const Case& c : cases) {
        Bytes bytes = head;
        Bytes tail = Hex(c.tail);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        CNBReqBuffer buffer;
        Load(buffer, bytes);
        CNBRequestConnectResp response;
        response.GetEnclosedBlock().Allocate(8);
        EXPECT_EQ(response.ReadFromBuffer(buffer), kMessageReadRefused) << c.name;
        EXPECT_EQ(response.GetEnclosedBlock().GetSize(), 0) << c.name;
        EXPECT_EQ(response.GetKeyExchangeValue(), 7) << c.name;
    }
}

TEST(ConnectResponse, TruncatedBodiesNeverCrash) {
    CNBRequestConnectResp sent;
    FillConnectResponse(sent, Bytes(64, 0x5a));
    std::unique_ptr<CNBReqBuffer> whole = Written(sent);
    for (int32_t n = 11; n < whole->GetLength(); ++n) {
        CNBReqBuffer cut;
        cut.LoadReceived(whole->GetData(), n);
        CNBRequestConnectResp response;
        response.ReadFromBuffer(cut);
        // Whatever the cut leaves is read, but never more than the message holds.
        EXPECT_LE(response.GetEnclosedBlock().GetSize(), n - 11) << n;
        EXPECT_LE(response.GetList().GetCount(), 2) << n;
    }
}

TEST(Handshake, GoldenBytesAndEmptyMessages) {
    CNBRequestHandshake handshake;
    handshake.SetSequence(5);
    handshake.SetSessionId(12);
    EXPECT_EQ(WireBytes(handshake), Hex("67 05 00 00 00 03 00 00 00 00 00 0c 00 00 00"));
    EXPECT_TRUE(handshake.Validate());
    EXPECT_EQ(CNBRequestDisconnect().GetType(), 2);
    EXPECT_EQ(CNBRequestGetAboutText().GetType(), 121);
    EXPECT_EQ(CNBRequestUndefined().GetType(), 0);
    EXPECT_FALSE(CNBRequestUndefined().Validate());
}

TEST(MessageFactory, RoundTripsEveryConnectionMessage) {
    CNBRequestConnect connect;
    connect.SetClientKind(17);
    connect.SetKeyExchangeValue(991);
    connect.GetText() = "client";
    CNBRequestGetAboutTextResp about;
    about.GetAboutText() = "Nimbra server";
    about.SetStatus(3);
    CNBRequestConnectResp connectResp;
    FillConnectResponse(connectResp, {1, 2, 3});
    CNBRequestDisconnect disconnect;
    CNBRequestHandshake handshake;
    CNBRequestGetAboutText aboutRequest;
    CNBTestFileRequest file;
    file.GetTransfer().GetCaption() = "Sending";
    file.GetTransfer().SetByteCount(10);
    CNBTestFileResponse fileResp;
    fileResp.GetTransfer().SetPath("/tmp/x");
    fileResp.GetTransfer().SetSentCompressed(true);

    CNBRequest* const messages[] = {&connect,      &connectResp, &disconnect, &handshake,
                                    &aboutRequest, &about,       &file,       &fileResp};
    int32_t sequence = 20;
    for (CNBRequest* sent : messages) {
        sent->SetSequence(++sequence);
        sent->SetSessionId(sequence * 2);
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> read = ThroughFactory(*sent, &answer);
        ASSERT_NE(read, nullptr) << sent->GetType();
        EXPECT_EQ(answer, 0) << sent->GetType();
        EXPECT_EQ(typeid(*read), typeid(*sent)) << sent->GetType();
        EXPECT_EQ(read->GetSessionId(), sequence * 2);
        EXPECT_TRUE(Written(*read)->IsEqual(*Written(*sent))) << sent->GetType();
    }
}

TEST(MessageFactory, UnknownTypes) {
    CNBMessageFactory factory = MakeFactory();
    // An unknown request keeps nothing of its header but the session id.
    CNBReqBuffer request;
    Load(request, Hex("67 05 00 00 00 e7 03 44 00 00 00 2a 00 00 00 09 09"));
    std::unique_ptr<CNBRequest> undefined = factory.CreateServerMessage(request);
    ASSERT_NE(dynamic_cast<CNBRequestUndefined*>(undefined.get()), nullptr);
    EXPECT_EQ(undefined->GetType(), 0);
    EXPECT_EQ(undefined->GetSequence(), 0);
    EXPECT_EQ(undefined->GetFlags(), 0);
    EXPECT_EQ(undefined->GetSessionId(), 42);

    // Unknown responses, and those with no class (disconnect, handshake),
    // read as plain responses: status, the second session id, the text.
    const char* responses[] = {
        "67 01 00 00 00 e7 03 01 00 00 80 2a 00 00 00 07 2b 00 00 00 02 00 00 00 6e 6f",
        "67 01 00 00 00 02 00 01 00 00 80 2a 00 00 00 07 2b 00 00 00 02 00 00 00 6e 6f",
        "67 01 00 00 00 03 00 01 00 00 80 2a 00 00 00 07 2b 00 00 00 02 00 00 00 6e 6f",
    };
    for (const char* bytes : responses) {
        CNBReqBuffer buffer;
        Load(buffer, Hex(bytes));
        int32_t answer = -1;
        std::unique_ptr<CNBRequest> message = factory.CreateServerMessage(buffer, &answer);
        ASSERT_NE(message, nullptr) << bytes;
        EXPECT_EQ(typeid(*message), typeid(CNBRequestResponse));
        auto* plain = static_cast<CNBRequestResponse*>(message.get());
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(plain->GetStatus(), 7);
        EXPECT_EQ(plain->GetSessionId(), 43);
        EXPECT_STREQ(plain->GetMessageText().GetText(), "no");
        EXPECT_EQ(plain->GetType(), buffer.GetHeaderType());
    }

    // A program that wants to see unknown responses as such gets none.
    factory.SetPlainResponseFallback(false);
    CNBReqBuffer unknown;
    Load(unknown, Hex(responses[0]));
    EXPECT_EQ(factory.CreateServerMessage(unknown), nullptr);
    EXPECT_EQ(factory.Create(999, false), nullptr);
}

TEST(FileTransfer, HeaderPartGoldenBytes) {
    CNBTestFileRequest request;
    request.SetSequence(2);
    request.SetSessionId(1);
    request.GetTransfer().GetCaption() = "C";
    request.GetTransfer().SetPath("/p");
    request.GetTransfer().SetByteCount(10);
    request.GetTransfer().SetDoNotCompress(true);
    EXPECT_EQ(WireBytes(request), Hex("67 02 00 00 00 2c 01 10 00 00 00 01 00 00 00"
                                      " 01 00 00 00 43 02 00 00 00 2f 70"
                                      " 0a 00 00 00 00 00 00 00 01 00"));
    EXPECT_EQ(NBMemberSignature(request), "text text int32 int32 byte byte");
}

class FileTransferFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_folder.Ok()); }
    NBTempFolder m_folder;
};

TEST_F(FileTransferFiles, CheckBeforeSending) {
    const std::string present = m_folder.Path("present.bin");
    WriteWholeFile(present, std::string(100, 'x'));
    const std::string missing = m_folder.Path("missing.bin");
    struct Case {
        const char* name;
        std::string path;
        bool response;
        int32_t count;
        bool fileFollows;
    };
    const Case cases[] = {
        {"request, file", present, false, 100, true},
        {"response, file", present, true, 100, true},
        {"request, no file", missing, false, 0, false},
        {"response, no file", missing, true, 0, true},
        {"request, no path", "", false, 0, false},
        {"response, no path", "", true, 0, false},
    };
    for (const Case& c : cases) {
        CNBTestFileRequest request;
        CNBTestFileResponse response;
        CNBRequest& message = c.response ? static_cast<CNBRequest&>(response) : request;
        CNBFileTransferData& transfer = c.response ? response.GetTransfer() : request.GetTransfer();
        transfer.SetPath(c.path.c_str());
        EXPECT_TRUE(message.Validate()) << c.name;
        EXPECT_EQ(transfer.GetByteCount(), c.count) << c.name;
        EXPECT_EQ(message.HasFlag(kMsgFlagFileFollows), c.fileFollows) << c.name;
    }

    CNBTestFileRequest attached;
    auto memory = std::make_unique<CNBMemFile>();
    memory->Write("abc", 3);
    attached.GetTransfer().SetFile(std::move(memory));
    EXPECT_TRUE(attached.Validate());
    EXPECT_EQ(attached.GetTransfer().GetByteCount(), 3);
    EXPECT_STREQ(attached.GetTransfer().GetPath().GetText(), CNBMemFile::kPath);
}

TEST_F(FileTransferFiles, ReceivedPathIsNeverOpened) {
    const std::string target = m_folder.Path("victim.txt");
    WriteWholeFile(target, "keep me");
    CNBTestFileRequest sent;
    sent.GetTransfer().SetPath(target.c_str());
    sent.GetTransfer().SetByteCount(7);
    std::unique_ptr<CNBRequest> read = ThroughFactory(sent);
    auto* received = dynamic_cast<CNBTestFileRequest*>(read.get());
    ASSERT_NE(received, nullptr);
    EXPECT_STREQ(received->GetTransfer().GetPath().GetText(), target.c_str());
    EXPECT_TRUE(received->GetTransfer().IsPathFromPeer());
    // Sent on, it goes without the peer's file.
    EXPECT_TRUE(received->Validate());
    EXPECT_EQ(received->GetTransfer().GetFile(), nullptr);
    EXPECT_FALSE(received->HasFlag(kMsgFlagFileFollows));
    EXPECT_EQ(ReadWholeFile(target), "keep me");
}

std::string Text(size_t n) {
    static const char* const kWords[] = {"issue ", "state ", "closed ", "release ", "fixed\n"};
    std::mt19937 rng(7);
    std::string text;
    while (text.size() < n) {
        text += kWords[rng() % 5];
    }
    text.resize(n);
    return text;
}

std::string NoiseThenZeros() {
    std::mt19937 rng(21);
    std::string bytes(2000, '\0');
    for (size_t i = 0; i < 1590; ++i) {
        bytes[i] = static_cast<char>(rng());
    }
    return bytes;
}

class FileTransferCompression : public FileTransferFiles {
protected:
    void SetUp() override {
        FileTransferFiles::SetUp();
        // Temporary outputs land in the test's folder, so leftovers show.
        m_tmpdir = std::make_unique<NBScopedEnv>("TMPDIR", m_folder.Root());
        SetSZLIBCompressionEnabled(true);
    }
    void TearDown() override {
        SetSZLIBCompressionEnabled(false);
        m_tmpdir.reset();
    }
    std::unique_ptr<NBScopedEnv> m_tmpdir;
};

TEST_F(FileTransferCompression, DecidesOnceByTheRules) {
    struct Case {
        const char* name;
        std::string bytes;
        bool doNotCompress;
        int32_t offset;
        bool compressed;
    };
    const Case cases[] = {
        {"2000 bytes of text", Text(2000), false, 0, true},
        {"400 bytes of text", Text(400), false, 0, false},
        {"shrinks only to about 1600", NoiseThenZeros(), false, 0, false},
        {"refused by the sender", Text(2000), true, 0, false},
        {"not from the start", Text(2000), false, 10, false},
    };
    for (const Case& c : cases) {
        const std::string path = m_folder.Path("send.txt");
        WriteWholeFile(path, c.bytes);
        std::string compressedPath;
        {
            CNBTestFileResponse response;
            CNBFileTransferData& transfer = response.GetTransfer();
            transfer.SetPath(path.c_str());
            transfer.SetDoNotCompress(c.doNotCompress);
            transfer.SetOffset(c.offset);
            transfer.SetByteCount(static_cast<int32_t>(c.bytes.size()) - c.offset);
            ASSERT_TRUE(response.Validate()) << c.name;
            EXPECT_EQ(response.CompressFile(nullptr), c.compressed) << c.name;
            EXPECT_EQ(transfer.IsSentCompressed(), c.compressed) << c.name;
            EXPECT_EQ(transfer.GetCompressedFile() != nullptr, c.compressed) << c.name;
            if (c.compressed) {
                compressedPath = transfer.GetCompressedFile()->GetPathText();
                EXPECT_EQ(transfer.GetByteCount(),
                          static_cast<int32_t>(ReadWholeFile(compressedPath).size()));
                EXPECT_LT(transfer.GetByteCount(), 1500);
            } else {
                EXPECT_EQ(transfer.GetByteCount(), static_cast<int32_t>(c.bytes.size()) - c.offset)
                    << c.name;
            }
            // Considered once: a second call answers the same.
            EXPECT_EQ(response.CompressFile(nullptr), c.compressed) << c.name;
        }
        if (c.compressed) {
            EXPECT_EQ(compressedPath.rfind(m_folder.Root(), 0), 0u) << c.name;
            EXPECT_FALSE(PathExists(compressedPath));
        }
        // Only the file sent remains: every temporary output was removed.
        EXPECT_EQ(ListTree(m_folder.Root()).size(), 1u) << c.name;
    }
}

TEST_F(FileTransferCompression, MemoryFileCompressesIntoMemory) {
    CNBTestFileRequest request;
    auto memory = std::make_unique<CNBMemFile>();
    std::string text = Text(4000);
    memory->Write(text.data(), static_cast<int32_t>(text.size()));
    request.GetTransfer().SetFile(std::move(memory));
    ASSERT_TRUE(request.Validate());
    CHVCompressor compressor;
    EXPECT_TRUE(request.CompressFile(&compressor));
    ASSERT_NE(request.GetTransfer().GetCompressedFile(), nullptr);
    EXPECT_TRUE(request.GetTransfer().GetCompressedFile()->IsMemoryFile());
    EXPECT_EQ(request.GetTransfer().GetByteCount(),
              request.GetTransfer().GetCompressedFile()->GetLength());
    request.Init();
    EXPECT_EQ(request.GetTransfer().GetCompressedFile(), nullptr);
    EXPECT_EQ(request.GetTransfer().GetFile(), nullptr);
    EXPECT_EQ(request.GetTransfer().GetByteCount(), 0);
}

}  // namespace

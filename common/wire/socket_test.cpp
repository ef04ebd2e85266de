// The framing layer over a socket pair: one end a CNBSocket, the other either
// a second CNBSocket or raw bytes written and read by the test, so damaged
// frames and exact wire bytes can be checked.
#include "common/wire/socket.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/files/nb_file.h"
#include "common/registry/nb_registry.h"
#include "common/req_buffer.h"
#include "common/wire/compression.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/message_test_support.h"
#include "tests/support/map_settings.h"
#include "tests/support/temp_folder.h"

namespace {

// The same number is registered once as a request and once as a response, so a file transfer can
// be built in either role.
constexpr int16_t kTypeFile = 9001;
constexpr int16_t kTypeBatch = 9002;

// A response that carries sub-responses; the count travels as a member.
class CTestBatchResp : public CNBRequestResponse {
public:
    CTestBatchResp() : CNBRequestResponse(kTypeBatch) {}
    template <class Ar>
    void Members(Ar& ar) {
        // The base members go first, so the sub-message count is the last value of the body.
        CNBRequestResponse::Members(ar);
        ar.Long(m_nSubMessageCount);
    }
    NB_MESSAGE_IO
};

// Adds the test's own types to the connection messages. The file messages need a lambda because
// their constructors take the type number; CTestBatchResp is default constructible, so the
// template form is enough for it.
void RegisterTestMessages(CNBMessageFactory& factory) {
    RegisterConnectionMessages(factory);
    factory.RegisterRequest(kTypeFile,
                            [] { return std::make_unique<CNBRequestFileTransfer>(kTypeFile); });
    factory.RegisterResponse(
        kTypeFile, [] { return std::make_unique<CNBRequestFileTransferResponse>(kTypeFile); });
    factory.RegisterResponse<CTestBatchResp>(kTypeBatch);
}

// This is the framing checksum worked out independently of the socket: the number of bytes whose
// lowest bit is set. {1, 2, 3} gives 2. A change that leaves the low bits alone, such as 1 to 3,
// does not alter the result.
int32_t OddBytes(const NBBytes& bytes) {
    int32_t n = 0;
    for (uint8_t b : bytes) {
        n += b & 1;
    }
    return n;
}

// Writes the lowest byte first: 1000 (0x3e8) becomes e8 03 00 00. The cast to unsigned comes
// before the shift, so -1 becomes ff ff ff ff without shifting a negative number.
void PutInt(NBBytes& out, int32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    }
}

// Copies exactly four characters and no terminating null, so the text must be at least four
// characters long.
void PutText(NBBytes& out, const char* text) {
    out.insert(out.end(), text, text + 4);
}

// A frame as a peer would build it, from its parts.
NBBytes Frame(const NBBytes& body, int32_t headerSum, int32_t trailerSum) {
    // The header takes 16 bytes, with the length at offset 4, its sum at 8 and "BRAE" at 12; the
    // trailer takes 12, with its sum at 4. The length counts the body alone. The two sums are
    // separate parameters so that a test can make either one wrong.
    NBBytes out;
    PutText(out, "TEST");
    PutInt(out, static_cast<int32_t>(body.size()));
    PutInt(out, headerSum);
    PutText(out, "BRAE");
    out.insert(out.end(), body.begin(), body.end());
    PutText(out, "test");
    PutInt(out, trailerSum);
    PutText(out, "brae");
    return out;
}

// Builds an undamaged frame: both sums are counted from the body given, so a body altered
// beforehand still passes the checksum.
NBBytes Frame(const NBBytes& body) {
    return Frame(body, OddBytes(body), OddBytes(body));
}

// Multiplying by 7 alone would repeat after 256 bytes; adding i / 251 shifts the later rounds.
// Byte 0 is 0, while byte 256 is (1792 + 1) & 0xff = 1. Chunks that are swapped, lost or repeated
// therefore show up when the contents are compared.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return s;
}

// The cast gives the CRC the signed type that the transfer reports, so values above 0x7fffffff
// compare as negative numbers. An empty string gives 0.
int32_t Crc(const std::string& bytes) {
    return static_cast<int32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Gives each test two connected sockets that share one message factory and one temporary folder.
// Small exchanges run on the test's own thread, because the kernel holds the bytes until they are
// read. Larger ones need AsPeer() to send while the test receives.
class SocketPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestMessages(m_factory);
        int fds[2];
        // A fatal failure here keeps the test body from running on sockets that were never
        // attached.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        m_near.Attach(fds[0]);
        m_far.Attach(fds[1]);
        // Both ends get the same folder, so files received by either one land beside the source
        // files the tests write there. Tests tell them apart by path or by name.
        m_near.SetTempFolder(m_folder.Root().c_str());
        m_far.SetTempFolder(m_folder.Root().c_str());
    }

    // Bypasses the framing, cipher and compression of m_far by writing to its descriptor. The call
    // blocks if the socket buffer is full, so without a reader running the bytes must fit in it. A
    // failed assertion leaves only this helper, not the test that called it.
    void WriteRaw(const NBBytes& bytes) {
        ASSERT_EQ(write(m_far.GetHandle(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }

    NBBytes ReadRaw(size_t n) {
        // The result has n bytes even when fewer arrive; the failed expectation reports that, and
        // the caller carries on.
        NBBytes bytes(n);
        EXPECT_EQ(m_far.Receive(bytes.data(), static_cast<int64_t>(n), 0, 5),
                  static_cast<int64_t>(n));
        return bytes;
    }

    // The far end as a peer running in its own thread.
    // The connect exchange with a session key, as a server that wants an
    // enciphered connection answers it; the far end plays the server.
    void Encipher() {
        CNBRequestConnect connect;
        ASSERT_TRUE(m_near.SendRequest(&connect));
        std::unique_ptr<CNBRequest> request;
        ASSERT_TRUE(m_far.ReceiveRequest(request, 5, true));
        // This refers to the message owned by request, which therefore has to stay in place until
        // the response has been built and sent.
        auto& got = static_cast<CNBRequestConnect&>(*request);
        CNBRequestConnectResp response(got);
        // The far end combines the client's value with its own and returns the value the client
        // needs. It must be in the response before sending, because the client can only arrive at
        // the shared secret with it.
        response.SetKeyExchangeValue(m_far.ExchangeCipherValue(got.GetKeyExchangeValue()));
        ASSERT_NE(response.GetKeyExchangeValue(), 0);
        ASSERT_TRUE(MakeRandomKey(response.GetEnclosedBlock(), 512));
        ASSERT_TRUE(m_far.SendRequest(&response));
        std::unique_ptr<CNBRequest> answer;
        ASSERT_TRUE(m_near.ReceiveRequest(answer, 5, true)) << m_near.GetErrorText().GetText();
        // Sending the response turned the cipher on at the far end, receiving it did so at the
        // near end. From here on, whatever SendRequest() writes on this pair is enciphered.
        ASSERT_TRUE(m_near.IsCipherOn() && m_far.IsCipherOn());
    }

    template <class Fn>
    void AsPeer(Fn fn) {
        // Assigning to a thread that is still joinable ends the program, so a test that calls this
        // repeatedly joins m_peer in between. The function usually captures the test's locals by
        // reference, and they have to outlive the thread's use of them.
        m_peer = std::thread(fn);
    }
    void TearDown() override {
        // Covers tests that return early on a failed assertion: destroying a joinable thread would
        // call std::terminate and take the whole test run down.
        if (m_peer.joinable()) {
            m_peer.join();
        }
    }

    NBTempFolder m_folder;
    CNBMessageFactory m_factory;
    // Both sockets keep a pointer to m_factory. Members are destroyed in reverse order, so the
    // factory has to stay declared above them.
    CNBSocket m_near{&m_factory};
    CNBSocket m_far{&m_factory};
    std::thread m_peer;
};

TEST_F(SocketPairTest, FrameIsHeaderBodyTrailerWithTheChecksumOfThePlainMessage) {
    CNBRequestGetAboutTextResp message;
    message.GetAboutText() = "twelve chars";  // a 40-byte body
    const NBBytes body = WireBytes(message);
    ASSERT_EQ(body.size(), 40u);
    ASSERT_TRUE(m_near.SendRequest(&message));
    // The whole frame is 68 bytes, compared byte for byte with one put together by hand. The check
    // after it shows that nothing follows the trailer.
    EXPECT_EQ(ReadRaw(16 + 40 + 12), Frame(body));
    EXPECT_EQ(m_far.BytesAvailable(), 0);
}

TEST_F(SocketPairTest, DamagedFramesAreRefusedWithTheirError) {
    CNBRequestHandshake handshake;
    const NBBytes body = WireBytes(handshake);
    NBBytes flipped = body;
    flipped[12] ^= 1;  // a session id byte: the odd count changes
    NBBytes marker = body;
    marker[0] = 'h';  // same low bit as "g"
    struct Case {
        const char* name;
        NBBytes frame;
        const char* error;
    } cases[] = {
        {"trailer checksum", Frame(body, OddBytes(body), OddBytes(body) + 1),
         "Tail/Checksum Error"},
        {"body checksum", Frame(flipped, OddBytes(body), OddBytes(body)), "Checksum Error"},
        {"marker", Frame(marker), "Unrecognized Buffer Format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRaw(c.frame);
        std::unique_ptr<CNBRequest> received;
        EXPECT_FALSE(m_near.ReceiveRequest(received, 5, false));
        EXPECT_EQ(received, nullptr);
        // SetError() keeps the first error and the loop never clears it, so this also checks that
        // a new receive does not go on reporting the error of the round before.
        EXPECT_STREQ(m_near.GetErrorText().GetText(), c.error);
    }
    // The stream is still in step: a good frame after them arrives.
    WriteRaw(Frame(body));
    std::unique_ptr<CNBRequest> received;
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, false));
    EXPECT_EQ(received->GetType(), kMsgTypeHandshake);
}

TEST_F(SocketPairTest, ImpossibleBodyLengthsCloseTheConnectionBeforeAnyAllocation) {
    // The values stand for an empty body, one that is too short, a negative length and the largest
    // 32-bit length.
    for (int32_t length : {0, 14, -1, int32_t{0x7fffffff}}) {
        SCOPED_TRACE(length);
        // Each round needs its own pair, because the refusal closes the receiving socket.
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        CNBSocket near(&m_factory);
        near.Attach(fds[0]);
        NBBytes header;
        PutText(header, "TEST");
        PutInt(header, length);
        PutInt(header, 0);
        PutText(header, "BRAE");
        // Only the header is written and the other end stays open. A receiver that accepted the
        // length would wait for a body and end with a timeout instead of the format error expected
        // below.
        ASSERT_EQ(write(fds[1], header.data(), header.size()), 16);
        std::unique_ptr<CNBRequest> received;
        EXPECT_FALSE(near.ReceiveRequest(received, 5, true));
        EXPECT_STREQ(near.GetErrorText().GetText(), "Unrecognized Buffer Format");
        EXPECT_FALSE(near.IsOpen());
        close(fds[1]);
    }
}

TEST_F(SocketPairTest, ResynchronisingSkipsGarbageOfAnyLength) {
    CNBRequestHandshake handshake;
    const NBBytes frame = Frame(WireBytes(handshake));
    // 16 bytes of garbage are read as a header; the rest is scanned for "TE".
    for (const std::string& garbage :
         {std::string(16, 'x') + "abT", std::string(16, 'x') + "abcd", std::string(17, 'T')}) {
        // The first garbage ends in a T directly before "TEST", so after "TT" the scan must still
        // take the second T as a possible start. The second has no T at all. The third leaves one
        // T over once 16 have been read as a header.
        SCOPED_TRACE(garbage);
        NBBytes bytes(garbage.begin(), garbage.end());
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        WriteRaw(bytes);
        std::unique_ptr<CNBRequest> received;
        ASSERT_TRUE(m_near.ReceiveRequest(received, 5, true)) << m_near.GetErrorText().GetText();
        EXPECT_EQ(received->GetType(), kMsgTypeHandshake);
        // Nothing may be left over, or the next round would begin in the middle of old bytes.
        EXPECT_EQ(m_near.BytesAvailable(), 0);
    }
    // With the third argument false, garbage is not skipped: the receive fails instead of looking
    // for the next frame.
    WriteRaw(NBBytes(20, 'x'));
    std::unique_ptr<CNBRequest> received;
    EXPECT_FALSE(m_near.ReceiveRequest(received, 5, false));
}

// Frames that arrive together come in with one read: the next one waits in
// the read-ahead, counted as available though the descriptor no longer
// reports it, and a frame longer than the read-ahead arrives whole.
TEST_F(SocketPairTest, FramesThatArriveTogetherAreReadAheadAndEachArrivesWhole) {
    CNBRequestHandshake handshake;
    CNBRequestGetAboutTextResp large;
    large.GetAboutText() = std::string(10000, 'a').c_str();
    NBBytes bytes = Frame(WireBytes(handshake));
    const NBBytes second = Frame(WireBytes(large));
    bytes.insert(bytes.end(), second.begin(), second.end());
    const NBBytes third = Frame(WireBytes(handshake));
    bytes.insert(bytes.end(), third.begin(), third.end());
    // All three frames are in the socket before the first receive, so one read can bring in more
    // than the first frame.
    WriteRaw(bytes);
    std::unique_ptr<CNBRequest> received;
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, false)) << m_near.GetErrorText().GetText();
    EXPECT_EQ(received->GetType(), kMsgTypeHandshake);
    EXPECT_GT(m_near.BytesReadAhead(), 0);
    // The first frame is used up, and the two others are counted in full, whether their bytes are
    // already read ahead or still in the descriptor.
    EXPECT_EQ(m_near.BytesAvailable(), static_cast<int32_t>(second.size() + third.size()));
    EXPECT_EQ(m_near.AwaitReadAhead(0), m_near.BytesReadAhead()) << "no wait for bytes in hand";
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, false)) << m_near.GetErrorText().GetText();
    EXPECT_EQ(received->GetType(), kMsgTypeGetAboutText);
    EXPECT_EQ(
        std::string(static_cast<CNBRequestGetAboutTextResp&>(*received).GetAboutText().GetText()),
        std::string(10000, 'a'));
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, false)) << m_near.GetErrorText().GetText();
    EXPECT_EQ(received->GetType(), kMsgTypeHandshake);
    EXPECT_EQ(m_near.BytesAvailable(), 0);
}

// The conversation's wait: bytes that come are read ahead by it, an idle
// peer lets it end at its bound, a closed one answers 0.
TEST_F(SocketPairTest, AwaitReadAheadWaitsForBytesAndTellsAClose) {
    // Nothing has been sent yet, so the wait ends with -1. That is distinct from 0, which the end
    // of this test gets for a closed peer.
    EXPECT_EQ(m_near.AwaitReadAhead(20), -1);
    CNBRequestHandshake handshake;
    const NBBytes frame = Frame(WireBytes(handshake));
    AsPeer([this, &frame] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        WriteRaw(frame);
    });
    int32_t got = -1;
    // One wait may end before the peer has written, so -1 means try again. The limit of 100 rounds
    // makes a lost frame fail the test instead of hanging it.
    for (int i = 0; i < 100 && got < 0; ++i) {
        got = m_near.AwaitReadAhead(20);
    }
    m_peer.join();
    EXPECT_GT(got, 0);
    std::unique_ptr<CNBRequest> received;
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, false)) << m_near.GetErrorText().GetText();
    EXPECT_EQ(received->GetType(), kMsgTypeHandshake);
    // Detach() hands the descriptor over, so it is closed here and not a second time by m_far. The
    // frame has been consumed by now, which leaves the close as the only thing to report.
    close(m_far.Detach());
    EXPECT_EQ(m_near.AwaitReadAhead(20), 0);
}

TEST_F(SocketPairTest, ReceiveWithoutTimeOutFindsNothing) {
    uint8_t byte = 0;
    // No bytes is an error with -1, not a count of 0, and both the text and the kind must say that
    // it was a timeout.
    EXPECT_EQ(m_near.Receive(&byte, 1, 0, 0), -1);
    EXPECT_STREQ(m_near.GetErrorText().GetText(), "Timeout");
    EXPECT_EQ(m_near.GetErrorKind(), kSocketErrorTimeout);
}

TEST_F(SocketPairTest, ProgressMessagesGoToTheCallbackWhileTheWaitGoesOn) {
    CNBRequestGetAboutText request;
    CNBRequestStatusResponse progress(request);
    progress.SetMessageText("Working.");
    CNBRequestGetAboutTextResp response(request);
    response.GetAboutText() = "about";
    // The status message goes first and both are waiting before the receive starts. A single
    // ReceiveRequest() must hand the first to the callback and return the second.
    ASSERT_TRUE(m_far.SendRequest(&progress));
    ASSERT_TRUE(m_far.SendRequest(&response));
    std::vector<std::string> seen;
    std::unique_ptr<CNBRequest> received;
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, true, [&](CNBRequest* m) {
        // A null message would be recorded as "(none)", so the exact comparison below also proves
        // that the callback was not called without a message.
        seen.push_back(m ? m->GetMessage()->GetText() : "(none)");
    }));
    EXPECT_EQ(seen, std::vector<std::string>{"Working."});
    EXPECT_STREQ(static_cast<CNBRequestGetAboutTextResp&>(*received).GetAboutText().GetText(),
                 "about");
}

TEST_F(SocketPairTest, SubResponsesFollowTheirResponse) {
    CTestBatchResp batch;
    // The flag announces that sub-responses follow; they are then sent by the same SendRequest()
    // call as the batch itself.
    batch.SetFlag(kMsgFlagSubMessages, true);
    for (const char* text : {"one", "two"}) {
        auto sub = std::make_unique<CNBRequestGetAboutTextResp>();
        sub->GetAboutText() = text;
        batch.AddSubResponse(std::move(sub));
    }
    ASSERT_TRUE(m_far.SendRequest(&batch));
    int emptyCalls = 0;
    std::unique_ptr<CNBRequest> received;
    // The callback receives a null pointer as sub-responses arrive, so this counts those calls and
    // ignores calls that carry a message.
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, true,
                                      [&](CNBRequest* m) { emptyCalls += m == nullptr; }));
    auto& got = static_cast<CNBRequestResponse&>(*received);
    ASSERT_EQ(got.GetSubMessageCount(), 2);
    EXPECT_STREQ(
        static_cast<CNBRequestGetAboutTextResp*>(got.GetSubResponseAt(2))->GetAboutText().GetText(),
        "two");
    EXPECT_EQ(emptyCalls, 2);
}

// sendProgress lists the texts the sender reports after its first callback. They follow from 32 KB
// chunks: 70000 bytes are two chunks of 32768 and a rest of 4464, and 70000 / 1024 rounds down to
// 68. The small and the empty file report none.
struct FileCase {
    size_t size;
    bool encipher;
    std::vector<std::string> sendProgress;
};

TEST_F(SocketPairTest, AttachedFilesArriveWholeInChunksWithProgress) {
    const FileCase cases[] = {
        {70000, false, {"32 of 68 KB", "64 of 68 KB", "68 of 68 KB"}},
        {70000, true, {"32 of 68 KB", "64 of 68 KB", "68 of 68 KB"}},
        {1000, false, {}},
        {0, false, {}},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.size);
        // The loop keeps using one connection and nothing turns the cipher off again, so the cases
        // after the enciphered one travel enciphered as well.
        if (c.encipher) {
            Encipher();
        }
        const std::string content = Pattern(c.size);
        const std::string path = m_folder.Path("upload" + std::to_string(c.size));
        WriteWholeFile(path, content);
        CNBRequestFileTransfer request(kTypeFile);
        request.GetTransfer().SetPath(path.c_str());
        ASSERT_TRUE(request.Validate());
        std::vector<std::string> sent;
        // 70000 bytes may not fit in the socket buffer, so the sender needs its own thread; on
        // this one it could block before the receive was reached.
        AsPeer([&] {
            m_far.SendRequest(&request,
                              [&](CNBRequest* m) { sent.push_back(m->GetMessage()->GetText()); });
        });
        std::vector<std::string> got;
        std::unique_ptr<CNBRequest> received;
        // The result is kept until the peer is joined. Asserting straight away could return from
        // the test while the thread still uses request and sent.
        const bool ok = m_near.ReceiveRequest(
            received, 5, true, [&](CNBRequest* m) { got.push_back(m->GetMessage()->GetText()); });
        m_peer.join();
        ASSERT_TRUE(ok) << m_near.GetErrorText().GetText();
        // The first callback names the file being sent.
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), path);
        EXPECT_EQ(std::vector<std::string>(sent.begin() + 1, sent.end()), c.sendProgress);
        EXPECT_EQ(got.size(), c.sendProgress.size());
        auto& transfer = static_cast<CNBRequestFileTransfer&>(*received).GetTransfer();
        ASSERT_NE(transfer.GetFile(), nullptr);
        const std::string stored = transfer.GetFile()->GetPathText();
        EXPECT_EQ(stored.rfind(m_folder.Root(), 0), 0u) << "never the peer's path";
        EXPECT_EQ(ReadWholeFile(stored), content);
        // An empty file leaves the CRC at -1, although crc32 over no bytes would be 0.
        EXPECT_EQ(transfer.GetCRC(), c.size ? Crc(content) : -1);
    }
}

// A file longer than the blocks it crosses in: the wire carries it
// enciphered chunk by chunk, each chunk afresh from the key, and the other
// end takes it back whole.
TEST_F(SocketPairTest, FilesLongerThanABlockAreEncipheredChunkByChunk) {
    Encipher();
    // Two blocks of 1 MiB and 40007 bytes more, 2137159 in all, so the last piece is shorter than
    // the others.
    const std::string content = Pattern((size_t{1} << 20) * 2 + 40007);
    const std::string path = m_folder.Path("long");
    WriteWholeFile(path, content);
    CNBRequestFileTransfer request(kTypeFile);
    request.GetTransfer().SetPath(path.c_str());
    ASSERT_TRUE(request.Validate());
    AsPeer([&] { m_near.SendRequest(&request); });
    // The pieces must be read in wire order: header, body with trailer, file bytes, CRC. The
    // header can be read as it stands even with the cipher on, and its length tells how much to
    // pass over before the file.
    const NBBytes header = ReadRaw(kFrameHeaderBytes);
    int32_t length = 0;
    std::memcpy(&length, header.data() + 4, 4);
    ReadRaw(static_cast<size_t>(length) + kFrameTrailerBytes);
    const NBBytes wire = ReadRaw(content.size());
    const NBBytes crc = ReadRaw(4);
    m_peer.join();

    NBBytes expected(content.begin(), content.end());
    CHVCrypt reference;
    // A second cipher object with the same key works out the expected bytes. Calling CryptChunk()
    // once per kCipherChunkBytes matches the wire only if the chunks are cut at the same places.
    reference.SetKey(m_near.GetCrypt().GetKey());
    for (size_t at = 0; at < expected.size(); at += kCipherChunkBytes) {
        const auto n =
            static_cast<int32_t>(std::min<size_t>(kCipherChunkBytes, expected.size() - at));
        ASSERT_TRUE(reference.CryptChunk(expected.data() + at, n));
    }
    EXPECT_TRUE(wire == expected);
    int32_t sentCrc = 0;
    std::memcpy(&sentCrc, crc.data(), 4);
    // The CRC after the file is that of the plain content, not of the enciphered bytes just
    // compared.
    EXPECT_EQ(sentCrc, Crc(content));

    // The same file back the other way arrives as it was.
    CNBRequestFileTransfer back(kTypeFile);
    back.GetTransfer().SetPath(path.c_str());
    ASSERT_TRUE(back.Validate());
    AsPeer([&] { m_far.SendRequest(&back); });
    std::unique_ptr<CNBRequest> received;
    const bool ok = m_near.ReceiveRequest(received, 5, true);
    m_peer.join();
    ASSERT_TRUE(ok) << m_near.GetErrorText().GetText();
    auto& transfer = static_cast<CNBRequestFileTransfer&>(*received).GetTransfer();
    ASSERT_NE(transfer.GetFile(), nullptr);
    EXPECT_TRUE(ReadWholeFile(transfer.GetFile()->GetPathText()) == content);
    EXPECT_EQ(transfer.GetCRC(), Crc(content));
}

// A received file holds only what came, whether its file was empty, had
// longer contents or did not exist.
TEST_F(SocketPairTest, AReceivedFileHoldsOnlyTheBytesThatCame) {
    const std::string fresh = Pattern(3000);
    const struct {
        // The old 7000 bytes are longer than the 3000 that arrive. If the file were not cut, 4000
        // old bytes would remain at its end.
        bool exists;
        std::string before;
    } cases[] = {{false, ""}, {true, ""}, {true, std::string(7000, 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exists << " " << c.before.size());
        const std::string path = m_folder.Path("into");
        // Every case uses the same path, so the file of the previous round has to go first.
        std::filesystem::remove(path);
        if (c.exists) {
            WriteWholeFile(path, c.before);
        }
        // Bare file bytes without a frame or a CRC after them: ReceiveToFile() takes just the
        // announced number and works out the CRC itself.
        WriteRaw(NBBytes(fresh.begin(), fresh.end()));
        CNBFile file(path.c_str());
        int32_t crc = -1;
        EXPECT_EQ(m_near.ReceiveToFile(file, static_cast<int32_t>(fresh.size()), crc, 5, {}),
                  static_cast<int32_t>(fresh.size()));
        EXPECT_EQ(ReadWholeFile(path), fresh);
        EXPECT_EQ(crc, Crc(fresh));
    }
}

TEST_F(SocketPairTest, ShortFileIsPaddedAndFailsAtTheReceiver) {
    const std::string path = m_folder.Path("short");
    WriteWholeFile(path, std::string(600, 'a'));
    CNBRequestFileTransfer request(kTypeFile);
    request.GetTransfer().SetPath(path.c_str());
    // The file has 600 bytes but 1000 are announced. The sender still has to supply 1000, or the
    // receiver would take the next message for file content.
    request.GetTransfer().SetByteCount(1000);
    ASSERT_TRUE(request.Validate());
    ASSERT_TRUE(m_near.SendRequest(&request));
    const int32_t bodyLength = [&] {
        NBBytes header = ReadRaw(16);
        int32_t n;
        std::memcpy(&n, header.data() + 4, 4);
        return n;
    }();
    const NBBytes body = ReadRaw(static_cast<size_t>(bodyLength) + 12);
    NBBytes section = ReadRaw(1000 + 4);
    // Not even the 600 bytes that exist are sent: the whole section is filled with "?", followed
    // by a CRC of 1 that does not match it.
    EXPECT_EQ(NBBytes(section.begin(), section.begin() + 1000), NBBytes(1000, '?'));
    EXPECT_EQ(NBBytes(section.begin() + 1000, section.end()), Hex("01 00 00 00"));

    // Replayed to a receiver: the CRC of the "?" bytes is not 1.
    NBBytes replay = Frame(NBBytes(body.begin(), body.end() - 12));
    replay.insert(replay.end(), section.begin(), section.end());
    WriteRaw(replay);
    std::unique_ptr<CNBRequest> got;
    EXPECT_FALSE(m_near.ReceiveRequest(got, 5, false));
    EXPECT_STREQ(m_near.GetErrorText().GetText(), "File Transfer Error");
}

TEST_F(SocketPairTest, ReceivedCrcOfZeroIsNotCompared) {
    CNBRequestFileTransfer request(kTypeFile);
    // There is no file behind this request; the count alone makes the receiver expect five bytes
    // and a CRC after the frame.
    request.GetTransfer().SetByteCount(5);
    NBBytes bytes = Frame(WireBytes(request));
    for (char c : std::string("hello")) {
        bytes.push_back(static_cast<uint8_t>(c));
    }
    PutInt(bytes, 0);
    NBBytes wrong = bytes;
    // Sets the lowest byte of the CRC, which turns 0 into 7. A nonzero value is compared, and it
    // is not the CRC of "hello".
    wrong[wrong.size() - 4] = 7;
    WriteRaw(bytes);
    std::unique_ptr<CNBRequest> received;
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, false)) << m_near.GetErrorText().GetText();
    EXPECT_EQ(
        ReadWholeFile(
            static_cast<CNBRequestFileTransfer&>(*received).GetTransfer().GetFile()->GetPathText()),
        "hello");
    WriteRaw(wrong);
    EXPECT_FALSE(m_near.ReceiveRequest(received, 5, false));
    EXPECT_STREQ(m_near.GetErrorText().GetText(), "File Transfer Error");
}

TEST_F(SocketPairTest, NegativeFileCountIsRefused) {
    CNBRequestFileTransfer request(kTypeFile);
    request.GetTransfer().SetByteCount(-5);
    WriteRaw(Frame(WireBytes(request)));
    std::unique_ptr<CNBRequest> received;
    EXPECT_FALSE(m_near.ReceiveRequest(received, 5, false));
    EXPECT_STREQ(m_near.GetErrorText().GetText(), "File Transfer Error");
    // The connection is closed as well: a negative count does not tell where the next message
    // would begin.
    EXPECT_FALSE(m_near.IsOpen());
}

TEST_F(SocketPairTest, EncipheredConnectCarriesTheSessionKey) {
    CNBRequestConnect connect;
    connect.SetClientKind(1);
    ASSERT_TRUE(m_near.SendRequest(&connect));
    std::unique_ptr<CNBRequest> request;
    ASSERT_TRUE(m_far.ReceiveRequest(request, 5, true));
    auto& got = static_cast<CNBRequestConnect&>(*request);
    // The test set no exchange value, so a nonzero one shows that the client's half travels
    // without help from the caller.
    EXPECT_NE(got.GetKeyExchangeValue(), 0);

    CNBRequestConnectResp response(got);
    response.GetWelcome() = "Welcome.";
    const int32_t serverValue = m_far.ExchangeCipherValue(got.GetKeyExchangeValue());
    ASSERT_NE(serverValue, 0);
    response.SetKeyExchangeValue(serverValue);
    CNBBuffer& key = response.GetEnclosedBlock();
    ASSERT_TRUE(MakeRandomKey(key, 512));
    // The key is copied before sending, so the comparison with the client's key does not depend on
    // what sending does to the block.
    const NBBytes sessionKey(key.GetData(), key.GetData() + key.GetSize());
    ASSERT_TRUE(m_far.SendRequest(&response));
    EXPECT_TRUE(m_far.IsCipherOn());

    std::unique_ptr<CNBRequest> answer;
    ASSERT_TRUE(m_near.ReceiveRequest(answer, 5, true)) << m_near.GetErrorText().GetText();
    EXPECT_TRUE(m_near.IsCipherOn());
    auto& inner = static_cast<CNBRequestConnectResp&>(*answer);
    EXPECT_STREQ(inner.GetWelcome().GetText(), "Welcome.");
    const CNBBuffer& clientKey = m_near.GetCrypt().GetKey();
    EXPECT_EQ(NBBytes(clientKey.GetData(), clientKey.GetData() + clientKey.GetSize()), sessionKey);

    // Later messages travel enciphered both ways.
    CNBRequestGetAboutText about;
    ASSERT_TRUE(m_near.SendRequest(&about));
    // Receiving into request again replaces the message that got refers to, so got must not be
    // used after this.
    ASSERT_TRUE(m_far.ReceiveRequest(request, 5, true));
    CNBRequestGetAboutTextResp aboutResp(*request);
    aboutResp.GetAboutText() = "enciphered";
    ASSERT_TRUE(m_far.SendRequest(&aboutResp));
    ASSERT_TRUE(m_near.ReceiveRequest(answer, 5, true));
    EXPECT_STREQ(static_cast<CNBRequestGetAboutTextResp&>(*answer).GetAboutText().GetText(),
                 "enciphered");
}

// Turns compression on for one scope. The switch is shared by all sockets in the process, so the
// destructor also turns it off when a failed assertion leaves the test early. It sets it to off
// rather than to its earlier state, so these guards must not be nested.
class SZLIBOn {
public:
    SZLIBOn() { SetSZLIBCompressionEnabled(true); }
    ~SZLIBOn() { SetSZLIBCompressionEnabled(false); }
};

TEST_F(SocketPairTest, CompressedBodyAndFileAreExpanded) {
    SZLIBOn on;
    const std::string text(5000, 'z');
    const std::string path = m_folder.Path("notes.txt");
    // The long run compresses well, and the different ending shows whether the file was expanded
    // to its very last byte.
    const std::string content = std::string(40000, 'a') + "end of the notes\n";
    WriteWholeFile(path, content);
    CNBRequestFileTransferResponse response(kTypeFile);
    // The message has to allow compression too; the switch alone does not compress it.
    response.SetFlag(kMsgFlagCompressionAllowed, true);
    response.GetTransfer().GetCaption() = text.c_str();
    response.GetTransfer().SetPath(path.c_str());
    ASSERT_TRUE(response.Validate());
    AsPeer([&] { m_far.SendRequest(&response); });
    std::unique_ptr<CNBRequest> received;
    const bool ok = m_near.ReceiveRequest(received, 5, true);
    m_peer.join();
    ASSERT_TRUE(ok) << m_near.GetErrorText().GetText();
    EXPECT_TRUE(response.GetTransfer().IsSentCompressed());
    auto& transfer = static_cast<CNBRequestFileTransferResponse&>(*received).GetTransfer();
    EXPECT_STREQ(transfer.GetCaption().GetText(), text.c_str());
    // Count and CRC describe the expanded file, not the smaller number of bytes that crossed the
    // wire.
    EXPECT_EQ(transfer.GetByteCount(), static_cast<int32_t>(content.size()));
    EXPECT_EQ(transfer.GetCRC(), Crc(content));
    CNBFile* file = transfer.GetFile();
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Open(4));
    std::string back(content.size(), '\0');
    EXPECT_EQ(file->Read(back.data(), static_cast<int32_t>(back.size())),
              static_cast<int32_t>(back.size()));
    file->Close();
    EXPECT_EQ(back, content);
}

TEST_F(SocketPairTest, BodyThatDoesNotExpandIsRefused) {
    NBBytes body = {'S', 'Z', 'L', 'I', 'B', 0};
    PutInt(body, 100);
    body.insert(body.end(), 20, 0x55);
    WriteRaw(Frame(body, 7, 7));
    std::unique_ptr<CNBRequest> received;
    EXPECT_FALSE(m_near.ReceiveRequest(received, 5, false));
    EXPECT_STREQ(m_near.GetErrorText().GetText(), "Compression/Decompression Error");
}

// A request's file announced over the receiver's limit is read past without
// being written; one that expands past it stops there. The stream stays in step.
TEST_F(SocketPairTest, ARequestFileOverTheLimitIsNeverWrittenAndTheStreamGoesOn) {
    SZLIBOn on;
    struct Case {
        const char* name;
        bool encipher;
        bool compress;
    };
    const Case cases[] = {
        {"plain", false, false}, {"enciphered", true, false}, {"compressed", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.encipher) {
            Encipher();
        }
        // The limit is set at the receiver and stays in force for the later cases and for the
        // small file at the end.
        m_near.SetMaxRequestFileBytes(40000);
        // Compresses to far below the limit and expands past it.
        const std::string content = c.compress ? std::string(70000, 'a') : Pattern(70000);
        const std::string path = m_folder.Path(std::string("big-") + c.name);
        WriteWholeFile(path, content);
        CNBRequestFileTransfer request(kTypeFile);
        request.SetFlag(kMsgFlagCompressionAllowed, c.compress);
        request.GetTransfer().SetPath(path.c_str());
        ASSERT_TRUE(request.Validate());
        CNBRequestGetAboutText next;
        AsPeer([&] {
            m_far.SendRequest(&request);
            m_far.SendRequest(&next);
        });
        std::unique_ptr<CNBRequest> received;
        if (c.compress) {
            // Expanding stops at the limit: the request fails as incomplete.
            EXPECT_FALSE(m_near.ReceiveRequest(received, 5, true));
            EXPECT_EQ(m_near.GetErrorKind(), kSocketErrorCompression);
            m_near.ClearError();
        } else {
            ASSERT_TRUE(m_near.ReceiveRequest(received, 5, true))
                << m_near.GetErrorText().GetText();
            auto& transfer = static_cast<CNBRequestFileTransfer&>(*received).GetTransfer();
            // The message still arrives, with the announced size of 70000 but no path, which is
            // how a caller can tell that the file was left out.
            EXPECT_EQ(transfer.GetByteCount(), 70000);
            EXPECT_TRUE(transfer.GetPath().IsEmpty());
        }
        received.reset();
        std::unique_ptr<CNBRequest> after;
        ASSERT_TRUE(m_near.ReceiveRequest(after, 5, true)) << m_near.GetErrorText().GetText();
        m_peer.join();
        // The second message was sent directly behind the file, so it is only recognised if
        // exactly the file's bytes were read past.
        EXPECT_EQ(after->GetType(), next.GetType());
        EXPECT_EQ(c.compress, request.GetTransfer().IsSentCompressed());
        // Received files would be stored in this same folder under other names. Finding only names
        // that begin with "big-", the senders' own files, shows that nothing was written.
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Root())) {
            EXPECT_EQ(entry.path().filename().string().rfind("big-", 0), 0u)
                << "received: " << entry.path();
        }
    }
    // Within the limit the file arrives.
    const std::string path = m_folder.Path("small");
    // Exactly as many bytes as the limit, which shows that the limit itself is still allowed.
    WriteWholeFile(path, Pattern(40000));
    CNBRequestFileTransfer request(kTypeFile);
    request.GetTransfer().SetPath(path.c_str());
    ASSERT_TRUE(request.Validate());
    AsPeer([&] { m_far.SendRequest(&request); });
    std::unique_ptr<CNBRequest> received;
    ASSERT_TRUE(m_near.ReceiveRequest(received, 5, true));
    m_peer.join();
    auto& transfer = static_cast<CNBRequestFileTransfer&>(*received).GetTransfer();
    ASSERT_NE(transfer.GetFile(), nullptr);
    EXPECT_EQ(ReadWholeFile(transfer.GetFile()->GetPathText()), Pattern(40000));
}

// The file system takes the first kilobyte of a received file and refuses
// the rest (a full disk): the request fails as incomplete, and the next
// message on the enciphered connection still reads as sent.
TEST_F(SocketPairTest, AFileTheFolderRefusesLeavesTheCipherInStep) {
    Encipher();
    const std::string content = Pattern(100000);
    const std::string path = m_folder.Path("refused");
    // The source file is written before the limit is lowered, since the limit applies to the whole
    // process and would cut this file too.
    WriteWholeFile(path, content);
    CNBRequestFileTransfer request(kTypeFile);
    request.GetTransfer().SetPath(path.c_str());
    ASSERT_TRUE(request.Validate());
    CNBRequestGetAboutText next;
    AsPeer([&] {
        m_far.SendRequest(&request);
        m_far.SendRequest(&next);
    });
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    // Only the soft limit changes. The hard one stays as it was, so the process may raise the soft
    // limit again afterwards.
    small.rlim_cur = 1024;
    // By default SIGXFSZ ends the process. Ignored, it lets the write past 1024 bytes fail with an
    // error that the socket can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::unique_ptr<CNBRequest> refused;
    const bool received = m_near.ReceiveRequest(refused, 5, true);
    // Limit and handler are put back before any check on the result, so that a failed assertion
    // cannot leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(received);
    EXPECT_EQ(m_near.GetErrorKind(), kSocketErrorFileTransfer);
    // The message is handed out although the call failed, which lets the test ask where the file
    // had been stored.
    ASSERT_NE(refused, nullptr);
    const std::string stored =
        static_cast<CNBRequestFileTransfer&>(*refused).GetTransfer().GetFile()->GetPathText();
    EXPECT_FALSE(std::filesystem::exists(stored)) << "the part written is deleted";
    m_near.ClearError();
    std::unique_ptr<CNBRequest> after;
    // The peer sent all 100000 bytes. The receiver has to take in and account for those it could
    // not store, or this frame would be read from the wrong place.
    ASSERT_TRUE(m_near.ReceiveRequest(after, 5, true)) << m_near.GetErrorText().GetText();
    m_peer.join();
    // A frame that deciphers wrongly fails its checksum.
    EXPECT_EQ(after->GetType(), next.GetType());
}

TEST(SocketErrorText, KindsAndPrefixes) {
    CNBSocket socket;
    // The prefix is put in front of the text for the kind, which gives "Receive(): Timeout". The
    // second call changes neither part.
    socket.SetError(kSocketErrorTimeout, "Receive(): ");
    socket.SetError(kSocketErrorChecksum);
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Receive(): Timeout") << "the first error wins";
    socket.ClearError();
    // A number without a text of its own gets the general one, and without a prefix nothing stands
    // before it.
    socket.SetError(99);
    EXPECT_STREQ(socket.GetErrorText().GetText(), "Unknown CNBSocket Error");
}

}  // namespace

namespace {

using CTestSettings = NBMapSettings;

TEST(WireSettings, LimitsAndExchangeParametersComeFromSettings) {
    CTestSettings settings({{"MaxMessageBytes", "1000"}, {"CipherModulus", "32719"}});
    ApplyWireSettings(settings);
    EXPECT_EQ(GetMaxMessageBytes(), 1000);
    EXPECT_EQ(GetCipherModulus(), 32719);
    // The settings name no generator, so the default one stays in use beside the new modulus.
    EXPECT_EQ(GetCipherGenerator(), kCipherDefaultGenerator);
    // 32768 is a power of two and -5 is no usable size. Each is refused on its own, and the value
    // set before stays rather than the default.
    CTestSettings bad({{"CipherModulus", "32768"}, {"MaxMessageBytes", "-5"}});
    ApplyWireSettings(bad);
    EXPECT_EQ(GetCipherModulus(), 32719) << "a value that is no prime changes nothing";
    EXPECT_EQ(GetMaxMessageBytes(), 1000);
    // These values belong to the process, not to a socket, so they are put back for the tests that
    // follow. Only non-fatal checks come before this point, so it is reached even when one of them
    // fails.
    SetMaxMessageBytes(kDefaultMaxMessageBytes);
    ASSERT_TRUE(SetCipherExchangeParameters(kCipherDefaultModulus, kCipherDefaultGenerator));
}

}  // namespace

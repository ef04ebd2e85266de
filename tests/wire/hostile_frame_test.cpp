// Frames whose lengths a peer only claims, over real loopback sockets: the
// receiver fails them without allocating what they claim, and a long frame
// that is sent whole still arrives whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/req_buffer.h"
#include "common/wire/compression.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "common/wire/message_factory.h"
#include "common/wire/socket.h"
#include "common/wire/szlib_test_support.h"
#include "tests/support/wire_test_server.h"

#if defined(NIMBRA_ADDRESS_SANITIZER)
// The sanitizer runtime's hook; its header is not installed everywhere.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

// Named as well, since the folder's tests are built as one unit.
namespace {
namespace hostile_frames {

constexpr int32_t kWait = 10;
constexpr int32_t kClaimedBytes = 256 << 20;
// More than the first block a body gets, far less than any claim here.
constexpr size_t kAllowedBlockBytes = size_t{4} << 20;

// The largest block asked of the allocator while a probe is on. The
// sanitizer's allocator reports each one; a plain build cannot see them.
std::atomic<bool> g_bProbing{false};
std::atomic<size_t> g_nLargestBlock{0};

#if defined(NIMBRA_ADDRESS_SANITIZER)
void NoteBlock(const volatile void*, size_t size) {
    if (!g_bProbing.load(std::memory_order_relaxed)) {
        return;
    }
    size_t seen = g_nLargestBlock.load(std::memory_order_relaxed);
    while (size > seen && !g_nLargestBlock.compare_exchange_weak(seen, size)) {
    }
}

// The runtime takes the pair or neither.
void NoteFree(const volatile void*) {}
#endif

class CNBBlockProbe {
public:
    CNBBlockProbe() {
        g_nLargestBlock.store(0);
        g_bProbing.store(true);
    }
    ~CNBBlockProbe() { g_bProbing.store(false); }
    size_t Largest() const { return g_nLargestBlock.load(); }
};

// Installs the hook once and checks that it sees a block of known size.
bool CanSeeBlocks() {
#if defined(NIMBRA_ADDRESS_SANITIZER)
    static const bool seen = [] {
        if (__sanitizer_install_malloc_and_free_hooks(NoteBlock, NoteFree) == 0) {
            return false;
        }
        CNBBlockProbe probe;
        std::vector<char> block(kAllowedBlockBytes);
        volatile char* sink = block.data();
        sink[0] = 1;
        return probe.Largest() >= kAllowedBlockBytes;
    }();
    return seen;
#else
    return false;
#endif
}

void PutLong(std::string& bytes, int32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
    }
}

// A frame header and, when `whole`, the body and the trailer; the checksum
// is only required to match between the two.
std::string Frame(int32_t length, const std::string& body, bool whole) {
    constexpr int32_t kChecksum = 1234;
    std::string bytes = "TEST";
    PutLong(bytes, length);
    PutLong(bytes, kChecksum);
    bytes += "BRAE";
    bytes += body;
    if (whole) {
        bytes += "test";
        PutLong(bytes, kChecksum);
        bytes += "brae";
    }
    return bytes;
}

std::string Letters(size_t n) {
    std::mt19937 random(11);
    std::string text(n, '\0');
    for (char& c : text) {
        c = static_cast<char>('a' + random() % 26);
    }
    return text;
}

// A peer that writes the bytes as soon as the connection is accepted and
// then closes it.
class HostileFrameTest : public ::testing::Test {
protected:
    void Serve(std::string bytes) {
        ASSERT_TRUE(m_server.Start([bytes](CNBSocket& connection) {
            connection.Send(bytes.data(), static_cast<int64_t>(bytes.size()), 0);
        }));
    }

    std::unique_ptr<CNBSocket> Open() {
        auto socket = std::make_unique<CNBSocket>(&m_factory);
        EXPECT_TRUE(socket->Open("127.0.0.1", m_server.GetPort()))
            << socket->GetErrorText().GetText();
        return socket;
    }

    CNBMessageFactory m_factory;
    CNBForkedServer m_server;
};

TEST_F(HostileFrameTest, ClaimedLengthsFailWithoutTheirBlock) {
    const std::string tenBytes = "0123456789";
    struct Case {
        const char* m_pName;
        std::string m_bytes;
        int32_t m_nKind;
    };
    const std::string deflated = NBSzlibByZlib(std::string(64, 'g'), kClaimedBytes);
    const Case cases[] = {
        {"a body claimed at 256 MiB, ten bytes sent, then the close",
         Frame(kClaimedBytes, tenBytes, false), kSocketErrorClosed},
        {"a header cut short by the close", Frame(kClaimedBytes, "", false).substr(0, 9),
         kSocketErrorClosed},
        {"a compressed body that states 256 MiB",
         Frame(static_cast<int32_t>(deflated.size()), deflated, true), kSocketErrorCompression},
        {"a body claimed past the message limit", Frame(kClaimedBytes + 1, tenBytes, false),
         kSocketErrorFormat},
    };
    const bool seen = CanSeeBlocks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        Serve(c.m_bytes);
        std::unique_ptr<CNBSocket> socket = Open();
        std::unique_ptr<CNBRequest> message;
        {
            CNBBlockProbe probe;
            EXPECT_FALSE(socket->ReceiveRequest(message, kWait, false));
            if (seen) {
                EXPECT_LT(probe.Largest(), kAllowedBlockBytes);
            }
        }
        EXPECT_EQ(message, nullptr);
        // A refused frame closes the socket, which clears the kind; the text stays.
        EXPECT_STREQ(socket->GetErrorText().GetText(), GetSocketErrorKindText(c.m_nKind));
        EXPECT_TRUE(m_server.Stop());
    }
    if (!seen) {
        GTEST_SKIP() << "the allocator's blocks are visible only in the sanitizer build";
    }
}

TEST_F(HostileFrameTest, LongFramesSentWholeArriveWhole) {
    struct Case {
        const char* m_pName;
        std::string m_text;
        bool m_bCompress;
    };
    // Past the first block and not a power of two; the one repeated letter
    // deflates close to the most deflate ever makes of a byte.
    const size_t n = (size_t{6} << 20) + 123;
    const Case cases[] = {
        {"plain", Letters(n), false},
        {"compressed at deflate's best", std::string(n, 'q'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pName);
        const std::string text = c.m_text;
        const bool compress = c.m_bCompress;
        ASSERT_TRUE(m_server.Start([text, compress](CNBSocket& connection) {
            SetSZLIBCompressionEnabled(compress);
            CNBRequestHandshake request;
            request.SetSequence(41);
            CNBRequestResponse response(request);
            response.CopyHeaderFrom(request);
            response.SetMessageText(text.c_str());
            response.Validate();
            connection.SetCompressionAllowed(compress);
            connection.SendRequest(&response);
        }));
        std::unique_ptr<CNBSocket> socket = Open();
        std::unique_ptr<CNBRequest> message;
        ASSERT_TRUE(socket->ReceiveRequest(message, kWait, false))
            << socket->GetErrorText().GetText();
        auto* answer = dynamic_cast<CNBRequestResponse*>(message.get());
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->GetSequence(), 41);
        ASSERT_EQ(static_cast<size_t>(answer->GetMessageText().GetLength()), n);
        EXPECT_TRUE(std::memcmp(answer->GetMessageText().GetText(), text.data(), n) == 0);
        EXPECT_TRUE(m_server.Stop());
    }
}

}  // namespace hostile_frames
}  // namespace

#pragma once
// CNBSocketInd: whole messages over one connection. A frame is
//
//     "TEST" int32 length  int32 checksum "BRAE"   16-byte header
//     body (length bytes; compressed, then enciphered, when that applies)
//     "test" int32 checksum "brae"                 12-byte trailer
//     [file bytes, int32 CRC-32]                   header bit 4
//     [each sub-message as a frame of its own]     header bit 5
//
// The checksum counts the odd bytes of the plain message. The class moves
// bytes through the abstract operations that CNBSocket implements over a
// TCP socket, so tests can put any transport underneath.
//
//     CNBSocket socket(&factory);
//     socket.Open("127.0.0.1", 5200);
//     socket.SendRequest(&request);
//     std::unique_ptr<CNBRequest> response;
//     if (!socket.ReceiveRequest(response, 120, true)) Show(socket.GetErrorText());
//
// A connection is used by one thread at a time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "common/wire/crypt.h"

struct sockaddr_in;
class CNBFile;
class CNBFileTransferData;
class CNBMessageFactory;
class CNBRegistryInd;
class CNBReqBuffer;
class CNBRequest;
class CHVCompressor;
class CHVDecompressor;

// Receives progress messages (CNBRequestStatusResponse) and, while the
// sub-messages of a response arrive, a call with none.
using NBProgressCallback = std::function<void(CNBRequest*)>;

// Connection flag bits.
enum : int32_t {
    kSocketFlagCipher = 0x1,
    kSocketFlagConnected = 0x2,
    kSocketFlagBusy = 0x4,
    kSocketFlagCompression = 0x8,
    kSocketFlagError = static_cast<int32_t>(0x80000000u),
};

// Error kinds; each has its text (GetSocketErrorKindText).
enum : int32_t {
    kSocketErrorWinsock = 1,
    kSocketErrorChecksum = 2,
    kSocketErrorTrailer = 3,
    kSocketErrorClosed = 4,
    kSocketErrorTimeout = 5,
    kSocketErrorFileTransfer = 6,
    kSocketErrorFormat = 7,
    kSocketErrorCompression = 8,
};

// The last activity of a connection.
enum : int32_t {
    kSocketActivitySend = 2,
    kSocketActivityReceive = 3,
};

constexpr int32_t kFrameHeaderBytes = 16;
constexpr int32_t kFrameTrailerBytes = 12;
// The session id after the message header: no frame body is shorter.
constexpr int32_t kFrameMinBodyBytes = 15;
constexpr int32_t kFileChunkBytes = 32768;
// Time-outs in seconds.
constexpr int32_t kSendProgressTimeout = 300;
constexpr int32_t kFileReceiveTimeout = 120;
constexpr int32_t kHeaderWaitWhenBytesWait = 4;
constexpr int32_t kResyncPeekTimeout = 2;

// The largest frame body accepted (setting "MaxMessageBytes", 256 MiB when
// unset); a longer one is refused before anything is allocated.
constexpr int64_t kDefaultMaxMessageBytes = int64_t{256} << 20;
void SetMaxMessageBytes(int64_t limit);
int64_t GetMaxMessageBytes();
// Puts a program's wire settings in force: "MaxMessageBytes" and the key
// exchange's "CipherModulus" and "CipherGenerator". Called at start-up
// before any connection exists; unset or invalid values keep the defaults.
void ApplyWireSettings(CNBRegistryInd& settings);

// "Checksum Error" … "Compression/Decompression Error"; kind 1 has no text
// of its own (the socket error's sentence) and gives null.
const char* GetSocketErrorKindText(int32_t kind);

class CNBSocketInd {
public:
    explicit CNBSocketInd(const CNBMessageFactory* factory = nullptr);
    virtual ~CNBSocketInd();
    CNBSocketInd(const CNBSocketInd&) = delete;
    CNBSocketInd& operator=(const CNBSocketInd&) = delete;

    // The transport. Counts are bytes; time-outs are seconds without progress.
    virtual bool Create(int32_t port, int32_t type, int32_t ignored, const char* address) = 0;
    virtual bool Connect(const char* host, int32_t port) = 0;
    virtual bool Open(const char* host, int32_t port) = 0;
    virtual void Close() = 0;
    virtual int64_t Receive(void* bytes, int64_t n, int32_t flags, int32_t timeout) = 0;
    virtual int32_t ReceiveSome(void* bytes, int32_t n, int32_t flags) = 0;
    virtual int64_t Send(const void* bytes, int64_t n, int32_t flags) = 0;
    virtual bool Accept(CNBSocketInd& other) = 0;
    virtual bool GetPeerAddress(sockaddr_in* address) = 0;
    virtual bool GetLocalAddress(sockaddr_in* address) = 0;
    virtual int32_t Detach() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool SetBlocking(bool blocking) = 0;
    virtual int32_t BytesAvailable() = 0;
    // Of those, the ones the transport read ahead and holds itself: a poll
    // of the descriptor does not see them.
    virtual int32_t BytesReadAhead() const { return 0; }
    virtual int32_t DiscardAvailable() = 0;
    virtual bool SetSendBufferSize(int32_t n) = 0;
    virtual bool SetReceiveBufferSize(int32_t n) = 0;

    // True when no error was recorded.
    bool SendRequest(CNBRequest* message, const NBProgressCallback& callback = {});
    // True when a message arrived and no error was recorded. Progress
    // messages go to the callback and the wait goes on. After a failure the
    // message may still be set, when the failure came after it was built.
    bool ReceiveRequest(std::unique_ptr<CNBRequest>& message, int32_t timeout, bool resync,
                        const NBProgressCallback& callback = {});
    bool ReceiveRequestHeader(uint8_t* header, int32_t timeout, bool resync);
    // The number of file bytes sent; crc is the running CRC-32 (1 after a
    // short read).
    int32_t SendFromFile(CNBFile& file, int32_t offset, int32_t count, int32_t& crc,
                         const NBProgressCallback& callback);
    // The number of bytes written to the file; an incomplete file is deleted.
    int32_t ReceiveToFile(CNBFile& file, int32_t count, int32_t& crc, int32_t timeout,
                          const NBProgressCallback& callback);
    int64_t SendReqBuffer(const CNBReqBuffer& buffer);
    // A new file with a temporary path, or none.
    std::unique_ptr<CNBFile> CreateTempFile();
    CHVCompressor* GetCompressor();
    CHVDecompressor* GetDecompressor();
    // This end's public value when the cipher took the peer's, else 0.
    int32_t ExchangeCipherValue(int32_t peer);
    static bool AddressToText(const sockaddr_in* address, CNBString& text);

    // The first error wins until the next whole-message transfer begins.
    void SetError(int32_t kind, const char* prefix = nullptr);
    void ClearError() { m_nFlags &= ~kSocketFlagError; }
    bool HasError() const { return (m_nFlags & kSocketFlagError) != 0; }
    int32_t GetErrorKind() const { return m_nErrorKind; }
    const CNBString& GetErrorText() const { return m_strErrorText; }

    int32_t GetFlags() const { return m_nFlags; }
    bool IsConnected() const { return (m_nFlags & kSocketFlagConnected) != 0; }
    bool IsBusy() const { return (m_nFlags & kSocketFlagBusy) != 0; }
    bool IsCipherOn() const { return (m_nFlags & kSocketFlagCipher) != 0; }
    // Whether the last message received came enciphered (a plain body, even
    // a compressed one, on an enciphered connection did not).
    bool ArrivedEnciphered() const { return m_bArrivedEnciphered; }
    void SetCompressionAllowed(bool on);
    CHVCrypt& GetCrypt() { return m_crypt; }

    int32_t GetLastActivity() const { return m_nLastActivity; }
    std::chrono::steady_clock::time_point GetLastActivityTime() const { return m_lastActivityTime; }
    // For owners that judge idleness themselves (and tests of them).
    void SetLastActivityTime(std::chrono::steady_clock::time_point when) {
        m_lastActivityTime = when;
    }
    // Where received files go; empty for the system's temporary folder.
    void SetTempFolder(const char* folder) { m_strTempFolder = folder; }
    // The longest file a received request may bring; a longer one is read
    // past without being written, the request keeps its announced count and
    // an empty path. Unlimited by default.
    void SetMaxRequestFileBytes(int64_t limit) { m_nMaxRequestFileBytes = limit; }
    int64_t GetMaxRequestFileBytes() const { return m_nMaxRequestFileBytes; }
    void SetMessageFactory(const CNBMessageFactory* factory) { m_pFactory = factory; }
    // A client drops what waits before it sends a request: a late answer to
    // an earlier one. A server's connection keeps it: what waits there is the
    // client's next request, sent after its wait for this answer ran out.
    void SetDiscardsInputBeforeSend(bool on) { m_bDiscardsInputBeforeSend = on; }
    // The issue server logs damaged frames and failed key exchanges; the
    // other programs leave it off.
    void SetLogsProtocolErrors(bool on) { m_bLogsProtocolErrors = on; }
    // Where those lines go instead of the log itself (the connection thread
    // bounds what a peer without a session can write).
    using ProtocolErrorLog =
        std::function<void(int32_t kind, const char* text, const char* db, const char* user)>;
    void SetProtocolErrorLog(ProtocolErrorLog log) { m_protocolErrorLog = std::move(log); }

protected:
    void NoteActivity(int32_t kind);
    // A protocol error's line, when this socket logs them.
    void LogProtocolError(int32_t kind, const char* text, const char* db, const char* user);
    void SetFlagBits(int32_t bits, bool on) {
        m_nFlags = on ? (m_nFlags | bits) : (m_nFlags & ~bits);
    }

    int32_t m_nFlags = 0;
    CNBString m_strErrorText;
    int32_t m_nErrorKind = 0;

private:
    bool SendOne(CNBRequest* message, const NBProgressCallback& callback);
    bool SendFrame(CNBRequest& message, CNBReqBuffer& buffer);
    void SendFileSection(CNBRequest& message, const NBProgressCallback& callback);
    void SendPadding(int64_t n);
    std::unique_ptr<CNBRequest> WrapConnectResponse(CNBRequest& message);
    void CompressFilesFor(CNBRequest& message);

    bool ReceiveOne(std::unique_ptr<CNBRequest>& message, int32_t timeout, bool resync,
                    const NBProgressCallback& callback);
    std::unique_ptr<CNBRequest> ReceiveFrame(int32_t timeout, bool resync);
    // Drops bytes up to the next "TE"; false when the stream ends first.
    bool SkipToFrameStart();
    bool UndoCompression(CNBReqBuffer& buffer);
    std::unique_ptr<CNBRequest> BuildMessage(CNBReqBuffer& buffer);
    std::unique_ptr<CNBRequest> UnwrapConnectResponse(std::unique_ptr<CNBRequest> message);
    void ReceiveFileSection(CNBRequest& message, int32_t timeout,
                            const NBProgressCallback& callback);
    void ExpandReceivedFile(CNBFileTransferData& transfer, bool isResponse);
    // False, with the error recorded, when fewer than n bytes came.
    bool ReceiveWhole(void* bytes, int64_t n, int32_t timeout);
    // The buffer a file crosses in, at least min(count, block) bytes; kept
    // for the connection's next file.
    uint8_t* FileBlock(int32_t count);
    // Enciphers or deciphers a block of a file that starts on a chunk.
    void CryptFileBlock(uint8_t* bytes, int32_t n);
    // Reads and drops the bytes of a file; false when the stream ends first.
    bool DropFileBytes(int32_t count, int32_t timeout);
    void ReceiveSubMessages(CNBRequest& message, int32_t timeout, bool resync,
                            const NBProgressCallback& callback);
    void ReportProgress(const NBProgressCallback& callback, const char* format, int64_t done,
                        int64_t total);
    // A file's progress over the bytes from .. to of count, a line a chunk.
    void ReportFileProgress(const NBProgressCallback& callback, const char* format, int32_t from,
                            int32_t to, int32_t count);

    int32_t m_nLastActivity = 0;
    std::chrono::steady_clock::time_point m_lastActivityTime;
    CHVCrypt m_crypt;
    CNBString m_strTempFolder;
    std::unique_ptr<CHVCompressor> m_pCompressor;
    std::unique_ptr<CHVDecompressor> m_pDecompressor;
    const CNBMessageFactory* m_pFactory = nullptr;
    bool m_bLogsProtocolErrors = false;
    bool m_bArrivedEnciphered = false;
    bool m_bDiscardsInputBeforeSend = true;
    ProtocolErrorLog m_protocolErrorLog;
    int64_t m_nMaxRequestFileBytes = INT32_MAX;
    // Reused for frames sent in one piece.
    std::vector<uint8_t> m_frame;
    // Reused for the files sent and received.
    std::vector<uint8_t> m_fileBlock;
};

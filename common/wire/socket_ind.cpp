/*
 * Turns messages into checksummed frames on a byte stream and back, with optional compression and
 * enciphering, attached files and nested sub-messages. A frame is a 16-byte header, a body and a
 * 12-byte trailer; a file section or sub-messages follow when the message's flags say so. Sending
 * counts the checksum, compresses, then enciphers, and receiving undoes this in reverse. The
 * cipher starts with the connect response, whose frame itself goes without it, so both ends switch
 * at the same point in the stream. SetError keeps the first error, which stops the later steps,
 * and SendRequest and ReceiveRequest clear it before they begin. File sections are read or padded
 * to their announced length even when a file fails, because the next frame starts right behind
 * them.
 */
#include "common/wire/socket_ind.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <vector>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/nb_util.h"
#include "common/registry/nb_registry.h"
#include "common/req_buffer.h"
#include "common/wire/compression.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message_factory.h"
#include "common/wire/winsock_text.h"

namespace {

constexpr int32_t kOneCallBodyBytes = 4096;
// A body's first block. A longer body grows by doubling as its bytes arrive,
// so a length that is only claimed costs no more than this.
constexpr int32_t kFirstBodyBlockBytes = 1 << 20;

// ReceiveFrame treats the two failures differently: without memory the body is still unread in the
// stream, so the connection is closed; a cut body is recorded as a closed socket.
enum class NBBodyRead { kWhole, kCut, kNoMemory };

// A small frame's body and trailer come in one call: every receive is a
// system call, and most requests are a few hundred bytes.
NBBodyRead ReceiveBodyAndTrailer(CNBSocketInd& socket, CNBReqBuffer& buffer, int32_t length,
                                 uint8_t* trailer, int32_t timeout) {
    uint8_t* body = buffer.PrepareReceive(std::min(length, kFirstBodyBlockBytes));
    if (body == nullptr) {
        return NBBodyRead::kNoMemory;
    }
    // A 300-byte body is asked for as 312 bytes, with the trailer behind it, and then split into
    // its two places.
    if (length <= kOneCallBodyBytes) {
        std::array<uint8_t, kOneCallBodyBytes + kFrameTrailerBytes> both;
        const int64_t wanted = length + kFrameTrailerBytes;
        if (socket.Receive(both.data(), wanted, 0, timeout) != wanted) {
            return NBBodyRead::kCut;
        }
        std::memcpy(body, both.data(), static_cast<size_t>(length));
        std::memcpy(trailer, both.data() + length, kFrameTrailerBytes);
        return NBBodyRead::kWhole;
    }
    // A body of 3145728 bytes starts with a block of 1048576, grows to 2097152 and then to
    // 3145728, as doubling again would pass the length. Growing happens only once the block is
    // full, so a sender must deliver bytes before more memory is taken.
    for (int32_t have = 0; have < length;) {
        if (have == buffer.GetSize()) {
            // The block may move when it grows, so the old body pointer must not be used after
            // this.
            body = buffer.GrowReceive(
                static_cast<int32_t>(std::min<int64_t>(int64_t{have} * 2, length)));
            if (body == nullptr) {
                return NBBodyRead::kNoMemory;
            }
        }
        const int32_t wanted = buffer.GetSize() - have;
        if (socket.Receive(body + have, wanted, 0, timeout) != wanted) {
            return NBBodyRead::kCut;
        }
        have += wanted;
    }
    return socket.Receive(trailer, kFrameTrailerBytes, 0, timeout) == kFrameTrailerBytes
               ? NBBodyRead::kWhole
               : NBBodyRead::kCut;
}

// One limit for the whole process, atomic because connections on several threads may read it while
// it is being set.
std::atomic<int64_t> g_maxMessageBytes{kDefaultMaxMessageBytes};

constexpr char kHeaderStart[4] = {'T', 'E', 'S', 'T'};
constexpr char kHeaderEnd[4] = {'B', 'R', 'A', 'E'};
constexpr char kTrailerStart[4] = {'t', 'e', 's', 't'};
constexpr char kTrailerEnd[4] = {'b', 'r', 'a', 'e'};
// Frames up to this size go out in one send.
constexpr int32_t kCoalescedFrameBytes = 65536;
// A compressed file this small is received into memory.
constexpr int32_t kMemoryFileLimit = 65536;
constexpr int32_t kFileReadMode = 4100;
constexpr int32_t kFileWriteMode = 4112;
// A file crosses in blocks this large: a read, a send, a receive and a write
// each, with the checksum over the whole block. A multiple of the cipher's
// chunk, which the wire keeps.
constexpr int32_t kFileBlockBytes = 1 << 20;
static_assert(kFileBlockBytes % kCipherChunkBytes == 0);

// A file that O_TRUNC empties is written out when it closes (the file system
// guards a rewrite in place), and deleting it then waits for the disk. The
// temporary files received into are new and empty: they open as they are.
int32_t FileWriteModeFor(CNBFile& file) {
    // Just an existing, empty, regular file gets the extra flag. A memory file, a missing path or
    // a file with content opens in the plain write mode.
    struct stat status;
    const bool empty = !file.IsMemoryFile() && ::stat(file.GetPathText(), &status) == 0 &&
                       S_ISREG(status.st_mode) && status.st_size == 0;
    return empty ? kFileWriteMode | kNBOpenNoTruncate : kFileWriteMode;
}

// Copied byte by byte because the field need not be aligned. The value is in the machine's own
// byte order, so both ends must share it.
int32_t GetInt(const uint8_t* bytes) {
    int32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

void PutInt(uint8_t* bytes, int32_t v) {
    std::memcpy(bytes, &v, 4);
}

// Looks at the two markers at bytes 0 and 12. The length and checksum between them are judged by
// ReceiveFrame.
bool IsFrameHeader(const uint8_t* header) {
    return std::memcmp(header, kHeaderStart, 4) == 0 &&
           std::memcmp(header + 12, kHeaderEnd, 4) == 0;
}

// Start marker at 0, body length at 4, checksum at 8, end marker at 12. The length is that of the
// body as sent, after compression, while the checksum is that of the plain body.
void BuildHeader(uint8_t* header, int32_t length, int32_t checksum) {
    std::memcpy(header, kHeaderStart, 4);
    PutInt(header + 4, length);
    PutInt(header + 8, checksum);
    std::memcpy(header + 12, kHeaderEnd, 4);
}

// Repeats the header's checksum between two markers of its own, so the receiver can tell that the
// body ended where the length said.
void BuildTrailer(uint8_t* trailer, int32_t checksum) {
    std::memcpy(trailer, kTrailerStart, 4);
    PutInt(trailer + 4, checksum);
    std::memcpy(trailer + 8, kTrailerEnd, 4);
}

// Returns null for a message of any other type, even one whose flag announces a file; both file
// section methods have to handle that. The transfer stays owned by the message.
CNBFileTransferData* FileTransferOf(CNBRequest& message) {
    if (auto* request = dynamic_cast<CNBRequestFileTransfer*>(&message)) {
        return &request->GetTransfer();
    }
    if (auto* response = dynamic_cast<CNBRequestFileTransferResponse*>(&message)) {
        return &response->GetTransfer();
    }
    return nullptr;
}

bool CompressTransferFile(CNBRequest& message, CHVCompressor* compressor) {
    if (auto* request = dynamic_cast<CNBRequestFileTransfer*>(&message)) {
        return request->CompressFile(compressor);
    }
    if (auto* response = dynamic_cast<CNBRequestFileTransferResponse*>(&message)) {
        return response->CompressFile(compressor);
    }
    return false;
}

bool IsConnectResponse(const CNBRequest& message) {
    return message.GetType() == kMsgTypeConnect && message.HasFlag(kMsgFlagResponse);
}

// False for a setting that is missing, empty or not a number. Callers use the value only after
// true.
bool ReadSetting(CNBRegistryInd& settings, const char* name, int32_t& value) {
    CNBString text;
    if (!settings.GetValue(CNBString(name), text, 0) || text.IsEmpty()) {
        return false;
    }
    return ParseLong(text.GetText(), value) == 1;
}

}  // namespace

void SetMaxMessageBytes(int64_t limit) {
    // A frame's length is a signed 32-bit field, so a limit above INT32_MAX would have no effect.
    // A limit of 0 or less becomes kFrameMinBodyBytes, which still lets the smallest frame
    // through.
    g_maxMessageBytes = std::clamp<int64_t>(limit, kFrameMinBodyBytes, INT32_MAX);
}

int64_t GetMaxMessageBytes() {
    return g_maxMessageBytes;
}

void ApplyWireSettings(CNBRegistryInd& settings) {
    int32_t value = 0;
    if (ReadSetting(settings, "MaxMessageBytes", value) && value > 0) {
        SetMaxMessageBytes(value);
    }
    int32_t modulus = 0;
    int32_t generator = 0;
    const bool hasModulus = ReadSetting(settings, "CipherModulus", modulus);
    const bool hasGenerator = ReadSetting(settings, "CipherGenerator", generator);
    // A generator belongs to its modulus, so the two are checked as a pair. When just one is
    // configured, the value in use now stands in for the other.
    if (hasModulus || hasGenerator) {
        if (!SetCipherExchangeParameters(hasModulus ? modulus : GetCipherModulus(),
                                         hasGenerator ? generator : GetCipherGenerator())) {
            LogServerMessage(kLogWarning,
                             "The settings CipherModulus and CipherGenerator do not name a prime "
                             "below 32768 and a generator for it; the built-in values are used.");
        }
    }
}

const char* GetSocketErrorKindText(int32_t kind) {
    switch (kind) {
        // Null tells SetError to take the text from the thread's last socket error.
        case kSocketErrorWinsock:
            return nullptr;
        case kSocketErrorChecksum:
            return "Checksum Error";
        case kSocketErrorTrailer:
            return "Tail/Checksum Error";
        case kSocketErrorClosed:
            return "Socket closed";
        case kSocketErrorTimeout:
            return "Timeout";
        case kSocketErrorFileTransfer:
            return "File Transfer Error";
        case kSocketErrorFormat:
            return "Unrecognized Buffer Format";
        case kSocketErrorCompression:
            return "Compression/Decompression Error";
        default:
            return "Unknown CNBSocket Error";
    }
}

// The factory is kept as a plain pointer and used for received frames, so it must outlive its use
// here. With null the connection can send, but BuildMessage refuses what arrives.
CNBSocketInd::CNBSocketInd(const CNBMessageFactory* factory)
    : m_lastActivityTime(std::chrono::steady_clock::now()), m_pFactory(factory) {}

CNBSocketInd::~CNBSocketInd() = default;

// The first error stands until it is cleared. Later callers can therefore name a general cause
// without checking: when Receive has recorded a time-out, a following kSocketErrorClosed changes
// nothing.
void CNBSocketInd::SetError(int32_t kind, const char* prefix) {
    if (HasError()) {
        return;
    }
    m_nFlags |= kSocketFlagError;
    m_nErrorKind = kind;
    if (const char* text = GetSocketErrorKindText(kind)) {
        m_strErrorText = text;
    } else {
        GetWinsockErrorText(m_strErrorText);
    }
    if (prefix != nullptr && *prefix != '\0') {
        m_strErrorText.Insert(prefix, 0);
    }
}

void CNBSocketInd::SetCompressionAllowed(bool on) {
    SetFlagBits(kSocketFlagCompression, on);
}

void CNBSocketInd::NoteActivity(int32_t kind) {
    m_nLastActivity = kind;
    m_lastActivityTime = std::chrono::steady_clock::now();
}

// Made on first use and then kept, so connections that never compress do not pay for it.
CHVCompressor* CNBSocketInd::GetCompressor() {
    if (!m_pCompressor) {
        m_pCompressor = std::make_unique<CHVCompressor>();
    }
    return m_pCompressor.get();
}

CHVDecompressor* CNBSocketInd::GetDecompressor() {
    if (!m_pDecompressor) {
        m_pDecompressor = std::make_unique<CHVDecompressor>();
    }
    return m_pDecompressor.get();
}

// Returns this side's public value once the peer's has been accepted. 0 means failure, and a key
// exchange value of 0 elsewhere means that no exchange takes place.
int32_t CNBSocketInd::ExchangeCipherValue(int32_t peer) {
    return m_crypt.SetPeerValue(peer) ? m_crypt.GetPublicValue() : 0;
}

bool CNBSocketInd::AddressToText(const sockaddr_in* address, CNBString& text) {
    if (address == nullptr) {
        return false;
    }
    char dotted[INET_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) == nullptr) {
        return false;
    }
    text = dotted;
    return true;
}

// Tries the configured folder, then the system's. Null means that neither gave a path;
// ReceiveFileSection then reads the bytes without keeping them, and ExpandReceivedFile fails.
std::unique_ptr<CNBFile> CNBSocketInd::CreateTempFile() {
    auto file = std::make_unique<CNBFile>();
    if (file->MakeTempPath(m_strTempFolder.IsEmpty() ? nullptr : m_strTempFolder.GetText())) {
        return file;
    }
    // The folder failed once; later files go to the system's folder.
    const bool hadFolder = !m_strTempFolder.IsEmpty();
    m_strTempFolder.Empty();
    // Without a configured folder the first attempt already used the system's, so trying again
    // would gain nothing.
    if (!hadFolder || !file->MakeTempPath(nullptr)) {
        return nullptr;
    }
    return file;
}

void CNBSocketInd::ReportProgress(const NBProgressCallback& callback, const char* format,
                                  int64_t done, int64_t total) {
    CNBRequestStatusResponse progress;
    CNBString text;
    text.Format(64, format, static_cast<int>(done / 1024), static_cast<int>(total / 1024));
    progress.SetMessageText(text.GetText());
    callback(&progress);
}

void CNBSocketInd::ReportFileProgress(const NBProgressCallback& callback, const char* format,
                                      int32_t from, int32_t to, int32_t count) {
    // A file that fits in one chunk is not reported. For larger ones the callback runs once per
    // chunk, with the last step cut to the end of the block.
    if (!callback || count <= kFileChunkBytes) {
        return;
    }
    // Chunk by chunk, however large the block that moved.
    for (int32_t done = from; done < to;) {
        done = std::min(done + kFileChunkBytes, to);
        ReportProgress(callback, format, done, count);
    }
}

// Sends the buffer's bytes as they are, without header, trailer, compression or cipher.
int64_t CNBSocketInd::SendReqBuffer(const CNBReqBuffer& buffer) {
    return Send(buffer.GetData(), buffer.GetLength(), 0);
}

// Sending -----------------------------------------------------------------

bool CNBSocketInd::SendRequest(CNBRequest* message, const NBProgressCallback& callback) {
    // Has to come first: SendOne judges its success by HasError, so an error left from an earlier
    // call would make this one fail.
    ClearError();
    SetFlagBits(kSocketFlagBusy, true);
    const bool sent = message != nullptr && SendOne(message, callback);
    SetFlagBits(kSocketFlagBusy, false);
    return sent;
}

// Builds the outer connect response that carries the real one in its enclosed block. The outer one
// has what the peer needs to work out the key, and UnwrapConnectResponse on the other side
// recovers the inner one. The caller keeps ownership of the message passed in.
std::unique_ptr<CNBRequest> CNBSocketInd::WrapConnectResponse(CNBRequest& message) {
    auto* inner = dynamic_cast<CNBRequestConnectResp*>(&message);
    if (inner == nullptr) {
        SetError(kSocketErrorFormat);
        return nullptr;
    }
    // The cast selects the constructor that takes a request. Without it the copy constructor would
    // run and bring over the inner response's own members.
    auto wrapper = std::make_unique<CNBRequestConnectResp>(static_cast<const CNBRequest&>(*inner));
    wrapper->SetStatus(inner->GetStatus());
    wrapper->SetSessionId(-1);
    // SendOne goes on with the wrapper in place of the message and reads this flag from it.
    wrapper->SetFlag(kMsgFlagCompressionAllowed, inner->HasFlag(kMsgFlagCompressionAllowed));
    wrapper->SetKeyExchangeValue(inner->GetKeyExchangeValue());
    std::unique_ptr<CNBReqBuffer> buffer;
    inner->GetReqBuffer(&buffer);
    if (!buffer || !m_crypt.WrapConnectResponse(*buffer, inner->GetEnclosedBlock(),
                                                wrapper->GetEnclosedBlock())) {
        SetError(kSocketErrorFormat);
        return nullptr;
    }
    return wrapper;
}

void CNBSocketInd::CompressFilesFor(CNBRequest& message) {
    if (message.HasFlag(kMsgFlagFileFollows)) {
        CompressTransferFile(message, GetCompressor());
    }
    if (message.HasFlag(kMsgFlagSubMessages)) {
        // Sub-messages are numbered from 1, and a null marks the end.
        for (int32_t i = 1; CNBRequest* sub = message.GetSubRequestAt(i); ++i) {
            if (sub->HasFlag(kMsgFlagFileFollows)) {
                CompressTransferFile(*sub, GetCompressor());
            }
        }
    }
}

// Sends one message with what belongs to it: frame, then file section, then sub-messages by
// recursion. The receiver reads in the same order, so it must not change.
bool CNBSocketInd::SendOne(CNBRequest* message, const NBProgressCallback& callback) {
    const bool isResponse = message->HasFlag(kMsgFlagResponse);
    if (message->GetType() == kMsgTypeConnect && !isResponse) {
        if (auto* connect = dynamic_cast<CNBRequestConnect*>(message)) {
            connect->SetKeyExchangeValue(m_crypt.GetPublicValue());
        }
    }
    std::unique_ptr<CNBRequest> wrapper;
    // From here on the wrapper is the message being sent. It is owned by this function and must
    // live until the last use of the pointer.
    if (IsConnectResponse(*message) && m_crypt.GetAgreedValue() != 0) {
        wrapper = WrapConnectResponse(*message);
        if (!wrapper) {
            return false;
        }
        message = wrapper.get();
    }
    if ((m_nFlags & kSocketFlagCompression) != 0) {
        message->SetFlag(kMsgFlagCompressionAllowed, true);
    }
    if (message->HasFlag(kMsgFlagCompressionAllowed)) {
        // Must come before the body is built: the body announces the file's byte count, and that
        // has to be the count of the bytes that will really follow.
        CompressFilesFor(*message);
    }
    std::unique_ptr<CNBReqBuffer> buffer;
    message->GetReqBuffer(&buffer);
    if (!buffer) {
        SetError(kSocketErrorFormat);
        return false;
    }
    SendFrame(*message, *buffer);
    // Frees the body before a possibly long file transfer.
    buffer.reset();
    if (!HasError() && message->HasFlag(kMsgFlagFileFollows)) {
        SendFileSection(*message, callback);
    }
    if (!HasError() && message->HasFlag(kMsgFlagSubMessages)) {
        // A failed sub-message ends the send; its error stands.
        const NBProgressCallback none;
        for (int32_t i = 1; CNBRequest* sub = message->GetSubRequestAt(i); ++i) {
            if (!SendOne(sub, isResponse ? none : callback)) {
                break;
            }
        }
    }
    return !HasError();
}

bool CNBSocketInd::SendFrame(CNBRequest& message, CNBReqBuffer& buffer) {
    // Counted on the plain body, before compression and cipher change it, because ReceiveFrame
    // checks it after undoing both.
    const int32_t checksum = buffer.CountOddBytes();
    uint8_t* body = buffer.GetData();
    int32_t length = buffer.GetLength();
    CNBBuffer compressed;
    if (message.HasFlag(kMsgFlagCompressionAllowed) && IsWorthCompressing(buffer) &&
        GetCompressor()->CompressBuffer(buffer, compressed) == kCompressOk) {
        // The body now points into the compressed copy, which therefore has to live until the
        // sends are done.
        body = compressed.GetData();
        length = compressed.GetSize();
    }
    bool switchCipherOn = false;
    // Connect messages stay outside the cipher, since the peer needs them to obtain the key. Other
    // bodies are enciphered in place; an uncompressed buffer is changed by this and cannot be sent
    // a second time.
    if (IsCipherOn() && message.GetType() != kMsgTypeConnect) {
        m_crypt.CryptChunk(body, length);
    } else if (IsConnectResponse(message) && m_crypt.GetAgreedValue() != 0) {
        switchCipherOn = true;
    }
    // Whatever waits now answers an earlier request.
    if (m_bDiscardsInputBeforeSend) {
        DiscardAvailable();
    }
    uint8_t header[kFrameHeaderBytes];
    uint8_t trailer[kFrameTrailerBytes];
    BuildHeader(header, length, checksum);
    BuildTrailer(trailer, checksum);
    // With Nagle's delay switched off, three sends could leave as three packets. A 300-byte body
    // goes out as one block of 328 bytes. The block is a member so that its memory is reused from
    // frame to frame.
    if (length <= kCoalescedFrameBytes) {
        m_frame.resize(static_cast<size_t>(kFrameHeaderBytes + length + kFrameTrailerBytes));
        std::memcpy(m_frame.data(), header, kFrameHeaderBytes);
        std::memcpy(m_frame.data() + kFrameHeaderBytes, body, static_cast<size_t>(length));
        std::memcpy(m_frame.data() + kFrameHeaderBytes + length, trailer, kFrameTrailerBytes);
        Send(m_frame.data(), static_cast<int64_t>(m_frame.size()), 0);
    } else if (Send(header, kFrameHeaderBytes, 0) == kFrameHeaderBytes &&
               Send(body, length, 0) == length) {
        Send(trailer, kFrameTrailerBytes, 0);
    }
    // Set after the response has gone out: the peer switches when it has read this message, so the
    // next frame is the first that both sides treat as enciphered.
    if (switchCipherOn) {
        SetFlagBits(kSocketFlagCipher, true);
    }
    return !HasError();
}

// Puts the announced number of bytes and a 4-byte CRC behind the frame, whatever happens to the
// file. If a 3145728-byte file fails in its second block, 1048576 real bytes are followed by
// 2097152 bytes of padding and a CRC of 1, and the receiver rejects the file without losing its
// place in the stream.
void CNBSocketInd::SendFileSection(CNBRequest& message, const NBProgressCallback& callback) {
    CNBFileTransferData* transfer = FileTransferOf(message);
    // The same starting value as in ReceiveFileSection, so an empty file has a CRC of -1 on both
    // sides and passes.
    int32_t crc = -1;
    int32_t count = 0;
    int32_t sent = 0;
    if (transfer != nullptr) {
        count = transfer->GetByteCount() < 0 ? 0 : transfer->GetByteCount();
        if (!message.HasFlag(kMsgFlagResponse) && callback) {
            CNBRequestStatusResponse progress(message);
            progress.SetMessageText(transfer->GetPath().GetText());
            callback(&progress);
        }
        CNBFile* file = transfer->IsSentCompressed() && transfer->GetCompressedFile()
                            ? transfer->GetCompressedFile()
                            : transfer->GetFile();
        if (file != nullptr) {
            sent = SendFromFile(*file, transfer->GetOffset(), count, crc, callback);
        }
    }
    if (!HasError() && sent < count) {
        SendPadding(count - sent);
    }
    if (!HasError()) {
        Send(&crc, 4, 0);
    }
    if (transfer != nullptr) {
        transfer->SetCRC(crc);
    }
}

void CNBSocketInd::SendPadding(int64_t n) {
    // Exactly the announced count must follow the message.
    std::vector<uint8_t> fill(static_cast<size_t>(std::min<int64_t>(n, kFileChunkBytes)), '?');
    while (n > 0 && !HasError()) {
        const int64_t step = std::min<int64_t>(n, static_cast<int64_t>(fill.size()));
        if (Send(fill.data(), step, 0) != step) {
            return;
        }
        n -= step;
    }
}

// Returns how many file bytes went out; the caller pads the rest. If the file cannot be opened,
// the CRC stays as it was, so a receiver that checksums the padding finds a mismatch.
int32_t CNBSocketInd::SendFromFile(CNBFile& file, int32_t offset, int32_t count, int32_t& crc,
                                   const NBProgressCallback& callback) {
    if (count <= 0 || !file.Open(kFileReadMode)) {
        return 0;
    }
    if (offset != 0 && !file.Seek(offset)) {
        crc = 1;
        file.Close();
        return 0;
    }
    uint8_t* block = FileBlock(count);
    int32_t sent = 0;
    while (sent < count && !HasError()) {
        const int32_t want = std::min(count - sent, kFileBlockBytes);
        // A block read short is not sent in part: it counts as not sent, and padding takes its
        // place.
        if (file.Read(block, want) != want) {
            crc = 1;  // the receiver's check fails on it
            break;
        }
        // The CRC covers the plain bytes, so it must be taken before CryptFileBlock overwrites the
        // block.
        Crc32Update(block, static_cast<size_t>(want), crc);
        if (IsCipherOn()) {
            CryptFileBlock(block, want);
        }
        if (Send(block, want, 0) != want) {
            break;
        }
        ReportFileProgress(callback, "%d of %d KB", sent, sent + want, count);
        sent += want;
    }
    file.Close();
    return sent;
}

void CNBSocketInd::LogProtocolError(int32_t kind, const char* text, const char* db,
                                    const char* user) {
    if (!m_bLogsProtocolErrors) {
        return;
    }
    // An installed handler replaces the server log; it is not called in addition to it.
    if (m_protocolErrorLog) {
        m_protocolErrorLog(kind, text, db, user);
    } else {
        LogServerMessage(kind, text, 0, db, user);
    }
}

// Receiving ---------------------------------------------------------------

bool CNBSocketInd::ReceiveRequest(std::unique_ptr<CNBRequest>& message, int32_t timeout,
                                  bool resync, const NBProgressCallback& callback) {
    // Progress messages go to the callback and the wait starts again with the full time-out, so a
    // peer that keeps reporting can hold the caller well beyond it.
    for (;;) {
        ClearError();
        SetFlagBits(kSocketFlagBusy, true);
        message.reset();
        ReceiveOne(message, timeout, resync, callback);
        SetFlagBits(kSocketFlagBusy, false);
        if (message && message->HasFlag(kMsgFlagProgress) && !HasError()) {
            if (callback) {
                // The callback must not keep the pointer: the message is destroyed at the start of
                // the next round.
                callback(message.get());
            }
            continue;
        }
        // False does not mean that the message is null. One with a refused member or a failed file
        // is handed back along with the error.
        return message && !HasError();
    }
}

// Reads one message with its file and sub-messages, in the order SendOne writes them. Once a frame
// has yielded a message, the caller gets it even if a later part fails, and can answer it.
bool CNBSocketInd::ReceiveOne(std::unique_ptr<CNBRequest>& message, int32_t timeout, bool resync,
                              const NBProgressCallback& callback) {
    std::unique_ptr<CNBRequest> received = ReceiveFrame(timeout, resync);
    if (!received) {
        return false;
    }
    if (!HasError() && received->HasFlag(kMsgFlagFileFollows)) {
        ReceiveFileSection(*received, timeout, callback);
    }
    message = std::move(received);
    if (!HasError() && message->HasFlag(kMsgFlagSubMessages)) {
        ReceiveSubMessages(*message, timeout, resync, callback);
    }
    return !HasError();
}

bool CNBSocketInd::ReceiveRequestHeader(uint8_t* header, int32_t timeout, bool resync) {
    // Some bytes have arrived but perhaps not a whole header. With a zero time-out the receive
    // would give up on one that is still on its way.
    if (timeout == 0 && BytesAvailable() > 0) {
        timeout = kHeaderWaitWhenBytesWait;
    }
    bool logged = false;
    for (;;) {
        const int64_t got = Receive(header, kFrameHeaderBytes, 0, timeout);
        // Also reached after a time-out with nothing received; Receive has then recorded the
        // time-out, and SetError leaves it in place.
        if (got == 0) {
            SetError(kSocketErrorClosed);
            return false;
        }
        if (got == kFrameHeaderBytes && IsFrameHeader(header)) {
            return true;
        }
        if (got > 0 && got < kFrameHeaderBytes) {
            SetError(kSocketErrorClosed);
        }
        if (!resync || got != kFrameHeaderBytes) {
            return false;
        }
        // Logged once per call, however many false starts follow.
        if (!logged) {
            LogProtocolError(kLogError, "CNBSocketInd::ReceiveRequestHeader - invalid wrapper",
                             nullptr, nullptr);
            logged = true;
        }
        if (!SkipToFrameStart()) {
            return false;
        }
        // The search stops as soon as two matching bytes are there, so the rest of the header may
        // still be arriving.
        if (timeout == 0) {
            timeout = kHeaderWaitWhenBytesWait;
        }
    }
}

// Reads past bytes until the next two could begin a frame, and leaves those two unread. Two
// letters can match by chance; ReceiveRequestHeader then finds the full markers missing and starts
// another search.
bool CNBSocketInd::SkipToFrameStart() {
    for (;;) {
        uint8_t next[2];
        // Peeked rather than read, since the header is received from its first byte afterwards.
        // For "xTEST" the pair "xT" drops one byte and the next peek finds "TE".
        if (Receive(next, 2, MSG_PEEK, kResyncPeekTimeout) < 2) {
            return false;
        }
        if (next[0] == 'T' && next[1] == 'E') {
            return true;
        }
        // One step when the second byte may start the frame, so garbage of
        // odd length does not hide it.
        const int64_t step = next[1] == 'T' ? 1 : 2;
        if (Receive(next, step, 0, kResyncPeekTimeout) < step) {
            return false;
        }
    }
}

// Checks from the outside in: header markers, length, trailer, then the body after deciphering and
// expanding it. A null result covers both a failed receive and a body that was turned down.
std::unique_ptr<CNBRequest> CNBSocketInd::ReceiveFrame(int32_t timeout, bool resync) {
    uint8_t header[kFrameHeaderBytes];
    if (!ReceiveRequestHeader(header, timeout, resync)) {
        return nullptr;
    }
    const int32_t length = GetInt(header + 4);
    const int32_t checksum = GetInt(header + 8);
    // Tested before any memory is taken for the body.
    if (length < kFrameMinBodyBytes || length > GetMaxMessageBytes()) {
        // Nothing of the stream that follows can be trusted.
        SetError(kSocketErrorFormat);
        Close();
        return nullptr;
    }
    CNBReqBuffer buffer;
    uint8_t trailer[kFrameTrailerBytes];
    const NBBodyRead read = ReceiveBodyAndTrailer(*this, buffer, length, trailer, timeout);
    if (read == NBBodyRead::kNoMemory) {
        SetError(kSocketErrorFormat);
        Close();
        return nullptr;
    }
    if (read == NBBodyRead::kCut) {
        // A receive that comes up short without an error of its own met
        // the end of the stream or a reset.
        SetError(kSocketErrorClosed);
        return nullptr;
    }
    // Compares the two copies of the checksum with each other. Whether the body itself matches can
    // be known only when it is plain again.
    if (std::memcmp(trailer, kTrailerStart, 4) != 0 ||
        std::memcmp(trailer + 8, kTrailerEnd, 4) != 0 || GetInt(trailer + 4) != checksum) {
        SetError(kSocketErrorTrailer);
        return nullptr;
    }
    buffer.CommitReceived(length);
    // A type-1 body travels plain, compressed or not; anything else is
    // deciphered, whatever its enciphered type bytes happen to read.
    m_bArrivedEnciphered = IsCipherOn() && !IsSZLIBData(buffer.GetData(), length);
    if (m_bArrivedEnciphered) {
        m_crypt.DecipherMessage(buffer);
    }
    // The reverse of SendFrame, which compresses first and enciphers second; enciphered bytes
    // would not be recognised as compressed.
    if (IsSZLIBData(buffer.GetData(), buffer.GetLength()) && !UndoCompression(buffer)) {
        SetError(kSocketErrorCompression);
    }
    if (buffer.CountOddBytes() == checksum && buffer.GetHeaderMarker() == CNBReqBuffer::kMarker) {
        // Reached with an error when expanding failed and the body passes the checks all the same;
        // it is still not turned into a message.
        if (HasError()) {
            return nullptr;
        }
        return BuildMessage(buffer);
    }
    // A missing marker means that the plain form is not a message at all, as after deciphering
    // with the wrong key. With the marker in place, the contents differ from what was counted.
    SetError(buffer.GetHeaderMarker() == CNBReqBuffer::kMarker ? kSocketErrorChecksum
                                                               : kSocketErrorFormat);
    return nullptr;
}

bool CNBSocketInd::UndoCompression(CNBReqBuffer& buffer) {
    CHVDecompressor* decompressor = GetDecompressor();
    // Set on every call because ExpandReceivedFile uses the same decompressor with a limit for
    // files.
    decompressor->SetMaxOutputBytes(GetMaxMessageBytes());
    CNBBuffer compressed;
    compressed.Allocate(buffer.GetLength());
    // The compressed bytes are copied out, as the buffer they arrived in takes over the expanded
    // ones.
    std::memcpy(compressed.GetData(), buffer.GetData(), static_cast<size_t>(buffer.GetLength()));
    CNBBuffer expanded;
    if (decompressor->DecompressBuffer(compressed, expanded) != kCompressOk) {
        return false;
    }
    buffer.TakeFrom(expanded);
    buffer.CommitReceived(buffer.GetSize());
    return true;
}

std::unique_ptr<CNBRequest> CNBSocketInd::BuildMessage(CNBReqBuffer& buffer) {
    if (m_pFactory == nullptr) {
        SetError(kSocketErrorFormat);
        return nullptr;
    }
    int32_t readAnswer = 0;
    std::unique_ptr<CNBRequest> message = m_pFactory->CreateServerMessage(buffer, &readAnswer);
    if (!message) {
        return nullptr;
    }
    // Returned before any unwrapping, so a connect response with a refused member does not touch
    // the cipher.
    if (readAnswer != 0) {
        // A member was refused (a count the body cannot hold). The frame
        // was whole, so the message goes back with the error: a server
        // answers it with the error's status.
        SetError(kSocketErrorFormat);
        return message;
    }
    if (IsConnectResponse(*message)) {
        message = UnwrapConnectResponse(std::move(message));
    }
    return message;
}

// Finishes the key exchange on the receiving side and puts the enclosed response in the wrapper's
// place. When something fails, the wrapper is returned with the error recorded.
std::unique_ptr<CNBRequest> CNBSocketInd::UnwrapConnectResponse(
    std::unique_ptr<CNBRequest> message) {
    auto* wrapper = dynamic_cast<CNBRequestConnectResp*>(message.get());
    // A key exchange value of 0 means that the server runs without the cipher, so the response is
    // already the real one.
    if (wrapper == nullptr || wrapper->GetKeyExchangeValue() == 0) {
        return message;
    }
    // A failed exchange is reported here: the connection could not be used.
    if (!m_crypt.SetPeerValue(wrapper->GetKeyExchangeValue())) {
        LogProtocolError(kLogError, m_crypt.GetErrorText().GetText(), "DEBUG_DB", "DEBUG_USER");
        SetError(kSocketErrorFormat);
        return message;
    }
    // The counterpart of the switch in SendFrame: the frame just read was the last plain one. The
    // flag is set even when no block is enclosed.
    SetFlagBits(kSocketFlagCipher, true);
    // A reference into the wrapper, so message must not be released while the block is in use.
    const CNBBuffer& block = wrapper->GetEnclosedBlock();
    if (block.GetSize() == 0) {
        return message;
    }
    CNBReqBuffer inner;
    std::unique_ptr<CNBRequest> unwrapped;
    if (m_crypt.UnwrapConnectResponse(block.GetData(), block.GetSize(), inner)) {
        unwrapped = m_pFactory->CreateServerMessage(inner);
    }
    // The cast gives null for a null pointer, so a failed unwrapping and a message of another type
    // end in the same branch.
    auto* response = dynamic_cast<CNBRequestConnectResp*>(unwrapped.get());
    if (response == nullptr || !IsConnectResponse(*response)) {
        LogProtocolError(kLogError, m_crypt.GetErrorText().GetText(), "DEBUG_DB2", "DEBUG_USER2");
        SetError(kSocketErrorFormat);
        return message;
    }
    // A key enclosed in the inner response takes over for the traffic that follows.
    if (response->GetEnclosedBlock().GetSize() > 0) {
        m_crypt.SetKey(response->GetEnclosedBlock());
    }
    return unwrapped;
}

void CNBSocketInd::ReceiveFileSection(CNBRequest& message, int32_t timeout,
                                      const NBProgressCallback& callback) {
    CNBFileTransferData* transfer = FileTransferOf(message);
    if (transfer == nullptr || transfer->GetByteCount() < 0) {
        // How many bytes follow is unknown: the stream is lost.
        SetError(kSocketErrorFileTransfer);
        Close();
        return;
    }
    const bool isResponse = message.HasFlag(kMsgFlagResponse);
    const int32_t count = transfer->GetByteCount();
    // The received file begins at its first byte, whatever offset the sender read from.
    transfer->SetOffset(0);
    if (!isResponse && count > m_nMaxRequestFileBytes) {
        // Read past, never written: the stream stays in step and the
        // request's handler refuses the file by its announced count.
        transfer->SetFile(std::make_unique<CNBFile>());
        int32_t received = 0;
        // The CRC behind the file has to be read as well, or its 4 bytes would be taken for the
        // start of the next frame.
        if (!DropFileBytes(count, kFileReceiveTimeout) || !ReceiveWhole(&received, 4, timeout)) {
            SetError(kSocketErrorFileTransfer);
        }
        return;
    }
    std::unique_ptr<CNBFile> target;
    if (isResponse) {
        if (callback) {
            CNBRequestStatusResponse progress(message);
            progress.SetMessageText(transfer->GetCaption().GetText());
            callback(&progress);
        }
        // A small compressed file is just an intermediate step before ExpandReceivedFile, so it is
        // spared a file on disk.
        if (transfer->IsSentCompressed() && count < kMemoryFileLimit) {
            auto memory = std::make_unique<CNBMemFile>();
            memory->Reserve(static_cast<uint32_t>(count));
            target = std::move(memory);
        }
    }
    if (!target) {
        target = CreateTempFile();
    }
    if (!target) {
        target = std::make_unique<CNBFile>();  // no path: the bytes are read and dropped
    }
    // The transfer owns the file from the next line on; the plain pointer stays good until the
    // transfer is given another one.
    CNBFile* file = target.get();
    transfer->SetFile(std::move(target));
    int32_t crc = -1;
    // A failure does not return here: after a failed write the bytes have still been read, and the
    // CRC behind them must be taken off the stream too.
    if (ReceiveToFile(*file, count, crc, kFileReceiveTimeout, callback) < count) {
        transfer->BlankPath();
        CNBString prefix;
        if (isResponse && !file->GetErrorText().IsEmpty()) {
            prefix.Format(static_cast<int32_t>(file->GetErrorText().GetLength() +
                                               std::strlen(file->GetPathText()) + 16),
                          "%s: %s - ", file->GetErrorText().GetText(), file->GetPathText());
        }
        SetError(kSocketErrorFileTransfer, prefix.GetText());
        if (!isResponse) {
            file->Delete();
        }
    }
    int32_t received = 0;
    if (!ReceiveWhole(&received, 4, timeout)) {
        SetError(kSocketErrorFileTransfer);
        if (!isResponse) {
            file->Delete();
        }
        return;
    }
    transfer->SetCRC(received);
    // A zero on either side skips the comparison. Otherwise the CRC covers the bytes as they
    // crossed, before any expanding, just as SendFromFile counted them.
    if (received != 0 && crc != 0 && received != crc) {
        SetError(kSocketErrorFileTransfer);
        if (!isResponse) {
            file->Delete();
        }
    }
    // Only after the comparison, because ExpandReceivedFile replaces the file, its count and its
    // CRC with those of the expanded form.
    if (!HasError() && transfer->IsSentCompressed()) {
        ExpandReceivedFile(*transfer, isResponse);
    }
}

void CNBSocketInd::ExpandReceivedFile(CNBFileTransferData& transfer, bool isResponse) {
    CNBFile* compressed = transfer.GetFile();
    std::unique_ptr<CNBFile> output = CreateTempFile();
    CHVDecompressor* decompressor = GetDecompressor();
    // Attached files may be as long as their int32 count allows; a request's
    // stops expanding at the receiver's limit and fails.
    decompressor->SetMaxOutputBytes(
        isResponse ? INT32_MAX : std::min<int64_t>(m_nMaxRequestFileBytes, INT32_MAX));
    if (!output || decompressor->DecompressFile(*compressed, *output) != kCompressOk) {
        // The compressed bytes are not the file: never hand them on as it.
        if (output) {
            output->Delete();
        }
        if (!isResponse) {
            compressed->Delete();
        }
        SetError(kSocketErrorCompression);
        return;
    }
    // The handler sees the real file's checksum and length, not those of the bytes that crossed
    // the wire.
    transfer.SetCRC(decompressor->GetCRC());
    transfer.SetByteCount(static_cast<int32_t>(decompressor->GetByteCount()));
    // Deleted before SetFile, which puts another file in the transfer and may end this one's life.
    compressed->Delete();
    transfer.SetFile(std::move(output));
}

// All n bytes or false; a short receive is not handed on. An error that Receive has recorded
// itself is kept.
bool CNBSocketInd::ReceiveWhole(void* bytes, int64_t n, int32_t timeout) {
    if (Receive(bytes, n, 0, timeout) == n) {
        return true;
    }
    // Short without an error of its own: the end of the stream or a reset.
    SetError(kSocketErrorClosed);
    return false;
}

// Grows to at most kFileBlockBytes and does not shrink, so later files reuse it. An empty file
// still gets one byte, which keeps the pointer usable. The block is shared by sending and
// receiving, and a later call may move it.
uint8_t* CNBSocketInd::FileBlock(int32_t count) {
    const auto size = static_cast<size_t>(std::clamp(count, 1, kFileBlockBytes));
    if (m_fileBlock.size() < size) {
        m_fileBlock.resize(size);
    }
    return m_fileBlock.data();
}

// Used in both directions: the same pass that enciphers a block in SendFromFile makes it plain in
// ReceiveToFile.
void CNBSocketInd::CryptFileBlock(uint8_t* bytes, int32_t n) {
    // The peer enciphers the file in chunks, each afresh from the key.
    for (int32_t done = 0; done < n; done += kCipherChunkBytes) {
        m_crypt.CryptChunk(bytes + done, std::min(n - done, kCipherChunkBytes));
    }
}

// Reads and forgets exactly count bytes in small chunks, so a large announced file costs little
// memory. False means that the stream ended or stalled first.
bool CNBSocketInd::DropFileBytes(int32_t count, int32_t timeout) {
    std::vector<uint8_t> chunk(static_cast<size_t>(std::clamp(count, 1, kFileChunkBytes)));
    for (int32_t received = 0; received < count;) {
        const int32_t want = std::min(count - received, kFileChunkBytes);
        if (!ReceiveWhole(chunk.data(), want, timeout)) {
            return false;
        }
        // The cipher's key stream moves on with every byte.
        if (IsCipherOn()) {
            m_crypt.CryptChunk(chunk.data(), want);
        }
        received += want;
    }
    return true;
}

// Returns the bytes written, not those received, so a full disk shows as a short result although
// the stream was read to its end. An empty file skips the loop and leaves an empty file behind.
int32_t CNBSocketInd::ReceiveToFile(CNBFile& file, int32_t count, int32_t& crc, int32_t timeout,
                                    const NBProgressCallback& callback) {
    bool writing = file.Open(FileWriteModeFor(file));
    const bool opened = writing;
    uint8_t* block = FileBlock(count);
    int32_t received = 0;
    int32_t written = 0;
    while (!HasError() && received < count) {
        const int32_t want = std::min(count - received, kFileBlockBytes);
        if (!ReceiveWhole(block, want, timeout)) {
            break;
        }
        received += want;
        if (!writing) {
            continue;  // keep the stream in step
        }
        if (IsCipherOn()) {
            CryptFileBlock(block, want);
        }
        // Taken after deciphering, as the sender counted the plain bytes.
        Crc32Update(block, static_cast<size_t>(want), crc);
        const int32_t put = file.Write(block, want);
        ReportFileProgress(callback, "%d of %d kb", written, written + std::max(put, 0), count);
        written += put > 0 ? put : 0;
        // A short write ends the writing for good; going on would leave a gap in the file. The
        // loop still reads the remaining blocks.
        if (put != want) {
            writing = false;
        }
    }
    file.Close();
    if (written != count) {
        if (m_bLogsProtocolErrors && !file.GetErrorText().IsEmpty()) {
            CNBString text;
            text.Format(static_cast<int32_t>(std::strlen(file.GetPathText()) +
                                             file.GetErrorText().GetLength() + 48),
                        "CNBSocketInd::ReceiveToFile [%s] - %s", file.GetPathText(),
                        file.GetErrorText().GetText());
            LogProtocolError(kLogError, text.GetText(), "", "");
        }
        // If the open failed, nothing was written here, so whatever is at that path is left alone.
        if (opened) {
            file.Delete();
        }
    }
    return written;
}

// Reads as many sub-messages as the parent announces and stops at the first error. Since
// ReceiveOne calls back into this method, a sub-message can bring its own.
void CNBSocketInd::ReceiveSubMessages(CNBRequest& message, int32_t timeout, bool resync,
                                      const NBProgressCallback& callback) {
    const bool isResponse = message.HasFlag(kMsgFlagResponse);
    const int32_t count = message.GetSubMessageCount();
    for (int32_t i = 0; i < count && !HasError(); ++i) {
        if (isResponse && callback) {
            // A null message tells the callback that another part of the response is coming, so
            // callbacks must accept null.
            callback(nullptr);
        }
        std::unique_ptr<CNBRequest> sub;
        ReceiveOne(sub, timeout, isResponse ? false : resync, callback);
        if (!sub) {
            // Takes effect only if ReceiveOne came back empty without recording a reason of its
            // own.
            SetError(kSocketErrorCompression);
            return;
        }
        // The damaged sub-message is marked and still added to its parent, so the caller can see
        // which part failed; the loop condition then ends the reading.
        if (HasError()) {
            sub->SetFlag(kMsgFlagError, true);
            if (auto* response = dynamic_cast<CNBRequestResponse*>(sub.get())) {
                response->SetStatus(16);
                response->SetMessageText(m_strErrorText.GetText());
            }
        }
        if (isResponse) {
            // Between this line and sub.release() two pointers own the same object, so nothing
            // that could return or throw may come between them. If the cast fails, sub keeps the
            // message and it is added as a request below.
            std::unique_ptr<CNBRequestResponse> response(
                dynamic_cast<CNBRequestResponse*>(sub.get()));
            if (response) {
                sub.release();
                static_cast<CNBRequestResponse&>(message).AddSubResponse(std::move(response));
                continue;
            }
        }
        message.AddSubRequest(std::move(sub));
    }
}

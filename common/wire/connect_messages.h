#pragma once
// The messages every server and client speaks whatever the project: connect,
// disconnect, handshake, the about text, the stand-in for an unknown request
// type, and the two bases of every message that carries a file after it.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "common/dropdown_data.h"
#include "common/nb_buffer.h"
#include "common/nb_string.h"
#include "common/wire/message.h"

class CNBFile;
class CHVCompressor;

enum : int16_t {
    kMsgTypeUndefined = 0,
    kMsgTypeConnect = 1,
    kMsgTypeDisconnect = 2,
    kMsgTypeHandshake = 3,
    kMsgTypeGetAboutText = 121,
};

// The protocol level of a kind of program; 0 for an unknown kind.
int16_t GetClientKindCode(int16_t kind);

// An int32 byte count and the bytes. A count that is negative or that the
// rest of the message cannot hold is refused before anything is allocated.
class CNBEnclosedBlock {
public:
    CNBBuffer& GetBuffer() { return m_buffer; }
    const CNBBuffer& GetBuffer() const { return m_buffer; }
    int32_t GetSize() const { return m_buffer.GetSize(); }

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // On false the block is empty.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    // For the signature: the count; the bytes have no member kind.
    template <class Ar>
    void Members(Ar& ar) {
        int32_t n = m_buffer.GetSize();
        ar.Count(n, 1);
    }

private:
    CNBBuffer m_buffer;
};

class CNBRequestConnect : public CNBRequest {
public:
    CNBRequestConnect() : CNBRequest(kMsgTypeConnect) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int16_t GetClientKind() const { return m_nClientKind; }
    void SetClientKind(int16_t kind) { m_nClientKind = kind; }
    // As the sender computed it; after a write, this side's code for the kind.
    int16_t GetClientKindCode() const { return m_nClientKindCode; }
    int32_t GetKeyExchangeValue() const { return m_nKeyExchangeValue; }
    void SetKeyExchangeValue(int32_t value) { m_nKeyExchangeValue = value; }
    CNBString& GetText() { return m_strText; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        if constexpr (!Ar::kReading) {
            m_nClientKindCode = ::GetClientKindCode(m_nClientKind);
        }
        ar.Short(m_nClientKindCode);
        ar.Short(m_nClientKind);
        ar.Long(m_nKeyExchangeValue);
        ar.Text(m_strText);
    }

private:
    int16_t m_nClientKindCode = 0;
    int16_t m_nClientKind = 0;
    int32_t m_nKeyExchangeValue = 0;
    CNBString m_strText;
};

class CNBRequestConnectResp : public CNBRequestResponse {
public:
    CNBRequestConnectResp() : CNBRequestResponse(kMsgTypeConnect) {}
    explicit CNBRequestConnectResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    CNBString& GetWelcome() { return m_strWelcome; }
    // Both servers send these empty.
    CNBString& GetProjectName() { return m_strProjectName; }
    CNBString& GetUserName() { return m_strUserName; }
    // The choices offered at logon (the issue server: its projects).
    CNBDropdownData& GetList() { return m_list; }
    int32_t GetKeyExchangeValue() const { return m_nKeyExchangeValue; }
    void SetKeyExchangeValue(int32_t value) { m_nKeyExchangeValue = value; }
    // The session key before sending; on the wire the enciphered response.
    CNBBuffer& GetEnclosedBlock() { return m_block.GetBuffer(); }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strWelcome);
        ar.Text(m_strProjectName);
        ar.Text(m_strUserName);
        NBFreshList(ar, m_list);
        ar.Long(m_nKeyExchangeValue);
        ar.Record(m_block);
    }

private:
    CNBString m_strWelcome;
    CNBString m_strProjectName;
    CNBString m_strUserName;
    CNBDropdownData m_list;
    int32_t m_nKeyExchangeValue = 0;
    CNBEnclosedBlock m_block;
};

// A request without members: disconnect, handshake, about text, undefined.
template <int16_t kType>
class CNBRequestWithoutMembers : public CNBRequest {
public:
    CNBRequestWithoutMembers() : CNBRequest(kType) {}
    bool Init() override { return true; }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO
};

// A response of its own type with the common body alone.
template <int16_t kType>
class CNBResponseWithoutMembers : public CNBRequestResponse {
public:
    CNBResponseWithoutMembers() : CNBRequestResponse(kType) {}
    explicit CNBResponseWithoutMembers(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override { return true; }
    NB_MESSAGE_IO
};

// A request whose one member is an int32, 0 by default.
template <int16_t kType>
class CNBRequestWithLong : public CNBRequest {
public:
    CNBRequestWithLong() : CNBRequest(kType) {}
    bool Init() override {
        m_nValue = 0;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nValue);
    }

    int32_t m_nValue = 0;
};

// A request whose one member is a bool, false by default.
template <int16_t kType>
class CNBRequestWithFlag : public CNBRequest {
public:
    CNBRequestWithFlag() : CNBRequest(kType) {}
    bool Init() override {
        m_bFlag = false;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Byte(m_bFlag);
    }

    bool m_bFlag = false;
};

// A request whose one member is a string, empty by default.
template <int16_t kType>
class CNBRequestWithText : public CNBRequest {
public:
    CNBRequestWithText() : CNBRequest(kType) {}
    bool Init() override {
        m_strText.Empty();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Text(m_strText);
    }

    CNBString m_strText;
};

using CNBRequestDisconnect = CNBRequestWithoutMembers<kMsgTypeDisconnect>;
using CNBRequestHandshake = CNBRequestWithoutMembers<kMsgTypeHandshake>;
using CNBRequestGetAboutText = CNBRequestWithoutMembers<kMsgTypeGetAboutText>;
// Stands in for a received request of a type the receiver does not know:
// type, sequence and flags 0, and the session id the message carried.
using CNBRequestUndefined = CNBRequestWithoutMembers<kMsgTypeUndefined>;

// The common response body and one text: the about text, a user's logon
// name, the file of a workflow graph or a link diagram.
class CNBRequestOneTextResp : public CNBRequestResponse {
public:
    explicit CNBRequestOneTextResp(int16_t type) : CNBRequestResponse(type) {}
    explicit CNBRequestOneTextResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override {
        m_strText.Empty();
        return true;
    }
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Text(m_strText);
    }
    NB_MESSAGE_IO

protected:
    CNBString m_strText;
};

// The common response body and one int32, which starts at the class's
// default (0 unless it says otherwise).
class CNBRequestOneLongResp : public CNBRequestResponse {
public:
    explicit CNBRequestOneLongResp(int16_t type, int32_t initial = 0)
        : CNBRequestResponse(type), m_nValue(initial), m_nInitial(initial) {}
    CNBRequestOneLongResp(const CNBRequest& request, int32_t initial)
        : CNBRequestResponse(request), m_nValue(initial), m_nInitial(initial) {}

    bool Init() override {
        m_nValue = m_nInitial;
        return true;
    }
    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Long(m_nValue);
    }
    NB_MESSAGE_IO

    int32_t m_nValue;

private:
    int32_t m_nInitial;
};

class CNBRequestGetAboutTextResp : public CNBRequestOneTextResp {
public:
    CNBRequestGetAboutTextResp() : CNBRequestOneTextResp(kMsgTypeGetAboutText) {}
    explicit CNBRequestGetAboutTextResp(const CNBRequest& request)
        : CNBRequestOneTextResp(request) {}

    CNBString& GetAboutText() { return m_strText; }
};

// What a file-transfer request and response share: the wire members and the
// file that follows the message (header bit 4).
class CNBFileTransferData {
public:
    CNBFileTransferData();
    ~CNBFileTransferData();
    CNBFileTransferData(const CNBFileTransferData&) = delete;
    CNBFileTransferData& operator=(const CNBFileTransferData&) = delete;

    // Clears count, offset, CRC and both flag bytes and forgets both files.
    void Reset();
    // The file to send or that received the bytes; the path becomes its path.
    void SetFile(CNBFile* file, bool owned);
    void SetFile(std::unique_ptr<CNBFile> file);
    CNBFile* GetFile() const { return m_pFile; }
    // The temporary file with the compressed bytes, when compression was used.
    CNBFile* GetCompressedFile() const { return m_pCompressedFile.get(); }
    // The check before sending; flags is the message's header flags.
    bool PrepareToSend(int32_t& flags, bool isResponse);
    // Whether the bytes go compressed; decided once per message.
    bool CompressFile(CHVCompressor* compressor);

    CNBString& GetCaption() { return m_strCaption; }
    const CNBString& GetPath() const { return m_strPath; }
    // A local path; forgets an attached file.
    void SetPath(const char* path);
    // Zeroes the path's bytes and keeps the file, after a failed receive.
    void BlankPath();
    // A path read from a message is the peer's: nothing here opens it.
    bool IsPathFromPeer() const { return m_bPathFromPeer; }
    int32_t GetByteCount() const { return m_nByteCount; }
    void SetByteCount(int32_t count) { m_nByteCount = count; }
    int32_t GetOffset() const { return m_nOffset; }
    void SetOffset(int32_t offset) { m_nOffset = offset; }
    bool GetDoNotCompress() const { return m_nDoNotCompress != 0; }
    void SetDoNotCompress(bool on) { m_nDoNotCompress = on ? 1 : 0; }
    bool IsSentCompressed() const { return m_nSentCompressed != 0; }
    void SetSentCompressed(bool on) { m_nSentCompressed = on ? 1 : 0; }
    int32_t GetCRC() const { return m_nCRC; }
    void SetCRC(int32_t crc) { m_nCRC = crc; }

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strCaption);
        ar.Text(m_strPath);
        ar.Long(m_nByteCount);
        ar.Long(m_nOffset);
        ar.Byte(m_nDoNotCompress);
        ar.Byte(m_nSentCompressed);
        if constexpr (Ar::kReading) {
            m_bPathFromPeer = true;
        }
    }

private:
    void ForgetFiles();
    // Makes the file for a local path when none is attached.
    CNBFile* FileForPath();
    std::unique_ptr<CNBFile> MakeCompressedOutput();

    CNBString m_strCaption;
    CNBString m_strPath;
    int32_t m_nByteCount = 0;
    int32_t m_nOffset = 0;
    uint8_t m_nDoNotCompress = 0;
    uint8_t m_nSentCompressed = 0;
    int32_t m_nCRC = 0;
    bool m_bPathFromPeer = false;
    bool m_bConsidered = false;
    CNBFile* m_pFile = nullptr;
    std::unique_ptr<CNBFile> m_pOwnedFile;
    std::unique_ptr<CNBFile> m_pCompressedFile;
};

// The file-transfer members after the base's, and the check and compression
// that both the request and the response make of them.
template <class Base>
class CNBFileTransferMessage : public Base {
public:
    template <class Arg>
    explicit CNBFileTransferMessage(const Arg& arg) : Base(arg) {
        this->m_nFlags |= kMsgFlagFileFollows;
    }

    bool Init() override {
        m_transfer.Reset();
        return true;
    }
    bool IsValid() override {
        return m_transfer.PrepareToSend(this->m_nFlags,
                                        std::is_base_of_v<CNBRequestResponse, Base>);
    }
    NB_MESSAGE_IO
    bool CompressFile(CHVCompressor* compressor) { return m_transfer.CompressFile(compressor); }
    CNBFileTransferData& GetTransfer() { return m_transfer; }

    template <class Ar>
    void Members(Ar& ar) {
        Base::Members(ar);
        m_transfer.Members(ar);
    }

private:
    CNBFileTransferData m_transfer;
};

class CNBRequestFileTransfer : public CNBFileTransferMessage<CNBRequest> {
public:
    explicit CNBRequestFileTransfer(int16_t type) : CNBFileTransferMessage(type) {}
};

// Unlike the request it keeps bit 4 for a path that names no file, so an
// empty file section follows.
class CNBRequestFileTransferResponse : public CNBFileTransferMessage<CNBRequestResponse> {
public:
    explicit CNBRequestFileTransferResponse(int16_t type) : CNBFileTransferMessage(type) {}
    explicit CNBRequestFileTransferResponse(const CNBRequest& request)
        : CNBFileTransferMessage(request) {}
};

/*
 * Implements the client kind lookup, the counted byte block, the resetting of connect messages and
 * the sending side of a file transfer. For a transfer, PrepareToSend finds the file and settles
 * the byte count, then CompressFile may replace that count with the compressed one. Both must run
 * before the members are written, because the count and the compressed mark travel in the message.
 */
#include "common/wire/connect_messages.h"

#include <iterator>
#include <limits>
#include <utility>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"
#include "common/wire/compression.h"

int16_t GetClientKindCode(int16_t kind) {
    static constexpr int16_t kCodes[] = {
        0,     25488, 25488, 25633, 25501, 25394, 25394, 25394, 25394, 25394, 25442, 25501, 25488,
        25456, 25456, 25456, 25411, 25459, 25488, 25633, 25501, 25459, 25472, 25473, 25440,
    };
    // The last valid kind follows from the table's size: 25 entries make it 24. Kind 3 gives
    // 25633, while 0, 25 and negative kinds give 0.
    constexpr int16_t kLastKind = static_cast<int16_t>(std::size(kCodes) - 1);
    return kind >= 1 && kind <= kLastKind ? kCodes[kind] : 0;
}

bool CNBEnclosedBlock::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    buffer.AppendCounted(m_buffer.GetData(), m_buffer.GetSize());
    return true;
}

bool CNBEnclosedBlock::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Freeing first means that every early return leaves the block empty.
    m_buffer.Free();
    if (buffer.GetRemaining() < 4) {
        buffer.ReadLong();  // the buffer's own short-read handling
        return false;
    }
    int32_t n = buffer.ReadLong();
    if (!buffer.CanHold(n, 1)) {
        return false;
    }
    // A count of 0 is valid and leaves the block empty. The bytes are read only after Allocate has
    // succeeded.
    if (n > 0 && (!m_buffer.Allocate(n) || buffer.ReadBytes(m_buffer.GetData(), n) != n)) {
        m_buffer.Free();
        return false;
    }
    return true;
}

bool CNBRequestConnect::Init() {
    m_nClientKindCode = 0;
    m_nClientKind = 0;
    m_nKeyExchangeValue = 0;
    m_strText.Empty();
    return true;
}

bool CNBRequestConnectResp::Init() {
    m_strWelcome.Empty();
    m_strProjectName.Empty();
    m_strUserName.Empty();
    m_list.RemoveAll();
    m_nKeyExchangeValue = 0;
    return true;
}

// Defined here because the header only declares CNBFile, and unique_ptr needs the full type to
// destroy it.
CNBFileTransferData::CNBFileTransferData() = default;

CNBFileTransferData::~CNBFileTransferData() {
    ForgetFiles();
}

void CNBFileTransferData::ForgetFiles() {
    // Delete removes the temporary file itself; resetting the pointer only ends the object. A file
    // that was attached without ownership is left to its owner.
    if (m_pCompressedFile) {
        m_pCompressedFile->Delete();
        m_pCompressedFile.reset();
    }
    m_pFile = nullptr;
    m_pOwnedFile.reset();
    m_bConsidered = false;
}

void CNBFileTransferData::Reset() {
    m_nByteCount = 0;
    m_nOffset = 0;
    m_nCRC = 0;
    m_nDoNotCompress = 0;
    m_nSentCompressed = 0;
    ForgetFiles();
}

// The file passed in must not be the one already owned here, since ForgetFiles destroys that one
// first.
void CNBFileTransferData::SetFile(CNBFile* file, bool owned) {
    ForgetFiles();
    m_pFile = file;
    if (owned) {
        m_pOwnedFile.reset(file);
    }
    m_strPath = file ? file->GetPathText() : "";
    m_bPathFromPeer = false;
}

void CNBFileTransferData::SetFile(std::unique_ptr<CNBFile> file) {
    SetFile(file.release(), true);
}

void CNBFileTransferData::SetPath(const char* path) {
    ForgetFiles();
    m_strPath = path;
    m_bPathFromPeer = false;
}

void CNBFileTransferData::BlankPath() {
    m_strPath.Empty();
}

CNBFile* CNBFileTransferData::FileForPath() {
    if (m_pFile) {
        m_strPath = m_pFile->GetPathText();
        return m_pFile;
    }
    // With no file attached, a path that came from the peer yields no file, so it is never opened
    // as a local one.
    if (m_strPath.IsEmpty() || m_bPathFromPeer) {
        return nullptr;
    }
    m_pOwnedFile = std::make_unique<CNBFile>(m_strPath.GetText());
    m_pFile = m_pOwnedFile.get();
    return m_pFile;
}

bool CNBFileTransferData::PrepareToSend(int32_t& flags, bool isResponse) {
    CNBFile* file = FileForPath();
    if (file) {
        bool exists = file->Exists();
        // Count and offset both 0 mean the whole file, so the length is filled in. Values set by
        // the caller are kept.
        if (m_nByteCount == 0 && m_nOffset == 0 && (exists || isResponse)) {
            int64_t length = file->GetLength();
            // The count is an int32 on the wire: a longer file cannot go whole.
            if (length > std::numeric_limits<int32_t>::max()) {
                return false;
            }
            m_nByteCount = static_cast<int32_t>(length);
            return true;
        }
        if (exists) {
            return true;
        }
    }
    // With nothing to send the message still goes out, but without the mark that a file follows.
    flags &= ~kMsgFlagFileFollows;
    m_nByteCount = 0;
    return true;
}

std::unique_ptr<CNBFile> CNBFileTransferData::MakeCompressedOutput() {
    if (m_pFile->IsMemoryFile()) {
        return std::make_unique<CNBMemFile>();
    }
    auto output = std::make_unique<CNBFile>();
    if (!output->MakeTempPath()) {
        return nullptr;
    }
    return output;
}

bool CNBFileTransferData::CompressFile(CHVCompressor* compressor) {
    // The first answer is kept because a success overwrites m_nByteCount with the compressed size,
    // which would be the wrong input count for a second run.
    if (m_bConsidered) {
        return m_nSentCompressed != 0;
    }
    m_bConsidered = true;
    m_nSentCompressed = 0;
    // The null test must stay ahead of IsCompressibleFile, which dereferences the pointer.
    if (m_nDoNotCompress != 0 || m_nOffset != 0 || m_nByteCount <= 512 || !m_pFile ||
        !IsCompressibleFile(*m_pFile, true)) {
        return false;
    }
    std::unique_ptr<CNBFile> output = MakeCompressedOutput();
    if (!output) {
        return false;
    }
    std::unique_ptr<CHVCompressor> own;
    if (!compressor) {
        own = std::make_unique<CHVCompressor>();
        compressor = own.get();
    }
    if (!CompressFileIfWorthwhile(*compressor, *m_pFile, m_nByteCount, *output)) {
        // The temporary file would otherwise outlive the object that names it.
        output->Delete();
        return false;
    }
    m_nByteCount = compressor->GetOutputBytes() + kCompressSignatureBytes;
    m_nSentCompressed = 1;
    m_pCompressedFile = std::move(output);
    return true;
}

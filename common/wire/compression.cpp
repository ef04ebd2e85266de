/*
 * Produces a ten-byte header, signature and plain length, followed by a zlib stream, either in one
 * deflate call for a message or in 32768-byte steps for a file. Both entry points reset the
 * counters, refuse to work while the process-wide switch is off, and end in Finish, which keeps
 * the error text in line with the returned code. For files, CompressFile handles opening and
 * closing, CompressOpenFiles writes the header and DeflateFile streams the data. The size limit
 * has to be set before a compression starts, and the counters describe the latest one only.
 */
#include "common/wire/compression.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/req_buffer.h"

namespace {

std::atomic<bool> g_bSZLIBCompression{false};

// Signature and int32 plain length.

const char* ErrorText(int32_t code, bool compressor) {
    switch (code) {
        case kCompressGeneralError:
            return "General error.";
        case kCompressWriteError:
            return "File write error.";
        case kCompressReadError:
            return "File read error.";
        case kCompressMemoryError:
            return "Memory error.";
        case kCompressSizeExceeded:
            return compressor ? "Max compressed size exceeded." : "Undefined error.";
        default:
            return "Undefined error.";
    }
}

// Shifting makes the length little-endian on any host: 1000 (0x3E8) becomes E8 03 00 00.
void WriteSZLIBHeader(uint8_t* target, int32_t plainLength) {
    std::memcpy(target, kSZLIBSignature, kCompressSignatureBytes);
    for (int i = 0; i < 4; ++i) {
        target[kCompressSignatureBytes + i] = static_cast<uint8_t>(plainLength >> (8 * i));
    }
}

// deflateEnd on every path.
struct DeflateGuard {
    // Zeroed because deflateInit reads the allocator fields; null there selects zlib's own
    // allocator.
    z_stream stream{};
    bool ok = false;
    explicit DeflateGuard(int level) { ok = deflateInit(&stream, level) == Z_OK; }
    ~DeflateGuard() {
        if (ok) {
            deflateEnd(&stream);
        }
    }
};

}  // namespace

void SetSZLIBCompressionEnabled(bool on) {
    g_bSZLIBCompression.store(on);
}

bool IsSZLIBCompressionEnabled() {
    return g_bSZLIBCompression.load();
}

void CHVCompressor::SetError(int32_t code) {
    if (code == 0) {
        m_pError.reset();
    } else {
        m_pError = std::make_unique<CNBString>(ErrorText(code, true));
    }
}

int32_t CHVCompressor::Finish(int32_t code) {
    SetError(code);
    return code;
}

int32_t CHVCompressor::CompressBuffer(const CNBReqBuffer& message, CNBBuffer& output) {
    m_nInputBytes = m_nOutputBytes = 0;
    m_nInputLength = message.GetLength();
    if (!IsSZLIBCompressionEnabled()) {
        return Finish(kCompressGeneralError);
    }
    // Has to come before deflateBound, which takes the initialized stream into account.
    DeflateGuard z(m_nLevel);
    if (!z.ok) {
        return Finish(kCompressMemoryError);
    }
    // One call fills the bound; with a limit, one byte over it is enough room
    // to see that it was passed.
    int64_t room = kSZLIBHeaderBytes + static_cast<int64_t>(deflateBound(
                                           &z.stream, static_cast<uLong>(m_nInputLength)));
    // With a limit of 1000 and a larger bound the room is 1001. The lower bound of header plus one
    // byte keeps avail_out at least 1 even for a tiny limit.
    if (m_nSizeLimit > 0) {
        room = std::min<int64_t>(room, std::max(m_nSizeLimit + 1, kSZLIBHeaderBytes + 1));
    }
    try {
        output.Allocate(static_cast<int32_t>(room));
    } catch (const std::bad_alloc&) {
        return Finish(kCompressMemoryError);
    }
    WriteSZLIBHeader(output.GetData(), m_nInputLength);
    z.stream.next_in = message.GetData();
    z.stream.avail_in = static_cast<uInt>(m_nInputLength);
    z.stream.next_out = output.GetData() + kSZLIBHeaderBytes;
    z.stream.avail_out = static_cast<uInt>(room - kSZLIBHeaderBytes);
    int rc = deflate(&z.stream, Z_FINISH);
    int64_t total = kSZLIBHeaderBytes + static_cast<int64_t>(z.stream.total_out);
    // Under a limit, an unfinished stream means the room ran out, so it counts as exceeded as
    // well. A total of exactly the limit still passes.
    if (m_nSizeLimit > 0 && (total > m_nSizeLimit || rc != Z_STREAM_END)) {
        return Finish(kCompressSizeExceeded);
    }
    if (rc != Z_STREAM_END) {
        return Finish(kCompressGeneralError);
    }
    output.Resize(static_cast<int32_t>(total));
    m_nInputBytes = m_nInputLength;
    // The 4 is the length field: a 300-byte stream reports 304, while the output itself holds 310
    // bytes.
    m_nOutputBytes = static_cast<int32_t>(z.stream.total_out) + 4;
    return Finish(kCompressOk);
}

int32_t CHVCompressor::CompressFile(CNBFile& input, CNBFile& output) {
    m_nInputBytes = m_nOutputBytes = m_nInputLength = 0;
    if (!IsSZLIBCompressionEnabled()) {
        return Finish(kCompressGeneralError);
    }
    // Remembers which files this call opened, so that files the caller had open stay open on
    // success and failure alike.
    bool openedInput = !input.IsOpen();
    bool openedOutput = !output.IsOpen();
    if (openedInput && !input.Open(kNBOpenRead)) {
        return Finish(kCompressReadError);
    }
    if (openedOutput && !output.Open(kNBOpenEmpty)) {
        if (openedInput) {
            input.Close();
        }
        return Finish(kCompressWriteError);
    }
    int32_t rc = CompressOpenFiles(input, output);
    if (openedInput) {
        input.Close();
    }
    if (openedOutput) {
        output.Close();
    }
    return Finish(rc);
}

int32_t CHVCompressor::CompressOpenFiles(CNBFile& input, CNBFile& output) {
    if (!input.SeekToStart() || !output.SeekToStart()) {
        return kCompressGeneralError;
    }
    int64_t length = input.GetLength();
    // The header holds the length in an int32.
    if (length > INT32_MAX) {
        return kCompressGeneralError;
    }
    // Set before the header is written and DeflateFile runs, as both rely on it; the range check
    // above keeps the cast from truncating.
    m_nInputLength = static_cast<int32_t>(length);
    if (output.IsMemoryFile()) {
        static_cast<CNBMemFile&>(output).Reserve(
            static_cast<uint32_t>(m_nSizeLimit > 0 ? m_nSizeLimit : m_nInputLength));
    }
    uint8_t header[kSZLIBHeaderBytes];
    WriteSZLIBHeader(header, m_nInputLength);
    if (output.Write(header, kSZLIBHeaderBytes) != kSZLIBHeaderBytes) {
        return kCompressWriteError;
    }
    try {
        // The step buffers are allocated in there; catching bad_alloc here lets CompressFile still
        // close what it opened.
        return DeflateFile(input, output);
    } catch (const std::bad_alloc&) {
        return kCompressMemoryError;
    }
}

int32_t CHVCompressor::DeflateFile(CNBFile& input, CNBFile& output) {
    DeflateGuard z(m_nLevel);
    if (!z.ok) {
        return kCompressMemoryError;
    }
    auto in = std::make_unique<uint8_t[]>(kStepBytes);
    auto out = std::make_unique<uint8_t[]>(kStepBytes);
    int64_t stream = 0;
    int flush = Z_NO_FLUSH;
    while (flush != Z_FINISH) {
        // A 70000-byte file is read as 32768, 32768 and 4464 bytes. An empty file reads nothing
        // and goes straight to Z_FINISH, which still writes a valid empty stream.
        int32_t want = std::min(kStepBytes, m_nInputLength - m_nInputBytes);
        int32_t got = want > 0 ? input.Read(in.get(), want) : 0;
        // The header already promises the full length, so input that ends early is an error and
        // not a shorter result.
        if (got <= 0 && want > 0) {
            return kCompressReadError;
        }
        m_nInputBytes += got;
        flush = m_nInputBytes >= m_nInputLength ? Z_FINISH : Z_NO_FLUSH;
        z.stream.next_in = in.get();
        z.stream.avail_in = static_cast<uInt>(got);
        int rc = Z_OK;
        // A full output block may mean that more is pending, so deflate is called again; when
        // finishing, only Z_STREAM_END ends the loop. Z_BUF_ERROR is no failure here: it can
        // follow a block that was filled exactly.
        do {
            z.stream.next_out = out.get();
            z.stream.avail_out = kStepBytes;
            rc = deflate(&z.stream, flush);
            if (rc == Z_STREAM_ERROR) {
                return kCompressGeneralError;
            }
            int32_t produced = kStepBytes - static_cast<int32_t>(z.stream.avail_out);
            if (output.Write(out.get(), produced) != produced) {
                return kCompressWriteError;
            }
            stream += produced;
            // Stops early on the stream size alone, to avoid compressing the rest for nothing. The
            // header is counted after the loop: with a limit of 1000, a stream of 995 passes here
            // but fails there at 1005.
            if (m_nSizeLimit > 0 && stream > m_nSizeLimit) {
                return kCompressSizeExceeded;
            }
        } while (flush == Z_FINISH ? rc != Z_STREAM_END : z.stream.avail_out == 0);
    }
    if (m_nSizeLimit > 0 && stream + kSZLIBHeaderBytes > m_nSizeLimit) {
        return kCompressSizeExceeded;
    }
    m_nOutputBytes = static_cast<int32_t>(stream) + 4;
    return kCompressOk;
}

bool IsWorthCompressing(const CNBReqBuffer& message) {
    return message.GetLength() > 1023;
}

bool IsSZLIBData(const uint8_t* bytes, int32_t n) {
    // The signature alone, n equal to 6, is not enough; the length test also keeps memcmp inside
    // the bytes.
    return bytes != nullptr && n > kCompressSignatureBytes &&
           std::memcmp(bytes, kSZLIBSignature, kCompressSignatureBytes) == 0;
}

bool IsSZLIBData(const CNBBuffer& buffer) {
    return IsSZLIBData(buffer.GetData(), buffer.GetSize());
}

bool CompressFileIfWorthwhile(CHVCompressor& compressor, CNBFile& file, int32_t count,
                              CNBFile& output) {
    if (count <= 512 || !IsCompressibleFile(file, true)) {
        return false;
    }
    // For a count of 1000 the limit is 750, header included. It stays set on the compressor for
    // later calls.
    compressor.SetSizeLimit(count - count / 4);
    if (compressor.CompressFile(file, output) != kCompressOk) {
        return false;
    }
    // GetOutputBytes leaves the signature out, so it is added back to compare the whole output
    // with the plain size; 64 bits keep the sum from overflowing.
    return int64_t{compressor.GetOutputBytes()} + kCompressSignatureBytes < count;
}

/*
 * Unpacks data that starts with a signature, from file to file or from buffer to buffer. The
 * signature picks zlib inflate or, for files only, the older LZW method. For inflate, the declared
 * length is checked against a limit and against what the deflated bytes could yield before memory
 * is reserved, and the result must match it exactly. The public calls reset the CRC and byte
 * count, turn allocation failures into a return code and record the error text.
 */
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "common/files/mem_file.h"
#include "common/files/nb_file.h"
#include "common/wire/compression.h"

namespace {

// Bytes are joined as unsigned values, so a high top byte does not overflow a signed shift. 00 01
// 00 00 reads as 256, and four FF bytes read as -1, which DeflateCanYield then refuses.
int32_t ReadLittleLong(const uint8_t* bytes) {
    return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
}

// Deflate makes at most 1032 bytes of one; a declared length past that (and a
// little slack) is a claim no stream of that size can meet.
bool DeflateCanYield(int64_t declared, int64_t deflatedBytes) {
    // Ten deflated bytes allow up to 1032 * 10 + 1024 = 11344. The product is made in 64 bits, so
    // a large input cannot overflow it.
    return declared >= 0 && declared <= 1032 * deflatedBytes + 1024;
}

// inflateEnd on every path.
struct InflateGuard {
    // The zeroed structure matters: inflateInit reads the allocator fields, and null selects
    // zlib's own.
    z_stream stream{};
    bool ok = false;
    InflateGuard() { ok = inflateInit(&stream) == Z_OK; }
    ~InflateGuard() {
        if (ok) {
            inflateEnd(&stream);
        }
    }
};

}  // namespace

CHVDecompressor::CHVDecompressor() = default;

CHVDecompressor::~CHVDecompressor() = default;

void CHVDecompressor::SetError(int32_t code) {
    static const char* const kTexts[] = {"General error.", "File write error.", "File read error.",
                                         "Memory error."};
    if (code == 0) {
        m_pError.reset();
    } else {
        // Codes run from 1 in the order of the table, hence the index code - 1; a new code needs
        // its text at the matching place.
        bool known = code >= kCompressGeneralError && code <= kCompressMemoryError;
        m_pError = std::make_unique<CNBString>(known ? kTexts[code - 1] : "Undefined error.");
    }
}

int32_t CHVDecompressor::DecompressFile(CNBFile& input, CNBFile& output) {
    m_nCRC = -1;
    m_nByteCount = 0;
    // Noted before opening, so that a file the caller passed in open is left open at the end.
    bool openedInput = !input.IsOpen();
    bool openedOutput = !output.IsOpen();
    int32_t rc = kCompressOk;
    if (openedInput && !input.Open(kNBOpenRead)) {
        rc = kCompressReadError;
    } else if (openedOutput && !output.Open(kNBOpenEmpty)) {
        rc = kCompressWriteError;
    } else {
        try {
            rc = DecompressOpenFiles(input, output);
        } catch (const std::bad_alloc&) {
            rc = kCompressMemoryError;
        }
    }
    if (openedInput) {
        input.Close();
    }
    if (openedOutput) {
        output.Close();
    }
    SetError(rc);
    return rc;
}

int32_t CHVDecompressor::DecompressOpenFiles(CNBFile& input, CNBFile& output) {
    // A file handed over open may stand anywhere, while the signature is at the very start.
    if (!input.SeekToStart() || !output.SeekToStart()) {
        return kCompressGeneralError;
    }
    char signature[kCompressSignatureBytes];
    if (input.Read(signature, kCompressSignatureBytes) != kCompressSignatureBytes) {
        return kCompressGeneralError;
    }
    if (std::memcmp(signature, kSZLIBSignature, kCompressSignatureBytes) == 0) {
        return InflateFile(input, output);
    }
    if (std::memcmp(signature, kLzw12Signature, kCompressSignatureBytes) == 0) {
        return DecompressLzw(input, output);
    }
    return kCompressGeneralError;
}

int32_t CHVDecompressor::DecompressBuffer(const CNBBuffer& compressed, CNBBuffer& output) {
    m_nCRC = -1;
    m_nByteCount = 0;
    int32_t rc = kCompressGeneralError;
    try {
        // The size is checked before the length field is read, as a buffer could hold the
        // signature and little else.
        if (IsSZLIBData(compressed) && compressed.GetSize() >= kSZLIBHeaderBytes) {
            int32_t declared = ReadLittleLong(compressed.GetData() + kCompressSignatureBytes);
            if (declared <= m_nMaxOutputBytes &&
                DeflateCanYield(declared, compressed.GetSize() - kSZLIBHeaderBytes)) {
                output.Free();
                if (declared > 0) {
                    output.Allocate(declared);
                }
                InflateGuard z;
                // inflate rejects a null output pointer even with no room to write, so an empty
                // result points at this spare byte. With avail_out 0 nothing is written to it.
                uint8_t none = 0;
                z.stream.next_in = compressed.GetData() + kSZLIBHeaderBytes;
                z.stream.avail_in = static_cast<uInt>(compressed.GetSize() - kSZLIBHeaderBytes);
                z.stream.next_out = declared > 0 ? output.GetData() : &none;
                z.stream.avail_out = static_cast<uInt>(declared);
                // One call must reach the stream's end with exactly the declared bytes.
                if (!z.ok) {
                    rc = kCompressMemoryError;
                } else if (inflate(&z.stream, Z_FINISH) == Z_STREAM_END &&
                           z.stream.total_out == static_cast<uLong>(declared)) {
                    m_nByteCount = declared;
                    Crc32Update(output.GetData(), static_cast<size_t>(declared), m_nCRC);
                    rc = kCompressOk;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        rc = kCompressMemoryError;
    }
    if (rc != kCompressOk) {
        // A failed call leaves no partial bytes in the output buffer.
        output.Free();
    }
    SetError(rc);
    return rc;
}

// Expects the input just past the signature; the next four bytes are the declared length, and the
// deflated data follows.
int32_t CHVDecompressor::InflateFile(CNBFile& input, CNBFile& output) {
    uint8_t length[4];
    if (input.Read(length, 4) != 4) {
        return kCompressReadError;
    }
    int32_t declared = ReadLittleLong(length);
    if (declared > m_nMaxOutputBytes ||
        !DeflateCanYield(declared, input.GetLength() - kSZLIBHeaderBytes)) {
        return kCompressGeneralError;
    }
    // The cast relies on the IsMemoryFile test before it. Reserving up front reports a lack of
    // memory before any data is inflated.
    if (output.IsMemoryFile() && !static_cast<CNBMemFile&>(output).Reserve(declared)) {
        return kCompressMemoryError;
    }
    InflateGuard z;
    if (!z.ok) {
        return kCompressMemoryError;
    }
    m_pBlock = std::make_unique<uint8_t[]>(kBlockBytes);
    m_pOutBlock = std::make_unique<uint8_t[]>(kBlockBytes);
    int32_t rc = InflateBlocks(input, output, declared, &z.stream);
    m_pBlock.reset();
    m_pOutBlock.reset();
    return rc;
}

// Earlier blocks are already written when a later one fails, so after an error the output file may
// hold the beginning of the data.
int32_t CHVDecompressor::InflateBlocks(CNBFile& input, CNBFile& output, int64_t declared,
                                       void* state) {
    z_stream& stream = *static_cast<z_stream*>(state);
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // Refilled only once used up, because inflate can fill the output block with input still
        // waiting.
        if (stream.avail_in == 0) {
            int32_t got = input.Read(m_pBlock.get(), kBlockBytes);
            // The input ended before the stream did, so the data is cut short.
            if (got <= 0) {
                return kCompressReadError;
            }
            stream.next_in = m_pBlock.get();
            stream.avail_in = static_cast<uInt>(got);
        }
        stream.next_out = m_pOutBlock.get();
        stream.avail_out = kBlockBytes;
        rc = inflate(&stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            return kCompressGeneralError;
        }
        int32_t produced = kBlockBytes - static_cast<int32_t>(stream.avail_out);
        m_nByteCount += produced;
        // Stop a stream that outgrows its declared length before writing it.
        if (m_nByteCount > declared) {
            return kCompressGeneralError;
        }
        Crc32Update(m_pOutBlock.get(), static_cast<size_t>(produced), m_nCRC);
        if (output.Write(m_pOutBlock.get(), produced) != produced) {
            return kCompressWriteError;
        }
    }
    // A stream that ends early is as wrong as one that runs over.
    return m_nByteCount == declared ? kCompressOk : kCompressGeneralError;
}

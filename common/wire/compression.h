#pragma once
// Compression of message bodies and attached files. Compressed data start
// with a six-byte signature naming the method: "LZW12\0" (12-bit LZW, only
// ever expanded) or "SZLIB\0" (an int32 little-endian plain length, then a
// zlib stream at level 9). The receiver picks the method from the signature.
//
// Every program expands both forms; only programs that turn on
// SetSZLIBCompressionEnabled compress, the others answer "General error." so
// their callers send plain bytes.
//
//     CHVCompressor compressor;
//     compressor.SetSizeLimit(count - count / 4);
//     if (compressor.CompressFile(file, temp) != 0) {
//         // send the file plain
//     }

#include <cstdint>
#include <memory>

#include "common/nb_buffer.h"
#include "common/nb_string.h"

class CNBFile;
class CNBReqBuffer;

// Result codes of both classes.
enum : int32_t {
    kCompressOk = 0,
    kCompressGeneralError = 1,
    kCompressWriteError = 2,
    kCompressReadError = 3,
    kCompressMemoryError = 4,
    kCompressSizeExceeded = 5,
};

inline constexpr char kLzw12Signature[6] = {'L', 'Z', 'W', '1', '2', '\0'};
inline constexpr char kSZLIBSignature[6] = {'S', 'Z', 'L', 'I', 'B', '\0'};
inline constexpr int32_t kCompressSignatureBytes = 6;
// The signature and the plain length before the deflated bytes.
inline constexpr int32_t kSZLIBHeaderBytes = kCompressSignatureBytes + 4;

// Off by default: sending SZLIB is a per-program choice.
void SetSZLIBCompressionEnabled(bool on);
bool IsSZLIBCompressionEnabled();

class CHVCompressor {
public:
    static constexpr int32_t kStepBytes = 32768;

    CHVCompressor() = default;
    CHVCompressor(const CHVCompressor&) = delete;
    CHVCompressor& operator=(const CHVCompressor&) = delete;

    // SZLIB of the whole input file into the output file; files that are not
    // open are opened and closed again. A failure leaves a partial output.
    int32_t CompressFile(CNBFile& input, CNBFile& output);
    // SZLIB of the message's used bytes; the output's size is the result's.
    int32_t CompressBuffer(const CNBReqBuffer& message, CNBBuffer& output);

    // 0 for none; over it a compression fails with kCompressSizeExceeded.
    void SetSizeLimit(int32_t limit) { m_nSizeLimit = limit < 0 ? 0 : limit; }
    int32_t GetSizeLimit() const { return m_nSizeLimit; }
    int32_t GetInputBytes() const { return m_nInputBytes; }
    // The compressed size without the signature, length field included.
    int32_t GetOutputBytes() const { return m_nOutputBytes; }
    int32_t GetInputLength() const { return m_nInputLength; }
    // 0 removes the text.
    void SetError(int32_t code);
    const char* GetErrorText() const { return m_pError ? m_pError->GetText() : ""; }
    bool HasError() const { return m_pError != nullptr; }

private:
    int32_t Finish(int32_t code);
    int32_t CompressOpenFiles(CNBFile& input, CNBFile& output);
    int32_t DeflateFile(CNBFile& input, CNBFile& output);

    int32_t m_nLevel = 9;
    int32_t m_nInputBytes = 0;
    int32_t m_nOutputBytes = 0;
    int32_t m_nSizeLimit = 0;
    std::unique_ptr<CNBString> m_pError;
    int32_t m_nInputLength = 0;
};

class CHVDecompressor {
public:
    static constexpr int32_t kBlockBytes = 32768;
    static constexpr int32_t kDictionarySize = 4096;
    // Matches the socket's default "MaxMessageBytes".
    static constexpr int64_t kDefaultMaxOutputBytes = int64_t{256} << 20;

    CHVDecompressor();
    ~CHVDecompressor();
    CHVDecompressor(const CHVDecompressor&) = delete;
    CHVDecompressor& operator=(const CHVDecompressor&) = delete;

    // Expands SZLIB or LZW12 by the signature; files that are not open are
    // opened (input mode 4, output mode 16) and closed again.
    int32_t DecompressFile(CNBFile& input, CNBFile& output);
    // SZLIB only; the output is sized to the expanded bytes.
    int32_t DecompressBuffer(const CNBBuffer& compressed, CNBBuffer& output);
    // The LZW12 codes after the signature, from the input's position.
    int32_t DecompressLzw(CNBFile& input, CNBFile& output);

    // Expansions declaring or producing more are refused with error 1, so a
    // hostile length or stream cannot make us allocate or write without end.
    void SetMaxOutputBytes(int64_t limit) { m_nMaxOutputBytes = limit; }
    int64_t GetMaxOutputBytes() const { return m_nMaxOutputBytes; }
    // Of the last expansion: bytes written and their CRC-32 (-1 for none).
    int64_t GetByteCount() const { return m_nByteCount; }
    int32_t GetCRC() const { return m_nCRC; }
    // 0 removes the text.
    void SetError(int32_t code);
    const char* GetErrorText() const { return m_pError ? m_pError->GetText() : ""; }
    bool HasError() const { return m_pError != nullptr; }

private:
    struct Entry {
        int16_t prefix;
        uint8_t byte;
    };

    int32_t DecompressOpenFiles(CNBFile& input, CNBFile& output);
    int32_t InflateFile(CNBFile& input, CNBFile& output);
    int32_t InflateBlocks(CNBFile& input, CNBFile& output, int64_t declared, void* stream);
    int32_t ExpandLzwCodes(CNBFile& input, CNBFile& output);
    // Writes a code's string after the old code and defines the next entry.
    int32_t ExpandNextCode(CNBFile& output, int32_t code, int32_t old, uint8_t& first);
    // Next 12-bit code, or -1 when the input is used up.
    int32_t ReadCode(CNBFile& input);
    int32_t NextByte(CNBFile& input);
    // Writes the code's string into the decode buffer back to front; answers
    // its first index there, or -1 for an undefined code.
    int32_t ExpandCode(int32_t code, uint8_t* first);
    int32_t Emit(CNBFile& output, const uint8_t* bytes, int32_t n);
    int32_t FlushOutput(CNBFile& output);

    std::unique_ptr<uint8_t[]> m_pBlock;
    int32_t m_nBlockFill = 0;
    int32_t m_nBlockIndex = 0;
    bool m_bHalfPending = false;
    uint8_t m_nPendingHalf = 0;
    int32_t m_nCode = 0;
    CNBBuffer m_decode;
    std::unique_ptr<Entry[]> m_pDictionary;
    int32_t m_nNextCode = 258;
    int64_t m_nByteCount = 0;
    int32_t m_nCRC = -1;
    std::unique_ptr<CNBString> m_pError;
    int64_t m_nMaxOutputBytes = kDefaultMaxOutputBytes;
    // Expanded bytes wait here so a disk file is not written string by string.
    std::unique_ptr<uint8_t[]> m_pOutBlock;
    int32_t m_nOutFill = 0;
};

// Bodies longer than 1023 bytes.
bool IsWorthCompressing(const CNBReqBuffer& message);
// Longer than 6 bytes and starting with "SZLIB" and a NUL.
bool IsSZLIBData(const CNBBuffer& buffer);
bool IsSZLIBData(const uint8_t* bytes, int32_t n);
// Whether the file's first bytes show a kind worth compressing; formats that
// are sometimes compressed already answer includeDoubtful. Files shorter than
// 512 bytes never are. A file the call opens is closed again.
bool IsCompressibleFile(CNBFile& file, bool includeDoubtful);
// On at least 3 (ID3: 10) first bytes.
bool IsMpegAudioFrame(const uint8_t* bytes);
bool IsID3Tag(const uint8_t* bytes);

// The sender's decision for an attached file of `count` bytes: compresses it
// into output when it is over 512 bytes, compressible and shrinks below
// count - count / 4. True when the output should be sent in its place.
bool CompressFileIfWorthwhile(CHVCompressor& compressor, CNBFile& file, int32_t count,
                              CNBFile& output);

#include "client/config/files/fenlark_settings_block.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/files/nb_file.h"

namespace {

constexpr char kFenlarkStartMarker[] = "F*K*";
constexpr char kFenlarkEndMarker[] = "E*K*";
constexpr int32_t kFenlarkMarkerBytes = 4;
constexpr int32_t kFenlarkBlockSizes[] = {4096, 8192, 16384};
constexpr int32_t kFenlarkShortTextMax = 255;

bool FenlarkReadAt(CNBFile& file, int64_t offset, void* bytes, int32_t n) {
    return file.Seek(offset) && file.Read(bytes, n) == n && !file.HasError();
}

// The block size whose end marker follows the start marker at the offset;
// 0 when none does.
int32_t FenlarkEndMarkerSize(CNBFile& file, int64_t offset, int64_t length) {
    for (const int32_t size : kFenlarkBlockSizes) {
        char marker[kFenlarkMarkerBytes];
        if (offset + size <= length &&
            FenlarkReadAt(file, offset + size - kFenlarkMarkerBytes, marker, sizeof marker) &&
            std::memcmp(marker, kFenlarkEndMarker, kFenlarkMarkerBytes) == 0) {
            return size;
        }
    }
    return 0;
}

// The first position from at to last where the start marker begins; last +
// 1 when none. Sixteen positions at a time are filtered on the marker's
// first and third bytes, which rules out nearly all of them at once.
int32_t FenlarkNextCandidate(const uint8_t* bytes, int32_t at, int32_t last) {
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(kFenlarkStartMarker[0]);
    const __m128i third = _mm_set1_epi8(kFenlarkStartMarker[2]);
    for (; at + 15 <= last; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 2));
        auto mask = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(c, third))));
        while (mask != 0) {
            const int32_t hit = at + __builtin_ctz(mask);
            if (std::memcmp(bytes + hit, kFenlarkStartMarker, kFenlarkMarkerBytes) == 0) {
                return hit;
            }
            mask &= mask - 1;
        }
    }
#endif
    for (; at <= last; ++at) {
        if (std::memcmp(bytes + at, kFenlarkStartMarker, kFenlarkMarkerBytes) == 0) {
            return at;
        }
    }
    return last + 1;
}

// Reads the block's content, each step checked against the end marker.
class CFenlarkBlockParser {
public:
    CFenlarkBlockParser(const uint8_t* bytes, int32_t end) : m_pBytes(bytes), m_nEnd(end) {}

    bool U16(uint16_t& value) {
        if (m_nAt + 2 > m_nEnd) {
            return false;
        }
        value = static_cast<uint16_t>((m_pBytes[m_nAt] << 8) | m_pBytes[m_nAt + 1]);
        m_nAt += 2;
        return true;
    }
    // NUL bytes inside become blanks.
    bool ShortText(CNBString& text) {
        if (m_nAt + 1 > m_nEnd || m_nAt + 1 + m_pBytes[m_nAt] > m_nEnd) {
            return false;
        }
        const int32_t n = m_pBytes[m_nAt];
        std::string bytes(reinterpret_cast<const char*>(m_pBytes + m_nAt + 1),
                          static_cast<size_t>(n));
        for (char& c : bytes) {
            c = c == '\0' ? ' ' : c;
        }
        text.AssignBytes(bytes.data(), n);
        m_nAt += 1 + n;
        return true;
    }
    bool Field(NBFenlarkConfig& config, int32_t field) {
        uint16_t count = 0;
        if (!U16(config.m_freeForm[field]) || !U16(count)) {
            return false;
        }
        // Every value takes at least its length byte.
        if (count > m_nEnd - m_nAt) {
            return false;
        }
        CNBString value;
        for (uint16_t i = 0; i < count; ++i) {
            if (!ShortText(value)) {
                return false;
            }
            config.m_values[field].AppendBytes(value.GetText(), value.GetLength());
        }
        return true;
    }
    // A text of the block, its single CRs made CR LF again.
    bool LineText(CNBString& text) {
        if (!ShortText(text)) {
            return false;
        }
        text.CRLFToCR();
        text.Replace("\r", "\r\n");
        return true;
    }

private:
    const uint8_t* m_pBytes;
    int32_t m_nEnd;
    int32_t m_nAt = kFenlarkMarkerBytes + 2;
};

bool FenlarkParseBlock(const std::vector<uint8_t>& block, uint16_t version,
                       NBFenlarkConfig& config) {
    CFenlarkBlockParser parser(block.data(), static_cast<int32_t>(block.size()) - 4);
    const int32_t fields = version >= 2 ? kFenlarkFieldCount : kFenlarkFieldCount - 1;
    for (int32_t field = 0; field < fields; ++field) {
        if (!parser.Field(config, field)) {
            return false;
        }
    }
    if (version >= 3 &&
        (!parser.LineText(config.m_strTitle) || !parser.LineText(config.m_strInstructions) ||
         !parser.ShortText(config.m_strPrefix))) {
        return false;
    }
    if (version >= 4) {
        for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
            if (!parser.U16(config.m_visible[field]) || !parser.U16(config.m_required[field]) ||
                !parser.LineText(config.m_names[field])) {
                return false;
            }
        }
    }
    return true;
}

// Free-form flags 1, the default texts and field settings, no values.
void FenlarkStartConfig(NBFenlarkConfig& config) {
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        config.m_values[field].RemoveAllTexts();
        config.m_freeForm[field] = 1;
    }
    config.m_strTitle = kFenlarkDefaultTitle;
    config.m_strInstructions = NBFenlarkDefaultInstructions();
    config.m_strPrefix = "";
    NBLoadFenlarkDefaultFieldSettings(config);
}

void FenlarkPutU16(std::string& bytes, uint16_t value) {
    bytes += static_cast<char>(value >> 8);
    bytes += static_cast<char>(value & 0xFF);
}

void FenlarkPutShortText(std::string& bytes, const char* text, int32_t n) {
    n = n > kFenlarkShortTextMax ? kFenlarkShortTextMax : n;
    bytes += static_cast<char>(n);
    bytes.append(text, static_cast<size_t>(n));
}

void FenlarkPutLineText(std::string& bytes, const CNBString& text) {
    CNBString single(text);
    single.CRLFToCR();
    FenlarkPutShortText(bytes, single.GetText(), single.GetLength());
}

}  // namespace

const char* NBFenlarkDefaultInstructions() {
    return "After saving the bug report, please send it via email or ftp as requested by your "
           "vendor.\r\n\r\nReport bugs in Fenlark to Halvorn Software, Inc. at "
           "support@halvorn.example.";
}

bool FindFenlarkSettingsBlock(CNBFile& file, NBFenlarkBlockPlace& place) {
    place = NBFenlarkBlockPlace();
    const int64_t length = file.GetLength();
    std::vector<uint8_t> piece(kFenlarkSearchPieceBytes);
    uint8_t* const bytes = piece.data();
    // Each piece after the first starts with the last 4 bytes of the one
    // before, so a marker across their border is seen; only the new bytes
    // are read, from where the last read ended unless a check moved it.
    int64_t pieceStart = 0;
    int32_t kept = 0;
    bool positioned = file.SeekToStart();
    while (pieceStart + kFenlarkMarkerBytes <= length) {
        const int64_t remaining = length - pieceStart;
        const int32_t n = remaining < kFenlarkSearchPieceBytes ? static_cast<int32_t>(remaining)
                                                               : kFenlarkSearchPieceBytes;
        if ((!positioned && !file.Seek(pieceStart + kept)) ||
            file.Read(bytes + kept, n - kept) != n - kept || file.HasError()) {
            return false;
        }
        positioned = true;
        // Positions before kept - 3 were examined in the piece before.
        const int32_t first = kept > 0 ? kept - kFenlarkMarkerBytes + 1 : 0;
        const int32_t last = n - kFenlarkMarkerBytes;
        for (int32_t at = FenlarkNextCandidate(bytes, first, last); at <= last;
             at = FenlarkNextCandidate(bytes, at + 1, last)) {
            const int32_t size = FenlarkEndMarkerSize(file, pieceStart + at, length);
            positioned = false;
            if (size != 0) {
                place.m_bFound = true;
                place.m_nOffset = pieceStart + at;
                place.m_nSize = size;
                return true;
            }
        }
        if (pieceStart + n >= length) {
            break;
        }
        std::memmove(bytes, bytes + n - kFenlarkMarkerBytes, kFenlarkMarkerBytes);
        kept = kFenlarkMarkerBytes;
        pieceStart += n - kFenlarkMarkerBytes;
    }
    return true;
}

ENBFenlarkBlockRead ReadFenlarkSettingsBlock(CNBFile& file, const NBFenlarkBlockPlace& place,
                                             NBFenlarkConfig& config, uint16_t& version) {
    std::vector<uint8_t> block(static_cast<size_t>(place.m_nSize));
    if (place.m_nSize < kFenlarkMarkerBytes * 2 + 2 ||
        !FenlarkReadAt(file, place.m_nOffset, block.data(), place.m_nSize) ||
        std::memcmp(block.data(), kFenlarkStartMarker, kFenlarkMarkerBytes) != 0) {
        return ENBFenlarkBlockRead::kNoBlock;
    }
    const uint16_t found = static_cast<uint16_t>((block[4] << 8) | block[5]);
    NBFenlarkConfig read;
    FenlarkStartConfig(read);
    if (found >= 1 && found <= kFenlarkBlockNewestVersion) {
        if (!FenlarkParseBlock(block, found, read)) {
            return ENBFenlarkBlockRead::kDamaged;
        }
    } else {
        NBLoadFenlarkDefaultValues(read);
    }
    version = found;
    config.CopyFrom(read);
    if (found == 0) {
        return ENBFenlarkBlockRead::kEmpty;
    }
    return found > kFenlarkBlockNewestVersion ? ENBFenlarkBlockRead::kNewer
                                              : ENBFenlarkBlockRead::kRead;
}

bool BuildFenlarkSettingsBlock(const NBFenlarkConfig& config, uint16_t version, int32_t size,
                               std::string& bytes) {
    const bool withSettings = version >= kFenlarkBlockNewestVersion;
    bytes.assign(kFenlarkStartMarker, kFenlarkMarkerBytes);
    FenlarkPutU16(bytes, withSettings ? version : 3);
    for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
        const CNBFenlarkValueList& values = config.m_values[field];
        if (values.GetCount() > 0xFFFF) {
            return false;
        }
        FenlarkPutU16(bytes, config.m_freeForm[field]);
        FenlarkPutU16(bytes, static_cast<uint16_t>(values.GetCount()));
        for (ArrayIndexT i = 1; i <= values.GetCount(); ++i) {
            const char* value = values.TextAt(i);
            FenlarkPutShortText(bytes, value, static_cast<int32_t>(std::strlen(value)));
        }
    }
    FenlarkPutLineText(bytes, config.m_strTitle);
    FenlarkPutLineText(bytes, config.m_strInstructions);
    FenlarkPutShortText(bytes, config.m_strPrefix.GetText(), config.m_strPrefix.GetLength());
    if (withSettings) {
        for (int32_t field = 0; field < kFenlarkFieldCount; ++field) {
            FenlarkPutU16(bytes, config.m_visible[field]);
            FenlarkPutU16(bytes, config.m_required[field]);
            FenlarkPutLineText(bytes, config.m_names[field]);
        }
    }
    if (static_cast<int64_t>(bytes.size()) > size - kFenlarkMarkerBytes) {
        return false;
    }
    bytes.resize(static_cast<size_t>(size - kFenlarkMarkerBytes), '\0');
    bytes.append(kFenlarkEndMarker, kFenlarkMarkerBytes);
    return true;
}

ENBFenlarkBlockWrite WriteFenlarkSettingsBlock(CNBFile& file, const NBFenlarkBlockPlace& place,
                                               uint16_t version, const NBFenlarkConfig& config) {
    if (version > kFenlarkBlockNewestVersion) {
        return ENBFenlarkBlockWrite::kNewer;
    }
    std::string bytes;
    if (!BuildFenlarkSettingsBlock(config, version, place.m_nSize, bytes)) {
        return ENBFenlarkBlockWrite::kDoesNotFit;
    }
    const int32_t size = place.m_nSize;
    std::string old(static_cast<size_t>(size), '\0');
    if (!FenlarkReadAt(file, place.m_nOffset, old.data(), size) ||
        std::memcmp(old.data(), kFenlarkStartMarker, kFenlarkMarkerBytes) != 0 ||
        std::memcmp(old.data() + size - kFenlarkMarkerBytes, kFenlarkEndMarker,
                    kFenlarkMarkerBytes) != 0) {
        return ENBFenlarkBlockWrite::kFailed;
    }
    if (file.Seek(place.m_nOffset) && file.Write(bytes.data(), size) == size && !file.HasError() &&
        file.Commit() == 0) {
        return ENBFenlarkBlockWrite::kWritten;
    }
    if (file.Seek(place.m_nOffset)) {
        file.Write(old.data(), size);
        file.Commit();
    }
    return ENBFenlarkBlockWrite::kFailed;
}

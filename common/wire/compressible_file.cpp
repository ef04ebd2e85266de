// Whether a file is worth compressing, from its first bytes: formats that are
// compressed already are not.

#include <cstring>
#include <string_view>

#include "common/files/nb_file.h"
#include "common/wire/compression.h"

namespace {

constexpr int32_t kMinimumBytes = 512;
// Covers the reads made on the probe: the signatures end within 8 bytes and IsID3Tag goes up to
// index 9. A signature reaching past this size needs a larger probe, since Matches checks no
// bound.
constexpr int32_t kProbeBytes = 50;

enum class Answer { kNo, kIncludeFlag };

struct Signature {
    int32_t offset;
    // The sv literals count embedded NULs, so the first entry compares five bytes including its
    // final zero; a length taken from a C string would stop before it.
    std::string_view bytes;
    Answer answer;
};

using namespace std::string_view_literals;

// In the order they are compared.
constexpr Signature kSignatures[] = {
    {0, "\xFF\xD8\xFF\xE0\x00"sv, Answer::kIncludeFlag},
    {0, "\xFF\xD8\xFF\xFE\x00"sv, Answer::kNo},
    {0, "\xFF\xD8\xFF\xE1\x17"sv, Answer::kNo},
    {0, "PK\x03\x04"sv, Answer::kNo},
    {0, "\x1F\x8B\x08"sv, Answer::kNo},
    {0, "\x89PNG\x0D\x0A"sv, Answer::kNo},
    {0, "PK00PK\x03\x04"sv, Answer::kNo},
    {0, "BZh"sv, Answer::kNo},
    {0, "\x1F\x9D"sv, Answer::kNo},
    {0, "MSCF"sv, Answer::kNo},
    {0, "ZOO "sv, Answer::kNo},
    {0, "-lh5-"sv, Answer::kNo},
    {0, "\x60\xEA"sv, Answer::kNo},
    {0, "GIF89a"sv, Answer::kIncludeFlag},
    {0, "GIF87a"sv, Answer::kIncludeFlag},
    {0, "II*"sv, Answer::kNo},
    {0, "MM*"sv, Answer::kNo},
    {0, "SIT!"sv, Answer::kNo},
    {0, "StuffIt"sv, Answer::kNo},
    {0, "Rar!"sv, Answer::kNo},
    {0, "\x00\x00\x01\xB3"sv, Answer::kNo},
    {0, "AVI "sv, Answer::kNo},
    {0, "\x2E\x72\x61\xFD"sv, Answer::kNo},
    {0, "\x5F\x27\xA8\x89"sv, Answer::kNo},
    {0, "8BPS"sv, Answer::kNo},
    {0, "8BIM"sv, Answer::kNo},
    {0, "\x7F\xFE\x34\x0A"sv, Answer::kIncludeFlag},
    {0, "\x12\x34\x56\x78\x90\xFF"sv, Answer::kIncludeFlag},
    {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, Answer::kIncludeFlag},
    {4, "moov"sv, Answer::kNo},
};

bool Matches(const uint8_t* probe, const Signature& signature) {
    return std::memcmp(probe + signature.offset, signature.bytes.data(), signature.bytes.size()) ==
           0;
}

// The first match decides, and the audio checks run only when no signature fits. A "GIF87a" start
// answers includeDoubtful, a "BZh" start false whatever the flag.
bool IsCompressibleProbe(const uint8_t* probe, bool includeDoubtful) {
    for (const Signature& signature : kSignatures) {
        if (Matches(probe, signature)) {
            return signature.answer == Answer::kIncludeFlag && includeDoubtful;
        }
    }
    return !IsID3Tag(probe) && !IsMpegAudioFrame(probe);
}

}  // namespace

bool IsID3Tag(const uint8_t* bytes) {
    if (std::memcmp(bytes, "ID3", 3) != 0 || bytes[3] == 0xFF || bytes[4] == 0xFF) {
        return false;
    }
    // The four size bytes of an ID3v2 header carry seven bits each, so a set high bit rules a tag
    // out.
    for (int i = 6; i <= 9; ++i) {
        if (bytes[i] >= 0x80) {
            return false;
        }
    }
    return true;
}

// FF FB 90 passes: F on top of the second byte, layer bits FB & 06 = 02, and bitrate index 9,
// which is neither 0 nor F.
bool IsMpegAudioFrame(const uint8_t* bytes) {
    return bytes[0] == 0xFF && (bytes[1] >> 4) == 0xF && (bytes[1] & 0x06) != 0 &&
           (bytes[2] >> 4) != 0 && (bytes[2] >> 4) != 0xF;
}

bool IsCompressibleFile(CNBFile& file, bool includeDoubtful) {
    // True when this call does the opening. A file that came in open is rewound before and after
    // the probe, so its former position is lost.
    bool opened = !file.IsOpen();
    if (opened ? !file.Open(kNBOpenRead) : !file.SeekToStart()) {
        return false;
    }
    uint8_t probe[kProbeBytes] = {};
    bool answer = file.GetLength() >= kMinimumBytes &&
                  file.Read(probe, kProbeBytes) == kProbeBytes &&
                  IsCompressibleProbe(probe, includeDoubtful);
    if (opened) {
        file.Close();
    } else {
        file.SeekToStart();
    }
    return answer;
}

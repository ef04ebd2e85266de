#pragma once
// The settings block inside the bug reporter's Windows program: a fixed-size
// block between the start marker "F*K*" and the end marker "E*K*", whose
// first byte lies 4 bytes before the block's end. After the start marker: a
// big-endian u16 version; from version 1 fields 0 to 4 (u16 free-form flag,
// u16 value count, the values as short texts: a length byte and the bytes),
// from 2 field 5 likewise, from 3 the title, instructions and file name
// prefix as short texts, from 4 per field a u16 visible flag, a u16 required
// flag and its name as a short text; zero bytes up to the end marker. Line
// ends inside the texts and names are single CRs in the block.
//
// The program itself is never run; only these bytes are read and rewritten.
//
//     NBFenlarkBlockPlace place;
//     if (FindFenlarkSettingsBlock(file, place) && place.m_bFound) {
//         NBFenlarkConfig config;
//         uint16_t version = 0;
//         ReadFenlarkSettingsBlock(file, place, config, version);
//     }

#include <cstdint>
#include <string>

#include "client/config/files/fenlark_config.h"

class CNBFile;

inline constexpr uint16_t kFenlarkBlockNewestVersion = 4;
// The search reads the program in pieces of this size, 4 bytes overlapping.
inline constexpr int32_t kFenlarkSearchPieceBytes = 8192;

struct NBFenlarkBlockPlace {
    bool m_bFound = false;
    // File offset of the start marker.
    int64_t m_nOffset = 0;
    // 4096, 8192 or 16384: from the start marker to the end marker's end.
    int32_t m_nSize = 4096;
};

// The first start marker, in file order, with an end marker at 4092, 8188 or
// 16380 bytes after it (the first of these distances that holds one gives
// the size). Keeps one piece in memory. False on a file error; true with
// m_bFound clear when the program holds no block.
bool FindFenlarkSettingsBlock(CNBFile& file, NBFenlarkBlockPlace& place);

enum class ENBFenlarkBlockRead {
    kRead,     // version 1 to 4: what it holds, defaults for the rest
    kEmpty,    // version 0: nothing but defaults
    kNewer,    // above version 4: not read, defaults
    kNoBlock,  // no start marker at the place, or the file failed
    kDamaged,  // a count or a length runs past the end marker
};

// Reads the block at the place into a full configuration: what the version
// holds, the rest from the defaults (free-form flags 1, the default values
// when the block has none, the default title and instructions below
// version 3, the default names, all visible and none required below 4).
// version is the block's. The configuration changes only for kRead, kEmpty
// and kNewer.
ENBFenlarkBlockRead ReadFenlarkSettingsBlock(CNBFile& file, const NBFenlarkBlockPlace& place,
                                             NBFenlarkConfig& config, uint16_t& version);

// The default instructions of a block before version 3, lines ending CR LF.
const char* NBFenlarkDefaultInstructions();
inline constexpr char kFenlarkDefaultTitle[] = "Fenlark";

// The whole block of the place's size as it would be written: version 3 for
// a block below version 4, else its own. False when the content does not
// fit between the markers.
bool BuildFenlarkSettingsBlock(const NBFenlarkConfig& config, uint16_t version, int32_t size,
                               std::string& bytes);

enum class ENBFenlarkBlockWrite {
    kWritten,
    kNewer,       // above version 4: nothing written
    kDoesNotFit,  // nothing written
    kFailed,      // the old block put back where the write failed
};

// Rewrites the block at the place of the program open for reading and
// writing, in one write of the whole block after checking that the old one
// is still there; on a failed write the old bytes go back.
ENBFenlarkBlockWrite WriteFenlarkSettingsBlock(CNBFile& file, const NBFenlarkBlockPlace& place,
                                               uint16_t version, const NBFenlarkConfig& config);

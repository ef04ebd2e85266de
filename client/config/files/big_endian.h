#pragma once
// Numbers of the client's own files that keep the most significant byte
// first (the template headers, the bug reporter's settings block), over an
// open CNBFile or CNBMemFile. Each answers false on a file error or a short
// read, so a format reader stops with its own message.
//
//     uint16_t version = 0;
//     if (!ReadBigEndianU16(file, version)) { return Refuse(kTemplateFileError); }

#include <cstdint>

class CNBFile;

bool WriteBigEndianU16(CNBFile& file, uint16_t value);
bool WriteBigEndianU32(CNBFile& file, uint32_t value);
// The out value is left alone on failure.
bool ReadBigEndianU16(CNBFile& file, uint16_t& value);
bool ReadBigEndianU32(CNBFile& file, uint32_t& value);
bool ReadByteFromFile(CNBFile& file, uint8_t& value);
// 2 to the power n; 1 for n of 0 or below, 0 for n of 32 or above.
uint32_t PowerOfTwo(int32_t n);

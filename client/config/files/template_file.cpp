/*
 * Reads and writes import and export template files and puts a loaded template into a cache. A
 * load checks the header, reads the file again from its start, updates or adds the cached template
 * and gathers messages for the user. Signature and version are big-endian throughout; version 3
 * keeps the rest little-endian with the options last, while versions 1 and 2 mix both orders and
 * use larger entry records. Saving writes version 3 only, through a temporary file that replaces
 * the target. Readers and writer must agree byte for byte, as no field carries a tag.
 */
#include "client/config/files/template_file.h"

#include <memory>
#include <string>
#include <utility>

#include "client/config/files/big_endian.h"
#include "client/config/files/replacing_file.h"
#include "common/files/nb_file.h"

namespace {

// Bytes after the entries of a version 3 file.
constexpr int64_t kTemplateExportOptionBytes = 6;
// Ignore first record 2, delimiter 1, handle quotes 2, map vertical tab 2; the sum must follow the
// reads in ReadImportTemplateBody.
constexpr int64_t kTemplateImportOptionBytes = 7;
constexpr int64_t kTemplateV3EntryBytes = 5;

// One set per direction. The not-a-template, version and outdated texts hold %s and go through
// TemplateMessage; the load, save and changed-fields texts have no placeholder and are used as
// they are.
struct CTemplateTexts {
    const char* m_pszNotTemplate;
    const char* m_pszBadVersion;
    const char* m_pszLoadError;
    const char* m_pszSaveError;
    const char* m_pszOutdated;
    const char* m_pszFieldsChanged;
};

constexpr CTemplateTexts kTemplateExportTexts = {
    "Error: %s is not an export template.",
    "Error: %s is an incorrect export template file version.",
    "An error occurred while loading your export template.",
    "An error occurred while saving your export template.",
    "%s is an outdated export template.\r\nPlease re-save to ensure future compatibility with "
    "later releases of Nimbra Pro.",
    "Custom fields have been re-ordered, added, removed, or their names have changed. Verify "
    "the custom fields you want to export are selected and in the correct order then re-save.",
};
constexpr CTemplateTexts kTemplateImportTexts = {
    "Error: %s is not an import template.",
    "Error: %s is an incorrect import template file version.",
    "An error occurred while loading your import template.",
    "An error occurred while saving your import template.",
    "%s is an outdated import template.\r\nPlease re-save to ensure future compatibility with "
    "later releases of Nimbra Pro.",
    "Custom fields have been re-ordered, added, removed, or their names have changed. Verify "
    "the custom fields you want to import are selected and in the correct order then re-save.",
};
constexpr const char* kTemplateOpenError = "An error occurred while trying to open %s.";
constexpr const char* kTemplateRemovedFields =
    "%s contains fields no longer present in Nimbra Pro and have been removed.";

const CTemplateTexts& TemplateTexts(int32_t direction) {
    return direction == kTemplateImport ? kTemplateImportTexts : kTemplateExportTexts;
}

uint32_t TemplateSignature(int32_t direction) {
    return direction == kTemplateImport ? kTemplateSignatureImport : kTemplateSignatureExport;
}

// The path goes in as text, never as a format.
CNBString TemplateMessage(const char* text, const char* path) {
    CNBString message(text);
    message.Replace("%s", path ? path : "", 1);
    return message;
}

bool ReadTemplateLE32(CNBFile& file, uint32_t& value) {
    uint8_t bytes[4];
    if (file.Read(bytes, 4) != 4) {
        return false;
    }
    // Low byte first: 2A 01 00 00 gives 0x12A, or 298. The casts keep the shifts unsigned, as a
    // top byte of 0x80 or more would not fit a signed int.
    value = bytes[0] | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
            (uint32_t{bytes[3]} << 24);
    return true;
}

bool ReadTemplateLE16(CNBFile& file, uint16_t& value) {
    uint8_t bytes[2];
    if (file.Read(bytes, 2) != 2) {
        return false;
    }
    value = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

// Appends the n low bytes, lowest first: 0x1234 with n = 2 gives 34 12. n may be at most 4, since
// shifting a 32-bit value by 32 or more is undefined.
void AppendTemplateLE(std::string& bytes, uint32_t value, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    }
}

// Whether n records of the size, then the tail, fit in what the file has
// left after the current position.
bool TemplateCountFits(CNBFile& file, uint64_t n, int64_t recordBytes, int64_t tailBytes) {
    const int64_t position = file.Tell();
    const int64_t length = file.GetLength();
    // Without this check a negative difference would become a huge unsigned number and let almost
    // any count through.
    if (position < 0 || length < position) {
        return false;
    }
    const uint64_t left = static_cast<uint64_t>(length - position);
    // Dividing first keeps the product from overflowing. With 20 bytes left, 5-byte records and a
    // tail of 6, 2 records fit (10 + 6 = 16), while 3 pass the division but not the sum (15 + 6 =
    // 21).
    return n <= left / static_cast<uint64_t>(recordBytes) &&
           n * static_cast<uint64_t>(recordBytes) + static_cast<uint64_t>(tailBytes) <= left;
}

bool ReadTemplateV3Entries(CNBFile& file, uint32_t count, int64_t tailBytes,
                           CNBTemplateEntries& entries) {
    // The count comes from the file, so it is held against the bytes left before resize allocates
    // for it; a count of 0xFFFFFFFF in a short file fails here.
    if (!TemplateCountFits(file, count, kTemplateV3EntryBytes, tailBytes)) {
        return false;
    }
    entries.resize(count);
    for (CNBTemplateEntry& entry : entries) {
        uint32_t key = 0;
        uint8_t selected = 0;
        if (!ReadTemplateLE32(file, key) || !ReadByteFromFile(file, selected)) {
            return false;
        }
        entry = {static_cast<int32_t>(key), static_cast<uint8_t>(selected ? 1 : 0)};
    }
    return true;
}

// Kind, count and entries of a version 3 file, the options' bytes after them.
bool ReadTemplateV3Kind(CNBFile& file, int64_t optionBytes, CNBTemplateFileContents& contents) {
    uint32_t kind = 0;
    uint32_t count = 0;
    if (!ReadTemplateLE32(file, kind) || !ReadTemplateLE32(file, count) ||
        !ReadTemplateV3Entries(file, count, optionBytes, contents.m_entries)) {
        return false;
    }
    contents.m_nKind = static_cast<int32_t>(kind);
    return true;
}

// The 76-byte records of versions 1 and 2; kind gets the last record kind
// that is not -1 when asked.
bool ReadTemplateOldEntries(CNBFile& file, int32_t count, int64_t tailBytes,
                            CNBTemplateEntries& entries, int32_t* kind) {
    const int32_t n = count < 0 ? 0 : count;
    if (!TemplateCountFits(file, static_cast<uint64_t>(n), kTemplateOldEntryBytes, tailBytes)) {
        return false;
    }
    entries.resize(static_cast<size_t>(n));
    uint8_t record[kTemplateOldEntryBytes];
    for (CNBTemplateEntry& entry : entries) {
        if (file.Read(record, kTemplateOldEntryBytes) != kTemplateOldEntryBytes) {
            return false;
        }
        // The records are little-endian even though the counts before them are big-endian. Used
        // here are the kind at 0, the key at 4 and the selected byte at 8; the remaining bytes are
        // read only to reach the next record.
        auto little = [&](int32_t at) {
            return static_cast<int32_t>(record[at] | (uint32_t{record[at + 1]} << 8) |
                                        (uint32_t{record[at + 2]} << 16) |
                                        (uint32_t{record[at + 3]} << 24));
        };
        entry = {little(4), static_cast<uint8_t>(record[8] ? 1 : 0)};
        // A later record overwrites the kind of an earlier one, but -1 never does, so the caller's
        // starting value stays if all of them hold -1.
        if (kind && little(0) != -1) {
            *kind = little(0);
        }
    }
    return true;
}

bool ReadExportTemplateBody(CNBFile& file, int16_t version, CNBTemplateFileContents& contents,
                            CNBTemplateFileOptions& options) {
    // Version 3 puts kind, count and entries before the options. Each && operand moves the file
    // on, so their order is the file's layout and cannot be changed freely.
    if (version >= kTemplateFileVersion) {
        return ReadTemplateV3Kind(file, kTemplateExportOptionBytes, contents) &&
               ReadTemplateLE16(file, options.m_nIncludeHeadings) &&
               ReadByteFromFile(file, options.m_nLineEnd) &&
               ReadByteFromFile(file, options.m_nExportDelimiter) &&
               ReadTemplateLE16(file, options.m_nConvertEols);
    }
    uint32_t kind = 0;
    uint32_t count = 0;
    if (!ReadBigEndianU16(file, options.m_nIncludeHeadings) ||
        !ReadByteFromFile(file, options.m_nLineEnd) ||
        !ReadByteFromFile(file, options.m_nExportDelimiter) || !ReadBigEndianU32(file, kind) ||
        !ReadBigEndianU32(file, count)) {
        return false;
    }
    contents.m_nKind = static_cast<int32_t>(kind);
    // Only version 2 has the 2-byte convert option after the entries; for version 1 the option
    // keeps the value it came with.
    const bool second = version == 2;
    return ReadTemplateOldEntries(file, static_cast<int32_t>(count), second ? 2 : 0,
                                  contents.m_entries, nullptr) &&
           (!second || ReadBigEndianU16(file, options.m_nConvertEols));
}

bool ReadImportTemplateBody(CNBFile& file, int16_t version, CNBTemplateFileContents& contents,
                            CNBTemplateFileOptions& options) {
    if (version >= kTemplateFileVersion) {
        return ReadTemplateV3Kind(file, kTemplateImportOptionBytes, contents) &&
               ReadTemplateLE16(file, options.m_nIgnoreFirstRecord) &&
               ReadByteFromFile(file, options.m_nImportDelimiter) &&
               ReadTemplateLE16(file, options.m_nHandleQuotes) &&
               ReadTemplateLE16(file, options.m_nMapVerticalTab);
    }
    uint16_t count = 0;
    if (!ReadBigEndianU16(file, options.m_nIgnoreFirstRecord) || !ReadBigEndianU16(file, count)) {
        return false;
    }
    const bool second = version == 2;
    // Old import files have no kind of their own; it is picked from the entry records, and -1
    // stays when they give none.
    contents.m_nKind = -1;
    // The 16-bit count is read as signed, so 0xFFFF means -1 and gives no entries. The tail of 5
    // is delimiter (1), quotes (2) and vertical tab (2).
    return ReadTemplateOldEntries(file, static_cast<int16_t>(count), second ? 5 : 0,
                                  contents.m_entries, &contents.m_nKind) &&
           (!second || (ReadByteFromFile(file, options.m_nImportDelimiter) &&
                        ReadBigEndianU16(file, options.m_nHandleQuotes) &&
                        ReadBigEndianU16(file, options.m_nMapVerticalTab)));
}

}  // namespace

bool ReadTemplateFileHeader(CNBFile& file, int32_t direction, CNBTemplateFileHeader& header) {
    header = CNBTemplateFileHeader{};
    uint16_t version = 0;
    if (!file.SeekToStart() || !ReadBigEndianU32(file, header.m_nSignature) ||
        !ReadBigEndianU16(file, version)) {
        return false;
    }
    header.m_nVersion = static_cast<int16_t>(version);
    // A foreign signature or a newer version is no read failure: true goes back with the kind not
    // read, and CheckTemplateFileHeader words the error.
    if (header.m_nSignature != TemplateSignature(direction) || header.m_nVersion < 1 ||
        header.m_nVersion > kTemplateFileVersion) {
        return true;
    }
    uint32_t kind = 0;
    bool read = false;
    // Version 3 has the kind right after the 6 bytes of signature and version. In both older
    // layouts 4 more bytes come first, hence offset 10, with big-endian order for export and
    // little-endian for import.
    if (header.m_nVersion == kTemplateFileVersion) {
        read = ReadTemplateLE32(file, kind);
    } else if (direction == kTemplateExport) {
        // Headings (2), line end and delimiter come first.
        read = file.Seek(10) && ReadBigEndianU32(file, kind);
    } else {
        // Ignore first record and the count, then the first entry record.
        read = file.Seek(10) && ReadTemplateLE32(file, kind);
    }
    header.m_nKind = static_cast<int32_t>(kind);
    return read;
}

// An empty text means no objection. The signature is tested first, so a foreign file is called no
// template rather than a wrong version.
CNBString CheckTemplateFileHeader(const CNBTemplateFileHeader& header, int32_t direction,
                                  const char* path) {
    if (header.m_nSignature != TemplateSignature(direction)) {
        return TemplateMessage(TemplateTexts(direction).m_pszNotTemplate, path);
    }
    if (header.m_nVersion > kTemplateFileVersion) {
        return TemplateMessage(TemplateTexts(direction).m_pszBadVersion, path);
    }
    return CNBString();
}

bool ReadTemplateFile(CNBFile& file, int32_t direction, CNBTemplateFileContents& contents,
                      CNBTemplateFileOptions& options) {
    contents = CNBTemplateFileContents{};
    uint32_t signature = 0;
    uint16_t version = 0;
    if (!file.SeekToStart() || !ReadBigEndianU32(file, signature) ||
        !ReadBigEndianU16(file, version) || signature != TemplateSignature(direction)) {
        return false;
    }
    // Everything goes into local copies that are handed over only at the end, so a file that
    // breaks off halfway changes none of the caller's options. The copy starts from those options,
    // which is how settings absent from an older version keep their values.
    CNBTemplateFileContents read;
    read.m_nVersion = static_cast<int16_t>(version);
    CNBTemplateFileOptions readOptions = options;
    const bool ok = direction == kTemplateImport
                        ? ReadImportTemplateBody(file, read.m_nVersion, read, readOptions)
                        : ReadExportTemplateBody(file, read.m_nVersion, read, readOptions);
    if (!ok) {
        return false;
    }
    if (read.m_nVersion < kTemplateFileVersion) {
        read.m_bRemovedObsolete = RemoveObsoleteTemplateFields(read.m_entries, read.m_nKind);
    }
    contents = std::move(read);
    options = readOptions;
    return true;
}

bool WriteTemplateFile(CNBFile& file, const CImportExportTemplate& written,
                       const CNBTemplateFileOptions& options) {
    const bool import = written.GetDirection() == kTemplateImport;
    if (!WriteBigEndianU32(file, TemplateSignature(written.GetDirection())) ||
        !WriteBigEndianU16(file, kTemplateFileVersion)) {
        return false;
    }
    // Kind, count, entries and options are gathered in the order the version 3 branches of the
    // readers take them. An export template with two entries makes 8 + 10 + 6 = 24 bytes after the
    // 6 of signature and version.
    std::string bytes;
    AppendTemplateLE(bytes, static_cast<uint32_t>(written.GetKind()), 4);
    AppendTemplateLE(bytes, written.GetEntryCount(), 4);
    for (const CNBTemplateEntry& entry : written.GetEntries()) {
        AppendTemplateLE(bytes, static_cast<uint32_t>(entry.m_nFieldKey), 4);
        bytes.push_back(static_cast<char>(entry.m_nSelected ? 1 : 0));
    }
    if (import) {
        AppendTemplateLE(bytes, options.m_nIgnoreFirstRecord, 2);
        bytes.push_back(static_cast<char>(options.m_nImportDelimiter));
        AppendTemplateLE(bytes, options.m_nHandleQuotes, 2);
        AppendTemplateLE(bytes, options.m_nMapVerticalTab, 2);
    } else {
        AppendTemplateLE(bytes, options.m_nIncludeHeadings, 2);
        bytes.push_back(static_cast<char>(options.m_nLineEnd));
        bytes.push_back(static_cast<char>(options.m_nExportDelimiter));
        AppendTemplateLE(bytes, options.m_nConvertEols, 2);
    }
    // Write takes a signed 32-bit count, which could not hold a larger size.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        return false;
    }
    const auto n = static_cast<int32_t>(bytes.size());
    return file.Write(bytes.data(), n) == n && !file.HasError();
}

CNBTemplateLoadResult LoadTemplateFile(const char* path, int32_t direction,
                                       CImportExportTemplateList& cache, const CNBLookup* lookup,
                                       CNBTemplateFileOptions& options) {
    CNBFile file(path);
    if (!file.OpenRead()) {
        CNBTemplateLoadResult result;
        result.m_strError = TemplateMessage(kTemplateOpenError, path);
        return result;
    }
    return LoadTemplateFromFile(file, path, direction, cache, lookup, options);
}

CNBTemplateLoadResult LoadTemplateFromFile(CNBFile& file, const char* path, int32_t direction,
                                           CImportExportTemplateList& cache,
                                           const CNBLookup* lookup,
                                           CNBTemplateFileOptions& options) {
    CNBTemplateLoadResult result;
    const CTemplateTexts& texts = TemplateTexts(direction);
    CNBTemplateFileHeader header;
    if (!ReadTemplateFileHeader(file, direction, header)) {
        result.m_strError = TemplateMessage(kTemplateOpenError, path);
        return result;
    }
    result.m_strError = CheckTemplateFileHeader(header, direction, path);
    if (!result.m_strError.IsEmpty()) {
        return result;
    }
    CNBTemplateFileContents contents;
    if (!ReadTemplateFile(file, direction, contents, options)) {
        result.m_strError = texts.m_pszLoadError;
        return result;
    }
    // A cached template of this kind and direction gets the new entries in place, so pointers to
    // it held elsewhere stay valid. Otherwise a new one is made and handed to the cache; if it is
    // not valid, the result has neither a template nor an error text.
    CImportExportTemplate* shown = cache.FindTemplate(contents.m_nKind);
    if (shown && shown->GetDirection() == direction) {
        shown->SetEntries(std::move(contents.m_entries));
    } else {
        auto fresh = std::make_unique<CImportExportTemplate>(contents.m_nKind, direction,
                                                             std::move(contents.m_entries));
        shown = fresh->IsValid() ? cache.AddTemplate(std::move(fresh)) : nullptr;
    }
    result.m_pTemplate = shown;
    if (shown && shown->GetKind() == kItemKindDefect) {
        result.m_bRebuilt = shown->RefreshIfFieldsChanged(lookup);
    }
    // From here on the messages are notices beside a finished load; an old file with removed
    // fields gets at least two, the removal first.
    if (contents.m_bRemovedObsolete) {
        result.m_messages.push_back(TemplateMessage(kTemplateRemovedFields, path));
    }
    if (contents.m_nVersion < kTemplateFileVersion) {
        result.m_messages.push_back(TemplateMessage(texts.m_pszOutdated, path));
    }
    if (result.m_bRebuilt) {
        result.m_messages.emplace_back(texts.m_pszFieldsChanged);
    }
    return result;
}

bool SaveTemplateFile(const char* path, const CImportExportTemplate& saved,
                      const CNBTemplateFileOptions& options, CNBString& error) {
    CNBReplacingFile file;
    // The chain stops at the first failure, so a failed write never reaches CommitReplace; the
    // destructor then deletes the temporary file and the old template stays.
    if (!file.OpenBeside(path) || !WriteTemplateFile(file, saved, options) ||
        !file.CommitReplace()) {
        error = TemplateTexts(saved.GetDirection()).m_pszSaveError;
        return false;
    }
    return true;
}

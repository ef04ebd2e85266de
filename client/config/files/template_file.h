#pragma once
// Template files: an export template ("*.etm", signature "exmp") or an import
// template ("*.itm", "immp") with the dialog's options. Version 3 is written;
// versions 1 to 3 are read. The signature and version are big-endian; after
// them version 3 is little-endian throughout, while versions 1 and 2 keep
// their counts big-endian and their entries in 76-byte records.
//
//     CNBTemplateLoadResult loaded =
//         LoadTemplateFile(path, kTemplateExport, cache, lookup, m_options);
//     if (!loaded.m_strError.IsEmpty()) { ShowExclamation(loaded.m_strError); return; }
//     if (loaded.m_pTemplate) { ShowTemplate(*loaded.m_pTemplate); }
//     for (const CNBString& text : loaded.m_messages) { ShowInformation(text); }
//
// Every count is checked against the file's length before anything is
// allocated, and a short read is a failure.

#include <cstdint>
#include <vector>

#include "client/config/files/import_export_template.h"
#include "common/nb_string.h"

class CNBFile;
class CNBLookup;

inline constexpr uint32_t kTemplateSignatureExport = NBKindCode("exmp");
inline constexpr uint32_t kTemplateSignatureImport = NBKindCode("immp");
inline constexpr int16_t kTemplateFileVersion = 3;
// Bytes of one entry in a version 1 or 2 file.
inline constexpr int32_t kTemplateOldEntryBytes = 76;

// The options a template file carries besides its entries. An export file
// holds the first four, an import file the last four (its own delimiter).
struct CNBTemplateFileOptions {
    // Export.
    uint16_t m_nIncludeHeadings = 0;
    uint8_t m_nLineEnd = 13;
    uint8_t m_nExportDelimiter = '\t';
    uint16_t m_nConvertEols = 0;
    // Import.
    uint16_t m_nIgnoreFirstRecord = 0;
    uint8_t m_nImportDelimiter = '\t';
    uint16_t m_nHandleQuotes = 0;
    uint16_t m_nMapVerticalTab = 0;

    bool operator==(const CNBTemplateFileOptions&) const = default;
};

struct CNBTemplateFileHeader {
    uint32_t m_nSignature = 0;
    int16_t m_nVersion = 0;
    // Read only for a file of the expected signature and version 1 to 3; an
    // old import template names it in its first entry record.
    int32_t m_nKind = -1;
};

struct CNBTemplateFileContents {
    int16_t m_nVersion = 0;
    int32_t m_nKind = -1;
    CNBTemplateEntries m_entries;
    // Entries of fields the kind no longer has were dropped (old files only).
    bool m_bRemovedObsolete = false;
};

// From the start of the file; false only on a file error.
bool ReadTemplateFileHeader(CNBFile& file, int32_t direction, CNBTemplateFileHeader& header);
// The refusal of a header (wrong signature, then a version of 4 or more)
// with the path, or empty when the file may be loaded.
CNBString CheckTemplateFileHeader(const CNBTemplateFileHeader& header, int32_t direction,
                                  const char* path);
// The whole file from its start, with the obsolete fields of an old file
// removed. False on a file error or a count the file cannot hold; the
// options change only on success, and an old file leaves those it lacks.
bool ReadTemplateFile(CNBFile& file, int32_t direction, CNBTemplateFileContents& contents,
                      CNBTemplateFileOptions& options);
// Version 3, every entry, then the direction's options.
bool WriteTemplateFile(CNBFile& file, const CImportExportTemplate& written,
                       const CNBTemplateFileOptions& options);

struct CNBTemplateLoadResult {
    // Shown with the exclamation icon; nothing was loaded and nothing changed.
    CNBString m_strError;
    // The cached template that now holds the file's entries; null when the
    // file's template was not valid (the dialog keeps its kind and entries).
    CImportExportTemplate* m_pTemplate = nullptr;
    // The issue template was out of date and got the default entries.
    bool m_bRebuilt = false;
    // Information messages, in the order they are shown.
    std::vector<CNBString> m_messages;
};

// Reads the file into the cache: the entries replace those of the cached
// template of the file's kind, or make a new one that the cache takes.
CNBTemplateLoadResult LoadTemplateFile(const char* path, int32_t direction,
                                       CImportExportTemplateList& cache, const CNBLookup* lookup,
                                       CNBTemplateFileOptions& options);
// The same over an open file; the path only names it in the messages.
CNBTemplateLoadResult LoadTemplateFromFile(CNBFile& file, const char* path, int32_t direction,
                                           CImportExportTemplateList& cache,
                                           const CNBLookup* lookup,
                                           CNBTemplateFileOptions& options);
// Written whole or not at all: on failure the error text is set and an old
// file at the path is left as it was.
bool SaveTemplateFile(const char* path, const CImportExportTemplate& saved,
                      const CNBTemplateFileOptions& options, CNBString& error);

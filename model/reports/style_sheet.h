#pragma once
// CStyleSheet: one XSLT style sheet a report definition or the project keeps:
// its file name, the folder it was found in, the report kind it formats, where
// it lives (scope) and, for detail sheets, the kind of records it presents.
//
// Wire form of an entry (the record base writes nothing here):
//     text name, text folder, int16 report kind, int16 scope, int16 data provider
//
// CStyleSheetList: owned entries sorted by name (exact compare), in its own
// wire form: int32 count (-1 for a missing list), then each entry. Reading
// puts each entry read at the front, so a read list holds the entries in the
// reverse of the order they travelled in.
//
// The four kind lists hold the sheets of one report kind each. The project
// keeps one of each with owner value 0; the detail and the trend list both
// carry the item kind 'styt' (the lookup names the detail sheets 'styd').

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "model/items/tracked_item.h"

class CNBReqBuffer;

// The codes under which the project lookup names the four kinds of sheets.
inline constexpr int32_t kStyleSheetCodeDetail = NBKindCode("styd");
inline constexpr int32_t kStyleSheetCodeTrend = NBKindCode("styt");
inline constexpr int32_t kStyleSheetCodeDistrib = NBKindCode("styb");
inline constexpr int32_t kStyleSheetCodeList = NBKindCode("styl");
// The item kinds the lists are created with; detail lists share the trend kind.
inline constexpr int32_t kItemKindDetailStyleSheets = NBKindCode("styt");
inline constexpr int32_t kItemKindTrendStyleSheets = NBKindCode("styt");
inline constexpr int32_t kItemKindDistribStyleSheets = NBKindCode("styb");
inline constexpr int32_t kItemKindListStyleSheets = NBKindCode("styl");

// Report kinds (StylRepTyp).
inline constexpr int16_t kStyleReportDetail = 1;
inline constexpr int16_t kStyleReportDistrib = 2;
inline constexpr int16_t kStyleReportList = 3;
inline constexpr int16_t kStyleReportTrend = 4;

// Scopes (StylScope).
inline constexpr int16_t kStyleScopeWithData = 1;
inline constexpr int16_t kStyleScopeServer = 2;
inline constexpr int16_t kStyleScopeProject = 3;

// Data providers (StylDtPrv) of detail sheets.
inline constexpr int16_t kStyleProviderUnknown = -1;
inline constexpr int16_t kStyleProviderDefects = 0;
inline constexpr int16_t kStyleProviderUsers = 1;
inline constexpr int16_t kStyleProviderUserGroups = 2;
inline constexpr int16_t kStyleProviderTestConfigs = 3;
inline constexpr int16_t kStyleProviderCustomers = 4;
inline constexpr int16_t kStyleProviderFilters = 8;
inline constexpr int16_t kStyleProviderReports = 9;
inline constexpr int16_t kStyleProviderTasks = 10;

// The file of a sheet kept by the server (scope 2) or the project (scope 3):
// <base folder>/StyleSheets/<Detail|Distribution|List|Trend>/<name>. The name
// must be a plain file name (no separator, no ".."); it is matched exactly
// first, then without regard to case, as the sheets come from a system that
// ignores case. False, with an empty path, when the name is not plain, the
// report kind unknown, no such file exists, or the file resolves outside its
// folder.
bool NBFindStyleSheetFile(const char* baseFolder, int16_t reportKind, const char* name,
                          CNBString& path);

class CStyleSheet : public CItemToZaziz {
public:
    // Two empty texts and three int16 values.
    static constexpr int32_t kMinWireBytes = 4 + 4 + 2 + 2 + 2;
    // A sheet is read whole into memory; a larger file is taken as unreadable.
    static constexpr int64_t kMaxFileBytes = int64_t{16} * 1024 * 1024;

    CStyleSheet() = default;
    // An empty entry that then copies the other.
    CStyleSheet(const CStyleSheet& other);
    CStyleSheet& operator=(const CStyleSheet& other) {
        CopyFrom(other);
        return *this;
    }
    ~CStyleSheet() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    // 3 for an empty text, else 0; changes nothing.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    // The name.
    const char* GetDisplayName(CNBString& text) const override;
    // A copy through the wire form.
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    [[nodiscard]] std::unique_ptr<CStyleSheet> CloneSheet() const;

    template <class Ar>
    void Members(Ar& ar) {
        ar.Text(m_strStyleName);
        ar.Text(m_strStyleDir);
        ar.Short(m_nReportKind);
        ar.Short(m_nScope);
        ar.Short(m_nDataProvider);
    }

    // All five members; nothing when given itself.
    void CopyFrom(const CStyleSheet& other);
    // Same name (exact), report kind, scope and data provider; for scope 1 the
    // folders as well.
    bool IsSameAs(const CStyleSheet& other) const;
    // "Detail", "Distribution", "List" or "Trend"; empty for another kind.
    const char* GetKindFolderName() const;
    static const char* GetKindFolderName(int16_t reportKind);
    // Reads the sheet's file (folder and "\" for scopes 2 and 3, then the
    // name) and takes its data provider from the text; the provider stays
    // when the file cannot be read or names none.
    bool DetectDataProvider();
    // The report kind from the root element the text names, case ignored:
    // "HalvornReport" anywhere gives 3 (it wins over the other), else
    // "NimbraData" gives 1; false, the kind unchanged, for neither.
    bool DetectReportKind(const CNBString& text);
    // The report kind and, for a detail sheet (found now or before), the
    // data provider, from the sheet's file; nothing changes when it cannot
    // be read.
    void DetectFromFile();
    // The report kind, then the provider of a detail sheet, from its text.
    void DetectFromText(const CNBString& text);
    // The whole file GetFilePath names; false when it cannot be read or is
    // larger than kMaxFileBytes.
    bool LoadFileText(CNBString& text) const;
    // The first of the quoted provider names the text holds, case ignored;
    // false, the provider unchanged, when none.
    bool SetDataProviderFromText(const CNBString& text);
    // The path DetectDataProvider reads.
    void GetFilePath(CNBString& path) const;

    const CNBString& GetStyleName() const { return m_strStyleName; }
    void SetStyleName(const char* name) { m_strStyleName = name ? name : ""; }
    const CNBString& GetStyleDir() const { return m_strStyleDir; }
    void SetStyleDir(const char* dir) { m_strStyleDir = dir ? dir : ""; }
    int16_t GetReportKind() const { return m_nReportKind; }
    void SetReportKind(int16_t kind) { m_nReportKind = kind; }
    int16_t GetScope() const { return m_nScope; }
    void SetScope(int16_t scope) { m_nScope = scope; }
    int16_t GetDataProvider() const { return m_nDataProvider; }
    void SetDataProvider(int16_t provider) { m_nDataProvider = provider; }

private:
    CNBString m_strStyleName;
    CNBString m_strStyleDir;
    int16_t m_nReportKind = 0;
    int16_t m_nScope = 0;
    int16_t m_nDataProvider = kStyleProviderUnknown;
};

class CStyleSheetList : public CItemToZazizList {
public:
    CStyleSheetList(int32_t itemKind, int32_t ownerValue);
    // Deletes every entry.
    ~CStyleSheetList() override;

    CItemToZaziz* CreateItem() const override { return new CStyleSheet; }
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t GetMinItemWireBytes() const override { return CStyleSheet::kMinWireBytes; }
    // By name, exact.
    int32_t CompareValues(ListValue a, ListValue b) const override;
    // -1, 0 or 1; a missing entry sorts first.
    static int32_t CompareByName(const CStyleSheet* a, const CStyleSheet* b);
    // int32 count (-1 for a missing list), then each entry's members; false
    // when a slot holds no entry (the count is written already).
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // Empties the list, then reads each entry and puts it at the front.
    // False, the list empty, for -1, a count the message cannot hold or a
    // short entry.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    static bool WriteToReqBuffer(const CStyleSheetList* list, CNBReqBuffer& buffer);

    // Deletes the other list's entries, then appends a copy of each of ours.
    virtual void CopyTo(CStyleSheetList& other) const;
    virtual bool ContainsName(const char* name) const;
    // Whether an entry IsSameAs the given one.
    virtual bool Contains(const CStyleSheet& sheet) const;

    CStyleSheet* GetSheetAt(ArrayIndexT index) const { return GetRecordAt<CStyleSheet>(index); }
    // The first entry whose name equals the text exactly; null when none.
    CStyleSheet* FindByName(const char* name) const;
    // The entry at a 1-based place (the id pop-ups give style sheets); null
    // outside 1..count.
    CStyleSheet* FindByPosition(int32_t position) const;
    // Ownership passes to the list; false (and the entry deleted) for null.
    bool InsertAtFront(std::unique_ptr<CStyleSheet> sheet);
    bool AddSheet(std::unique_ptr<CStyleSheet> sheet);
    void DeleteAll() { RemoveAll(); }
};

class CDetailStyleSheetList : public CStyleSheetList {
public:
    explicit CDetailStyleSheetList(int32_t itemKind = kItemKindDetailStyleSheets,
                                   int32_t ownerValue = 0)
        : CStyleSheetList(itemKind, ownerValue) {}
    ~CDetailStyleSheetList() override = default;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
};

class CTrendStyleSheetList : public CStyleSheetList {
public:
    explicit CTrendStyleSheetList(int32_t itemKind = kItemKindTrendStyleSheets,
                                  int32_t ownerValue = 0)
        : CStyleSheetList(itemKind, ownerValue) {}
    ~CTrendStyleSheetList() override = default;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
};

class CDistribStyleSheetList : public CStyleSheetList {
public:
    explicit CDistribStyleSheetList(int32_t itemKind = kItemKindDistribStyleSheets,
                                    int32_t ownerValue = 0)
        : CStyleSheetList(itemKind, ownerValue) {}
    ~CDistribStyleSheetList() override = default;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
};

class CListStyleSheetList : public CStyleSheetList {
public:
    explicit CListStyleSheetList(int32_t itemKind = kItemKindListStyleSheets,
                                 int32_t ownerValue = 0)
        : CStyleSheetList(itemKind, ownerValue) {}
    ~CListStyleSheetList() override = default;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
};

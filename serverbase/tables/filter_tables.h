#pragma once
// The project tables that keep what users build to look at their data, as
// both back ends store them: FILTER (saved filters), FILTDISP (one row per
// filter row, its condition as text), WININFO (a user's settings of one list
// window) and COLINFO (one column of such a window), with their interfaces
// and managers.
//
//     CFilterDisplayLineTblMgr lines;        // given its table by the database
//     lines.WriteDisplayLines(&filter);      // replaces the stored rows
//     lines.ReadDisplayLines(&filter);       // all rows, or none and false
//
// A filter row's condition is stored as comma text (FormatRestrictionText):
// the header "kind,not,field key,exclude," and then the values of its kind,
// free texts with "," and "\" escaped. Only kinds 4 to 10 have that form.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CColumnAttribute;
class CFieldRestriction;
class CFilter;
class CListWindowAttribute;

struct CFilterDesc {
    static constexpr char kTableName[] = "FILTER";
    enum Column { ProjectID, idRecord, Type, Name, Desc, idOwner, AccessStat, kColumnCount };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"Type", 'N', 2, 0},
        {"Name", 'C', 32, 0},      {"Desc", 'C', 255, 0},    {"idOwner", 'N', 10, 0},
        {"AccessStat", 'N', 1, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true}};
    static constexpr CTableColumnRename kRdbmsNames[] = {{Type, "FilterType"},
                                                         {Desc, "FilterDesc"}};
};

struct CFilterDisplayLineDesc {
    static constexpr char kTableName[] = "FILTDISP";
    enum Column {
        ProjectID,
        idRecord,
        FilterID,
        Order,
        Not,
        OpenParen,
        CloseParen,
        Type,
        Restrictn,
        kColumnCount
    };
    enum Tag { tRecordId, tFiltID };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"FilterID", 'N', 10, 0},
        {"Order", 'N', 3, 0},      {"Not", 'L', 1, 0},       {"OpenParen", 'N', 2, 0},
        {"CloseParen", 'N', 2, 0}, {"Type", 'N', 2, 0},      {"Restrictn", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tFiltID", "FilterID", false}};
    static constexpr CTableColumnRename kRdbmsNames[] = {
        {Order, "FiltOrder"}, {Not, "BNot"}, {Type, "FilterType"}};
};

struct CListWinAttributeDesc {
    static constexpr char kTableName[] = "WININFO";
    enum Column {
        ProjectID,
        idRecord,
        idUser,
        idList,
        PriSort,
        SecSort,
        SortOrder,
        Filter,
        QuickLinks,
        Events,
        kColumnCount
    };
    enum Tag { tRecordId, tUser };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"idUser", 'N', 10, 0},
        {"idList", 'N', 10, 0},    {"PriSort", 'N', 10, 0},  {"SecSort", 'N', 10, 0},
        {"SortOrder", 'N', 1, 0},  {"Filter", 'N', 10, 0},   {"QuickLinks", 'N', 10, 0},
        {"Events", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tUser", "idUser", false}};
};

struct CListWinColAttributeDesc {
    static constexpr char kTableName[] = "COLINFO";
    enum Column {
        ProjectID,
        idRecord,
        idUser,
        idList,
        ColOrder,
        idItem,
        Width,
        Flags,
        kColumnCount
    };
    enum Tag { tRecordId, tUser };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"idUser", 'N', 10, 0},
        {"idList", 'N', 10, 0},    {"ColOrder", 'N', 5, 0},  {"idItem", 'N', 10, 0},
        {"Width", 'N', 5, 0},      {"Flags", 'N', 5, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tUser", "idUser", false}};
};

// The condition of a filter row as stored text. False for a kind other than
// 4 to 10 and for a restriction whose class does not suit its kind (the
// header may stay in the text then).
bool FormatRestrictionText(const CFieldRestriction& restriction, CNBString& text);
// A new restriction made by the filter for the text's kind, or none when the
// kind is not 4 to 10, the filter makes no restriction of the kind's class,
// or the text ends before the kind's last value.
std::unique_ptr<CFieldRestriction> ParseRestrictionText(const CFilter& maker, const char* text);

// On the current FILTER row.
class CFilterTblGeneric {
public:
    virtual ~CFilterTblGeneric() = default;
    virtual int16_t GetAccessState() = 0;
    virtual bool SetOwnerUserID(int32_t userId) = 0;
    virtual int32_t GetOwnerUserID() = 0;
};

class CFilterDisplayLineTblGeneric {
public:
    virtual ~CFilterDisplayLineTblGeneric() = default;
    // Replaces the filter's stored rows; a failure part-way leaves the rows
    // stored before it to the caller's transaction.
    virtual bool WriteDisplayLines(const CFilter* filter) = 0;
    virtual bool DeleteRecordsByParentID(int32_t filterId) = 0;
    // Hands the filter its stored rows by position, only when every one of
    // them was read.
    virtual bool ReadDisplayLines(CFilter* filter) = 0;
};

class CListWinAttributeTblGeneric {
public:
    virtual ~CListWinAttributeTblGeneric() = default;
    // Of the current row.
    virtual int32_t GetListID() = 0;
    virtual bool InsertListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                        int32_t listId) = 0;
    virtual bool WriteCurrentListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                              int32_t listId) = 0;
    virtual bool DeleteRecordsByParentID(int32_t userId) = 0;
};

class CListWinColAttributeTblGeneric {
public:
    virtual ~CListWinColAttributeTblGeneric() = default;
    // Of the current row.
    virtual int32_t GetListID() = 0;
    virtual int16_t GetOrder() = 0;
    virtual bool InsertListColumnRecord(const CColumnAttribute* column, int32_t userId,
                                        int32_t listId, int16_t position) = 0;
    virtual bool WriteCurrentUserSettingRecord(const CColumnAttribute* column, int32_t userId,
                                               int32_t listId, int16_t position) = 0;
    // listId may be none. False only without a column.
    virtual bool ReadCurrentUserSettingRecord(CColumnAttribute* column, int32_t* listId) = 0;
    virtual bool DeleteRecordsByParentID(int32_t userId) = 0;
};

class CFilterTblMgr : public CTypedTblMgr<CFilterTblGeneric> {
public:
    using T = CFilterTblGeneric;
    // Without a table a filter reads as private.
    int16_t GetAccessState() {
        return ForwardTyped("CFilterTblMgr::GetAccessState", int16_t{3}, &T::GetAccessState);
    }
    bool SetOwnerUserID(int32_t userId) {
        return ForwardTyped("CFilterTblMgr::SetOwnerUserID", false, &T::SetOwnerUserID, userId);
    }
    int32_t GetOwnerUserID() {
        return ForwardTyped("CFilterTblMgr::GetOwnerUserID", int32_t{-1}, &T::GetOwnerUserID);
    }
};

class CFilterDisplayLineTblMgr : public CTypedTblMgr<CFilterDisplayLineTblGeneric> {
public:
    using T = CFilterDisplayLineTblGeneric;
    bool WriteDisplayLines(const CFilter* filter) {
        return ForwardTyped("CFilterDisplayLineTblMgr::WriteDisplayLines", false,
                            &T::WriteDisplayLines, filter);
    }
    bool DeleteRecordsByParentID(int32_t filterId) {
        return ForwardTyped("CFilterDisplayLineTblMgr::DeleteRecordsByParentID", false,
                            &T::DeleteRecordsByParentID, filterId);
    }
    bool ReadDisplayLines(CFilter* filter) {
        return ForwardTyped("CFilterDisplayLineTblMgr::ReadDisplayLines", false,
                            &T::ReadDisplayLines, filter);
    }
};

class CListWinAttributeTblMgr : public CTypedTblMgr<CListWinAttributeTblGeneric> {
public:
    using T = CListWinAttributeTblGeneric;
    int32_t GetListID() {
        return ForwardTyped("CListWinAttributeTblMgr::GetListID", int32_t{0}, &T::GetListID);
    }
    bool InsertListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                int32_t listId) {
        return ForwardTyped("CListWinAttributeTblMgr::InsertListWindowRecord", false,
                            &T::InsertListWindowRecord, settings, userId, listId);
    }
    bool WriteCurrentListWindowRecord(const CListWindowAttribute* settings, int32_t userId,
                                      int32_t listId) {
        return ForwardTyped("CListWinAttributeTblMgr::WriteCurrentListWindowRecord", false,
                            &T::WriteCurrentListWindowRecord, settings, userId, listId);
    }
    bool DeleteRecordsByParentID(int32_t userId) {
        return ForwardTyped("CListWinAttributeTblMgr::DeleteRecordsByParentID", false,
                            &T::DeleteRecordsByParentID, userId);
    }
};

class CListWinColAttributeTblMgr : public CTypedTblMgr<CListWinColAttributeTblGeneric> {
public:
    using T = CListWinColAttributeTblGeneric;
    int32_t GetListID() {
        return ForwardTyped("CListWinColAttributeTblMgr::GetListID", int32_t{0}, &T::GetListID);
    }
    int16_t GetOrder() {
        return ForwardTyped("CListWinColAttributeTblMgr::GetOrder", int16_t{0}, &T::GetOrder);
    }
    bool InsertListColumnRecord(const CColumnAttribute* column, int32_t userId, int32_t listId,
                                int16_t position) {
        return ForwardTyped("CListWinColAttributeTblMgr::InsertListColumnRecord", false,
                            &T::InsertListColumnRecord, column, userId, listId, position);
    }
    bool WriteCurrentUserSettingRecord(const CColumnAttribute* column, int32_t userId,
                                       int32_t listId, int16_t position) {
        return ForwardTyped("CListWinColAttributeTblMgr::WriteCurrentUserSettingRecord", false,
                            &T::WriteCurrentUserSettingRecord, column, userId, listId, position);
    }
    bool ReadCurrentUserSettingRecord(CColumnAttribute* column, int32_t* listId) {
        return ForwardTyped("CListWinColAttributeTblMgr::ReadCurrentUserSettingRecord", false,
                            &T::ReadCurrentUserSettingRecord, column, listId);
    }
    bool DeleteRecordsByParentID(int32_t userId) {
        return ForwardTyped("CListWinColAttributeTblMgr::DeleteRecordsByParentID", false,
                            &T::DeleteRecordsByParentID, userId);
    }
};

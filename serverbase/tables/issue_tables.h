#pragma once
// The tables of a project's issues, as both back ends store them: DEFECTS
// (the issues), DEFECTEVTS (their workflow events), DEFLOG (their history),
// CUSTMVAL and CSTDEVTVAL (custom values of issues and of events), with their
// interfaces and managers.
//
//     CDefectTblMgr defects;                   // given its table by the database
//     int32_t number = defects.GetAndIncrementNextDefectNum();
//     defects.SetNextDefectNum(saved + 1, false);   // the counter only rises
//
// The child tables store their owner's record id, given as the write's
// context, in their parent column and find an owner's rows through
// SeekByParentID/SeekToNextByParentID.

#include <cstdint>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/tables/issue_id_range.h"
#include "serverbase/tables/table_desc.h"
#include "serverbase/tables/tbl_mgr.h"

class CDefectEventLoadList;
class CDefectList;
class CHVBaseDateTime;
class CHVDateTime;

struct CDefectsDesc {
    static constexpr char kTableName[] = "DEFECTS";
    enum Column {
        ProjectID,
        idRecord,
        dateCreate,
        idCreateBy,
        dateModify,
        idModifyBy,
        DefectNum,
        Summary,
        Status,
        InitStatus,
        idType,
        idProduct,
        Reference,
        idEnterBy,
        idDisposit,
        idPriority,
        idCompon,
        idSeverity,
        dateEnter,
        AddLocat,
        Workaround,
        idTicket,
        Notify,
        kColumnCount
    };
    enum Tag { tRecordId, tDefNum, tStatus };
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"dateCreate", 'T', 8, 0},
        {"idCreateBy", 'N', 10, 0}, {"dateModify", 'T', 8, 0}, {"idModifyBy", 'N', 10, 0},
        {"DefectNum", 'N', 10, 0},  {"Summary", 'C', 255, 0},  {"Status", 'N', 10, 0},
        {"InitStatus", 'N', 10, 0}, {"idType", 'N', 10, 0},    {"idProduct", 'N', 10, 0},
        {"Reference", 'C', 255, 0}, {"idEnterBy", 'N', 10, 0}, {"idDisposit", 'N', 10, 0},
        {"idPriority", 'N', 10, 0}, {"idCompon", 'N', 10, 0},  {"idSeverity", 'N', 10, 0},
        {"dateEnter", 'T', 8, 0},   {"AddLocat", 'N', 5, 0},   {"Workaround", 'M', 10, 0},
        {"idTicket", 'N', 10, 0},   {"Notify", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDefNum", "DefectNum", false},
                                              {"tStatus", "Status", false}};
};

struct CDefectEventsDesc {
    static constexpr char kTableName[] = "DEFECTEVTS";
    enum Column {
        ProjectID,
        idRecord,
        ParentID,
        EvtDefID,
        OrderNum,
        EvtMUParnt,
        idUser,
        dateEvent,
        Notes,
        AsgndUsers,
        TimeSpent,
        RsltState,
        RelVersion,
        GenByType,
        CreatorID,
        DefAsgEff,
        OvrWF,
        OvrWFUsrID,
        kColumnCount
    };
    enum Tag { tRecordId, tDefRecId };
    static constexpr int32_t kParentTag = tDefRecId;
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0},  {"idRecord", 'N', 10, 0},  {"ParentID", 'N', 10, 0},
        {"EvtDefID", 'N', 10, 0},   {"OrderNum", 'N', 5, 0},   {"EvtMUParnt", 'N', 10, 0},
        {"idUser", 'N', 10, 0},     {"dateEvent", 'T', 8, 0},  {"Notes", 'M', 10, 0},
        {"AsgndUsers", 'M', 10, 0}, {"TimeSpent", 'F', 20, 2}, {"RsltState", 'N', 10, 0},
        {"RelVersion", 'M', 10, 0}, {"GenByType", 'N', 2, 0},  {"CreatorID", 'N', 10, 0},
        {"DefAsgEff", 'N', 2, 0},   {"OvrWF", 'L', 1, 0},      {"OvrWFUsrID", 'N', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDefRecId", "ParentID", false}};
};

struct CDefectLogDesc {
    static constexpr char kTableName[] = "DEFLOG";
    static constexpr int32_t kMaxNotesLength = 4000;
    enum Column { ProjectID, idRecord, idDefRec, idUser, dateLog, Notes, kColumnCount };
    enum Tag { tRecordId, tDefRecId };
    static constexpr int32_t kParentTag = tDefRecId;
    static constexpr CTableColumnDesc kColumns[] = {
        {"ProjectID", 'N', 10, 0}, {"idRecord", 'N', 10, 0}, {"idDefRec", 'N', 10, 0},
        {"idUser", 'N', 10, 0},    {"dateLog", 'T', 8, 0},   {"Notes", 'M', 10, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDefRecId", "idDefRec", false}};
};

// The two custom-value tables differ only in their name and their parent
// column and tag; their columns stand at the same places.
struct CCustomFieldValueColumns {
    enum Column { ProjectID, idRecord, Parent, idCustRec, CustValue, kColumnCount };
    enum Tag { tRecordId, tParent };
    static constexpr int32_t kParentTag = tParent;
};

struct CCustomFieldValuesDesc : CCustomFieldValueColumns {
    static constexpr char kTableName[] = "CUSTMVAL";
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"idDefRec", 'N', 10, 0},
                                                    {"idCustRec", 'N', 10, 0},
                                                    {"CustValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDefRecId", "idDefRec", false}};
};

struct CCustomDefectEventFieldsDesc : CCustomFieldValueColumns {
    static constexpr char kTableName[] = "CSTDEVTVAL";
    static constexpr CTableColumnDesc kColumns[] = {{"ProjectID", 'N', 10, 0},
                                                    {"idRecord", 'N', 10, 0},
                                                    {"idDefEvt", 'N', 10, 0},
                                                    {"idCustRec", 'N', 10, 0},
                                                    {"CustValue", 'C', 255, 0}};
    static constexpr CTableTagDesc kTags[] = {{"tRecordId", "idRecord", true},
                                              {"tDEvtRecId", "idDefEvt", false}};
};

// DEFECTS: the next issue number lives in the table object and is rebuilt
// from the stored numbers at every open; the columns are those of the
// current row.
class CDefectTblGeneric {
public:
    virtual ~CDefectTblGeneric() = default;
    virtual int32_t GetNextDefectNum() = 0;
    // A number at or above the counter becomes it; a lower one only with the
    // scan, and then never at or below a stored number. 0 becomes 1.
    virtual bool SetNextDefectNum(int32_t number, bool scanTable) = 0;
    virtual int32_t GetAndIncrementNextDefectNum() = 0;
    virtual int32_t GetProductID() = 0;
    virtual int32_t GetDispositionID() = 0;
    virtual int32_t GetTypeID() = 0;
    virtual int32_t GetPriorityID() = 0;
    virtual int32_t GetComponentID() = 0;
    virtual int32_t GetSeverityID() = 0;
    virtual int32_t GetEnteredByID() = 0;
    virtual int32_t GetCreatedByUserID() = 0;
    virtual int32_t GetModifiedByUserID() = 0;
    virtual bool SetTypeID(int32_t id) = 0;
    virtual bool SetProductID(int32_t id) = 0;
    virtual bool SetDispositionID(int32_t id) = 0;
    virtual bool SetPriorityID(int32_t id) = 0;
    virtual bool SetComponentID(int32_t id) = 0;
    virtual bool SetSeverityID(int32_t id) = 0;
    virtual bool SetCreatedByUserID(int32_t id) = 0;
    virtual bool SetEnteredByID(int32_t id) = 0;
    virtual bool SetModifiedByUserID(int32_t id) = 0;
    virtual bool SetDefectNum(int32_t number) = 0;
    // Bulk reads of the issues in the range, and of every issue's record id
    // in ascending order; false where issues are read one by one.
    virtual bool ReadAllDefectsIntoList(CDefectList* list, const CIssueIdRange& range = {}) = 0;
    virtual bool ReadAllDefectRecordIds(std::vector<int32_t>& ids) = 0;
};

// DEFECTEVTS, on the current row.
class CDefectEventTblGeneric {
public:
    virtual ~CDefectEventTblGeneric() = default;
    virtual const char* GetReleaseNotesVersion(CNBString& target) = 0;
    virtual int32_t GetEnteredByUserID() = 0;
    virtual int32_t GetOverrideWorkflowUserID() = 0;
    virtual const char* GetStrAssignedUsers(CNBString& target) = 0;
    virtual bool SetDefectRecID(int32_t id) = 0;
    virtual bool SetReleaseNotesVersion(const char* text) = 0;
    virtual bool SetEnteredByUserID(int32_t id) = 0;
    virtual bool SetOverrideWorkflowUserID(int32_t id) = 0;
    virtual bool SetStrAssignedUsers(const char* text) = 0;
    virtual bool SetEventAddOrder(int16_t order) = 0;
    virtual bool ReadAllEventsIntoEventList(CDefectEventLoadList* list,
                                            const CIssueIdRange& range = {}) = 0;
};

// DEFLOG, on the current row.
class CDefectLogTblGeneric {
public:
    virtual ~CDefectLogTblGeneric() = default;
    virtual CHVDateTime& GetLogDateTime(CHVDateTime& target) = 0;
    virtual int32_t GetUserID() = 0;
    virtual bool SetUserID(int32_t id) = 0;
    virtual bool ReadAllLogEntriesIntoDefects(CDefectList* list,
                                              const CIssueIdRange& range = {}) = 0;
};

// CUSTMVAL and CSTDEVTVAL, on the current row.
class CCustomFieldValueTblGeneric {
public:
    virtual ~CCustomFieldValueTblGeneric() = default;
    virtual const char* GetStrValue(CNBString& target) = 0;
    virtual bool SetStrValue(const char* text) = 0;
    virtual int32_t GetCustomFieldDefinitionRecID() = 0;
    virtual bool ReadAllCustomFieldValuesIntoDefects(CDefectList* list,
                                                     const CIssueIdRange& range = {}) = 0;
    // The values of the events of the issues in the range.
    virtual bool ReadAllCustomFieldValuesIntoEvents(CDefectEventLoadList* list,
                                                    const CIssueIdRange& range = {}) = 0;
};

class CDefectTblMgr : public CTypedTblMgr<CDefectTblGeneric> {
public:
    using T = CDefectTblGeneric;
    int32_t GetNextDefectNum() {
        return ForwardTyped("CDefectTblMgr::GetNextDefectNum", int32_t{1}, &T::GetNextDefectNum);
    }
    bool SetNextDefectNum(int32_t number, bool scanTable) {
        return ForwardTyped("CDefectTblMgr::SetNextDefectNum", false, &T::SetNextDefectNum, number,
                            scanTable);
    }
    int32_t GetAndIncrementNextDefectNum() {
        return ForwardTyped("CDefectTblMgr::GetAndIncrementNextDefectNum", int32_t{1},
                            &T::GetAndIncrementNextDefectNum);
    }
    int32_t GetProductID() { return Get("CDefectTblMgr::GetProductID", &T::GetProductID); }
    int32_t GetDispositionID() {
        return Get("CDefectTblMgr::GetDispositionID", &T::GetDispositionID);
    }
    int32_t GetTypeID() { return Get("CDefectTblMgr::GetTypeID", &T::GetTypeID); }
    int32_t GetPriorityID() { return Get("CDefectTblMgr::GetPriorityID", &T::GetPriorityID); }
    int32_t GetComponentID() { return Get("CDefectTblMgr::GetComponentID", &T::GetComponentID); }
    int32_t GetSeverityID() { return Get("CDefectTblMgr::GetSeverityID", &T::GetSeverityID); }
    int32_t GetEnteredByID() {
        return GetUser("CDefectTblMgr::GetEnteredByID", &T::GetEnteredByID);
    }
    int32_t GetCreatedByUserID() {
        return GetUser("CDefectTblMgr::GetCreatedByUserID", &T::GetCreatedByUserID);
    }
    int32_t GetModifiedByUserID() {
        return GetUser("CDefectTblMgr::GetModifiedByUserID", &T::GetModifiedByUserID);
    }
    bool SetTypeID(int32_t id) { return Set("CDefectTblMgr::SetTypeID", &T::SetTypeID, id); }
    bool SetProductID(int32_t id) {
        return Set("CDefectTblMgr::SetProductID", &T::SetProductID, id);
    }
    bool SetDispositionID(int32_t id) {
        return Set("CDefectTblMgr::SetDispositionID", &T::SetDispositionID, id);
    }
    bool SetPriorityID(int32_t id) {
        return Set("CDefectTblMgr::SetPriorityID", &T::SetPriorityID, id);
    }
    bool SetComponentID(int32_t id) {
        return Set("CDefectTblMgr::SetComponentID", &T::SetComponentID, id);
    }
    bool SetSeverityID(int32_t id) {
        return Set("CDefectTblMgr::SetSeverityID", &T::SetSeverityID, id);
    }
    bool SetCreatedByUserID(int32_t id) {
        return Set("CDefectTblMgr::SetCreatedByUserID", &T::SetCreatedByUserID, id);
    }
    bool SetEnteredByID(int32_t id) {
        return Set("CDefectTblMgr::SetEnteredByID", &T::SetEnteredByID, id);
    }
    bool SetModifiedByUserID(int32_t id) {
        return Set("CDefectTblMgr::SetModifiedByUserID", &T::SetModifiedByUserID, id);
    }
    bool SetDefectNum(int32_t number) {
        return Set("CDefectTblMgr::SetDefectNum", &T::SetDefectNum, number);
    }
    bool ReadAllDefectsIntoList(CDefectList* list, const CIssueIdRange& range = {}) {
        return ForwardTyped("CDefectTblMgr::ReadAllDefectsIntoList", true,
                            &T::ReadAllDefectsIntoList, list, range);
    }
    bool ReadAllDefectRecordIds(std::vector<int32_t>& ids) {
        return ForwardTyped("CDefectTblMgr::ReadAllDefectRecordIds", true,
                            &T::ReadAllDefectRecordIds, ids);
    }

private:
    // Without a table: 0 for a pop-up item id, -1 for a user id.
    int32_t Get(const char* place, int32_t (T::*op)()) { return ForwardTyped(place, 0, op); }
    int32_t GetUser(const char* place, int32_t (T::*op)()) { return ForwardTyped(place, -1, op); }
    bool Set(const char* place, bool (T::*op)(int32_t), int32_t value) {
        return ForwardTyped(place, false, op, value);
    }
};

class CDefectEventTblMgr : public CTypedTblMgr<CDefectEventTblGeneric> {
public:
    using T = CDefectEventTblGeneric;
    const char* GetReleaseNotesVersion(CNBString& target) {
        return ForwardTyped("CDefectEventTblMgr::GetReleaseNotesVersion",
                            static_cast<const char*>(""), &T::GetReleaseNotesVersion, target);
    }
    int32_t GetEnteredByUserID() {
        return ForwardTyped("CDefectEventTblMgr::GetEnteredByUserID", int32_t{-1},
                            &T::GetEnteredByUserID);
    }
    int32_t GetOverrideWorkflowUserID() {
        return ForwardTyped("CDefectEventTblMgr::GetOverrideWorkflowUserID", int32_t{-1},
                            &T::GetOverrideWorkflowUserID);
    }
    const char* GetStrAssignedUsers(CNBString& target) {
        return ForwardTyped("CDefectEventTblMgr::GetStrAssignedUsers", static_cast<const char*>(""),
                            &T::GetStrAssignedUsers, target);
    }
    bool SetDefectRecID(int32_t id) {
        return ForwardTyped("CDefectEventTblMgr::SetDefectRecID", false, &T::SetDefectRecID, id);
    }
    bool SetReleaseNotesVersion(const char* text) {
        return ForwardTyped("CDefectEventTblMgr::SetReleaseNotesVersion", false,
                            &T::SetReleaseNotesVersion, text);
    }
    bool SetEnteredByUserID(int32_t id) {
        return ForwardTyped("CDefectEventTblMgr::SetEnteredByUserID", false, &T::SetEnteredByUserID,
                            id);
    }
    bool SetOverrideWorkflowUserID(int32_t id) {
        return ForwardTyped("CDefectEventTblMgr::SetOverrideWorkflowUserID", false,
                            &T::SetOverrideWorkflowUserID, id);
    }
    bool SetStrAssignedUsers(const char* text) {
        return ForwardTyped("CDefectEventTblMgr::SetStrAssignedUsers", false,
                            &T::SetStrAssignedUsers, text);
    }
    bool SetEventAddOrder(int16_t order) {
        return ForwardTyped("CDefectEventTblMgr::SetEventAddOrder", false, &T::SetEventAddOrder,
                            order);
    }
    bool ReadAllEventsIntoEventList(CDefectEventLoadList* list, const CIssueIdRange& range = {}) {
        return ForwardTyped("CDefectEventTblMgr::ReadAllEventsIntoEventList", true,
                            &T::ReadAllEventsIntoEventList, list, range);
    }
};

class CDefectLogTblMgr : public CTypedTblMgr<CDefectLogTblGeneric> {
public:
    using T = CDefectLogTblGeneric;
    // The target, filled from the current row when there is a table.
    CHVDateTime& GetLogDateTime(CHVDateTime& target) {
        ForwardTyped("CDefectLogTblMgr::GetLogDateTime", false, [&](T& table) {
            table.GetLogDateTime(target);
            return true;
        });
        return target;
    }
    int32_t GetUserID() {
        return ForwardTyped("CDefectLogTblMgr::GetUserID", int32_t{-1}, &T::GetUserID);
    }
    bool SetUserID(int32_t id) {
        return ForwardTyped("CDefectLogTblMgr::SetUserID", false, &T::SetUserID, id);
    }
    bool ReadAllLogEntriesIntoDefects(CDefectList* list, const CIssueIdRange& range = {}) {
        return ForwardTyped("CDefectLogTblMgr::ReadAllLogEntriesIntoDefects", true,
                            &T::ReadAllLogEntriesIntoDefects, list, range);
    }
};

class CCustomFieldValueTblMgr : public CTypedTblMgr<CCustomFieldValueTblGeneric> {
public:
    using T = CCustomFieldValueTblGeneric;
    const char* GetStrValue(CNBString& target) {
        return ForwardTyped("CCustomFieldValueTblMgr::GetStrValue", static_cast<const char*>(""),
                            &T::GetStrValue, target);
    }
    bool SetStrValue(const char* text) {
        return ForwardTyped("CCustomFieldValueTblMgr::SetStrValue", false, &T::SetStrValue, text);
    }
    int32_t GetCustomFieldDefinitionRecID() {
        return ForwardTyped("CCustomFieldValueTblMgr::GetCustomFieldDefinitionRecID", int32_t{-1},
                            &T::GetCustomFieldDefinitionRecID);
    }
    bool ReadAllCustomFieldValuesIntoDefects(CDefectList* list, const CIssueIdRange& range = {}) {
        return ForwardTyped("CCustomFieldValueTblMgr::ReadAllCustomFieldValuesIntoDefects", true,
                            &T::ReadAllCustomFieldValuesIntoDefects, list, range);
    }
    bool ReadAllCustomFieldValuesIntoEvents(CDefectEventLoadList* list,
                                            const CIssueIdRange& range = {}) {
        return ForwardTyped("CCustomFieldValueTblMgr::ReadAllCustomFieldValuesIntoEvents", true,
                            &T::ReadAllCustomFieldValuesIntoEvents, list, range);
    }
};

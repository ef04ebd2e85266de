#pragma once
// The table classes of a 2.0 ("2.0u") project directory. Each class binds
// its columns by name and fills a current record from the current row in a
// non-virtual ReadRecord; nothing here writes. The layouts are named arrays
// so that a later format can hand an unchanged table's layout to its own
// class; the row conversions are members a later class can call.
//
//     CCbDb2TblUser users;                    // the driver initialises and opens it
//     users.ReadRecord(user, driver);         // the current USERS row
//
// Tables that share a layout share a base: the nine event tables
// (CCbDb2TblDefectEvent), the eight value lists (CCbDb2TblFieldItem) and
// the four report tables (CCbDb2TblReport).

#include <cstdint>
#include <memory>

#include "platform/codebase/nbcb.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CAdvDynamicArray;
class CColumnAttribute;
class CConversionUserDisplaySettings;
class CConversionUserGroup;
class CCustomValue;
class CDefect;
class CDefectEvent;
class CDefectFilter;
class CDetailReport;
class CDistribReport;
class CEmailTemplate;
class CFieldItemName;
class CFileAttachment;
class CListReport;
class CPre7CustomFieldDefinitionEditObj;
class CReport;
class CReportedByRecord;
class CSystem;
class CTask;
class CTrendReport;
class CUser;
class CVerIndependentNimbraProDB;

// ---- Layouts (each array ends with an entry without a name) ----

extern const nbcb::FIELD4INFO kVer20DefectFields[];
// ASSIGN, REOPEN and COMMENT: the six columns every event table starts with.
extern const nbcb::FIELD4INFO kVer20EventFields[];
extern const nbcb::FIELD4INFO kVer20ReleaseNoteFields[];
extern const nbcb::FIELD4INFO kVer20ReleaseToTestFields[];
extern const nbcb::FIELD4INFO kVer20EstimatedFields[];
extern const nbcb::FIELD4INFO kVer20FixedFields[];
extern const nbcb::FIELD4INFO kVer20VerifyFields[];
extern const nbcb::FIELD4INFO kVer20ClosedFields[];
extern const nbcb::FIELD4INFO kVer20ReportedByFields[];
extern const nbcb::FIELD4INFO kVer20CustomFieldDefinitionFields[];
extern const nbcb::FIELD4INFO kVer20CustomFieldValueFields[];
// The eight value lists.
extern const nbcb::FIELD4INFO kVer20FieldItemFields[];
extern const nbcb::FIELD4INFO kVer20CustomFieldItemFields[];
extern const nbcb::FIELD4INFO kVer20FileAttachmentFields[];
extern const nbcb::FIELD4INFO kVer20FilterFields[];
extern const nbcb::FIELD4INFO kVer20ListWinAttributeFields[];
extern const nbcb::FIELD4INFO kVer20ListWinColAttributeFields[];
extern const nbcb::FIELD4INFO kVer20ReportIdFields[];
extern const nbcb::FIELD4INFO kVer20DetailReportFields[];
extern const nbcb::FIELD4INFO kVer20DistributionReportFields[];
extern const nbcb::FIELD4INFO kVer20ListReportFields[];
extern const nbcb::FIELD4INFO kVer20TrendReportFields[];
extern const nbcb::FIELD4INFO kVer20SystemConfigurationFields[];
extern const nbcb::FIELD4INFO kVer20TaskFields[];
extern const nbcb::FIELD4INFO kVer20UserFields[];
extern const nbcb::FIELD4INFO kVer20UserSettingsFields[];
extern const nbcb::FIELD4INFO kVer20UserGroupFields[];
extern const nbcb::FIELD4INFO kVer20EmailTemplateFields[];

// tRecordId alone (unique).
extern const nbcb::TAG4INFO kVer20RecordIdTags[];
// tRecordId, tDefNum, tStatus.
extern const nbcb::TAG4INFO kVer20DefectTags[];
// tRecordId, tDefRecId: the event tables, REPORTBY and CUSTMVAL.
extern const nbcb::TAG4INFO kVer20DefRecIdTags[];
// tRecordId, tOrder: the value lists and FLDCUSTM.
extern const nbcb::TAG4INFO kVer20OrderTags[];
// tRecordId, tRepByRec.
extern const nbcb::TAG4INFO kVer20FileAttachmentTags[];
// tRecordId, tUser.
extern const nbcb::TAG4INFO kVer20ListWinAttributeTags[];
// tRecordId, tUser, tOrder.
extern const nbcb::TAG4INFO kVer20ListWinColAttributeTags[];

// The longest id list (Notify, ShowList, CommDenied) and notes text an old
// row may carry into the current tables.
constexpr int32_t kVer20LongestIdListText = 4000;

// An id-list memo of at most 4000 characters; a longer one logs refusal
// (an Error) followed by the row's id and answers none.
std::unique_ptr<CAdvDynamicArray> ReadVer20IdListMemo(CNBField4Memo& field,
                                                      CVerIndependentNimbraProDB& driver,
                                                      const char* refusal, int32_t recordId);

// ---- Issues and their events ----

// DEFECTS.
class CCbDb2TblDefect : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The row's own columns; a Notify text over 4000 characters refuses the
    // row with its Error (logged through the driver).
    bool ReadRecord(CDefect& issue, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldDateCreate;
    CNBField4 m_fldDateModify;
    CNBField4 m_fldDefectNum;
    CNBField4 m_fldSummary;
    CNBField4 m_fldStatus;
    CNBField4 m_fldType;
    CNBField4 m_fldProduct;
    CNBField4 m_fldReference;
    CNBField4 m_fldEnterBy;
    CNBField4 m_fldDisposition;
    CNBField4 m_fldPriority;
    CNBField4 m_fldComponent;
    CNBField4 m_fldSeverity;
    CNBField4 m_fldDateEnter;
    CNBField4 m_fldAddLocat;
    CNBField4Memo m_fldWorkaround;
    CNBField4Memo m_fldNotify;
    nbcb::TAG4* m_pTagDefNum = nullptr;
};

// What every event table shares: idDefRec, idUser, dateEvent, OrderNum,
// Notes and the tag tDefRecId.
class CCbDb2TblDefectEvent : public CCbDbConversionTblGeneric {
public:
    bool BindFields() override;
    nbcb::TAG4* GetDefRecIdTag() const { return m_pTagDefRecId; }

    // Adds the current row's event to the issue (order number kept). False,
    // adding nothing, when the driver's workflow lacks the row's event or
    // resulting state, or the driver's field definitions an event field the
    // row fills.
    virtual bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) = 0;

protected:
    // The shared part of the row as an event of the default event at that
    // position (NBDefaultEventPosition); none when the workflow lacks it. An
    // Assign event takes idUser (unless 0) as its assigned user, any other
    // its user.
    std::unique_ptr<CDefectEvent> ReadSharedPart(CVerIndependentNimbraProDB& driver,
                                                 int32_t eventPosition);
    // The resulting state from a default state position
    // (NBDefaultStatePosition); false when the workflow lacks it.
    static bool SetResultState(CDefectEvent& event, CVerIndependentNimbraProDB& driver,
                               int32_t statePosition);
    // Event field fieldNumber of the event's definition, as a text or an id;
    // false when the driver's field definitions lack it.
    static bool SetEventFieldText(CDefectEvent& event, CVerIndependentNimbraProDB& driver,
                                  int32_t fieldNumber, const char* text);
    static bool SetEventFieldInt(CDefectEvent& event, CVerIndependentNimbraProDB& driver,
                                 int32_t fieldNumber, int32_t value);
    // Hands the event to the issue without renumbering.
    static bool AddToIssue(CDefect& issue, std::unique_ptr<CDefectEvent> event);

    CNBField4 m_fldDefRec;
    CNBField4 m_fldUser;
    CNBField4 m_fldDateEvent;
    CNBField4 m_fldOrderNum;
    CNBField4Memo m_fldNotes;
    nbcb::TAG4* m_pTagDefRecId = nullptr;
};

// ASSIGN: an Assign event, the user it assigns to in its list.
class CCbDb2TblAssignmentEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;
};

// REOPEN: Re-Open, to Open (Re-Opened).
class CCbDb2TblReopenEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;
};

// COMMENT.
class CCbDb2TblCommentEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;
};

// RELEASE: Release Notes with the version.
class CCbDb2TblReleaseNoteEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    CNBField4 m_fldVersion;
};

// RELTEST: Release to (Customer) Testing by RelType.
class CCbDb2TblReleaseToTestEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    // The row's event of the kind RelType names, with its resulting state;
    // none when the workflow lacks either.
    std::unique_ptr<CDefectEvent> ReadReleaseEvent(CVerIndependentNimbraProDB& driver);

    CNBField4 m_fldRelType;
};

// ESTFIX: Estimate with hours, version and completion date.
class CCbDb2TblEstimatedEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    // Hours, Estimate fields 301 and 302 of the current row.
    bool ReadEstimateFields(CDefectEvent& event, CVerIndependentNimbraProDB& driver);

    CNBField4 m_fldEstHours;
    CNBField4 m_fldVersion;
    CNBField4 m_fldDateComplete;
};

// FIXED: Fix, to Fixed.
class CCbDb2TblFixedEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    // Hours and Fix fields 301 to 304 of the current row.
    bool ReadFixFields(CDefectEvent& event, CVerIndependentNimbraProDB& driver);

    CNBField4 m_fldHoursToFix;
    CNBField4 m_fldAffDoc;
    CNBField4 m_fldAffTstPlan;
    CNBField4 m_fldResolution;
    CNBField4 m_fldVersion;
};

// VERIFY: (Customer) Verify by VerifyType, its state by PassVerify.
class CCbDb2TblVerifyEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

    // The resulting state's position for a PassVerify text.
    static int32_t VerifyResultPosition(const char* passVerify, bool customer);

protected:
    // The row's event of the kind VerifyType names, with the state its
    // PassVerify gives; none when the workflow lacks either.
    std::unique_ptr<CDefectEvent> ReadVerifyEvent(CVerIndependentNimbraProDB& driver);

    CNBField4 m_fldVerifyType;
    CNBField4 m_fldPassVerify;
};

// CLOSED: Force Close with the resolution, to Closed.
class CCbDb2TblClosedEvent : public CCbDb2TblDefectEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    CNBField4 m_fldResolution;
};

// The live rows of one event table that belong to the issue, each read
// into it; the seek failures log their Error.
bool ReadOldDefectEventTable(CVerIndependentNimbraProDB& driver, CDefect& issue,
                             CCbDb2TblDefectEvent* table);

// REPORTBY.
class CCbDb2TblReportedBy : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CReportedByRecord& record);
    nbcb::TAG4* GetDefRecIdTag() const { return m_pTagDefRecId; }

protected:
    CNBField4 m_fldFoundBy;
    CNBField4 m_fldDateFound;
    CNBField4 m_fldOrderNum;
    CNBField4 m_fldVersionFound;
    CNBField4Memo m_fldDescription;
    CNBField4 m_fldReproduced;
    CNBField4Memo m_fldReproSteps;
    CNBField4 m_fldTestConfigType;
    CNBField4 m_fldConfig;
    CNBField4Memo m_fldOtherHwSw;
    CNBField4 m_fldContact;
    nbcb::TAG4* m_pTagDefRecId = nullptr;
};

// ---- Custom fields and value lists ----

// CUSTMDEF.
class CCbDb2TblCustomFieldDefinition : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The row as stored (a date field keeps kind 2, options 4).
    bool ReadRecord(CPre7CustomFieldDefinitionEditObj& definition);

protected:
    CNBField4 m_fldPosition;
    CNBField4 m_fldFieldName;
    CNBField4 m_fldContrType;
    CNBField4 m_fldContrOpts;
    CNBField4 m_fldMaxSize;
};

// CUSTMVAL.
class CCbDb2TblCustomFieldValue : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Record id, the CUSTMDEF id as the field, the text.
    bool ReadRecord(CCustomValue& value);
    nbcb::TAG4* GetDefRecIdTag() const { return m_pTagDefRecId; }

protected:
    CNBField4 m_fldDefRec;
    CNBField4 m_fldCustRec;
    CNBField4 m_fldCustValue;
    nbcb::TAG4* m_pTagDefRecId = nullptr;
};

// The eight value lists: one layout, the table name given by each class.
class CCbDb2TblFieldItem : public CCbDbConversionTblGeneric {
public:
    explicit CCbDb2TblFieldItem(const char* tableName) : m_pszTableName(tableName) {}
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CFieldItemName& item);
    nbcb::TAG4* GetOrderTag() const { return m_pTagOrder; }

protected:
    const char* m_pszTableName;
    CNBField4 m_fldFieldOrder;
    CNBField4 m_fldDescriptor;
    nbcb::TAG4* m_pTagOrder = nullptr;
};

class CCbDb2TblFieldDefectType : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldDefectType() : CCbDb2TblFieldItem("FLDTYPE") {}
};
class CCbDb2TblFieldResolution : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldResolution() : CCbDb2TblFieldItem("FLDRESOL") {}
};
class CCbDb2TblFieldPriority : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldPriority() : CCbDb2TblFieldItem("FLDPRIOR") {}
};
class CCbDb2TblFieldSeverity : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldSeverity() : CCbDb2TblFieldItem("FLDSEVER") {}
};
class CCbDb2TblFieldProduct : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldProduct() : CCbDb2TblFieldItem("FLDPROD") {}
};
class CCbDb2TblFieldDisposition : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldDisposition() : CCbDb2TblFieldItem("FLDDISPO") {}
};
class CCbDb2TblFieldReproduced : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldReproduced() : CCbDb2TblFieldItem("FLDREPRO") {}
};
class CCbDb2TblFieldComponent : public CCbDb2TblFieldItem {
public:
    CCbDb2TblFieldComponent() : CCbDb2TblFieldItem("FLDCOMP") {}
};

// FLDCUSTM: the values of list custom fields.
class CCbDb2TblCustomFieldItem : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Record id, FieldOrder, Descriptor.
    bool ReadRecord(CFieldItemName& item);
    // idCustRec as a 16-bit value.
    int32_t GetCustomFieldId();
    nbcb::TAG4* GetOrderTag() const { return m_pTagOrder; }

protected:
    CNBField4 m_fldCustRec;
    CNBField4 m_fldFieldOrder;
    CNBField4 m_fldDescriptor;
    nbcb::TAG4* m_pTagOrder = nullptr;
};

// ---- Attachments ----

// ATTACHMT.
class CCbDb2TblFileAttachment : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CFileAttachment& attachment);
    // ArchvFile, trailing blanks removed.
    bool GetArchiveFileName(CNBString& name);
    nbcb::TAG4* GetRepByRecTag() const { return m_pTagRepByRec; }

protected:
    CNBField4 m_fldRepByRec;
    CNBField4 m_fldType;
    CNBField4 m_fldFileName;
    CNBField4 m_fldMacType;
    CNBField4 m_fldMacCreator;
    CNBField4 m_fldDateCreate;
    CNBField4 m_fldDateModify;
    CNBField4 m_fldFileSize;
    CNBField4 m_fldArchvFile;
    CNBField4 m_fldCompressed;
    nbcb::TAG4* m_pTagRepByRec = nullptr;
};

// ---- Filters, list windows, reports ----

// FILTER.
class CCbDb2TblFilter : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The row with its restrictions; a Restrict text not well formed keeps
    // what was read before it and logs the Warning (still true).
    bool ReadRecord(CDefectFilter& filter, CVerIndependentNimbraProDB& driver);

protected:
    // Type, Name, Desc, idOwner and AccessStat: what every filter row has
    // before its restrictions.
    bool BindHeaderColumns();
    void ReadHeader(CDefectFilter& filter);

    CNBField4 m_fldType;
    CNBField4 m_fldName;
    CNBField4 m_fldDesc;
    CNBField4 m_fldOwner;
    CNBField4 m_fldAccessStat;
    CNBField4Memo m_fldRestrict;
};

// Appends the restrictions of a 2.0 Restrict text to the filter, codes
// mapped through the driver's ConvertOldFieldCode. False when the text is
// not well formed (the restrictions before the fault stay); logs nothing.
bool AppendVer20FilterRestrictions(CDefectFilter& filter, const char* text,
                                   CVerIndependentNimbraProDB& driver);

// WININFO.
class CCbDb2TblListWinAttribute : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The row's list window gets its sorts and filter.
    bool ReadRecord(CConversionUserDisplaySettings& settings);
    nbcb::TAG4* GetUserTag() const { return m_pTagUser; }

protected:
    CNBField4 m_fldUser;
    CNBField4 m_fldList;
    CNBField4 m_fldPriSort;
    CNBField4 m_fldSecSort;
    CNBField4 m_fldSortOrder;
    CNBField4 m_fldFilter;
    nbcb::TAG4* m_pTagUser = nullptr;
};

// COLINFO.
class CCbDb2TblListWinColAttribute : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Field code (16-bit) and width; the row's list window and position come
    // through GetListId and GetColumnOrder.
    bool ReadRecord(CColumnAttribute& column);
    int32_t GetListId();
    int32_t GetColumnOrder();
    nbcb::TAG4* GetUserTag() const { return m_pTagUser; }

protected:
    // The columns and tUser; BindFields adds tOrder.
    bool BindColumns();

    CNBField4 m_fldUser;
    CNBField4 m_fldList;
    CNBField4 m_fldColOrder;
    CNBField4 m_fldItem;
    CNBField4 m_fldWidth;
    nbcb::TAG4* m_pTagUser = nullptr;
    nbcb::TAG4* m_pTagOrder = nullptr;
};

// Hands the WININFO and COLINFO rows of one user to the settings (columns
// in ColOrder order), then maps their old list field codes when asked.
bool ReadVer20ListWindowSettings(int32_t userId, CConversionUserDisplaySettings& settings,
                                 CCbDb2TblListWinAttribute& windows,
                                 CCbDb2TblListWinColAttribute& columns, bool mapColumnCodes = true);

// RPIDS: opened, never read.
class CCbDb2TblReportIdTbl : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
};

// What the four report tables share: Name, Title, idOwner, AccessStat.
class CCbDb2TblReport : public CCbDbConversionTblGeneric {
public:
    bool BindFields() override;

protected:
    void ReadSharedPart(CReport& report);

    CNBField4 m_fldName;
    CNBField4 m_fldTitle;
    CNBField4 m_fldOwner;
    CNBField4 m_fldAccessStat;
};

// RPDETL.
class CCbDb2TblDetailReport : public CCbDb2TblReport {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // A ShowList over 4000 characters refuses the row with its Error.
    bool ReadRecord(CDetailReport& report, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldBrkAftItem;
    CNBField4 m_fldTypeToShow;
    CNBField4 m_fldPrintAll;
    CNBField4 m_fldFilter;
    CNBField4Memo m_fldShowList;
};

// RPDIST.
class CCbDb2TblDistributionReport : public CCbDb2TblReport {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CDistribReport& report);

protected:
    CNBField4 m_fldReportOn;
    CNBField4 m_fldUserAction;
    CNBField4 m_fldReprtByFld;
    CNBField4 m_fldStatsByFld;
    CNBField4 m_fldDatePrFrom;
    CNBField4 m_fldDatePrThru;
    CNBField4 m_fldIncTotals;
};

// RPLIST.
class CCbDb2TblListReport : public CCbDb2TblReport {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // A ShowList over 4000 characters refuses the row with its Error; the
    // old list field codes are mapped when asked, grid lines moved into the
    // detail table's format.
    bool ReadRecord(CListReport& report, CVerIndependentNimbraProDB& driver,
                    bool mapShownFields = true);

protected:
    CNBField4 m_fldGridLines;
    CNBField4 m_fldTypeToShow;
    CNBField4Memo m_fldShowList;
    CNBField4 m_fldFilter;
};

// RPTREND.
class CCbDb2TblTrendReport : public CCbDb2TblReport {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CTrendReport& report);

protected:
    CNBField4 m_fldDatePrFrom;
    CNBField4 m_fldDatePrThru;
    CNBField4 m_fldPerdUnits;
    CNBField4 m_fldIncTotals;
    CNBField4 m_fldReportOn;
    CNBField4 m_fldDefEvtRept;
    CNBField4 m_fldSecndField;
};

// ---- Test configurations, tasks, users, groups, settings, templates ----

// SYSCONF.
class CCbDb2TblSystemConfiguration : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // *skip (when given) receives ConfType.
    bool ReadRecord(CSystem& configuration, int32_t* skip);

protected:
    CNBField4 m_fldConfType;
    CNBField4 m_fldSysName;
    CNBField4 m_fldLocation;
    CNBField4 m_fldCompModel;
    CNBField4 m_fldCompBrand;
    CNBField4 m_fldCPUType;
    CNBField4 m_fldCPUSpeed;
    CNBField4 m_fldHDiskTypt;
    CNBField4 m_fldHDiskSize;
    CNBField4 m_fldRAMSize;
    CNBField4 m_fldROMSize;
    CNBField4 m_fldOSName;
    CNBField4 m_fldOSVersion;
    CNBField4 m_fldVideoName;
    CNBField4 m_fldHasMultMon;
    CNBField4 m_fldHasCDROM;
    CNBField4 m_fldCDROMModel;
    CNBField4 m_fldHasScanr;
    CNBField4 m_fldScanrModel;
    CNBField4 m_fldHasModem;
    CNBField4 m_fldModemModel;
    CNBField4 m_fldHasPrint;
    CNBField4 m_fldPrintModel;
    CNBField4 m_fldOtherHW;
};

// TASK.
class CCbDb2TblTask : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CTask& task);

protected:
    CNBField4 m_fldTaskType;
    CNBField4 m_fldTaskStatus;
    CNBField4 m_fldPriority;
    CNBField4 m_fldSummary;
    CNBField4 m_fldVersionDue;
    CNBField4 m_fldDateDue;
    CNBField4 m_fldDateAssign;
    CNBField4 m_fldAsgToUsr;
    CNBField4 m_fldAsgByUsr;
    CNBField4Memo m_fldDesc;
};

// USERS.
class CCbDb2TblUser : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Steps 1 and 2 of the user (the own computer is the reader's); notes
    // over 4000 characters are cut with their Warning.
    bool ReadRecord(CUser& user, CVerIndependentNimbraProDB& driver);
    int32_t GetTestConfigurationId();

protected:
    CNBField4 m_fldActive;
    CNBField4 m_fldUsrGroup;
    CNBField4 m_fldFirstName;
    CNBField4 m_fldLastName;
    CNBField4 m_fldLoginName;
    CNBField4 m_fldPassword;
    CNBField4 m_fldDateLogout;
    CNBField4Memo m_fldNotes;
    CNBField4 m_fldPhoneType1;
    CNBField4 m_fldPhoneNum1;
    CNBField4 m_fldPhoneType2;
    CNBField4 m_fldPhoneNum2;
    CNBField4 m_fldBetaSite;
    CNBField4 m_fldCompany;
    CNBField4 m_fldAddress;
    CNBField4 m_fldEMailType;
    CNBField4 m_fldEMailAddr;
    CNBField4 m_fldTestConf;
    CNBField4 m_fldIsCustomer;
};

// USERSET.
class CCbDb2TblUserSettings : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CConversionUserDisplaySettings& settings);

    // The current notification flag word for a 2.0 MailFlags word.
    static int32_t ConvertMailFlags(int32_t oldFlags);

protected:
    CNBField4 m_fldMailFlags;
    CNBField4 m_fldNotfFilt;
    CNBField4 m_fldNotfSound;
    CNBField4 m_fldNotfDialog;
    CNBField4 m_fldDblClkEdit;
    CNBField4 m_fldNameOrder;
    CNBField4 m_fldRecPerPage;
    CNBField4 m_fldAsgnInStat;
    CNBField4 m_fldGrayClosed;
};

// USERGRP.
class CCbDb2TblUserGroup : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // A CommDenied text over 4000 characters refuses the row with its Error.
    bool ReadRecord(CConversionUserGroup& group, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldName;
    CNBField4 m_fldDesc;
    CNBField4 m_fldNotes;
    CNBField4 m_fldInUsrPopup;
    CNBField4 m_fldDefFilt;
    CNBField4 m_fldOnlyMyAdd;
    CNBField4Memo m_fldCommDenied;
};

// EMAILTMP.
class CCbDb2TblEmailTemplate : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CEmailTemplate& emailTemplate);

protected:
    CNBField4 m_fldDesc;
    CNBField4 m_fldSubject;
    CNBField4Memo m_fldTemplate;
};

#pragma once
// The table classes of a 3.0 ("3.0e") project directory: the 2.0 tables,
// four new ones (DEFLOG, DEFLTFLD, FILTDISP, FLDVERSN) and nine changed
// ones. A table 3.0 kept as it was is its 2.0 class under the 3.0 name; a
// table that only gained columns derives from its 2.0 class, binds the new
// columns and then the old ones; COLINFO, which lost a tag, binds its 2.0
// columns without it, and FILTER, which lost its memo, its header columns;
// USERSET lost a column and has a class of its own. Nothing here writes.
//
//     CCbDb3TblDefectLog log;                  // the driver initialises and opens it
//     log.SeekByKey(log.GetDefRecIdTag(), issueId, found);
//     log.ReadRecord(entry);                   // the current DEFLOG row

#include <cstdint>
#include <memory>

#include "platform/codebase/nbcb.h"
#include "server/legacy/ver20_tables.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CDefectHistoryEvent;
class CFilter;
class CFieldRestriction;
class CPre7NBFieldDefaultList;
struct CFilterRow;

// ---- Layouts of the tables 3.0 changed or added (each array ends with an
// entry without a name); the other tables keep their 2.0 layouts ----

extern const nbcb::FIELD4INFO kVer30DefectFields[];
extern const nbcb::FIELD4INFO kVer30AssignFields[];
extern const nbcb::FIELD4INFO kVer30ReleaseToTestFields[];
extern const nbcb::FIELD4INFO kVer30FixedFields[];
extern const nbcb::FIELD4INFO kVer30VerifyFields[];
extern const nbcb::FIELD4INFO kVer30FilterFields[];
extern const nbcb::FIELD4INFO kVer30UserSettingsFields[];
extern const nbcb::FIELD4INFO kVer30UserGroupFields[];
extern const nbcb::FIELD4INFO kVer30DefectLogFields[];
extern const nbcb::FIELD4INFO kVer30FieldDefaultFields[];
extern const nbcb::FIELD4INFO kVer30FilterDisplayLineFields[];
// tRecordId, tFiltID.
extern const nbcb::TAG4INFO kVer30FilterDisplayLineTags[];

// ---- Unchanged tables ----

using CCbDb3TblEmailTemplate = CCbDb2TblEmailTemplate;
using CCbDb3TblDefectEvent = CCbDb2TblDefectEvent;
using CCbDb3TblReopenEvent = CCbDb2TblReopenEvent;
using CCbDb3TblCommentEvent = CCbDb2TblCommentEvent;
using CCbDb3TblReleaseNoteEvent = CCbDb2TblReleaseNoteEvent;
using CCbDb3TblEstimatedEvent = CCbDb2TblEstimatedEvent;
using CCbDb3TblClosedEvent = CCbDb2TblClosedEvent;
using CCbDb3TblCustomFieldDefinition = CCbDb2TblCustomFieldDefinition;
using CCbDb3TblCustomFieldValue = CCbDb2TblCustomFieldValue;
using CCbDb3TblFieldItem = CCbDb2TblFieldItem;
using CCbDb3TblFieldDefectType = CCbDb2TblFieldDefectType;
using CCbDb3TblFieldResolution = CCbDb2TblFieldResolution;
using CCbDb3TblFieldPriority = CCbDb2TblFieldPriority;
using CCbDb3TblFieldSeverity = CCbDb2TblFieldSeverity;
using CCbDb3TblFieldProduct = CCbDb2TblFieldProduct;
using CCbDb3TblFieldDisposition = CCbDb2TblFieldDisposition;
using CCbDb3TblFieldReproduced = CCbDb2TblFieldReproduced;
using CCbDb3TblFieldComponent = CCbDb2TblFieldComponent;
using CCbDb3TblCustomFieldItem = CCbDb2TblCustomFieldItem;
using CCbDb3TblFileAttachment = CCbDb2TblFileAttachment;
using CCbDb3TblListWinAttribute = CCbDb2TblListWinAttribute;
using CCbDb3TblReport = CCbDb2TblReport;
using CCbDb3TblDetailReport = CCbDb2TblDetailReport;
using CCbDb3TblDistributionReport = CCbDb2TblDistributionReport;
using CCbDb3TblListReport = CCbDb2TblListReport;
using CCbDb3TblTrendReport = CCbDb2TblTrendReport;
using CCbDb3TblReportIdTbl = CCbDb2TblReportIdTbl;
using CCbDb3TblReportedBy = CCbDb2TblReportedBy;
using CCbDb3TblSystemConfiguration = CCbDb2TblSystemConfiguration;
using CCbDb3TblTask = CCbDb2TblTask;
using CCbDb3TblUser = CCbDb2TblUser;

// FLDVERSN: the value list of the version field, a value list like the others.
class CCbDb3TblFieldVersion : public CCbDb3TblFieldItem {
public:
    CCbDb3TblFieldVersion() : CCbDb3TblFieldItem("FLDVERSN") {}
};

// ---- Tables that gained columns ----

// DEFECTS with idCreateBy and idModifyBy.
class CCbDb3TblDefect : public CCbDb2TblDefect {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The 2.0 row and the creator and last modifier.
    bool ReadRecord(CDefect& issue, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldCreateBy;
    CNBField4 m_fldModifyBy;
};

// ASSIGN with AsgnByUser, who becomes the event's user.
class CCbDb3TblAssignmentEvent : public CCbDb2TblAssignmentEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    CNBField4 m_fldAsgnByUser;
};

// RELTEST with the version released, into the event's field 301.
class CCbDb3TblReleaseToTestEvent : public CCbDb2TblReleaseToTestEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    CNBField4 m_fldVersion;
};

// FIXED with NeedVerify, which picks the state the fix leads to.
class CCbDb3TblFixedEvent : public CCbDb2TblFixedEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

    // The resulting state's position (NBDefaultStatePosition) for a
    // NeedVerify text: "C" customer verification, "N" closed, else Fixed.
    static int32_t NeedVerifyResultPosition(const char* needVerify);

protected:
    CNBField4 m_fldNeedVerify;
};

// VERIFY with the version verified, into the event's field 301.
class CCbDb3TblVerifyEvent : public CCbDb2TblVerifyEvent {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadEventIntoDefect(CDefect& issue, CVerIndependentNimbraProDB& driver) override;

protected:
    CNBField4 m_fldVersion;
};

// USERGRP with InCstPopup and the field security FieldSec.
class CCbDb3TblUserGroup : public CCbDb2TblUserGroup {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The 2.0 row (CommDenied over 4000 characters refuses it), the customer
    // pop-up flag and the field security list.
    bool ReadRecord(CConversionUserGroup& group, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldInCstPopup;
    CNBField4Memo m_fldFieldSec;
};

// ---- Tables that lost a column or a tag ----

// FILTER without Restrict: the rows of a filter are in FILTDISP.
class CCbDb3TblFilter : public CCbDb2TblFilter {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The header columns; the filter gets no rows here.
    bool ReadRecord(CDefectFilter& filter);
};

// COLINFO without its tag tOrder; the columns are sorted by ColOrder.
class CCbDb3TblListWinColAttribute : public CCbDb2TblListWinColAttribute {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
};

// USERSET without idNotfFilt, with three notification filters, the flag
// word in the current layout and AftDefAdd.
class CCbDb3TblUserSettings : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CConversionUserDisplaySettings& settings);

protected:
    CNBField4 m_fldMailFlags;
    CNBField4 m_fldAsgNtFlt;
    CNBField4 m_fldAddNtFlt;
    CNBField4 m_fldChgNtFlt;
    CNBField4 m_fldNotfSound;
    CNBField4 m_fldNotfDialog;
    CNBField4 m_fldDblClkEdit;
    CNBField4 m_fldNameOrder;
    CNBField4 m_fldRecPerPage;
    CNBField4 m_fldAsgnInStat;
    CNBField4 m_fldGrayClosed;
    CNBField4 m_fldAftDefAdd;
};

// ---- New tables ----

// DEFLOG: dated notes by a user, several per issue.
class CCbDb3TblDefectLog : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Notes are kept whole; over 4000 characters they log a Warning.
    bool ReadRecord(CDefectHistoryEvent* entry);
    nbcb::TAG4* GetDefRecIdTag() const { return m_pTagDefRecId; }

protected:
    CNBField4 m_fldDefRec;
    CNBField4 m_fldUser;
    CNBField4 m_fldDateLog;
    CNBField4Memo m_fldNotes;
    nbcb::TAG4* m_pTagDefRecId = nullptr;
};

// DEFLTFLD: per issue field the required flag and its default.
class CCbDb3TblFieldDefault : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The row into the list (a field code it holds already is updated).
    bool ReadRecord(CPre7NBFieldDefaultList* list);

protected:
    CNBField4 m_fldFieldCode;
    CNBField4 m_fldDefaultVal;
    CNBField4 m_fldAllowDeflt;
    CNBField4 m_fldRequired;
};

// FILTDISP: the rows of every filter, one restriction each.
class CCbDb3TblFilterDisplayLine : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The current row as a filter row with its restriction made by the
    // filter; *order receives Order. Null when the restriction cannot be
    // built.
    std::unique_ptr<CFilterRow> ReadRecord(const CFilter& filter,
                                           CVerIndependentNimbraProDB& driver, int32_t* order);
    nbcb::TAG4* GetFilterIdTag() const { return m_pTagFiltID; }

protected:
    CNBField4 m_fldFilterID;
    CNBField4 m_fldOrder;
    CNBField4 m_fldNot;
    CNBField4 m_fldOpenParen;
    CNBField4 m_fldCloseParen;
    CNBField4 m_fldType;
    CNBField4Memo m_fldRestrict;
    nbcb::TAG4* m_pTagFiltID = nullptr;
};

// A 3.0 restriction text ("kind,not,old field code,exclude," and the kind's
// values) as a restriction of the filter: the old field code through the
// driver's ConvertOldFieldCode (0 when it does not map), an integer range
// cut to 16 bits, the ids of an item list mapped by the old field code.
// Null for an unknown kind or when the kind's last value is missing.
std::unique_ptr<CFieldRestriction> ReadVer30RestrictionText(const CFilter& filter, const char* text,
                                                            CVerIndependentNimbraProDB& driver);

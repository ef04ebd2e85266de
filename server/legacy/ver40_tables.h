#pragma once
// The table classes of a 4.0 project directory: the 3.0 tables, five new
// ones (FIELDREL, SCCFILE, SCCPROJ, DISPNAME, FLDFXRES) and three that
// gained columns (DEFECTS, RPTREND, USERSET). A table 4.0 kept as it was is
// its 3.0 class under the 4.0 name; a changed one derives from its 3.0
// class, binds the new columns and then the old ones. Nothing here writes.
//
//     CCbDb4TblSCCFile files;                  // the driver initialises and opens it
//     files.SeekByKey(files.GetDefRecIdTag(), issueId, found);
//     files.ReadRecord(file.get());            // the current SCCFILE row

#include <cstdint>

#include "platform/codebase/nbcb.h"
#include "server/legacy/ver30_tables.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CFieldDisplayName;
class CNBString;
class CRelationalFieldRecord;
class SCCFileRecord;
class SCCIProjectPathRecord;

// ---- Unchanged tables ----

using CCbDb4TblEmailTemplate = CCbDb3TblEmailTemplate;
using CCbDb4TblDefectEvent = CCbDb3TblDefectEvent;
using CCbDb4TblAssignmentEvent = CCbDb3TblAssignmentEvent;
using CCbDb4TblReopenEvent = CCbDb3TblReopenEvent;
using CCbDb4TblCommentEvent = CCbDb3TblCommentEvent;
using CCbDb4TblReleaseNoteEvent = CCbDb3TblReleaseNoteEvent;
using CCbDb4TblReleaseToTestEvent = CCbDb3TblReleaseToTestEvent;
using CCbDb4TblEstimatedEvent = CCbDb3TblEstimatedEvent;
using CCbDb4TblFixedEvent = CCbDb3TblFixedEvent;
using CCbDb4TblVerifyEvent = CCbDb3TblVerifyEvent;
using CCbDb4TblClosedEvent = CCbDb3TblClosedEvent;
using CCbDb4TblDefectLog = CCbDb3TblDefectLog;
using CCbDb4TblReportedBy = CCbDb3TblReportedBy;
using CCbDb4TblCustomFieldValue = CCbDb3TblCustomFieldValue;
using CCbDb4TblCustomFieldDefinition = CCbDb3TblCustomFieldDefinition;
using CCbDb4TblCustomFieldItem = CCbDb3TblCustomFieldItem;
using CCbDb4TblFieldDefault = CCbDb3TblFieldDefault;
using CCbDb4TblFieldItem = CCbDb3TblFieldItem;
using CCbDb4TblFieldDefectType = CCbDb3TblFieldDefectType;
using CCbDb4TblFieldResolution = CCbDb3TblFieldResolution;
using CCbDb4TblFieldPriority = CCbDb3TblFieldPriority;
using CCbDb4TblFieldSeverity = CCbDb3TblFieldSeverity;
using CCbDb4TblFieldProduct = CCbDb3TblFieldProduct;
using CCbDb4TblFieldDisposition = CCbDb3TblFieldDisposition;
using CCbDb4TblFieldReproduced = CCbDb3TblFieldReproduced;
using CCbDb4TblFieldComponent = CCbDb3TblFieldComponent;
using CCbDb4TblFieldVersion = CCbDb3TblFieldVersion;
using CCbDb4TblFileAttachment = CCbDb3TblFileAttachment;
using CCbDb4TblFilter = CCbDb3TblFilter;
using CCbDb4TblFilterDisplayLine = CCbDb3TblFilterDisplayLine;
using CCbDb4TblListWinAttribute = CCbDb3TblListWinAttribute;
// Its ReadRecord is the COLINFO row reader of 3.0, 4.0 and 5.0.
using CCbDb4TblListWinColAttribute = CCbDb3TblListWinColAttribute;
using CCbDb4TblReport = CCbDb3TblReport;
using CCbDb4TblReportIdTbl = CCbDb3TblReportIdTbl;
using CCbDb4TblDetailReport = CCbDb3TblDetailReport;
using CCbDb4TblDistributionReport = CCbDb3TblDistributionReport;
using CCbDb4TblListReport = CCbDb3TblListReport;
using CCbDb4TblSystemConfiguration = CCbDb3TblSystemConfiguration;
using CCbDb4TblTask = CCbDb3TblTask;
using CCbDb4TblUser = CCbDb3TblUser;
using CCbDb4TblUserGroup = CCbDb3TblUserGroup;

// ---- Tables that gained columns ----

// DEFECTS with idTicket.
class CCbDb4TblDefect : public CCbDb3TblDefect {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The 3.0 row and the ticket id.
    bool ReadRecord(CDefect& issue, CVerIndependentNimbraProDB& driver);

protected:
    CNBField4 m_fldTicket;
};

// RPTREND with the filter the trend report applies.
class CCbDb4TblTrendReport : public CCbDb3TblTrendReport {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CTrendReport& report);

protected:
    CNBField4 m_fldFilter;
};

// USERSET with the field-relationship warning, the source-control login
// and the web time zone.
class CCbDb4TblUserSettings : public CCbDb3TblUserSettings {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The password is opened as the current column's sealed form; one the
    // original scrambled reads as empty.
    bool ReadRecord(CConversionUserDisplaySettings& settings);

protected:
    CNBField4 m_fldWarnFldRel;
    CNBField4 m_fldSccUserName;
    CNBField4 m_fldSccPassword;
    CNBField4 m_fldProjName;
    CNBField4 m_fldDBPath;
    CNBField4 m_fldWebTzOpt;
    CNBField4 m_fldWebTzOff;
};

// ---- New tables ----

// FIELDREL: which child values each parent value of a pop-up field allows.
class CCbDb4TblFieldRelationship : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // Parent and child as old field codes (the driver maps them); false when
    // the rules text does not read.
    bool ReadRecord(CRelationalFieldRecord& record);

    // "parent (child child) parent (child)": each rule's parent item id, then
    // anything up to "(", the blank-separated child ids, ")". Rules read
    // before a fault stay in the record; false for the fault or no record.
    static bool TextToRules(const CNBString& text, CRelationalFieldRecord* record);

protected:
    CNBField4 m_fldParent;
    CNBField4 m_fldChild;
    CNBField4Memo m_fldRules;
};

// SCCFILE: the source-control files of issues, several per issue.
class CCbDb4TblSCCFile : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(SCCFileRecord* file);
    nbcb::TAG4* GetDefRecIdTag() const { return m_pTagDefRecId; }

protected:
    CNBField4 m_fldDefRec;
    CNBField4 m_fldFileName;
    CNBField4 m_fldFixedRev;
    CNBField4 m_fldDateFixed;
    nbcb::TAG4* m_pTagDefRecId = nullptr;
};

// SCCPROJ: the source-control project paths of the project.
class CCbDb4TblSCCIProjects : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // The path is kept whole; over 4000 characters it logs a Warning.
    bool ReadRecord(SCCIProjectPathRecord& record);

protected:
    CNBField4Memo m_fldProjPath;
};

// DISPNAME: labels the project renamed, one row per label id.
class CCbDb4TblFieldDisplayName : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CFieldDisplayName& name);
    // The Display text of the live row with that label id; false when there
    // is none.
    bool ReadLabelText(int32_t labelId, CNBString& text);

protected:
    CNBField4 m_fldDisplay;
};

// FLDFXRES: the value list of the fixed-resolution field.
class CCbDb4TblFieldFixedResolution : public CCbDb4TblFieldItem {
public:
    CCbDb4TblFieldFixedResolution() : CCbDb4TblFieldItem("FLDFXRES") {}
};

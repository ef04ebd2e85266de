#pragma once
// The table classes of a 6.0/6.1 native project, read for the upgrade. The
// 6.0 layouts are the current ones without ProjectID (the attachments lack
// AttachInDB, the filter rows keep their restriction in Restrict, WININFO's
// sort fields are five digits wide), so a row is read through the current
// tables' member lists (serverbase/tables/*_columns.h) by CCbDb6RowReader, which
// finds each column by name in the old file; a column 6.0 lacks leaves the
// member as the record had it. What 6.0 stored differently is read by the
// class itself.
//
//     CCbDb6TblTask tasks;
//     tasks.Initialize(&connMgr);
//     tasks.OpenTable(false);
//     CTask task;
//     tasks.ReadTask(&task);                    // the current row
//
// Every conversion answers false for a null record. Nothing here writes.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/nb_string.h"
#include "serverbase/codebase/cb_row_archive.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CAuditEvent;
class CAutoAssignRule;
class CColumnAttribute;
class CCustomValue;
class CDefect;
class CDefectEvent;
class CDefectFilter;
class CDefectHistoryEvent;
class CDefectHyperlink;
class CDetailReport;
class CDisplaySettings;
class CDistribReport;
class CEmailTemplate;
class CEventDefinition;
class CFieldDisplayName;
class CFieldItemName;
class CFileAttachment;
class CGraphingReport;
class CListReport;
class CNBFieldDefinition;
class CNotifyRule;
class CRelationalFieldRecord;
class CReport;
class CReportChart;
class CReportColumnFormat;
class CReportedByRecord;
class CRuleAction;
class CStateDefinition;
class CSystem;
class CTask;
class CTransition;
class CTrendReport;
class CUser;
class CUserDisplaySettings;
class CUserGroup;
class CUserLexiconInfo;
class SCCFileRecord;
class SCCIProjectPathRecord;

// Every 6.0 table: its name and layout, every column bound by name, its one
// secondary tag.
class CCbDb6TblBase : public CCbDbConversionTblGeneric {
public:
    // The layout arrays end in an entry without a name; tagName may be null.
    CCbDb6TblBase(const char* tableName, const nbcb::FIELD4INFO* fields, const nbcb::TAG4INFO* tags,
                  const char* tagName);

    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;

    // The bound column of that name; none when the layout lacks it.
    CNBField4* FindField(const char* name);
    CNBField4Memo* FindMemo(const char* name);
    nbcb::TAG4* GetSecondaryTag() const { return m_pTag; }

    // Current-row values by column name (0, false or empty when missing).
    int32_t LongOf(const char* name);
    const char* TextOf(const char* name, CNBString& target);

    // The 4000-character limit of an id-list memo: false, logging the
    // sentence with the row's record id, when the memo is longer.
    bool CheckIdListLength(const char* memo, const char* sentence);
    // A free text over 4000 characters: the Warning with the record id.
    void WarnLongText(const char* memo, const char* sentence);

    // The current row into the record through a current member list.
    template <class D, class Columns, class R>
    void ReadThrough(R& record);

private:
    const char* m_pszTableName;
    const nbcb::FIELD4INFO* m_pFields;
    const nbcb::TAG4INFO* m_pTags;
    const char* m_pszTagName;
    std::vector<std::unique_ptr<CNBField4>> m_fields;
    std::vector<std::unique_ptr<CNBField4Memo>> m_memos;
    nbcb::TAG4* m_pTag = nullptr;
};

// The row walker of the current member lists over a 6.0 table: column c of
// the description D is found by its name.
template <class D>
class CCbDb6RowReader {
public:
    static constexpr bool kReading = true;
    explicit CCbDb6RowReader(CCbDb6TblBase& table) : m_table(table) {}

    int32_t& Context1(int32_t& member) { return member; }
    int32_t& Context2(int32_t& member) { return member; }
    bool Ok() const { return true; }

    void Byte(int32_t c, bool& v) {
        if (CNBField4* f = Field(c)) {
            v = f->GetLogical();
        }
    }
    void Short(int32_t c, int16_t& v) {
        if (CNBField4* f = Field(c)) {
            v = static_cast<int16_t>(f->GetLong());
        }
    }
    void Long(int32_t c, int32_t& v) {
        if (CNBField4* f = Field(c)) {
            v = f->GetLong();
        }
    }
    void Double(int32_t c, double& v) {
        if (CNBField4* f = Field(c)) {
            v = f->GetDouble();
        }
    }
    void Text(int32_t c, CNBString& v) {
        if (CNBField4Memo* memo = m_table.FindMemo(Name(c))) {
            CCbDbConversionTblGeneric::ReadMemo(*memo, v);
        } else if (CNBField4* f = Field(c)) {
            CCbDbConversionTblGeneric::ReadText(*f, v);
        }
    }
    void DateTime(int32_t c, CHVBaseDateTime& v) {
        if (CNBField4* f = Field(c)) {
            m_table.ReadDateTimeField(*f, &v);
        }
    }
    void Date(int32_t c, CHVBaseDateTime& v) {
        if (CNBField4* f = Field(c)) {
            m_table.ReadDateField(*f, &v);
        }
    }
    void Scrambled(int32_t c, CNBString& v, int32_t, int32_t strength) {
        if (CNBField4* f = Field(c)) {
            f->GetUnscrambledString(v, strength);
        }
    }
    void IdList(int32_t c, LArray& ids, CbIdListForm form, int32_t) {
        CNBString text;
        Text(c, text);
        ids.RemoveAllItems();
        CTblGeneric::TextToIDList(text.GetText(), &ids, CbIdListSeparator(form));
    }
    void MemoBytes(int32_t c, CNBString& v) {
        if (CNBField4Memo* memo = m_table.FindMemo(Name(c))) {
            memo->GetBytes(v);
        }
    }

private:
    static const char* Name(int32_t c) { return D::kColumns[c].name; }
    CNBField4* Field(int32_t c) { return m_table.FindField(Name(c)); }

    CCbDb6TblBase& m_table;
};

template <class D, class Columns, class R>
void CCbDb6TblBase::ReadThrough(R& record) {
    CCbDb6RowReader<D> reader(*this);
    Columns::Columns(reader, record);
    record.SetRecordID(GetRecordID());
}

// ---- Issues and their children ----

class CCbDb6TblDefect : public CCbDb6TblBase {
public:
    CCbDb6TblDefect();
    bool ReadDefect(CDefect* issue);
};

class CCbDb6TblDefectEvent : public CCbDb6TblBase {
public:
    CCbDb6TblDefectEvent();
    bool ReadDefectEvent(CDefectEvent* event);
};

class CbDb6TblCustomFieldValueBase : public CCbDb6TblBase {
public:
    using CCbDb6TblBase::CCbDb6TblBase;
    bool ReadCustomValue(CCustomValue* value);
};

class CCbDb6TblCustomFieldValue : public CbDb6TblCustomFieldValueBase {
public:
    CCbDb6TblCustomFieldValue();
};

class CbDb6TblCustomDefectEventFields : public CbDb6TblCustomFieldValueBase {
public:
    CbDb6TblCustomDefectEventFields();
};

class CCbDb6TblReportedBy : public CCbDb6TblBase {
public:
    CCbDb6TblReportedBy();
    bool ReadReportedBy(CReportedByRecord* record);
};

class CCbDb6TblDefectLog : public CCbDb6TblBase {
public:
    CCbDb6TblDefectLog();
    bool ReadDefectHistoryEvent(CDefectHistoryEvent* event);
};

class CCbDb6TblSCCFile : public CCbDb6TblBase {
public:
    CCbDb6TblSCCFile();
    bool ReadSCCFile(SCCFileRecord* record);
};

class CCbDb6TblFileAttachment : public CCbDb6TblBase {
public:
    CCbDb6TblFileAttachment();
    bool ReadFileAttachment(CFileAttachment* attachment);
    int32_t GetEntityType() { return LongOf("EntityType"); }
    // ArchvFile of the current row.
    const char* GetArchiveName(CNBString& name) { return TextOf("ArchvFile", name); }
};

// ---- Fields ----

// The one layout of the ten pop-up item tables.
class CCbDb6TblFieldItem : public CCbDb6TblBase {
public:
    explicit CCbDb6TblFieldItem(const char* tableName);
    bool ReadFieldItem(CFieldItemName* item);
};

class CCbDb6TblFieldDefectType : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldDefectType() : CCbDb6TblFieldItem("FLDTYPE") {}
};
class CCbDb6TblFieldResolution : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldResolution() : CCbDb6TblFieldItem("FLDRESOL") {}
};
class CCbDb6TblFieldFixedResolution : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldFixedResolution() : CCbDb6TblFieldItem("FLDFXRES") {}
};
class CCbDb6TblFieldPriority : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldPriority() : CCbDb6TblFieldItem("FLDPRIOR") {}
};
class CCbDb6TblFieldSeverity : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldSeverity() : CCbDb6TblFieldItem("FLDSEVER") {}
};
class CCbDb6TblFieldProduct : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldProduct() : CCbDb6TblFieldItem("FLDPROD") {}
};
class CCbDb6TblFieldDisposition : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldDisposition() : CCbDb6TblFieldItem("FLDDISPO") {}
};
class CCbDb6TblFieldReproduced : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldReproduced() : CCbDb6TblFieldItem("FLDREPRO") {}
};
class CCbDb6TblFieldComponent : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldComponent() : CCbDb6TblFieldItem("FLDCOMP") {}
};
class CCbDb6TblFieldVersion : public CCbDb6TblFieldItem {
public:
    CCbDb6TblFieldVersion() : CCbDb6TblFieldItem("FLDVERSN") {}
};

class CCbDb6TblCustomFieldItem : public CCbDb6TblBase {
public:
    CCbDb6TblCustomFieldItem();
    bool ReadCustomFieldItem(CFieldItemName* item);
    int32_t GetFieldDefinitionId() { return LongOf("idCustRec"); }
};

class CCbDb6TblFieldDefinitions : public CCbDb6TblBase {
public:
    CCbDb6TblFieldDefinitions();
    bool ReadFieldDefinition(CNBFieldDefinition* definition);
};

class CCbDb6TblFieldDisplayName : public CCbDb6TblBase {
public:
    CCbDb6TblFieldDisplayName();
    bool ReadFieldDisplayName(CFieldDisplayName* name);
};

class CCbDb6TblFieldRelationship : public CCbDb6TblBase {
public:
    CCbDb6TblFieldRelationship();
    bool ReadFieldRelationship(CRelationalFieldRecord* record);
};

// ---- Workflow and rules ----

class CbDb6TblEventDefinitions : public CCbDb6TblBase {
public:
    CbDb6TblEventDefinitions();
    bool ReadEventDefinition(CEventDefinition* definition);
};

class CbDb6TblStateDefinitions : public CCbDb6TblBase {
public:
    CbDb6TblStateDefinitions();
    bool ReadStateDefinition(CStateDefinition* definition);
};

class CbDb6TblTransitions : public CCbDb6TblBase {
public:
    CbDb6TblTransitions();
    bool ReadTransition(CTransition* transition);
};

class CCbDb6TblNotifyRules : public CCbDb6TblBase {
public:
    CCbDb6TblNotifyRules();
    // ownerId (may be null) gets the row's OwnerID.
    bool ReadNotifyRule(CNotifyRule* rule, int32_t* ownerId);
};

class CCbDb6TblAutoAssignRules : public CCbDb6TblBase {
public:
    CCbDb6TblAutoAssignRules();
    bool ReadAutoAssignRule(CAutoAssignRule* rule);
};

class CCbDb6TblRuleActions : public CCbDb6TblBase {
public:
    CCbDb6TblRuleActions();
    bool ReadRuleAction(CRuleAction* action);
};

class CCbDb6TblEmailTemplate : public CCbDb6TblBase {
public:
    CCbDb6TblEmailTemplate();
    bool ReadEmailTemplate(CEmailTemplate* emailTemplate);
};

// ---- Filters and list windows ----

class CCbDb6TblFilter : public CCbDb6TblBase {
public:
    CCbDb6TblFilter();
    bool ReadFilter(CDefectFilter* filter);
};

class CCbDb6TblFilterDisplayLine : public CCbDb6TblBase {
public:
    CCbDb6TblFilterDisplayLine();
    // Every row of the filter, placed at its Order.
    bool ReadFilterRows(CDefectFilter* filter);
};

class CCbDb6TblListWinAttribute : public CCbDb6TblBase {
public:
    CCbDb6TblListWinAttribute();
    // The current row into the list window it names; displayKey names the
    // settings in the length message.
    bool ReadListWindowSettings(CDisplaySettings* settings, int32_t displayKey);
};

class CCbDb6TblListWinColAttribute : public CCbDb6TblBase {
public:
    CCbDb6TblListWinColAttribute();
    bool ReadColumnAttribute(CColumnAttribute* column, int32_t* listId, int16_t* order);
};

// ---- Reports ----

class CCbDb6TblReport : public CCbDb6TblBase {
public:
    using CCbDb6TblBase::CCbDb6TblBase;
};

class CCbDb6TblDetailReport : public CCbDb6TblReport {
public:
    CCbDb6TblDetailReport();
    bool ReadDetailReport(CDetailReport* report);
};

class CCbDb6TblDistributionReport : public CCbDb6TblReport {
public:
    CCbDb6TblDistributionReport();
    bool ReadDistribReport(CDistribReport* report);
};

class CCbDb6TblListReport : public CCbDb6TblReport {
public:
    CCbDb6TblListReport();
    bool ReadListReport(CListReport* report);
};

class CCbDb6TblTrendReport : public CCbDb6TblReport {
public:
    CCbDb6TblTrendReport();
    bool ReadTrendReport(CTrendReport* report);
};

class CCbDb6TblReportIdTbl : public CCbDb6TblBase {
public:
    CCbDb6TblReportIdTbl();
};

class CCbDb6TblReportChart : public CCbDb6TblBase {
public:
    CCbDb6TblReportChart();
    bool ReadReportChart(CReportChart* chart);
    bool AppendCurrentRecord(CGraphingReport* report);
    // False at once when the report holds charts already.
    bool ReadChartsForReport(CGraphingReport* report);
};

class CCbDb6TblReportFormat : public CCbDb6TblBase {
public:
    CCbDb6TblReportFormat();
    bool ReadColumnFormat(CReportColumnFormat* format);
    bool AppendCurrentRecord(CListReport* report);
    bool ReadFormatsForReport(CListReport* report);
};

// ---- People ----

class CCbDb6TblSystemConfiguration : public CCbDb6TblBase {
public:
    CCbDb6TblSystemConfiguration();
    // kind (may be null) gets ConfType: 1 is a user's own configuration.
    bool ReadSystemConfiguration(CSystem* configuration, int32_t* kind);
};

class CCbDb6TblTask : public CCbDb6TblBase {
public:
    CCbDb6TblTask();
    bool ReadTask(CTask* task);
};

class CCbDb6TblUser : public CCbDb6TblBase {
public:
    CCbDb6TblUser();
    // testConfigId (may be null) gets idTestConf.
    bool ReadUser(CUser* user, int32_t* testConfigId);
};

class CCbDb6TblUserSettings : public CCbDb6TblBase {
public:
    CCbDb6TblUserSettings();
    bool ReadUserSettings(CUserDisplaySettings* settings);
};

class CCbDb6TblUserGroup : public CCbDb6TblBase {
public:
    CCbDb6TblUserGroup();
    bool ReadUserGroup(CUserGroup* group);
};

class CCbDb6TblSCCIProjects : public CCbDb6TblBase {
public:
    CCbDb6TblSCCIProjects();
    bool ReadSCCIProjectPath(SCCIProjectPathRecord* record);
};

class CCbDb6TblAuditLog : public CCbDb6TblBase {
public:
    CCbDb6TblAuditLog();
    bool ReadAuditEvent(CAuditEvent* event);
};

class CCbDb6TblHyperlink : public CCbDb6TblBase {
public:
    CCbDb6TblHyperlink();
    bool ReadHyperlink(CDefectHyperlink* link);
};

class CCbDb6TblSpellChk : public CCbDb6TblBase {
public:
    CCbDb6TblSpellChk();
    bool ReadSpellCheckOptions(CUserLexiconInfo* lexicon);
};

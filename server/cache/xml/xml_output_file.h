#pragma once
// CXMLOutputFile: the one writer of the XML interchange file. Three callers
// use it in three modes:
//   export       WriteFileHeader, the records of each requested kind,
//                WriteFileFooter: a whole "NimbraData" document;
//   report data  the records of a detail report with field labels, HTML
//                texts and no white space (the report writes the head), then
//                WriteTotals and WriteFileFooter;
//   fragment     one issue without the XML declaration, limited to the
//                included fields (the audit trail's snapshot).
//
//     CNBMemFile memory;
//     memory.Open(kNBOpenEmpty);
//     CAdvDynamicArray ids(4);
//     ids.AddUnique(issue.GetRecordID());
//     CXMLOutputFile writer(&memory, cache, &ids, false, nullptr, changedFields,
//                           nullptr, nullptr, false, nullptr, true);
//     if (!writer.WriteFileHeader() || writer.WriteDefects() < 0 ||
//         !writer.WriteFileFooter()) ...  // the file failed
//
// The writer reads the project's lists without locking them: its caller holds
// the project cache's read lock for the writer's whole life. It owns only its
// two texts; the output file stays open and the caller's. All text is 8-bit
// Windows-1252 declared as ISO-8859-1: bytes 128-255 become character
// references ("&#233;"; the characters 128-159 by their Unicode numbers).
//
// A missing output file or a failed write ends the document: nothing more is
// written, every later count answers -1 and HasFailed() answers true, so a
// half-written file is never taken for a good one.

#include <cstdint>
#include <functional>
#include <memory>

#include "common/nb_string.h"
#include "model/reports/data/report_project.h"

class CAdvDynamicArray;
class CCustomValue;
class CDefect;
class CDefectEvent;
class CDefectFilter;
class CDefectHistoryEvent;
class CDefectList;
class CDefectFilterList;
class CEventDefinition;
class CFieldSecurityList;
class CFileAttachment;
class CGraphingReport;
class CItemToZaziz;
class CItemToZazizList;
class CLink;
class CLinkDefinitionList;
class CLinkManager;
class CNBDbOptions;
class CNBFieldDefinitionList;
class CNBFile;
class CNBLookup;
class CNotifyRulesManager;
class CReport;
class CReportList;
class CReportSorting;
class CReportedByRecord;
class CSecurity;
class CSystem;
class CSystemList;
class CTask;
class CTaskList;
class CUser;
class CUserDisplaySettings;
class CUserGroup;
class CUserGroupList;
class CUserList;
class CWorkflow;
class SCCFileRecord;
// The report kinds the report-data records write.
class CDetailReport;
class CDistribReport;
class CHVDate;
class CListReport;
class CReportChart;
class CTrendReport;

class CXMLOutputFile {
public:
    // The command rights the writer asks for.
    static constexpr int32_t kRightNotifiedUsers = 79;
    static constexpr int32_t kRightHistory = 101;
    static constexpr int32_t kRightSourceFiles = 102;
    static constexpr int32_t kRightLinks = 142;
    // Passwords of users and customers go only to a reader who may edit them.
    static constexpr int32_t kRightEditUsers = 7;
    static constexpr int32_t kRightEditCustomers = 58;
    // Room of a composed line, and of a user's name children.
    static constexpr int32_t kLineRoom = 1024;
    static constexpr int32_t kNameRoom = 512;
    // The scrambled form of passwords in the file (ScrambleText): padded
    // length of a user's and of a source-control password, and the strength
    // the import reads them back with.
    static constexpr int32_t kPasswordLength = 32;
    static constexpr int32_t kSccPasswordLength = 64;
    static constexpr int32_t kPasswordStrength = 9;

    // Stores the arguments and the project's members; nothing is written.
    // selectedIds (int32 record ids) and reportItems choose the records (see
    // Write...); includedFields holds field codes (the number of a field, an
    // event field's event definition id << 16 plus its number).
    CXMLOutputFile(CNBFile* outputFile, CNBReportProject& project,
                   const CAdvDynamicArray* selectedIds, bool includeHistory,
                   CFieldSecurityList* fieldSecurity, const CAdvDynamicArray* includedFields,
                   const CSecurity* rights, CItemToZazizList* reportItems, bool reportDataMode,
                   const CUser* reportUser, bool fragmentMode);
    ~CXMLOutputFile();
    CXMLOutputFile(const CXMLOutputFile&) = delete;
    CXMLOutputFile& operator=(const CXMLOutputFile&) = delete;

    // Unless in fragment mode the declaration and DOCTYPE lines; then the
    // root's start tag. False when the file failed.
    bool WriteFileHeader();
    // "</NimbraData>" without a line end. False when the file failed.
    bool WriteFileFooter();

    // Each writes the records of its kind and answers how many it wrote, or
    // -1 when the file failed. The records are, in the first way that
    // applies: the selected ids in their order (ids not found skipped), the
    // report items in theirs, or every record of the project's list; a record
    // marked deleted is never written.
    int32_t WriteTestConfigs();
    // Users and customers share one list: the customer flag decides.
    int32_t WriteUsers();
    int32_t WriteCustomers();
    int32_t WriteDefects();
    // WriteDefects, restricted to the issues the user found (ownOnly) and to
    // those the filter passes: filter 0 restricts nothing, an id the project
    // does not hold lets nothing through. An exception is logged and ends
    // the loop.
    int32_t WriteDefectsWithSecurity(bool ownOnly, int32_t userId, int32_t filterId);

    // Report-data records (xml_report_records.cpp).
    int32_t WriteUserGroups();
    int32_t WriteFilters();
    int32_t WriteReports();
    int32_t WriteTasks();
    int32_t WriteTotals();

    // True without an output file or after a write fell short.
    bool HasFailed() const { return m_bFailed; }
    int16_t GetDepth() const { return m_nDepth; }

private:
    // ---- selection, inclusion, rights (xml_output_file.cpp)
    using RecordWriter = std::function<bool(CItemToZaziz& record)>;
    // The records of the list as the selection rules pick them, each through
    // write (which answers whether it wrote), counted into written as they
    // go; the count or -1.
    int32_t WriteSelected(CItemToZazizList& list, const RecordWriter& write, int32_t& written);
    int32_t WriteUsersOrCustomers(bool customers);
    bool IsFieldIncluded(int32_t kind, int32_t fieldNumber) const;
    bool IsCommandGranted(int32_t number) const;
    // The answer of a Write... count: -1 once the file failed.
    int32_t CountOrFailure(int32_t count) const { return m_bFailed ? -1 : count; }

    // ---- output and element primitives (xml_output_file.cpp)
    // Writes the bytes whole or marks the writer failed; nothing after a failure.
    void WriteRaw(const char* text, int32_t length);
    void WriteRaw(const CNBString& text) { WriteRaw(text.GetText(), text.GetLength()); }
    // Tabs, the text and CR LF: the fixed lines, in every mode.
    void WriteFixedLine(int32_t tabs, const char* text);
    // CR LF and depth tabs into the line text (export and fragment mode).
    void AppendIndent();
    void WriteStartTag(const char* name);
    void WriteEndTag(const char* name);
    // The tests of an element and its unclosed start tag ("<name", the label,
    // the attributes) in the line text; false when it is not written.
    bool ComposeStartTag(const char* name, const char* text, int32_t kind, int32_t fieldNumber,
                         const char* attribute1, const char* value1, const char* attribute2,
                         const char* value2, const char* label);
    // Text null is missing, "" empty. Attribute values go in as given.
    bool WriteElement(const char* name, const char* text, int32_t kind, int32_t fieldNumber,
                      const char* attribute1 = nullptr, const char* value1 = nullptr,
                      const char* attribute2 = nullptr, const char* value2 = nullptr,
                      const char* label = nullptr);
    // The value escaped; an empty value is an empty text.
    bool WriteTextElement(const char* name, const char* value, int32_t kind, int32_t fieldNumber,
                          const char* attribute1 = nullptr, const char* value1 = nullptr,
                          const char* attribute2 = nullptr, const char* value2 = nullptr,
                          const char* label = nullptr);
    // A multi-line text: in report-data mode turned into HTML first.
    bool WriteHtmlTextElement(const char* name, const char* value, int32_t kind,
                              int32_t fieldNumber, const char* label = nullptr);
    // The start of a labelled container (report-data mode); closed by WriteEndTag.
    bool WriteOpenElement(const char* name, const char* text, int32_t kind, int32_t fieldNumber,
                          const char* attribute1 = nullptr, const char* value1 = nullptr,
                          const char* attribute2 = nullptr, const char* value2 = nullptr,
                          const char* label = nullptr);
    // The user as "last-name" and "first-name" children; an unknown user
    // gives two empty elements. systemUser: -2 is "System" (report data).
    bool WriteUserElement(const char* name, int32_t userId, int32_t kind, int32_t fieldNumber,
                          const char* label = nullptr, bool systemUser = false);
    bool WriteDateElement(const char* name, const class CHVBaseDateTime& date, int32_t kind,
                          int32_t fieldNumber, const char* label = nullptr);
    bool WriteDateTimeElement(const char* name, const class CHVBaseDateTime& when, int32_t kind,
                              int32_t fieldNumber, const char* label = nullptr);
    // Appends the field-label attribute of report-data mode to the line text.
    void AppendFieldLabel(int32_t kind, int32_t fieldNumber, const char* label);
    // Appends a blank, the name, '=' and the value in double quotes.
    void AppendAttribute(const char* name, const char* value);

    // ---- value texts (xml_output_file.cpp)
    // "<" and ">" as entities and CR LF as "<br>" (report-data mode only).
    static void MakeHtml(CNBString& text);
    static void EscapeAttribute(CNBString& text) { text.EscapeXmlAttribute(true); }
    static const char* YesNo(bool on) { return on ? "yes" : "no"; }
    static const char* TrueFalse(bool on) { return on ? "true" : "false"; }
    // name="value" of a fixed line, the value attribute-escaped.
    static void AppendFixedAttribute(CNBString& line, const char* name, const char* value);
    // Short date; "Never" when unset and asked for.
    void FormatDate(const class CHVBaseDateTime& date, CNBString& text) const;
    // Short date and time; in report-data mode local unless 'GMTT' is 1.
    void FormatDateTime(const class CHVBaseDateTime& when, CNBString& text) const;
    void GetItemText(int32_t listCode, int32_t id, CNBString& text) const;
    const CUser* FindUser(int32_t userId) const;

    // ---- test configurations, users, customers (xml_people_elements.cpp)
    bool WriteTestConfig(const CSystem& config, bool withWrapper);
    bool WriteUser(const CUser& user);
    void WritePhoneElement(const char* name, const CUser& user, int32_t entry);
    void WriteDisplaySettings(const CUserDisplaySettings& settings, bool withPassword);
    void WriteNotifyRules(CNotifyRulesManager& rules);
    void WriteCustomerHistory(const CUser& customer);
    void WriteStatisticsElement(const char* name, const CUser& user, int32_t count,
                                const char* label);

    // ---- the issue element (xml_defect_element.cpp)
    bool WriteDefect(const CDefect& defect);
    void WriteDefectStatus(const CDefect& defect);
    void WriteCustomFieldValues(const CDefect& defect);
    // kind and owner: the record kind and owner of the value's definition.
    void WriteCustomFieldValue(const CCustomValue& value, int32_t kind, int32_t owner);
    void WriteSCCFile(const SCCFileRecord& file);
    void WriteReportedByRecord(const CReportedByRecord& record);
    void WriteAttachment(const CFileAttachment& attachment);
    void WriteDefectEvent(const CDefectEvent& event);
    bool AnyEventFieldIncluded(const CEventDefinition& definition) const;
    void WriteDefectLinks(const CDefect& defect);
    void WriteDefectLink(const CDefect& defect, const CLink& link, const CLinkManager& manager);
    void WriteHistoricalEvent(const CDefectHistoryEvent& event);

    // ---- report-data records (xml_report_records.cpp)
    bool WriteUserGroup(const CUserGroup& group);
    bool WriteFilter(const CDefectFilter& filter);
    bool WriteReport(const CReport& report);
    void WriteReportContents(const CReport& report);
    void WriteSortOrder(const CReportSorting& sorting, int32_t recordKind);
    void WriteCharts(const CGraphingReport& report, int32_t dataKind);
    bool WriteTask(const CTask& task);

    // In the order of the writer's description.
    const CAdvDynamicArray* m_pSelectedIds;
    CNBString m_strValue;
    CNBString m_strLine;
    CNBFile* m_pOutputFile;
    CNBLookup& m_lookup;
    bool m_bIncludeHistory;
    const CNBFieldDefinitionList* m_pFieldDefinitions;
    CUserList& m_users;
    CSystemList& m_testConfigs;
    CDefectList& m_defects;
    CDefectFilterList& m_filters;
    CReportList* m_pReports;
    CTaskList* m_pWorkbook;
    CUserGroupList& m_userGroups;
    const CNBDbOptions& m_options;
    CFieldSecurityList* m_pFieldSecurity;
    const CAdvDynamicArray* m_pIncludedFields;
    const CSecurity* m_pRights;
    CItemToZazizList* m_pReportItems;
    bool m_bReportDataMode;
    int16_t m_nDepth = 0;
    const CWorkflow* m_pWorkflow;
    const CUser* m_pReportUser;
    bool m_bFragmentMode;
    const CLinkManager* m_pLinkManager;
    const CLinkDefinitionList* m_pLinkDefinitions;
    bool m_bFailed = false;

    // ---- report-data records, by report kind (xml_report_records.cpp)
    void WriteReportContains(const CNBString& text);
    // The filter when the id names one the project holds.
    void WriteReportFilter(int32_t filterId);
    // The lookup's "Yes" or "No" (list 5).
    void WriteFlagElement(const char* name, bool flag, const char* label);
    void WriteDetailReportContents(const CDetailReport& report);
    void WriteDetailReportRecords(int16_t contents, const CAdvDynamicArray& ids);
    void WriteDistribReportContents(const CDistribReport& report);
    void WriteListReportContents(const CListReport& report);
    void WriteTrendReportContents(const CTrendReport& report);
    void WriteReportPeriod(const CHVDate& from, const CHVDate& thru);
    void WriteChart(const CReportChart& chart, int32_t dataKind);
    // A "task" container: the issue of an issue entry, else the task.
    bool WriteWorkbookEntry(const CTask& entry);
};

// The detail report's record writer: the interchange writer in report-data
// mode over the report's items, for the reading user.
class CXMLReportRecordWriter : public CNBReportRecordWriter {
public:
    CXMLReportRecordWriter(CNBFile* file, CNBReportProject& project, CItemToZazizList* items,
                           const CUser* user, CFieldSecurityList* fieldSecurity,
                           const CSecurity* rights);

    void WriteDefects() override { m_writer.WriteDefects(); }
    void WriteUsers() override { m_writer.WriteUsers(); }
    void WriteCustomers() override { m_writer.WriteCustomers(); }
    void WriteUserGroups() override { m_writer.WriteUserGroups(); }
    void WriteTestConfigs() override { m_writer.WriteTestConfigs(); }
    void WriteFilters() override { m_writer.WriteFilters(); }
    void WriteReports() override { m_writer.WriteReports(); }
    void WriteTasks() override { m_writer.WriteTasks(); }
    void WriteTotals() override { m_writer.WriteTotals(); }
    void WriteFileFooter() override { m_writer.WriteFileFooter(); }

    const CXMLOutputFile& GetWriter() const { return m_writer; }

private:
    CXMLOutputFile m_writer;
};

#pragma once
// What running a report reads of a loaded project. The project cache
// implements it (the cache lives above the model); the caller holds the
// cache's read lock while a report is prepared or written. Deleted records
// stay in the lists with their deleted flag set.

#include <cstdint>
#include <memory>

class CDefectFilterList;
class CDefectList;
class CFieldSecurityList;
class CItemToZazizList;
class CLinkManager;
class CNBDbOptions;
class CNBFile;
class CNBLookup;
class CReportList;
class CSystemList;
class CTaskList;
class CUser;
class CUserGroupList;
class CUserList;

// Writes a detail report's records in the XML interchange format. The
// interchange writer lives with the cache; the detail report data drives it.
class CNBReportRecordWriter {
public:
    virtual ~CNBReportRecordWriter() = default;

    virtual void WriteDefects() = 0;
    virtual void WriteUsers() = 0;
    virtual void WriteCustomers() = 0;
    virtual void WriteUserGroups() = 0;
    virtual void WriteTestConfigs() = 0;
    virtual void WriteFilters() = 0;
    virtual void WriteReports() = 0;
    virtual void WriteTasks() = 0;
    virtual void WriteTotals() = 0;
    // Closes the root element the detail header opened.
    virtual void WriteFileFooter() = 0;
};

class CNBReportProject {
public:
    virtual ~CNBReportProject() = default;

    virtual CDefectList& GetDefectList() = 0;
    // Users and customers; customers carry the customer flag.
    virtual CUserList& GetUserList() = 0;
    virtual CUserGroupList& GetUserGroupList() = 0;
    virtual CSystemList& GetSystemList() = 0;
    virtual CDefectFilterList& GetFilterList() = 0;
    // The flag to show inactive workflow states ('SIWF') and the actual- and
    // estimated-hours field lists are read from here.
    virtual const CNBDbOptions& GetDbOptions() = 0;

    // A writer over the output file for the given records (null: every record
    // of the kind written), filtered by the reading user's field security.
    // The file stays open and owned by the caller.
    virtual std::unique_ptr<CNBReportRecordWriter> CreateReportRecordWriter(
        CNBFile* file, CItemToZazizList* items, const CUser* user,
        CFieldSecurityList* fieldSecurity, int32_t sessionValue) = 0;

    // What the interchange writer reads besides: the lookup over these lists
    // (labels, pop-up texts, field definitions, workflow, mail templates,
    // link definitions), the reports, the workbook, and the link manager
    // (null when the project keeps none).
    virtual CNBLookup& GetLookup() = 0;
    virtual CReportList& GetReportList() = 0;
    virtual CTaskList& GetTaskList() = 0;
    virtual const CLinkManager* GetLinkManager() = 0;
};

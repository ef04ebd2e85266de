#pragma once
// The detail report's data: whole records (issues, users, customers,
// security groups, test configurations, filters, reports or tasks), written
// out through the project's record writer in the interchange format.
//
// Wire form after the base: byte carried flag; int32 the item list's kind
// ('dfct', 'user', 'cust', 'dflt', 'rprt', 'scfg', 'task', 'ugrp'; 0 for no
// list) and, when not 0, the list's own form.

#include <cstdint>
#include <memory>

#include "model/reports/data/report_data.h"

class CDetailReport;

class CNBItemDetailReportData : public CNBReportData {
public:
    CNBItemDetailReportData();
    explicit CNBItemDetailReportData(std::unique_ptr<CReport> report);
    ~CNBItemDetailReportData() override;

    CItemToZazizList* GetItemList() const override { return m_pItemList; }
    int16_t GetReportKind() const override;
    bool CheckFieldSecurity(CFieldSecurityList* fieldSecurity, CNBLookup* lookup) override;
    void WriteXML(CNBFile* file, const CUser* user, const char* schemaFolder, CNBLookup* lookup,
                  CFieldSecurityList* fieldSecurity, CNBReportProject* project,
                  int32_t sessionValue) override;
    bool PrepareReportData(int32_t userId, CNBReportProject* project, CNBLookup* lookup,
                           CFieldSecurityList* fieldSecurity,
                           CDisplaySettings* displaySettings) override;
    void WriteHTML(CNBFile* file, CNBLookup* lookup, CHVLookup* summaryLookup,
                   void* summaryData) override;
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const override;
    // False, and no item list, for an unknown item kind or a bad list.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer) override;
    // The definition's TypeToShow; issues without a detail definition.
    int16_t GetContentsKind() const override;

    // Takes the list when owned; it must outlive the data otherwise.
    void SetItemList(CItemToZazizList* list, bool owned);
    bool OwnsItemList() const { return m_bOwnsItemList; }
    uint8_t GetCarriedFlag() const { return m_nCarriedFlag; }
    void SetCarriedFlag(uint8_t flag) { m_nCarriedFlag = flag; }

    // The empty list the reader creates for an item kind; null for another.
    static std::unique_ptr<CItemToZazizList> CreateListForItemKind(int32_t itemKind);

private:
    CDetailReport* GetDetailReport() const;
    void ReleaseItemList();
    bool BuildItemList(CDetailReport& report, int32_t userId, CNBReportProject& project,
                       CNBLookup* lookup);
    // Drops the issues of a received list that the user's group may not see,
    // judged on the cache's issue of the same record id.
    void RestrictGivenIssues(int32_t userId, CNBReportProject& project, CNBLookup* lookup);

    CItemToZazizList* m_pItemList = nullptr;
    bool m_bOwnsItemList = false;
    uint8_t m_nCarriedFlag = 0;
};

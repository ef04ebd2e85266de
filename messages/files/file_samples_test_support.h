#pragma once
// Small valid samples of what the file and lookup messages carry that has no
// member list of its own, for the populator (common/archive_test_support.h):
// a lookup with a user list, a value list and its flags; report data of each
// kind with a definition of that kind; field values of an event.

#include <memory>

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"

inline void NBSampleFill(CNBLookup& lookup, CNBArchivePopulator& fill) {
    const int32_t n = fill.Variant();
    auto* users = new CUserList;
    nb_lookup_test::AddTestUser(*users, 1 + n, "Ada", "Lovelace", "ada", 1, false, "Analytical");
    nb_lookup_test::AddTestUser(*users, 2 + n, "Carla", "Diaz", "", 3, true, "Acme");
    lookup.SetList(kItemKindUser, users, true);
    lookup.SetList(NBKindCode("prio"),
                   nb_lookup_test::MakeValueList(NBKindCode("prio"), {"High", "Low"}), true);
    lookup.SetMapiConfigured((n & 1) != 0);
    lookup.SetNaturalVersionOrder(true);
}

// The definition of the data's own kind, so a reader makes the same class.
inline void NBSampleFill(CNBReportData& data, CNBArchivePopulator& fill) {
    std::unique_ptr<CReport> report = CReportList::CreateReport(data.GetReportKind());
    if (!report) {
        return;
    }
    report->SetTitle(CNBArchivePopulator::SampleText(fill.Variant() + 1).c_str());
    data.SetReport(std::move(report));
    data.SetRestrictionFlag(fill.Variant());
    data.SetStyleSheetText("<xsl:stylesheet/>");
}

// Until the shared samples of value carriers land in
// messages/common_samples_test_support.h.
inline void NBSampleFill(CNBDropdownData& data, CNBArchivePopulator& fill) {
    data.InsertItem(-1, 301, "Linux");
    data.InsertItem(-1, 7, CNBArchivePopulator::SampleText(fill.Variant()).c_str());
    data.SetSelection(1);
}

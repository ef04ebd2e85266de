#pragma once
// Small valid samples of what the file and lookup messages carry that has no
// member list of its own, for the populator (common/archive_test_support.h):
// a lookup with a user list, a value list and its flags; report data of each
// kind with a definition of that kind; field values of an event.

#include <memory>

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "messages/common_samples_test_support.h"
#include "model/lookup/lookup_test_support.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/data/report_data.h"
#include "model/reports/report.h"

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


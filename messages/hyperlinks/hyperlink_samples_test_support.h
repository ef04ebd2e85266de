#pragma once
// Small valid samples of what the hyperlink messages carry without a member
// list of their own, for the populator (common/archive_test_support.h).

#include "common/archive_test_support.h"
#include "model/items/defect_hyperlink.h"

inline void NBSampleFill(CDefectHyperlinkList& list, CNBArchivePopulator& fill) {
    for (int i = 0; i < 2; ++i) {
        auto* link = new CDefectHyperlink;
        link->Members(fill);
        list.AddItem(link);
    }
}

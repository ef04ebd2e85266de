/*
 * Several overloads build an element, pass it to NBSampleFill again with the same populator, and
 * then move it into its container. The others set fixed values and leave the populator unused. The
 * container's static type picks the overload, so a list type needs its own overload here before
 * the populator can give it contents.
 */
#pragma once
// Small, valid samples of what the peer messages carry without a member
// list of their own, for the whole-catalogue tests' populator. Each appends
// to the object it is given.

#include <memory>

#include "common/archive_test_support.h"
#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "model/events/defect_event.h"
#include "model/items/attach_scm_file_to_defect.h"
#include "model/scm/scm_session_data.h"

inline void NBSampleFill(CSCMExpandedNBDefectRecordList& rows, CNBArchivePopulator&) {
    auto row = std::make_unique<CSCMExpandedNBDefectRecord>();
    row->SetRecordID(12);
    row->SetDefectNumber(7);
    const CNBString open("Open");
    row->AddValueText(&open);
    // A null value beside a real one puts both cases into the same row.
    row->AddValueText(nullptr);
    row->SetSummaryColumn(-1);
    row->SetSummary("Crash on save");
    row->SetLocked(true);
    rows.Append(std::move(row));
}

inline void NBSampleFill(CSCMNBDefectFilterList& filters, CNBArchivePopulator& fill) {
    auto filter = std::make_unique<CSCMNBDefectFilter>();
    NBSampleFill(*filter, fill);
    filters.Append(std::move(filter));
}

inline void NBSampleFill(CSCMNBDefectColumnUserSettings& settings, CNBArchivePopulator& fill) {
    settings.SetSortColumnLabel("Number");
    settings.SetSortOrder(-1);
    auto column = std::make_unique<CSCMNBDefectColumn>();
    NBSampleFill(*column, fill);
    settings.AddColumn(std::move(column));
    settings.SetNumberColumnLabel("Number");
}

inline void NBSampleFill(CSCMNBProDefectEvent& form, CNBArchivePopulator& fill) {
    form.SetEventDefinitionID(20);
    form.SetEventName("Fix");
    auto event = std::make_unique<CDefectEvent>();
    NBSampleFill(*event, fill);
    // The event is filled before the move, because the local pointer is null afterwards.
    form.SetEvent(std::move(event));
    form.GetUsers().InsertItem(-1, 3, "Pat");
    form.SetAssignmentEffect(2);
}

inline void NBSampleFill(CNBStringList& texts, CNBArchivePopulator&) {
    texts.AddText("main.cpp");
    // An empty entry after a filled one exercises a text of length zero.
    texts.AddText("");
}

inline void NBSampleFill(CAttachSCMFileToDefectList& files, CNBArchivePopulator& fill) {
    auto file = std::make_unique<CAttachSCMFileToDefect>();
    NBSampleFill(*file, fill);
    files.AddItemIfNotNull(std::move(file));
}

inline void NBSampleFill(CListOfFieldDropdownList& fields, CNBArchivePopulator&) {
    // Two values under one field, so a round trip that loses or swaps entries can be seen.
    auto field = std::make_unique<CFieldDropdownList>(301);
    field->GetDropdownData().InsertItem(-1, 1, "Low");
    field->GetDropdownData().InsertItem(-1, 2, "High");
    fields.AddOrReplace(std::move(field));
}

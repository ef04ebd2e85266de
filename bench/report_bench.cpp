// Report producers over the filter benchmark's 100,000 issues
// (filter_bench_project.h), each beside its floor in the same run:
//
// - BM_ListPrepare: CNBItemListReportData::PrepareReportData of an "open
//   issues" list (report filter Status in {1, 2, 3}, ~75% of the issues;
//   columns Number, Summary, Status, Priority, Found By; sorted by Number).
//   BM_ListPrepareFilterScan is the selection's floor: one CFilterScan of
//   the same filter over the same issue list, collecting the matches.
//   BM_ListPrepareHandWritten adds what the producer does past the
//   selection, by hand: sort by number and copy the five values of each row
//   (summary text, ids of state, priority and finder), no lookup.
// - BM_ListWriteXML: WriteXML of the prepared list into a memory file.
//   BM_ListWriteLibxml2 writes the same elements from the same record list
//   with libxml2's xmlTextWriter into memory, the cell texts made the same
//   way (lookup text, HTML-encoded); BM_ListWriteLibxml2Texts writes texts
//   made before the timed loop, the writer alone.
// - BM_DistribStateByPriority (kind 3) and BM_DistribByPriority (kind 2):
//   the distribution producers' preparation. BM_DistribHandWritten counts
//   states by priorities in one loop over the same issues, the floor of both
//   (kind 2's column is that table's row sums).
//
// Every baseline is checked once against its producer before timing (same
// selection, same XML element counts, same table); the run stops when they
// differ. items are issues looked at (preparation) or rows written (XML);
// bytes are the XML's.

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/filter_bench_project.h"
#include "common/files/mem_file.h"
#include "model/defects/defect_list.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/options/db_options.h"
#include "model/reports/data/distrib_report_data.h"
#include "model/reports/data/list_report_data.h"
#include "model/reports/data/report_project.h"
#include "model/reports/record_list.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "model/users/user_group.h"
#include "model/workflow/workflow_test_fixture.h"

namespace {

using nb_filter_bench::CFilterBenchProject;
using nb_filter_bench::kCurrentUser;
using nb_filter_bench::kIssues;
using nb_filter_bench::kStates;

// This id ties three places together: AddOpenFilter stores the filter under it, the list report
// names it as its filter, and ScanOpen finds the filter by it. If they disagreed, the report and
// its floor would select by different filters.
constexpr int32_t kOpenFilterId = 20;
// Priority ids run from 1 to this number. It sizes the hand-counted table and is the row or column
// count CheckDistrib demands, so it must match the number of names given to the "prio" list in the
// Data constructor.
constexpr int32_t kPriorities = 5;
constexpr int32_t kFieldStatus = 6;
constexpr int32_t kFieldPriority = 5;
// Field keys of the report's columns; 6 and 5 are the status and priority keys above. CheckList
// stops the run if the prepared list has a different number of columns. A key added here also
// needs a value in HandRow and BuildHand, or the hand-written floor does less work than the
// producer.
const std::vector<int32_t> kListColumns = {1, 2, 6, 5, 9};

// Being noreturn, it lets callers use a pointer straight after testing it for null, as the
// constructor and AddOpenFilter do with their dynamic_cast results.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "report_bench: %s\n", what.c_str());
    std::exit(1);
}

// The report view of the benchmark project: its issues, the lookup's users,
// and the lists a report reads that the project does not have (no groups, so
// no group restriction).
class CBenchReportProject : public CNBReportProject {
public:
    // Keeps references, not copies, so the issue list, users and lookup must outlive this object.
    // Data arranges that by declaring its project and issue list before the report project, since
    // members are destroyed in reverse order.
    CBenchReportProject(CDefectList& issues, CUserList& users, CNBLookup& lookup)
        : m_issues(issues), m_users(users), m_lookup(lookup) {}

    CDefectList& GetDefectList() override { return m_issues; }
    CUserList& GetUserList() override { return m_users; }
    CUserGroupList& GetUserGroupList() override { return m_groups; }
    CSystemList& GetSystemList() override { return m_systems; }
    CDefectFilterList& GetFilterList() override { return m_filters; }
    const CNBDbOptions& GetDbOptions() override { return m_options; }
    CNBLookup& GetLookup() override { return m_lookup; }
    CReportList& GetReportList() override { return m_reports; }
    CTaskList& GetTaskList() override { return m_tasks; }
    const CLinkManager* GetLinkManager() override { return nullptr; }
    std::unique_ptr<CNBReportRecordWriter> CreateReportRecordWriter(CNBFile*, CItemToZazizList*,
                                                                    const CUser*,
                                                                    CFieldSecurityList*,
                                                                    int32_t) override {
        return nullptr;
    }

private:
    CDefectList& m_issues;
    CUserList& m_users;
    CUserGroupList m_groups;
    CSystemList m_systems;
    // Starts empty; Data::AddOpenFilter puts the "Open" filter in through GetFilterList.
    CDefectFilterList m_filters;
    CNBDbOptions m_options;
    CNBLookup& m_lookup;
    CReportList m_reports;
    CTaskList m_tasks;
};

using Table = std::array<std::array<double, kPriorities + 1>, kStates + 1>;

// The state shared by the benchmarks, built and checked once. Member order matters: the report
// project refers to the issue list and to the lookup inside the project, so it comes after both
// and is destroyed before them.
struct Data {
    CFilterBenchProject project;
    CWorkflowBuilder workflow;
    CDefectList issueList;
    std::unique_ptr<CBenchReportProject> reportProject;
    std::unique_ptr<CListReport> listDefinition;
    // Prepared once for the writers.
    std::unique_ptr<CNBItemListReportData> preparedList;
    // One text per cell, row by row and column by column within a row. WriteLibxml2 reads them
    // back by a running index, so both loops must keep the same order.
    std::vector<std::string> cellTexts;
    // Size of the producer's own XML, measured in CheckList and used as the bytes per iteration of
    // BM_ListWriteXML.
    size_t listXmlBytes = 0;

    // The order of the steps is fixed. The lookup gets its workflow and value lists first, then
    // the report project and its filter are made, then the report definition that names the
    // filter. Only then can the list be prepared, and the cell texts and checks read that prepared
    // list.
    Data() {
        CNBLookup& lookup = project.lookup;
        // What report labels read that the filter benchmark never needs.
        workflow.State(1, "Open");
        workflow.State(2, "Assigned");
        workflow.State(3, "Fixed");
        workflow.State(4, "Closed", kStateAttributeClosed);
        lookup.SetWorkflow(&workflow.Workflow());
        using nb_lookup_test::MakeValueList;
        // The five names give the five priorities that kPriorities stands for; CheckDistrib
        // compares the distribution's size and counts against ids 1 to 5.
        lookup.SetList(
            NBKindCode("prio"),
            MakeValueList(NBKindCode("prio"), {"Urgent", "High", "Medium", "Low", "None"}), true);
        lookup.SetList(NBKindCode("type"),
                       MakeValueList(NBKindCode("type"), {"Bug", "Feature", "Task"}), true);

        // The issues stay owned by the smart pointers in project.issues. Without this the list
        // would count as a second owner, and each issue could be deleted twice.
        issueList.SetOwnsItems(false);
        issueList.Reserve(static_cast<uint32_t>(project.issues.size()));
        for (const auto& issue : project.issues) {
            issueList.AppendItem(reinterpret_cast<ListValue>(issue.get()));
        }
        // The cast gives null both when the lookup has no such list and when the list is of
        // another type, so one test covers both cases.
        auto* users = dynamic_cast<CUserList*>(lookup.GetListByCode(kItemKindUser));
        if (!users) {
            Fail("the project's lookup has no user list");
        }
        reportProject = std::make_unique<CBenchReportProject>(issueList, *users, lookup);
        // Needs the report project, whose filter list it fills, and must come before PrepareList,
        // because the report definition refers to the filter just by its id.
        AddOpenFilter();

        listDefinition = std::make_unique<CListReport>();
        listDefinition->SetName("Open issues");
        listDefinition->SetTitle("Open issues by number");
        listDefinition->SetRecordsPerPage(50);
        listDefinition->SetTypeToShow(kReportShowDefects);
        listDefinition->SetFilterId(kOpenFilterId);
        auto keys = std::make_unique<CAdvDynamicArray>(4);
        for (int32_t key : kListColumns) {
            keys->AppendItem(static_cast<uint32_t>(key));
        }
        listDefinition->SetShowList(std::move(keys));

        preparedList = PrepareList();
        MakeCellTexts();
        CheckList();
        CheckDistrib(3);
        CheckDistrib(2);
    }

    // Builds the filter in the model's own classes, so the producer and ScanOpen run the same
    // restriction: one row whose Status restriction lists the wanted states.
    void AddOpenFilter() {
        auto filter = std::make_unique<CDefectFilter>();
        filter->SetRecordID(kOpenFilterId);
        filter->SetName("Open");
        filter->SetFilterType(kDefectFilterType);
        filter->SetOwnerId(1);
        std::unique_ptr<CFieldRestriction> restriction =
            filter->CreateRestrictionForField(kFieldStatus, &project.lookup);
        // A second view of the object that restriction owns, needed because the item list is set
        // through the derived type. It must not be deleted or kept on its own.
        auto* items = dynamic_cast<CItemsRestriction*>(restriction.get());
        if (!items) {
            Fail("Status did not get an items restriction");
        }
        restriction->SetFieldKey(kFieldStatus);
        auto states = std::make_unique<CAdvDynamicArray>(4);
        // Of the four states set up in the constructor, this leaves out 4, "Closed".
        for (uint32_t state : {1u, 2u, 3u}) {
            states->AppendItem(state);
        }
        items->SetItemList(std::move(states));
        auto row = std::make_unique<CFilterRow>();
        row->m_pRestriction = std::move(restriction);
        filter->InsertRow(1, std::move(row));
        // release() ends the local ownership, so from here on the filter belongs with the report
        // project's list, where ScanOpen finds it by id.
        reportProject->GetFilterList().AddItem(filter.release());
    }

    std::unique_ptr<CNBItemListReportData> PrepareList() {
        // The data object gets its own clone of the report, so listDefinition stays unchanged and
        // can be used again for the next call. In BM_ListPrepare the cloning is therefore part of
        // the measured time.
        auto data = std::make_unique<CNBItemListReportData>(listDefinition->CloneReport());
        if (!data->PrepareReportData(kCurrentUser, reportProject.get(), &project.lookup, nullptr,
                                     nullptr)) {
            Fail("the list report did not prepare");
        }
        return data;
    }

    // The selection's floor: the report filter's scan, as the producer
    // copies and builds it.
    void ScanOpen(std::vector<const CDefect*>& out) {
        // Works on a clone, so the restriction tree is built on the copy and the stored filter is
        // left as it was. The tree has to be built before BeginScan, and the copy stays alive
        // until the scan is done.
        std::unique_ptr<CFilter> copy =
            reportProject->GetFilterList().FindDefectFilter(kOpenFilterId)->CloneFilter();
        copy->BuildRestrictionTree(true);
        const CFilterScan scan = copy->BeginScan(kCurrentUser, &project.lookup);
        scan.ForEachMatch(issueList, [&out](const CItemToZaziz& issue) {
            // Appends without clearing, so callers must pass an empty vector. The unchecked cast
            // holds because issueList is filled from the project's issues alone.
            out.push_back(static_cast<const CDefect*>(&issue));
        });
    }

    // The five values of one row, in the order of kListColumns. State, priority and finder stay as
    // ids, because turning them into text is the XML writers' work.
    struct HandRow {
        int32_t m_nNumber = 0;
        CNBString m_strSummary;
        int32_t m_nState = 0;
        int32_t m_nPriority = 0;
        int32_t m_nFoundBy = 0;
    };

    // Fills both outputs in step: rows[i] holds the values of selected[i]. The selected vector
    // must be empty on entry, because ScanOpen appends to it; rows may have any size, as it is
    // resized here.
    void BuildHand(std::vector<const CDefect*>& selected, std::vector<HandRow>& rows) {
        ScanOpen(selected);
        // std::sort does not keep the order of equal elements, so the row-by-row comparison in
        // CheckList relies on the issue numbers being distinct.
        std::sort(selected.begin(), selected.end(), [](const CDefect* a, const CDefect* b) {
            return a->GetDefectNum() < b->GetDefectNum();
        });
        rows.resize(selected.size());
        for (size_t i = 0; i < selected.size(); ++i) {
            const CDefect& issue = *selected[i];
            HandRow& row = rows[i];
            row.m_nNumber = issue.GetDefectNum();
            row.m_strSummary = issue.GetSummary();
            row.m_nState = issue.GetCurrentState();
            row.m_nPriority = issue.GetPriorityID();
            row.m_nFoundBy = issue.GetFoundByID();
        }
    }

    // A cell's text as the list writer makes it.
    void CellText(const CNBRecordList& list, int32_t row, int32_t column, CNBFieldValue& value,
                  CNBString& text) {
        const CNBRecordListCell* cell = nullptr;
        int32_t valueKind = 0;
        // Callers reuse one string for all cells. Clearing it first means that a cell that cannot
        // be read gives an empty text instead of the text of the cell before.
        text.Empty();
        if (!list.GetCell(row, column, &cell, &valueKind)) {
            return;
        }
        CNBItemListReportData::CellToFieldValue(*cell, valueKind, value);
        project.lookup.GetItemText(text, value, valueKind, true);
        // Encoding keeps a "<" in a summary from looking like a tag, which the element counting in
        // CheckList depends on.
        text.EncodeHtmlChars();
    }

    // Goes through the cells in the same nested order as WriteLibxml2. Rows and columns of the
    // record list count from 1, while the vector counts from 0: with five columns, row 2, column 1
    // lands at index 5.
    void MakeCellTexts() {
        const CNBRecordList& list = *preparedList->GetRecordList();
        CNBFieldValue value;
        CNBString text;
        cellTexts.reserve(static_cast<size_t>(list.GetRowCount() * list.GetColumnCount()));
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            for (int32_t column = 1; column <= list.GetColumnCount(); ++column) {
                CellText(list, row, column, value, text);
                cellTexts.emplace_back(text.GetText(), static_cast<size_t>(text.GetLength()));
            }
        }
    }

    // The rows, columns and texts of the list, through libxml2.
    xmlBufferPtr WriteLibxml2(bool madeTexts) {
        const CNBRecordList& list = *preparedList->GetRecordList();
        // The writer does not own this buffer. It is returned to the caller, who must release it
        // with xmlBufferFree.
        xmlBufferPtr buffer = xmlBufferCreate();
        xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
        if (!writer) {
            Fail("xmlNewTextWriterMemory failed");
        }
        // libxml2 takes its strings as unsigned xmlChar, so plain char pointers need this cast.
        auto x = [](const char* s) { return reinterpret_cast<const xmlChar*>(s); };
        xmlTextWriterStartDocument(writer, "1.0", "UTF-8", nullptr);
        xmlTextWriterStartElement(writer, x("HalvornReport"));
        xmlTextWriterWriteElement(writer, x("Name"), x(listDefinition->GetName().GetText()));
        xmlTextWriterWriteElement(writer, x("Title"), x(listDefinition->GetTitle().GetText()));
        xmlTextWriterStartElement(writer, x("Report"));
        xmlTextWriterStartElement(writer, x("TableHeader"));
        CNBString label;
        for (int32_t column = 1; column <= list.GetColumnCount(); ++column) {
            xmlTextWriterStartElement(writer, x("ColHeading"));
            xmlTextWriterWriteFormatAttribute(writer, x("ID"), "%d", column);
            project.lookup.GetFieldName(kItemKindDefect, list.GetColumnKey(column), label, false);
            xmlTextWriterWriteElement(writer, x("Label"), x(label.GetText()));
            xmlTextWriterEndElement(writer);
        }
        xmlTextWriterEndElement(writer);
        xmlTextWriterStartElement(writer, x("DataRows"));
        CNBFieldValue value;
        CNBString text;
        size_t made = 0;
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            xmlTextWriterStartElement(writer, x("Row"));
            xmlTextWriterWriteFormatAttribute(writer, x("ID"), "%d", row);
            for (int32_t column = 1; column <= list.GetColumnCount(); ++column) {
                xmlTextWriterStartElement(writer, x("Col"));
                xmlTextWriterWriteFormatAttribute(writer, x("ID"), "%d", column);
                xmlTextWriterWriteElement(writer, x("DataType"), x("String"));
                const char* cell = nullptr;
                if (madeTexts) {
                    // The running index stands for the row and column pair, which holds as long as
                    // this loop visits the cells just as MakeCellTexts did.
                    cell = cellTexts[made++].c_str();
                } else {
                    CellText(list, row, column, value, text);
                    // Points into the reused string and is valid until the next CellText call, so
                    // it is written out at once.
                    cell = text.GetText();
                }
                xmlTextWriterWriteElement(writer, x("Data"), x(cell));
                xmlTextWriterEndElement(writer);
            }
            xmlTextWriterEndElement(writer);
        }
        // These two calls close DataRows and Report. The root element is still open and is closed
        // by xmlTextWriterEndDocument.
        xmlTextWriterEndElement(writer);
        xmlTextWriterEndElement(writer);
        xmlTextWriterEndDocument(writer);
        xmlFreeTextWriter(writer);
        return buffer;
    }

    // Counts matches that do not overlap, since each search resumes after the whole match. The
    // needle must not be empty, or the position would never advance.
    static size_t Count(const std::string& text, const char* needle) {
        size_t count = 0;
        const std::string what(needle);
        for (size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + what.size())) {
            ++count;
        }
        return count;
    }

    // Proves that the baselines do the producer's work before anything is timed: same number of
    // issues, same columns, same order, then the same element counts in the XML. It also sets
    // listXmlBytes on the way.
    void CheckList() {
        std::vector<const CDefect*> scanned;
        ScanOpen(scanned);
        const CNBRecordList& list = *preparedList->GetRecordList();
        // An empty selection is refused too, because two empty results would agree and prove
        // nothing.
        if (static_cast<size_t>(list.GetRowCount()) != scanned.size() || scanned.empty()) {
            Fail("the list report and the filter scan select different issues");
        }
        if (list.GetColumnCount() != static_cast<int32_t>(kListColumns.size())) {
            Fail("the list report dropped a column");
        }
        std::vector<const CDefect*> sorted;
        std::vector<HandRow> rows;
        BuildHand(sorted, rows);
        for (int32_t row = 1; row <= list.GetRowCount(); ++row) {
            int32_t recordId = 0;
            list.GetRowInfo(row, &recordId, nullptr, nullptr, nullptr, nullptr);
            // Report rows count from 1 and the vector from 0, so row 1 is compared with sorted[0].
            if (recordId != sorted[static_cast<size_t>(row - 1)]->GetRecordID()) {
                Fail("the list report and the hand-built list differ in order");
            }
        }
        CNBMemFile file;
        // Same arguments as in BM_ListWriteXML, so the size measured here is also that of each
        // timed write.
        preparedList->WriteXML(&file, nullptr, "/schemas/", &project.lookup, nullptr,
                               reportProject.get(), 0);
        const std::string ours(reinterpret_cast<const char*>(file.GetBytes()),
                               static_cast<size_t>(file.GetLength()));
        listXmlBytes = ours.size();
        xmlBufferPtr buffer = WriteLibxml2(false);
        const std::string theirs(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                                 static_cast<size_t>(xmlBufferLength(buffer)));
        xmlBufferFree(buffer);
        // The last character of each needle matters. The space in "<Col " keeps it from matching
        // "<ColHeading ", and the bracket in "<Data>" keeps it from matching "<DataRows>" and
        // "<DataType>". Bytes are not compared, so the two outputs may differ in length.
        for (const char* element : {"<Row ", "<Col ", "<Data>", "<ColHeading "}) {
            if (Count(ours, element) != Count(theirs, element)) {
                Fail(std::string("the two XML writers differ in ") + element);
            }
        }
        std::fprintf(
            stderr, "list: %d of %d issues, %d columns; XML %zu bytes (libxml2 %zu bytes)\n",
            list.GetRowCount(), kIssues, list.GetColumnCount(), ours.size(), theirs.size());
    }

    // Builds a new definition on each call and hands it to the data object, so that small cost is
    // inside the timed loop of RunDistrib. Both fields are set whatever the kind.
    std::unique_ptr<CNBItemDistribReportData> PrepareDistrib(int16_t kind) {
        auto report = std::make_unique<CDistribReport>();
        report->SetName("Spread");
        report->SetTitle("Issue spread");
        report->SetReportOn(kind);
        report->SetStatsByField(2);                // kind 3: states against priority
        report->SetReportByField(kFieldPriority);  // kind 2: by priority
        // Keeping empty rows and columns fixes the table's size, which CheckDistrib tests, even
        // when a state or priority has no issues.
        report->SetHideEmptyRows(false);
        report->SetHideEmptyColumns(false);
        auto data = std::make_unique<CNBItemDistribReportData>(std::move(report));
        if (!data->PrepareReportData(kCurrentUser, reportProject.get(), &project.lookup, nullptr,
                                     nullptr)) {
            Fail("the distribution report did not prepare");
        }
        return data;
    }

    // Issues by state and priority, in one pass.
    void CountHand(Table& table) {
        // Starts from zero on each call, so BM_DistribHandWritten can reuse one table. Cells are
        // indexed by state, then priority, both from 1; index 0 stays unused.
        for (auto& row : table) {
            row.fill(0);
        }
        for (ArrayIndexT i = 1; i <= issueList.GetCount(); ++i) {
            const CDefect* issue = issueList.GetDefectAt(i);
            if (issue->IsDeleted()) {
                continue;
            }
            const int32_t state = issue->GetCurrentState();
            const int32_t priority = issue->GetPriorityID();
            // Keeps both ids inside the array. An issue with priority 0, for example, is left out
            // of the count instead of landing in the unused column.
            if (state >= 1 && state <= kStates && priority >= 1 && priority <= kPriorities) {
                table[static_cast<size_t>(state)][static_cast<size_t>(priority)] += 1;
            }
        }
    }

    // Kind 3 is compared cell by cell; the other branch serves kind 2 and compares row sums. The
    // sizes are tested before the values, so the loops do not read past a smaller table.
    void CheckDistrib(int16_t kind) {
        std::unique_ptr<CNBItemDistribReportData> data = PrepareDistrib(kind);
        Table table{};
        CountHand(table);
        const CNBReportDataRowInfoList& rows = *data->GetRowList();
        const CNBReportDataColumnInfoList& columns = *data->GetColumnList();
        auto differ = [kind](const char* what) {
            Fail("distribution kind " + std::to_string(kind) + ": " + what);
        };
        if (kind == 3) {
            if (rows.GetCount() != kStates || columns.GetCount() != kPriorities) {
                differ("the table is not states by priorities");
            }
            for (int32_t s = 1; s <= kStates; ++s) {
                for (int32_t p = 1; p <= kPriorities; ++p) {
                    // Rows are fetched from 1 but values from 0: state 2, priority 5 is
                    // GetAt(2)->GetValue(4) against table[2][5]. Exact comparison of doubles works
                    // because whole counts this small are represented exactly.
                    if (rows.GetAt(s)->GetValue(p - 1) != table[s][p]) {
                        differ("a count differs from the hand-written loop");
                    }
                }
            }
        } else {
            if (rows.GetCount() != kPriorities || columns.GetCount() != 1) {
                differ("the table is not one column of priorities");
            }
            for (int32_t p = 1; p <= kPriorities; ++p) {
                double sum = 0;
                for (int32_t s = 1; s <= kStates; ++s) {
                    // Adds up one priority over all states, since kind 2 has a single column that
                    // does not split by state.
                    sum += table[s][p];
                }
                if (rows.GetAt(p)->GetValue(0) != sum) {
                    differ("a count differs from the hand-written loop");
                }
            }
        }
        std::fprintf(stderr, "distribution kind %d: %d rows x %d columns, same as by hand\n", kind,
                     static_cast<int>(rows.GetCount()), static_cast<int>(columns.GetCount()));
    }
};

Data& TheData() {
    // Built on the first call. The benchmarks call this before their timed loop, so the setup and
    // checks are not measured, and later runs reuse the same object.
    static Data data;
    return data;
}

void IssuesLookedAt(benchmark::State& state) {
    // Widened to 64 bits before multiplying: 30,000 iterations of 100,000 issues make
    // 3,000,000,000, more than 32 signed bits hold.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kIssues);
}

void BM_ListPrepare(benchmark::State& state) {
    Data& data = TheData();
    for (auto _ : state) {
        // The result is destroyed at the end of each iteration, so freeing the list is timed along
        // with making it.
        std::unique_ptr<CNBItemListReportData> list = data.PrepareList();
        benchmark::DoNotOptimize(list->GetRecordList());
    }
    IssuesLookedAt(state);
}

void BM_ListPrepareFilterScan(benchmark::State& state) {
    Data& data = TheData();
    std::vector<const CDefect*> out;
    // Room for all the issues up front, and clear() keeps the capacity, so the floor does not
    // include growing the vector.
    out.reserve(kIssues);
    for (auto _ : state) {
        out.clear();
        data.ScanOpen(out);
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the written elements as read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    IssuesLookedAt(state);
}

void BM_ListPrepareHandWritten(benchmark::State& state) {
    Data& data = TheData();
    std::vector<const CDefect*> selected;
    selected.reserve(kIssues);
    for (auto _ : state) {
        // Needed because BuildHand appends through ScanOpen; otherwise the matches of earlier
        // iterations would pile up.
        selected.clear();
        // Fresh rows each time, as the producer makes a fresh list.
        std::vector<Data::HandRow> rows;
        data.BuildHand(selected, rows);
        benchmark::DoNotOptimize(rows.data());
        benchmark::ClobberMemory();
    }
    IssuesLookedAt(state);
}

// Takes the size of one iteration's XML and multiplies it by the iterations. The row count comes
// from the prepared list, which both writers walk.
void RowsAndBytes(benchmark::State& state, size_t bytes) {
    const int64_t rows = TheData().preparedList->GetRecordList()->GetRowCount();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * rows);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ListWriteXML(benchmark::State& state) {
    Data& data = TheData();
    for (auto _ : state) {
        // A new file each time, so growing the memory file is part of the measured write.
        CNBMemFile file;
        data.preparedList->WriteXML(&file, nullptr, "/schemas/", &data.project.lookup, nullptr,
                                    data.reportProject.get(), 0);
        benchmark::DoNotOptimize(file.GetBytes());
    }
    RowsAndBytes(state, data.listXmlBytes);
}

void RunLibxml2(benchmark::State& state, bool madeTexts) {
    Data& data = TheData();
    size_t bytes = 0;
    for (auto _ : state) {
        xmlBufferPtr buffer = data.WriteLibxml2(madeTexts);
        // The same content is written in each iteration, so the last length stands for all of
        // them. It is libxml2's own size, not listXmlBytes.
        bytes = static_cast<size_t>(xmlBufferLength(buffer));
        benchmark::DoNotOptimize(xmlBufferContent(buffer));
        // Freed inside the loop, as the buffer is made anew by each WriteLibxml2 call.
        xmlBufferFree(buffer);
    }
    RowsAndBytes(state, bytes);
}

void BM_ListWriteLibxml2(benchmark::State& state) {
    RunLibxml2(state, false);
}

void BM_ListWriteLibxml2Texts(benchmark::State& state) {
    RunLibxml2(state, true);
}

void RunDistrib(benchmark::State& state, int16_t kind) {
    Data& data = TheData();
    for (auto _ : state) {
        std::unique_ptr<CNBItemDistribReportData> report = data.PrepareDistrib(kind);
        benchmark::DoNotOptimize(report->GetRowList());
    }
    IssuesLookedAt(state);
}

void BM_DistribStateByPriority(benchmark::State& state) {
    RunDistrib(state, 3);
}

void BM_DistribByPriority(benchmark::State& state) {
    RunDistrib(state, 2);
}

// Both kinds' tables come from the same states-by-priorities count.
void BM_DistribHandWritten(benchmark::State& state) {
    Data& data = TheData();
    Table table{};
    for (auto _ : state) {
        data.CountHand(table);
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    IssuesLookedAt(state);
}

BENCHMARK(BM_ListPrepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPrepareFilterScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListPrepareHandWritten)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWriteXML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWriteLibxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWriteLibxml2Texts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistribStateByPriority)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistribByPriority)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistribHandWritten)->Unit(benchmark::kMillisecond);

}  // namespace

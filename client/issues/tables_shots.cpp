// The issue window's three tables on their own, filled from a prepared
// issue: events (a child event, a hidden date, one with attachments and the
// last one selected), the history sorted by its "Who" column, and the
// attachments of a reported-by record with sizes in bytes, K and MB.

#include <memory>

#include <QVBoxLayout>

#include "client/gallery/shot_registry.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_tables_test_support.h"
#include "model/items/defect_history_event.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"

namespace nb_tables_shots {

using nb_defect_tables_test::AddIssueEvent;
using nb_defect_tables_test::kTableAssign;
using nb_defect_tables_test::kTableResolve;

// The document and the issue live as long as the table that shows them.
class CTablesShotPanel : public QWidget {
public:
    // The one-colour QPalette constructor works out the other roles from the current window
    // colour. The layout is made here because Add puts its table into it.
    explicit CTablesShotPanel(QSize size) {
        setPalette(QPalette(palette().color(QPalette::Window)));
        resize(size);
        new QVBoxLayout(this);
    }
    // The table is a child of the panel, which owns it. Its columns are set up before it is
    // returned, so callers can fill it straight away.
    template <class T>
    T* Add() {
        auto* table = new T(this);
        layout()->addWidget(table);
        table->InitColumns(&m_project.Doc());
        return table;
    }

    nb_defect_tables_test::TablesDocument m_project;
    CDefect m_issue;
    CReportedByRecord m_record;
};

// Constructing this constant at start-up hands the lambda to the registrar. Each call of the
// lambda builds a fresh panel and gives it up to NBShotWidget.
const NBShotRegistrar kEvents("issues", "CDefectEventTable", "rows", [] {
    auto panel = std::make_unique<CTablesShotPanel>(QSize(520, 150));
    CDefect& issue = panel->m_issue;
    AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 1))->AddAssignedUser(2);
    // The parent number makes this one the child event.
    AddIssueEvent(issue, kTableAssign, 2, CHVDate(2026, 6, 2))->SetMultiUserParent(100);
    CDefectEvent* resolve = AddIssueEvent(issue, kTableResolve, 2, CHVDate(2026, 6, 3));
    resolve->SetTimeSpent(1.5);
    resolve->SetResultingState(2);
    // Left blank, without name, size or date: here the event only has to own an attachment.
    resolve->AddFileAttachment(std::make_unique<CFileAttachment>());
    CDefectEvent* override = AddIssueEvent(issue, kTableAssign, 1, CHVDate(2026, 6, 4));
    override->SetOverrideWorkflow(true);
    override->SetOverrideUserID(1);
    // Comes after all four events have been added, since the table is filled from the issue as it
    // stands at this call.
    panel->Add<CDefectEventTable>()->FillEvents(&issue);
    return NBShotWidget(std::move(panel));
});

const NBShotRegistrar kHistory("issues", "CDefectLogTable", "sorted", [] {
    auto panel = std::make_unique<CTablesShotPanel>(QSize(520, 130));
    // Users run 2, 1, 7 and days 2, 3, 1, neither rising nor falling, so a sorted table can be
    // told from one in order of entry.
    const struct {
        int32_t user;
        int16_t day;
        const char* text;
    } entries[] = {
        {2, 2, "Priority changed from [Low] to [High]"},
        {1, 3,
         "Summary changed from [Crash on save] to [Crash on save with a long "
         "description that is cut at the column's edge]"},
        {7, 1, "Issue added"},
    };
    CDefectHistoryList& history = panel->m_issue.GetHistoryList();
    for (const auto& entry : entries) {
        auto event = std::make_unique<CDefectHistoryEvent>();
        event->SetUserId(entry.user);
        CHVDateTime when;
        when.SetDateTime(2026, 6, entry.day, 9, 30, 0);
        event->SetDate(when);
        event->SetText(entry.text);
        // The list takes plain ListValue items. release() ends the unique_ptr's ownership, so the
        // event is not freed at the end of the loop body.
        history.AppendItem(reinterpret_cast<ListValue>(event.release()));
    }
    auto* table = panel->Add<CDefectLogTable>();
    table->SetHistory(&history);
    // Header 1 is the "Who" column; the click follows SetHistory so that there are rows to sort.
    table->OnHeaderClick(1);
    return NBShotWidget(std::move(panel));
});

const NBShotRegistrar kAttachments("issues", "CFileAttachmentTable", "rows", [] {
    auto panel = std::make_unique<CTablesShotPanel>(QSize(300, 130));
    // The names cover a Windows path, a Unix path and a bare file name. The sizes lie far apart to
    // bring out the three units; 52428800 is 50 x 1024 x 1024.
    const struct {
        const char* name;
        uint32_t size;
    } files[] = {
        {"C:\\Logs\\crash.log", 99999},
        {"/home/ann/screen.png", 2400000},
        {"core.dump", 52428800},
    };
    for (const auto& file : files) {
        auto attachment = std::make_unique<CFileAttachment>();
        attachment->SetFileName(file.name);
        attachment->SetFileSize(file.size);
        attachment->SetDateModified(CHVDate(2026, 3, 2));
        panel->m_record.AddFileAttachment(std::move(attachment));
    }
    auto* table = panel->Add<CFileAttachmentTable>();
    table->ShowAttachments(&panel->m_record);
    // Selected only after ShowAttachments has made the rows.
    table->SelectRow(1);
    return NBShotWidget(std::move(panel));
});

}  // namespace nb_tables_shots

// The task window's view: its template, showing and collecting the task,
// and its enabling.

#include "client/views/tasks/task_view.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

#include "client/reports/item_record_print.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/local_options.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/bases/command_target.h"
#include "client/shell/hv_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "client/windows/lists/print_list_dialog.h"
#include "common/adv_dynamic_array.h"
#include "common/dropdown_data.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/tasks/task.h"

namespace {

// Lays out the task view, binds its controls and carries a task between the record and the
// controls. BuildTaskView creates the controls under fixed ids, and InitializeView finds them
// again by those ids; showing and collecting skip a control that was not found. Setup puts a new
// task or a copy of the given one into the view, DisplayRecord writes it to the controls, and
// CollectRecord reads it back. DisplayRecord collects once itself before it takes the snapshot.
// The task's type has no control, so m_nType carries it from the record to the title and back.
constexpr char kTaskViewHelpAdd[] = "Add_task.html";
constexpr char kTaskViewHelpView[] = "View_task.html";
constexpr char kTaskViewHelpEdit[] = "Edit_task.html";
constexpr char kTaskViewPrintTitle[] = "Workbook";

// Null when the id is not found, and also when the control there is of another class, so a changed
// control type in the template shows up as a missing control.
template <class T>
T* FindTaskControl(const QWidget* parent, int32_t id) {
    return qobject_cast<T*>(NBFindControl(parent, id));
}

void BuildTaskView(QWidget& view) {
    // The fields end at 293 of the template's 300 units, leaving the same margin of 7 as on the
    // left: 52 + 241, 190 + 103, 206 + 87 and 7 + 286. Keep both sums when moving or widening a
    // control.
    CNBTemplatePlacer t(view);
    t.Label(0, "Task:", QRect(7, 9, 40, 8));
    t.Place(new CNBSpellEdit(&view, true), kIdTaskSummary, QRect(52, 7, 241, 12));
    // Has an id, unlike the other labels, because Setup looks it up to replace the placeholder
    // with the project's own name for the field.
    t.Label(kIdTaskPriorityLabel, "%PRIO_L%:", QRect(7, 26, 44, 8));
    t.Menu(kIdTaskPriority, QRect(52, 24, 100, 100));
    t.Label(0, "Date:", QRect(166, 26, 22, 8));
    t.Place(new CHVDateTimeCtrl(&view), kIdTaskDate, QRect(190, 24, 103, 12));
    t.Check(kIdTaskDone, "Done", QRect(52, 41, 60, 10));
    t.Label(0, "Need by date:", QRect(7, 58, 50, 8));
    t.Place(new CHVDateTimeCtrl(&view), kIdTaskNeedByDate, QRect(58, 56, 96, 12));
    t.Label(0, "or by version:", QRect(160, 58, 46, 8));
    t.Edit(kIdTaskNeedByVersion, QRect(206, 56, 87, 12));
    t.Label(0, "Description:", QRect(7, 74, 60, 8));
    t.MultiLine(kIdTaskDescription, QRect(7, 84, 286, 92));
    t.Button(kIdItemPrevious, "", QRect(7, 182, 14, 14));
    t.Button(kIdItemNext, "", QRect(23, 182, 14, 14));
    t.Button(kIdItemLockedBy, "", QRect(39, 182, 14, 14));
    t.Button(kIdItemSave, "Add", QRect(187, 182, 50, 14))->setDefault(true);
    t.Button(kIdItemCancel, "Close", QRect(243, 182, 50, 14));
}

int32_t TaskTypeString(int16_t type) {
    switch (type) {
        case CTask::kTypeReminder:
            return kStringTaskTypeTask;
        case CTask::kTypeNotification:
            return kStringTaskTypeNotification;
        default:
            // Any other value reads as an issue assignment.
            return kStringTaskTypeAssignment;
    }
}

// A picker standing at not set is put back into date mode before it takes the date; one that
// already shows a date keeps its mode.
void ShowTaskDate(CHVDateTimeCtrl* picker, const CHVDate& date) {
    if (picker == nullptr) {
        return;
    }
    if (picker->IsNotSet()) {
        picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
    }
    picker->SetDate(date);
}

// Gives a cleared date for a null picker as well as for one that is not set.
CHVDate ReadTaskDate(const CHVDateTimeCtrl* picker) {
    // Cleared before the read: a picker that is not set leaves it unset.
    CHVDate date;
    date.Clear();
    if (picker != nullptr) {
        picker->GetDate(date);
    }
    return date;
}

// Shared by printing and preview, so both use the same report, options and title for a task.
SItemRecordPrint TaskPrint(int32_t id) {
    return {kItemKindTask,       id,   kReportShowTasks, CLocalOptions::kWorkbook,
            kTaskViewPrintTitle, false};
}

}  // namespace

CTaskView::CTaskView() {
    SetRecordKind(kItemKindTask);
}

CTaskView::~CTaskView() = default;

// Null when the view holds no record or one that is not a CTask; Setup can store such a record
// through Clone, so callers must test the result.
CTask* CTaskView::GetTask() const {
    return dynamic_cast<CTask*>(GetRecord());
}

QWidget* CTaskView::GetFirstFocusControl() {
    return m_pSummary;
}

// The anchors come after the binding because they are given the pointers BindControls finds.
void CTaskView::InitializeView() {
    CItemDlgView::InitializeView();
    BindControls();
    AttachControlAnchors();
    update();
}

void CTaskView::BindControls() {
    m_pSummary = FindTaskControl<CNBSpellEdit>(this, kIdTaskSummary);
    m_pDone = FindTaskControl<QCheckBox>(this, kIdTaskDone);
    m_pDate = FindTaskControl<CHVDateTimeCtrl>(this, kIdTaskDate);
    m_pPriority = FindTaskControl<CNBDropdownDataMenu>(this, kIdTaskPriority);
    m_pVersion = FindTaskControl<QLineEdit>(this, kIdTaskNeedByVersion);
    m_pNeedBy = FindTaskControl<CHVDateTimeCtrl>(this, kIdTaskNeedByDate);
    m_pDescription = FindTaskControl<CNBSpellEdit>(this, kIdTaskDescription);
    for (CHVDateTimeCtrl* picker : {m_pDate, m_pNeedBy}) {
        if (picker == nullptr) {
            continue;
        }
        picker->SetFormatMode(CHVDateTimeCtrl::kModeDate);
        // The picker is both the sender and the captured pointer, so the capture is valid whenever
        // the signal arrives. The view as context ends the connection when the view goes.
        connect(picker, &CHVDateTimeCtrl::dateTimeChanged, this,
                [picker] { picker->ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
    }
    if (m_pSummary != nullptr) {
        m_pSummary->SetLimitText(kSummaryLimit);
    }
    if (m_pVersion != nullptr) {
        NBLimitTextBytes(m_pVersion, kVersionLimit);
    }
}

// Stores the size the anchored controls were laid out at; resizeEvent measures later sizes against
// it, so the two must be taken together.
void CTaskView::AttachControlAnchors() {
    m_nAnchoredWidth = width();
    m_nAnchoredHeight = height();
    m_summaryAnchor.AttachControl(m_pSummary);
    m_descriptionAnchor.AttachControl(m_pDescription);
}

void CTaskView::resizeEvent(QResizeEvent* event) {
    // Skips resizes that come before a size is stored. The difference is taken from that stored
    // size and not from the last event: laid out at 600 by 400, a resize to 700 by 450 gives 100
    // and 50, and a following one to 650 by 400 gives 50 and 0. Nothing adds up over many resizes.
    if (m_nAnchoredWidth > 0) {
        const int32_t dx = event->size().width() - m_nAnchoredWidth;
        const int32_t dy = event->size().height() - m_nAnchoredHeight;
        // The summary follows the width alone; the description takes up both width and height.
        m_summaryAnchor.ResizeBy(dx, dy, true, false);
        m_descriptionAnchor.ResizeBy(dx, dy, true, true);
    }
    CItemDlgView::resizeEvent(event);
}

// ---------------------------------------------------------------- opening

void CTaskView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                      bool ownsNavigation, const CItemToZaziz* record) {
    // Set before anything else, as the label text, the new record and the priorities below all
    // come from GetDocument(). A null document keeps the one already set.
    if (document != nullptr) {
        SetDocument(document);
    }
    SetMode(mode);
    // Starts from the placeholder again and not from the label's text, which an earlier Setup has
    // already expanded.
    if (auto* label = FindTaskControl<QLabel>(this, kIdTaskPriorityLabel)) {
        CNBString text("%PRIO_L%:");
        ExpandDocFieldLabels(GetDocument(), text);
        label->setText(NBToQString(text));
    }
    const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
    // When adding, a record passed in is ignored. Otherwise the view takes a copy, so edits do not
    // touch the caller's record until they are saved. With no record given, the view keeps what it
    // holds.
    if (adding) {
        CreateNewRecord();
    } else if (const auto* task = dynamic_cast<const CTask*>(record)) {
        SetRecord(task->CreateCopy());
    } else if (record != nullptr) {
        SetRecord(record->Clone());
    }
    // Without a task the type falls back to a reminder, so the title and a later collect have a
    // value to use.
    m_nType = GetTask() != nullptr ? GetTask()->GetType() : CTask::kTypeReminder;
    m_strHelpTopic.Assign(adding ? kTaskViewHelpAdd
                                 : (mode == kItemModeView ? kTaskViewHelpView : kTaskViewHelpEdit));
    if (GetHost() != nullptr && GetHost()->GetHostFrame() != nullptr) {
        GetHost()->GetHostFrame()->SetHelpTopic(m_strHelpTopic.GetText());
    }
    // Loaded before a task is shown, because DisplayRecord selects the task's priority among these
    // entries.
    FillDropdowns();
    ClearControls();
    // Passes no record on, as the view has stored its own copy above.
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
    if (mode != kItemModeView && m_pSummary != nullptr) {
        m_pSummary->setFocus();
    }
}

// Appends the word for the type to the base text. It reads m_nType, so that has to be set before a
// title is made.
void CTaskView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    CNBString word;
    NBLoadStringResource(TaskTypeString(m_nType), word);
    text.Append(word.GetText());
}

void CTaskView::CreateNewRecord() {
    std::unique_ptr<CItemToZaziz> made =
        GetDocument() != nullptr ? GetDocument()->CreateNewItem(kItemKindTask) : nullptr;
    // For a moment two owners hold the same object; release() below settles it on success. If the
    // cast fails, this one is empty and the first still frees the item.
    std::unique_ptr<CTask> task(dynamic_cast<CTask*>(made.get()));
    if (task != nullptr) {
        made.release();
    } else {
        // Reached with no document, or when the document makes no task, so the view has a task to
        // fill in either case.
        task = std::make_unique<CTask>();
    }
    // The task and the view both get -1, so neither keeps the id of a record shown before.
    task->SetRecordID(-1);
    SetRecordId(-1);
    SetRecord(std::move(task));
}

// In the add modes the task just added is replaced by a new one, so the next add does not change
// or resend it. In other modes the record stays.
void CTaskView::OnRecordAdded() {
    if (GetMode() == kItemModeAdd || GetMode() == kItemModeAddOnce) {
        CreateNewRecord();
    }
}

void CTaskView::FillDropdowns() {
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (m_pPriority == nullptr || lookup == nullptr) {
        return;
    }
    CNBDropdownData priorities;
    lookup->FillItemDropdown(NBKindCode("prio"), priorities, -2, false, false, -1);
    m_pPriority->LoadDropdownData(&priorities);
    // Loading leaves nothing selected; whoever needs a selection makes it afterwards, as
    // DisplayRecord and OnLookupsChanged do. Without a lookup the old entries stay.
    m_pPriority->setCurrentIndex(-1);
}

void CTaskView::OnLookupsChanged(int32_t flags) {
    if ((flags & kLookupPriorities) == 0 || m_pPriority == nullptr) {
        return;
    }
    // Read before the refill, which drops the selection. -1 stands for none, and then nothing is
    // selected again.
    const int32_t selected = m_pPriority->currentIndex() >= 0 ? m_pPriority->GetSelectedId() : -1;
    FillDropdowns();
    if (selected != -1) {
        m_pPriority->SelectId(selected);
    }
}

// ---------------------------------------------------------------- record and controls

void CTaskView::DisplayRecord() {
    CTask* task = GetTask();
    if (task == nullptr) {
        return;
    }
    if (m_pSummary != nullptr) {
        m_pSummary->SetText(task->GetSummary());
    }
    if (m_pDone != nullptr) {
        m_pDone->setChecked(task->GetStatus() == CTask::kStatusDone);
    }
    // A priority missing from the list leaves the menu without a selection, not with the one of
    // the task shown before.
    if (m_pPriority != nullptr && !m_pPriority->SelectId(task->GetPriorityID())) {
        m_pPriority->setCurrentIndex(-1);
    }
    ShowTaskDate(m_pNeedBy, task->GetDueDate());
    if (m_pVersion != nullptr) {
        m_pVersion->setText(NBToQString(task->GetVersionDue()));
    }
    if (m_pDescription != nullptr) {
        m_pDescription->SetText(task->GetDescription());
    }
    ShowTaskDate(m_pDate, task->GetAssignedDate());
    // Must precede the title, as GetModeText reads the type from here.
    m_nType = task->GetType();
    if (GetHost() != nullptr) {
        CNBString title;
        GetModeText(GetMode(), title);
        GetHost()->SetHostTitle(title.GetText());
    }
    if (GetMode() != kItemModeView && m_pSummary != nullptr) {
        m_pSummary->setFocus();
        m_pSummary->selectAll();
    }
    // The snapshot takes the task as the controls give it back, so a task
    // left alone compares equal (an unset date stays unset).
    CollectRecord(task);
    TakeSnapshot();
    UpdateControlStates();
    NoteShownTexts();
}

// Writes into the record passed in and returns the same pointer; a record that is not a task comes
// back unchanged. A field whose control is missing keeps its value.
CItemToZaziz* CTaskView::CollectRecord(CItemToZaziz* record) {
    auto* task = dynamic_cast<CTask*>(record);
    if (task == nullptr) {
        return record;
    }
    if (m_pSummary != nullptr) {
        task->SetSummary(m_pSummary->GetText().GetText());
    }
    if (m_pDone != nullptr) {
        // The box has two states, so a task whose status is anything but done is shown unchecked
        // and collected as open.
        task->SetStatus(m_pDone->isChecked() ? CTask::kStatusDone : CTask::kStatusOpen);
    }
    if (m_pPriority != nullptr) {
        task->SetPriorityID(m_pPriority->GetSelectedId());
    }
    task->SetType(m_nType);
    if (m_pNeedBy != nullptr) {
        task->SetDueDate(ReadTaskDate(m_pNeedBy));
    }
    if (m_pDate != nullptr) {
        task->SetAssignedDate(ReadTaskDate(m_pDate));
    }
    if (m_pVersion != nullptr) {
        task->SetVersionDue(NBFromQString(m_pVersion->text()).GetText());
    }
    if (m_pDescription != nullptr) {
        task->SetDescription(m_pDescription->GetText().GetText());
    }
    const CAdvDynamicArray& users = task->GetAssignedUsers();
    // A first assigned user of -1 stands for the current user and is replaced by the document's
    // user id: for user 3, the list -1, 5 becomes 3, 5. Later entries are copied as they are. The
    // new list is built apart because users refers to the task's own list, which SetAssignedUsers
    // changes.
    if (users.GetCount() >= 1 && users.GetValue(1) == -1 && GetDocument() != nullptr) {
        CAdvDynamicArray assigned(4);
        assigned.AppendItem(
            static_cast<ListValue>(static_cast<uint32_t>(GetDocument()->GetUserID())));
        for (ArrayIndexT at = 2; at <= users.GetCount(); ++at) {
            assigned.AppendItem(static_cast<ListValue>(static_cast<uint32_t>(users.GetValue(at))));
        }
        task->SetAssignedUsers(assigned);
    }
    return record;
}

void CTaskView::ClearControls() {
    if (m_pSummary != nullptr) {
        m_pSummary->SetText(CNBString());
    }
    if (m_pPriority != nullptr) {
        m_pPriority->setCurrentIndex(-1);
    }
    if (m_pDone != nullptr) {
        m_pDone->setChecked(false);
    }
    if (m_pNeedBy != nullptr) {
        m_pNeedBy->ShowNotSet();
    }
    if (m_pVersion != nullptr) {
        m_pVersion->clear();
    }
    if (m_pDate != nullptr) {
        // The task's date starts at today, while the need-by date starts as not set.
        CHVDate today;
        today.SetToday();
        ShowTaskDate(m_pDate, today);
    }
    if (m_pDescription != nullptr) {
        m_pDescription->SetText(CNBString());
    }
    if (m_pSummary != nullptr) {
        m_pSummary->setFocus();
    }
}

bool CTaskView::ValidateRecord() {
    // Checks the record and not the controls, so the controls must be collected into it first.
    // Without a task it fails without a message.
    const CTask* task = GetTask();
    if (task == nullptr) {
        return false;
    }
    CNBString message;
    CHVLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (task->Validate(message, lookup, GetMode(), 0)) {
        return true;
    }
    NBMessageBox(message, kMbOk | kMbIconExclamation);
    return false;
}

void CTaskView::UpdateControlStates() {
    const bool editable = !IsReadOnly();
    // The list type is spelled out because the pointers are of different classes, and a plain
    // braced list would not compile.
    for (QWidget* control : std::initializer_list<QWidget*>{m_pSummary, m_pDone, m_pDate, m_pNeedBy,
                                                            m_pPriority, m_pVersion}) {
        if (control != nullptr) {
            control->setEnabled(editable);
        }
    }
    // Read-only rather than disabled: the text can still be scrolled and copied.
    if (m_pDescription != nullptr) {
        m_pDescription->setReadOnly(!editable);
    }
}

bool CTaskView::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    if (id == kIdItemPrint) {
        // Printing is offered in view mode alone: the print calls pass the record's id and not the
        // text in the controls, so edits still on screen would not be in the printout.
        rule.bEnabled = GetMode() == kItemModeView;
        return true;
    }
    return CItemDlgView::OnUpdateCommand(id, rule);
}

void CTaskView::PrintRecord() {
    NBPrintItemRecord(*this, GetDocument(), TaskPrint(GetRecordId()), CPrintListWindowDlg::kDetail);
}

void CTaskView::PrintPreviewRecord() {
    NBPreviewItemRecord(*this, GetDocument(), TaskPrint(GetRecordId()));
}

void NBRegisterTaskViewTemplate() {
    // The size given here is the area the rectangles in BuildTaskView are laid out in; change the
    // two together.
    NBRegisterTemplate(kTaskViewTemplate, CNBTemplate{"", QSize(300, 202), BuildTaskView});
}

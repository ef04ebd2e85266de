/*
 * Shows and edits a defect filter as rows of criteria, in one view that serves both as the filter
 * editor and as Advanced Find; the window kind selects the behaviour. A template callback builds
 * the controls, InitializeView wires them, and Setup gives the view its own filter record. That
 * record is the shared state: the texts, grid and summary are filled from it, and CollectRecord
 * writes pending edits back before it is checked, saved, run or left. A filter ends in the base
 * class's save, a find in a search by the document or, in the modal dialog, in a copy for the
 * caller.
 */
#include "client/issues/filter_view.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>

#include "client/issues/filter_list_window.h"
#include "client/issues/filter_restriction_dlg.h"
#include "client/reports/item_record_print.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/nb_window_manager.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "common/dropdown_data.h"
#include "common/req_buffer.h"
#include "model/filters/defect_filter.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"

namespace {

constexpr char kFilterViewPosition[] = "FilterViewPos";
constexpr int32_t kFilterViewIcon = 404;
constexpr int32_t kFilterNameLimit = 32;
constexpr int32_t kFilterDescriptionLimit = 255;
// An applied filter ID that means the search filter held by the document and not a stored record.
// NBOpenAdvancedFind tests for it before it treats positive IDs as records.
constexpr int32_t kFilterFindResults = -2;
constexpr int32_t kFilterPrintChoice = 2;
constexpr char kFilterPrintTitle[] = "Filters";

// One table drives the creation, the icons and tips, and the left-to-right order of the row
// buttons. A new entry also needs a click handler in InitializeView and a rule in
// UpdateRestrictionButtons.
struct CFilterRestrictionButton {
    int32_t id;
    const char* text;
    int32_t icon;
    const char* tip;
};
constexpr CFilterRestrictionButton kFilterRestrictionButtons[] = {
    {kIdFilterView, "View", 162, "View Restriction"},
    {kIdFilterAdd, "Add", 161, "Add Restriction"},
    {kIdFilterInsert, "Insert", 161, "Insert Restriction"},
    {kIdFilterEdit, "Edit", 163, "Edit Restriction"},
    {kIdFilterDelete, "Delete", 165, "Delete Restriction"},
};
// Indexed by grid column, so the order must match the columns of CFilterGridView. The caption's
// control ID is kIdFilterFirstCaption plus the same index, which needs that many consecutive IDs.
constexpr const char* kFilterCaptions[] = {"NOT", "(", "Criteria", ")", "AND/OR"};

// The rectangles are in dialog units and are turned into pixels with the view's font. The view is
// the parent of each control and so owns it. Many positions are only a start: LayoutControls later
// moves the row buttons, captions and summary, but it keeps the size of the View button given
// here.
void BuildFilterView(QWidget& view) {
    const CNBDialogUnits units(view.font());
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
        return control;
    };
    const auto label = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new QLabel(QString::fromLatin1(text), &view);
        made->setTextFormat(Qt::PlainText);
        return place(made, id, rect);
    };
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBButton(&view);
        made->setText(QString::fromLatin1(text));
        return static_cast<CNBButton*>(place(made, id, rect));
    };
    label(kIdFilterNameLabel, "Name:", QRect(7, 9, 40, 8));
    place(new QLineEdit(&view), kIdFilterName, QRect(50, 7, 130, 12));
    label(kIdFilterShareLabel, "Share:", QRect(188, 9, 24, 8));
    place(new CNBDropdownDataMenu(&view), kIdFilterShare, QRect(214, 7, 110, 12));
    // This button and its hint take the same place as the name and share controls.
    // ApplyKindAndMode shows one set or the other by window kind.
    button(kIdFilterMakeFilter, "Make Filter", QRect(7, 7, 55, 14));
    auto* hint = static_cast<QLabel*>(
        label(kIdFilterMakeHint,
              "Click \"Make Filter\" to convert this find criteria to a filter for future use.",
              QRect(68, 6, 256, 18)));
    hint->setWordWrap(true);
    label(kIdFilterDescriptionLabel, "Description:", QRect(7, 25, 42, 8));
    place(new QLineEdit(&view), kIdFilterDescription, QRect(50, 23, 274, 12));
    for (const CFilterRestrictionButton& each : kFilterRestrictionButtons) {
        // All five buttons start at the same spot; LayoutControls spreads them out.
        button(each.id, each.text, QRect(7, 45, 40, 14));
    }
    for (int32_t column = 0; column < CFilterGridView::kColumns; ++column) {
        auto* caption = static_cast<QLabel*>(
            label(kIdFilterFirstCaption + column, kFilterCaptions[column], QRect(7, 62, 30, 10)));
        caption->setAlignment(Qt::AlignCenter);
    }
    place(new QGroupBox(QStringLiteral("Selected Restrictions"), &view), kIdFilterSummaryGroup,
          QRect(7, 188, 317, 44));
    auto* summary = static_cast<QLabel*>(label(kIdFilterSummary, "", QRect(12, 198, 307, 30)));
    summary->setWordWrap(true);
    summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    button(kIdItemPrevious, "", QRect(7, 238, 14, 14));
    button(kIdItemNext, "", QRect(23, 238, 14, 14));
    button(kIdFilterClear, "Clear", QRect(45, 238, 45, 14));
    button(kIdFilterValidate, "Validate", QRect(94, 238, 45, 14));
    button(kIdItemLockedBy, "", QRect(226, 238, 14, 14));
    button(kIdItemSave, "OK", QRect(244, 238, 38, 14))->setDefault(true);
    button(kIdItemCancel, "Cancel", QRect(286, 238, 38, 14));
}

// Gives null both for a missing control and for one of another type, so callers need a single
// test.
template <class T>
T* FindFilterControl(const QWidget* view, int32_t id) {
    return qobject_cast<T*>(NBFindControl(view, id));
}

// The dialog's built restriction; a filter row holds only field restrictions.
std::unique_ptr<CFieldRestriction> TakeFieldRestriction(CFilterRestrictionDlg& dialog) {
    std::unique_ptr<CRestriction> taken = dialog.TakeRestriction();
    auto* field = dynamic_cast<CFieldRestriction*>(taken.get());
    if (field == nullptr) {
        return nullptr;
    }
    // Released only after the cast has succeeded. A restriction of another type is still owned by
    // taken and is freed on the early return, and at no point do two owners hold the same object.
    taken.release();
    return std::unique_ptr<CFieldRestriction>(field);
}

// The reset makes the buffer hold this restriction alone, so that ReplaceRestriction can compare
// two restrictions byte by byte.
void WriteFilterRestriction(const CFieldRestriction& restriction, CNBReqBuffer& buffer) {
    buffer.Reset();
    restriction.WriteMembersToReqBuffer(buffer);
}

}  // namespace

// ---------------------------------------------------------------- set-up

CDefectFilterView::CDefectFilterView(int32_t windowKind) : m_nWindowKind(windowKind) {}
CDefectFilterView::~CDefectFilterView() = default;

// Null without a document, and also when the document is of another class; callers have to allow
// for both.
CDBDoc* CDefectFilterView::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(GetDocument());
}

// A missing document or security object counts as not having the right, so the controls that
// depend on it stay hidden or disabled.
bool CDefectFilterView::HasRight(int32_t right) const {
    const CDBDoc* document = GetDBDoc();
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

CDefectFilter* CDefectFilterView::GetFilter() const {
    return dynamic_cast<CDefectFilter*>(GetRecord());
}

// Called from InitializeView and not from the constructor, where the dialog view's own version
// could not be reached yet.
std::unique_ptr<CFilterGridView> CDefectFilterView::CreateGrid() {
    return std::make_unique<CFilterGridView>();
}

// Finds the built controls, fills them with fixed settings, connects the buttons and creates the
// grid last. If one of the four main controls is missing it stops before the grid exists, which is
// why later methods test m_pName or m_pGrid before using them.
void CDefectFilterView::InitializeView() {
    CItemDlgDialogView::InitializeView();
    m_pName = FindFilterControl<QLineEdit>(this, kIdFilterName);
    m_pDescription = FindFilterControl<QLineEdit>(this, kIdFilterDescription);
    m_pShare = FindFilterControl<CNBDropdownDataMenu>(this, kIdFilterShare);
    m_pSummary = FindFilterControl<QLabel>(this, kIdFilterSummary);
    if (m_pName == nullptr || m_pDescription == nullptr || m_pShare == nullptr ||
        m_pSummary == nullptr) {
        return;
    }
    CNBDropdownData sharing;
    // The entry IDs are the access values themselves, so CollectRecord can store the selected ID
    // without translating it.
    sharing.InsertItem(-1, kFilterPrivate, "Private");
    sharing.InsertItem(-1, kFilterSharedWithEveryone, "Shared With Everyone");
    sharing.InsertItem(-1, kFilterSharedWithUsers, "Shared With Users");
    sharing.InsertItem(-1, kFilterSharedWithCustomers, "Shared With Customers");
    m_pShare->LoadDropdownData(&sharing);
    // QLineEdit applies these limits to setText as well as to typing, so CollectRecord gets back
    // at most 32 and 255 characters.
    m_pName->setMaxLength(kFilterNameLimit);
    m_pDescription->setMaxLength(kFilterDescriptionLimit);
    // The summary is built from the filter's contents, so something like <b> in it has to appear
    // as written and not be read as markup.
    m_pSummary->setTextFormat(Qt::PlainText);
    m_pSummary->setToolTip(QStringLiteral("List of Filtered Fields"));
    for (const CFilterRestrictionButton& each : kFilterRestrictionButtons) {
        if (CNBButton* made = FindFilterControl<CNBButton>(this, each.id)) {
            made->SetIcon(each.icon);
            made->setToolTip(QString::fromLatin1(each.tip));
        }
    }
    // With the view as context object, Qt drops these connections when the view is destroyed. A
    // button that the template lacks is skipped.
    const auto on = [this](int32_t id, auto handler) {
        if (auto* made = FindFilterControl<QAbstractButton>(this, id)) {
            QObject::connect(made, &QAbstractButton::clicked, this, handler);
        }
    };
    on(kIdFilterView, [this] { OnOpenRestrictionMode(true); });
    on(kIdFilterAdd, [this] { OnAskRestriction(RestrictionAsk::kAdd); });
    on(kIdFilterInsert, [this] { OnAskRestriction(RestrictionAsk::kInsert); });
    on(kIdFilterEdit, [this] { OnOpenRestrictionMode(false); });
    on(kIdFilterDelete, [this] { OnDeleteRestriction(); });
    on(kIdFilterClear, [this] { OnClearRestrictions(); });
    on(kIdFilterValidate, [this] { OnValidate(); });
    on(kIdFilterMakeFilter, [this] { OnMakeFilter(); });
    // Save and close go through the filter's own steps first.
    for (const int32_t id : {kIdItemSave, kIdItemCancel}) {
        if (auto* made = FindFilterControl<QAbstractButton>(this, id)) {
            // The null slot removes every click connection from this button to the view, including
            // those the base class made. Otherwise its handler would run beside the filter's own.
            // It has to happen before the calls of on() below, or it would remove the new
            // connections too.
            QObject::disconnect(made, &QAbstractButton::clicked, this, nullptr);
        }
    }
    on(kIdItemSave, [this] { OnSaveOrExecute(); });
    on(kIdItemCancel, [this] { OnCancelOrClose(); });
    for (const int32_t id : {kIdItemPrevious, kIdItemNext}) {
        if (auto* made = FindFilterControl<QAbstractButton>(this, id)) {
            // Before the framework's move: the edit row and texts go in.
            QObject::disconnect(made, &QAbstractButton::clicked, this, nullptr);
            QObject::connect(made, &QAbstractButton::clicked, this, [this, id] {
                if (CItemToZaziz* record = GetRecord()) {
                    CollectRecord(record);
                }
                id == kIdItemNext ? OnNextRecord() : OnPreviousRecord();
            });
        }
    }
    // The grid has two holders, this member and, after setParent, the Qt parent. The member is
    // destroyed before the QWidget base, and a dying child takes itself off its parent's list, so
    // the grid is deleted once.
    m_pGridOwned = CreateGrid();
    m_pGrid = m_pGridOwned.get();
    m_pGrid->setParent(this);
    NBSetControlId(m_pGrid, kIdFilterGrid);
    m_pGrid->InitializeView();
    m_pGrid->show();
    LayoutControls();
}

QWidget* CDefectFilterView::GetFirstFocusControl() {
    return m_pName;
}

// The document, kind and mode come first because the grid set-up and the new record read them. The
// record passed in is only cloned, so edits do not reach the caller's object.
void CDefectFilterView::Setup(CHVDoc* document, int16_t mode, const LList* navigation,
                              uint32_t position, bool ownsNavigation, const CItemToZaziz* record) {
    SetDocument(document);
    // Allows the hidden-fields message once more for each set-up.
    m_bHiddenFieldsSaid = false;
    SetRecordKind(kItemKindDefectFilter);
    SetMode(mode);
    if (m_pGrid != nullptr) {
        m_pGrid->SetupGrid(document, mode, IsReadOnly(), this);
        m_pGrid->show();
    }
    // Both add modes ignore the record passed in. In the other modes a filter is cloned, and a
    // null or a record of another type leads to an empty new filter. A caller that wants its
    // criteria taken over therefore has to ask for a mode such as edit, as NBOpenAdvancedFind
    // does.
    if (mode == kItemModeAdd || mode == kItemModeAddOnce) {
        CreateNewRecord();
    } else if (const auto* filter = dynamic_cast<const CDefectFilter*>(record)) {
        SetRecord(filter->CloneFilter());
    } else {
        CreateNewRecord();
    }
    if (m_nWindowKind == kFilterWindowKindFind) {
        MakeUnsavedCopy();
    }
    ClearControls();
    if (const CDefectFilter* filter = GetFilter()) {
        // Remembered because CollectRecord falls back on it when the share control is not visible.
        m_nSharingShown = filter->GetAccessStat();
    }
    // The base clones only when it holds no record: the view's copy stays.
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
    if (m_nWindowKind == kFilterWindowKindFind) {
        // MakeUnsavedCopy has reset the ID in the record; this sets it through the view as well,
        // after the base set-up has run.
        SetRecordId(-1);
    }
    // DisplayRecord works out m_bHiddenFields, which ApplyKindAndMode needs to decide on locking,
    // so the two cannot change places. The modified flag is cleared last, after the controls have
    // been filled.
    DisplayRecord();
    ApplyKindAndMode();
    SetModified(false);
}

// Takes away the filter's identity but not its rows: the criteria stay, while ID, owner, sharing,
// name and description become those of a new private filter. It changes the record in place, so it
// relies on the view holding its own clone. Without a document the owner is 0.
void CDefectFilterView::MakeUnsavedCopy() {
    CDefectFilter* filter = GetFilter();
    if (filter == nullptr) {
        return;
    }
    filter->SetRecordID(-1);
    filter->SetOwnerId(GetDocument() != nullptr ? GetDocument()->GetUserID() : 0);
    filter->SetAccessStat(kFilterPrivate);
    filter->SetName("");
    filter->SetDescription("");
}

void CDefectFilterView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    // The parts between percent signs are placeholders that ExpandDocFieldLabels replaces with the
    // document's labels. A find drops the base class's mode text and shows only its own, whereas a
    // filter appends its own to it.
    CNBString own(m_nWindowKind == kFilterWindowKindFind ? "Advanced Find %DFUP_L%"
                                                         : "%DFUS_L% Filter");
    ExpandDocFieldLabels(GetDocument(), own);
    if (m_nWindowKind == kFilterWindowKindFind) {
        text = own;
    } else {
        text.Append(own.GetText());
    }
}

bool CDefectFilterView::ShareShown() const {
    const CDefectFilter* filter = GetFilter();
    if (filter == nullptr || GetDocument() == nullptr) {
        return false;
    }
    // Right 82 decides for the user's own filters and right 124 for those of others; neither
    // stands in for the other. A user with only right 82 sees the sharing of a filter they own but
    // not of a colleague's.
    return filter->GetOwnerId() == GetDocument()->GetUserID() ? HasRight(82) : HasRight(124);
}

// Sets help topic, titles, button texts and visibility from the window kind and mode. The find
// branch returns early, so what follows it concerns filters only. OnMakeFilter calls this again
// after changing the kind, so whatever one kind hides the other has to show explicitly.
void CDefectFilterView::ApplyKindAndMode() {
    TViewFrame* frame = GetHost() != nullptr ? GetHost()->GetHostFrame() : nullptr;
    const bool find = m_nWindowKind == kFilterWindowKindFind;
    const int16_t mode = GetMode();
    if (frame != nullptr) {
        frame->SetHelpTopic(find                    ? "Advanced_find.html"
                            : mode == kItemModeView ? "View_filter.html"
                            : mode == kItemModeEdit ? "Edit_filter.html"
                                                    : "Create_filter.html");
    }
    const auto show = [this](int32_t id, bool shown) {
        if (QWidget* control = NBFindControl(this, id)) {
            control->setVisible(shown);
        }
    };
    auto* save = FindFilterControl<CNBButton>(this, kIdItemSave);
    auto* cancel = FindFilterControl<CNBButton>(this, kIdItemCancel);
    show(kIdFilterClear, true);
    show(kIdFilterMakeFilter, find);
    show(kIdFilterMakeHint, find);
    for (const int32_t id :
         {kIdFilterNameLabel, kIdFilterName, kIdFilterDescriptionLabel, kIdFilterDescription}) {
        show(id, !find);
    }
    if (find) {
        show(kIdFilterShare, false);
        show(kIdFilterShareLabel, false);
        if (QWidget* make = NBFindControl(this, kIdFilterMakeFilter)) {
            // OnMakeFilter tests the same right again before it converts the window.
            make->setEnabled(HasRight(18));
        }
        CNBString title;
        GetModeText(mode, title);
        if (GetHost() != nullptr) {
            GetHost()->SetHostTitle(title.GetText());
        }
        if (cancel != nullptr) {
            cancel->setText(QStringLiteral("Cancel"));
        }
        if (save != nullptr) {
            save->setText(QStringLiteral("Execute"));
            save->setToolTip(QString());
            save->show();
        }
        show(kIdFilterValidate, true);
        LayoutControls();
        return;
    }
    if (save != nullptr) {
        // Both add modes read "Add"; only the tip tells them apart. After a plain add
        // OnRecordAdded puts a fresh filter in the view. View mode has no case and leaves the
        // button's text alone.
        switch (mode) {
            case kItemModeAdd:
                save->setText(QStringLiteral("Add"));
                save->setToolTip(QStringLiteral("Add & Reset"));
                break;
            case kItemModeEdit:
                save->setText(QStringLiteral("OK"));
                save->setToolTip(QStringLiteral("Save & Close"));
                break;
            case kItemModeAddOnce:
                save->setText(QStringLiteral("Add"));
                save->setToolTip(QStringLiteral("Add & Close"));
                save->show();
                break;
            default:
                break;
        }
    }
    if (mode == kItemModeView && cancel != nullptr) {
        cancel->setText(QStringLiteral("Close"));
    }
    const bool share = ShareShown();
    show(kIdFilterShare, share);
    show(kIdFilterShareLabel, share);
    // A filter that uses a hidden field is locked just as in view mode, whatever mode the window
    // was opened in.
    const bool locked = mode == kItemModeView || m_bHiddenFields;
    show(kIdFilterValidate, !locked);
    if (locked) {
        m_pName->setEnabled(false);
        m_pDescription->setEnabled(false);
        if (QWidget* clear = NBFindControl(this, kIdFilterClear)) {
            clear->setEnabled(false);
        }
    } else {
        m_pName->setFocus();
    }
    LayoutControls();
}

// ---------------------------------------------------------------- the record

void CDefectFilterView::ClearControls() {
    if (m_pName == nullptr) {
        return;
    }
    // Goes back to the remembered sharing, not to Private. DisplayRecord then selects the record's
    // own sharing if the user may see it.
    m_pShare->SelectId(m_nSharingShown);
    m_pName->clear();
    m_pDescription->clear();
    if (GetMode() != kItemModeView) {
        m_pName->setFocus();
    }
    if (m_pGrid != nullptr) {
        m_pGrid->ResetGrid();
    }
    m_pSummary->clear();
}

// Starts from cleared controls, settles whether the criteria may be shown, and then fills the
// texts, grid and summary from the record. With a hidden field the name and description still
// appear, but the criteria do not.
void CDefectFilterView::DisplayRecord() {
    ClearControls();
    CDefectFilter* filter = GetFilter();
    if (filter == nullptr || m_pName == nullptr) {
        return;
    }
    const CHVDoc* document = GetDocument();
    m_bHiddenFields = document != nullptr && filter->UsesHiddenField(document->GetFieldSecurity());
    // The framework shows a record more than once while setting up.
    if (m_bHiddenFields && !m_bHiddenFieldsSaid) {
        m_bHiddenFieldsSaid = true;
        // The message box runs its own event loop, in which the window can be closed and this view
        // destroyed. The QPointer then turns null, and the method must return without touching a
        // member.
        QPointer<CDefectFilterView> alive(this);
        NBMessageBox(kFilterHiddenFields, kMbOk | kMbIconExclamation);
        if (alive.isNull()) {
            return;
        }
        if (m_nWindowKind == kFilterWindowKindFind) {
            // The rows are removed from the view's own clone, so the stored filter keeps them.
            filter->RemoveAllRows();
            // The search starts empty, and nothing is hidden any more.
            m_bHiddenFields = false;
        }
    }
    // Taken after the rows of a find may have been dropped and before the controls are filled, so
    // the record as loaded is the baseline for IsRecordChanged.
    TakeSnapshot();
    if (ShareShown()) {
        m_pShare->SelectId(filter->GetAccessStat());
        m_nSharingShown = filter->GetAccessStat();
    }
    m_pName->setText(NBToQString(filter->GetName()));
    m_pDescription->setText(NBToQString(filter->GetDescription()));
    if (m_bHiddenFields) {
        // With no filter in the grid, CollectRecord's comparison fails and no edit row is
        // committed into the hidden criteria.
        m_pGrid->SetFilter(nullptr);
        m_pSummary->clear();
    } else {
        m_pGrid->SetFilter(filter);
        ShowSummary();
    }
    NoteShownTexts();
    UpdateControlStates();
    if (GetMode() != kItemModeView) {
        m_pName->setFocus();
        m_pName->selectAll();
    }
}

// Copies the texts, the sharing and the grid's edit row into the record. Until it has run, the
// record lags behind the screen. A record of another type is handed back unchanged.
CItemToZaziz* CDefectFilterView::CollectRecord(CItemToZaziz* record) {
    auto* filter = dynamic_cast<CDefectFilter*>(record);
    if (filter == nullptr || m_pName == nullptr) {
        return record;
    }
    filter->SetName(NBFromQString(m_pName->text()).GetText());
    filter->SetDescription(NBFromQString(m_pDescription->text()).GetText());
    // A share control that is not visible has no say, and the remembered sharing is used. A value
    // of 0 or less leaves the record's sharing as it is.
    const int32_t shared = m_pShare->isVisible() ? m_pShare->GetSelectedId() : m_nSharingShown;
    if (shared > 0) {
        filter->SetAccessStat(static_cast<int16_t>(shared));
    }
    // The edit row belongs to the filter shown in the grid, so it is committed only if that is the
    // very record being collected.
    if (m_pGrid != nullptr && m_pGrid->GetFilter() == filter) {
        m_pGrid->CommitEditRow();
    }
    return record;
}

bool CDefectFilterView::ValidateRecord() {
    const CDefectFilter* filter = GetFilter();
    CNBString name(filter != nullptr ? filter->GetName().GetText() : "");
    // Only a copy is trimmed: a name of three spaces counts as missing, while a name with spaces
    // around it is kept as typed. The name comes from the record, so CollectRecord has to run
    // first.
    name.Trim();
    if (name.IsEmpty()) {
        NBMessageBox(kFilterNameMissing, kMbOk | kMbIconExclamation);
        if (m_pName != nullptr) {
            m_pName->setFocus();
        }
        return false;
    }
    return true;
}

bool CDefectFilterView::IsRecordChanged() {
    // Criteria of a find are never saved, so there is nothing to ask about.
    return m_nWindowKind != kFilterWindowKindFind && DiffersFromSnapshot();
}

// Only plain add mode goes on with a fresh filter; kItemModeAddOnce keeps the record it has just
// added.
void CDefectFilterView::OnRecordAdded() {
    if (GetMode() == kItemModeAdd) {
        CreateNewRecord();
    }
}

// The view's own dropdown, sharing, has fixed entries that InitializeView loads, so there is
// nothing to refill.
void CDefectFilterView::FillDropdowns() {}

void CDefectFilterView::CreateNewRecord() {
    auto filter = std::make_unique<CDefectFilter>();
    filter->SetRecordID(-1);
    // With the current user as owner, ShareShown goes by right 82 for a new filter.
    filter->SetOwnerId(GetDocument() != nullptr ? GetDocument()->GetUserID() : 0);
    filter->SetAccessStat(kFilterPrivate);
    SetRecord(std::move(filter));
}

// Depends on m_bHiddenFields, so it has to run after DisplayRecord has set it. The name,
// description and grid follow the same condition; sharing also needs the matching right.
void CDefectFilterView::UpdateControlStates() {
    if (m_pName == nullptr) {
        return;
    }
    const bool readOnly = IsReadOnly();
    const bool editable = !readOnly && !m_bHiddenFields;
    m_pName->setEnabled(editable);
    m_pDescription->setEnabled(editable);
    m_pShare->setEnabled(GetFilter() != nullptr && editable && ShareShown());
    if (m_pGrid != nullptr) {
        m_pGrid->EnableCells(editable);
    }
    UpdateRestrictionButtons();
}

// ---------------------------------------------------------------- the rows

void CDefectFilterView::UpdateRestrictionButtons() {
    const CDefectFilter* filter = GetFilter();
    const int32_t rows = filter != nullptr ? filter->GetRowCount() : 0;
    const bool selected = m_pGrid != nullptr && m_pGrid->GetSelectedRow() >= 0;
    const bool viewing = GetMode() == kItemModeView;
    // Only a filter is blocked by hidden fields. A find has its rows removed in DisplayRecord and
    // can be built up again from nothing.
    const bool blocked = m_bHiddenFields && m_nWindowKind == kFilterWindowKindFilter;
    // Adding needs a free row but no selection. Inserting needs both, since it works at the
    // selected row.
    const bool add = m_pGrid != nullptr && !viewing && rows < kFilterMaxRows;
    const auto enable = [this, blocked](int32_t id, bool on) {
        if (QWidget* control = NBFindControl(this, id)) {
            control->setEnabled(on && !blocked);
        }
    };
    enable(kIdFilterAdd, add);
    enable(kIdFilterInsert, add && selected);
    enable(kIdFilterView, selected && rows > 0);
    enable(kIdFilterEdit, selected && !viewing && rows > 0);
    enable(kIdFilterDelete, selected && !viewing && rows > 0);
}

void CDefectFilterView::ShowSummary() {
    const CDefectFilter* filter = GetFilter();
    // Returns without clearing the label; for hidden fields DisplayRecord has already emptied it.
    if (m_pSummary == nullptr || filter == nullptr || m_bHiddenFields) {
        return;
    }
    CNBString text;
    filter->BuildDescription(text, GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr);
    m_pSummary->setText(NBToQString(text));
}

// Takes ownership of the restriction and appends it as a plain row, without NOT or parentheses set
// here. A null restriction or a full filter changes nothing, and a restriction that does not fit
// is freed with the parameter.
void CDefectFilterView::AddRestriction(std::unique_ptr<CFieldRestriction> restriction) {
    CDefectFilter* filter = GetFilter();
    if (filter == nullptr || restriction == nullptr || filter->GetRowCount() >= kFilterMaxRows) {
        return;
    }
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(restriction);
    // Filter rows count from 1, so with three rows the new one goes in at position 4.
    filter->InsertRow(filter->GetRowCount() + 1, std::move(row));
    m_pGrid->RefreshGrid();
    ShowSummary();
    UpdateRestrictionButtons();
}

void CDefectFilterView::InsertRestriction(std::unique_ptr<CFieldRestriction> restriction) {
    CDefectFilter* filter = GetFilter();
    const int32_t selected = m_pGrid != nullptr ? m_pGrid->GetSelectedRow() : -1;
    if (filter == nullptr || restriction == nullptr || selected < 0 ||
        filter->GetRowCount() >= kFilterMaxRows) {
        return;
    }
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(restriction);
    // The grid counts from 0 and the filter from 1. With grid row 2 selected, the new row becomes
    // filter row 3, in the selected row's place. The row that was there moves down to grid row 3,
    // which is selected next, so the selection stays with the same restriction.
    filter->InsertRow(selected + 1, std::move(row));
    m_pGrid->RefreshGrid();
    m_pGrid->SelectRow(selected + 1);
    ShowSummary();
    UpdateRestrictionButtons();
}

// Returns true only if the selected row got a different restriction. A missing row, a null
// restriction or an identical one gives false and leaves the filter as it was.
bool CDefectFilterView::ReplaceRestriction(std::unique_ptr<CFieldRestriction> restriction) {
    CDefectFilter* filter = GetFilter();
    const int32_t selected = m_pGrid != nullptr ? m_pGrid->GetSelectedRow() : -1;
    // Without a selection the index -1 becomes row 0, which lies outside the numbering from 1; the
    // null test below is there for such a case.
    CFilterRow* row = filter != nullptr ? filter->GetRow(selected + 1) : nullptr;
    if (row == nullptr || restriction == nullptr) {
        return false;
    }
    if (row->m_pRestriction != nullptr) {
        CNBReqBuffer before;
        CNBReqBuffer after;
        WriteFilterRestriction(*row->m_pRestriction, before);
        WriteFilterRestriction(*restriction, after);
        // The lengths are compared first because std::equal reads as many bytes from the second
        // buffer as the first one holds.
        if (before.GetLength() == after.GetLength() &&
            std::equal(before.GetData(), before.GetData() + before.GetLength(), after.GetData())) {
            return false;
        }
    }
    // Only the restriction is exchanged; the row object stays, and with it the other settings it
    // carries.
    row->m_pRestriction = std::move(restriction);
    m_pGrid->RefreshGrid();
    ShowSummary();
    return true;
}

void CDefectFilterView::OnDeleteRestriction() {
    CDefectFilter* filter = GetFilter();
    const int32_t selected = m_pGrid != nullptr ? m_pGrid->GetSelectedRow() : -1;
    if (filter == nullptr || selected < 0 || selected >= filter->GetRowCount()) {
        return;
    }
    // The filter loses its row first, then the grid is told which of its rows, counted from 0, has
    // gone. The selection goes to the first remaining row, or to -1 when the deleted row was the
    // last one left.
    filter->RemoveRow(selected + 1);
    m_pGrid->AfterRowRemoved(selected);
    m_pGrid->SelectRow(filter->GetRowCount() > 0 ? 0 : -1);
    ShowSummary();
}

void CDefectFilterView::OnClearRestrictions() {
    CDefectFilter* filter = GetFilter();
    if (filter == nullptr || m_pGrid == nullptr) {
        return;
    }
    m_pGrid->ClearCellTexts();
    // Runs from the last row to the first, so a removal does not renumber the rows still to go.
    // Three rows go as 3, 2, 1; counting upwards, removing row 1 would turn row 2 into row 1 and
    // the loop would miss it.
    for (int32_t row = filter->GetRowCount(); row >= 1; --row) {
        filter->RemoveRow(row);
    }
    m_pGrid->RefreshGrid();
    ShowSummary();
}

// Opens the selected row read-only in view mode or with hidden fields, and for editing otherwise.
void CDefectFilterView::OnOpenRestriction() {
    if (m_pGrid == nullptr || m_pGrid->GetSelectedRow() < 0) {
        return;
    }
    OnOpenRestrictionMode(GetMode() == kItemModeView || m_bHiddenFields);
}

// Turns the filter's own row check into a message. A result without a case below counts as valid.
// Saving and executing pass false, so they speak up only about a fault. Pending edits have to be
// collected first, because the check reads the record.
bool CDefectFilterView::CheckRows(bool sayValid) {
    const CDefectFilter* filter = GetFilter();
    if (filter == nullptr) {
        return false;
    }
    const char* fault = nullptr;
    switch (filter->ValidateRows()) {
        case kFilterRowsUnclosedParenthesis:
            fault = kFilterUnclosedParenthesis;
            break;
        case kFilterRowsUnopenedParenthesis:
            fault = kFilterUnopenedParenthesis;
            break;
        case kFilterRowsMissingConnector:
            fault = kFilterMissingConnector;
            break;
        case kFilterRowsMissingRestriction:
            fault = kFilterMissingRestriction;
            break;
        default:
            break;
    }
    if (fault != nullptr) {
        NBMessageBox(fault, kMbOk | kMbIconExclamation);
        return false;
    }
    if (sayValid) {
        NBMessageBox(kFilterCriteriaValid, kMbOk | kMbIconInformation);
    }
    return true;
}

// Turns the open find window into a window for adding a filter, with the same record and its
// criteria. It does nothing for a window that is already a filter, or without right 18.
void CDefectFilterView::OnMakeFilter() {
    if (m_nWindowKind != kFilterWindowKindFind || !HasRight(18)) {
        return;
    }
    if (CItemToZaziz* record = GetRecord()) {
        // Comes before the conversion so that the grid's pending edit row becomes part of the new
        // filter.
        CollectRecord(record);
    }
    // From here on the view behaves as a filter: closing checks for changes, and the save button
    // saves where it used to run the search. ApplyKindAndMode reads the new kind and mode, so both
    // are set before it.
    m_nWindowKind = kFilterWindowKindFilter;
    SetMode(kItemModeAddOnce);
    MakeUnsavedCopy();
    SetRecordId(-1);
    m_nSharingShown = kFilterPrivate;
    m_pName->clear();
    m_pDescription->clear();
    ApplyKindAndMode();
    CNBString title;
    GetModeText(GetMode(), title);
    if (GetHost() != nullptr) {
        GetHost()->SetHostTitle(title.GetText());
    }
    m_pShare->SelectId(kFilterPrivate);
    // Shown here even when ApplyKindAndMode has hidden it for lack of the right.
    // UpdateControlStates then enables it only if the user may set the sharing, so others see a
    // disabled "Private".
    m_pShare->setVisible(true);
    if (QWidget* label = NBFindControl(this, kIdFilterShareLabel)) {
        label->setVisible(true);
    }
    UpdateControlStates();
}

// ---------------------------------------------------------------- 1047 and 1046

void CDefectFilterView::OnSaveOrExecute() {
    CDefectFilter* filter = GetFilter();
    if (filter == nullptr) {
        return;
    }
    // CheckRows and ValidateRecord look at the record and not at the controls, so the edits go in
    // first.
    CollectRecord(filter);
    if (!CheckRows(false)) {
        return;
    }
    // A find has no name, so it leaves before ValidateRecord would ask for one.
    if (m_nWindowKind == kFilterWindowKindFind) {
        CDBDoc* document = GetDBDoc();
        if (document == nullptr) {
            return;
        }
        QPointer<CDefectFilterView> alive(this);
        document->RunAdvancedFind(*filter);
        // Running the search can take this view down with it, so the pointer is tested before
        // GetHost. The host is closed only while its close guard is 0.
        if (!alive.isNull() && GetHost() != nullptr && GetHost()->GetHostCloseGuard() == 0) {
            GetHost()->CloseHost();
        }
        return;
    }
    if (!ValidateRecord()) {
        return;
    }
    OnSaveButton();
}

void CDefectFilterView::OnCancelOrClose() {
    if (CItemToZaziz* record = GetRecord()) {
        // The comparison with the snapshot works on the record, so edits still in the controls are
        // written there before the base class deals with the cancel.
        CollectRecord(record);
    }
    OnCancelButton();
}

void CDefectFilterView::OnAskRestriction(RestrictionAsk ask) {
    CDBDoc* document = GetDBDoc();
    CDefectFilter* filter = GetFilter();
    if (document == nullptr || filter == nullptr) {
        return;
    }
    QPointer<CDefectFilterView> alive(this);
    CDefectFilterRestrictionDlg dialog(*document, nullptr, false, window(), filter,
                                       ask == RestrictionAsk::kAdd
                                           ? CFilterRestrictionDlg::kModeAdd
                                           : CFilterRestrictionDlg::kModeInsert);
    // The view may have been destroyed while the dialog was open, so it is checked before any
    // member is used again.
    if (dialog.DoModal() != CFilterRestrictionDlg::kIdOk || alive.isNull()) {
        return;
    }
    std::unique_ptr<CFieldRestriction> built = TakeFieldRestriction(dialog);
    if (ask == RestrictionAsk::kAdd) {
        // The row limit, and for an insert the selection, are tested in the called method, so what
        // counts is the state after the dialog has closed. A result that is not a field
        // restriction arrives as null and is ignored.
        AddRestriction(std::move(built));
    } else {
        InsertRestriction(std::move(built));
    }
}

// Opens the selected row's restriction to look at or to edit. The row itself changes only through
// ReplaceRestriction, so a cancelled dialog leaves it alone.
void CDefectFilterView::OnOpenRestrictionMode(bool viewOnly) {
    CDBDoc* document = GetDBDoc();
    CDefectFilter* filter = GetFilter();
    const int32_t selected = m_pGrid != nullptr ? m_pGrid->GetSelectedRow() : -1;
    const CFilterRow* row = filter != nullptr ? filter->GetRow(selected + 1) : nullptr;
    if (document == nullptr || row == nullptr) {
        return;
    }
    QPointer<CDefectFilterView> alive(this);
    CDefectFilterRestrictionDlg dialog(
        *document, row->m_pRestriction.get(), viewOnly, window(), filter,
        viewOnly ? CFilterRestrictionDlg::kModeView : CFilterRestrictionDlg::kModeEdit);
    // A view-only dialog closed with OK also ends here, so nothing it holds is written back.
    if (dialog.DoModal() != CFilterRestrictionDlg::kIdOk || alive.isNull() || viewOnly) {
        return;
    }
    ReplaceRestriction(TakeFieldRestriction(dialog));
}

// ---------------------------------------------------------------- printing

namespace {

// Shared by printing and preview, so both work with the same record and settings.
SItemRecordPrint FilterPrint(int32_t id) {
    return {kItemKindDefectFilter, id,  kReportShowFilters, CLocalOptions::kFilter,
            kFilterPrintTitle,     true};
}

}  // namespace

void CDefectFilterView::PrintRecord() {
    NBPrintItemRecord(*this, GetDocument(), FilterPrint(GetRecordId()), kFilterPrintChoice);
}

void CDefectFilterView::PrintPreviewRecord() {
    NBPreviewItemRecord(*this, GetDocument(), FilterPrint(GetRecordId()));
}

// ---------------------------------------------------------------- layout

void CDefectFilterView::LayoutControls() {
    // Resize events can arrive before InitializeView has created the grid.
    if (m_pGrid == nullptr || m_pDescription == nullptr) {
        return;
    }
    auto* group = NBFindControl(this, kIdFilterSummaryGroup);
    auto* save = NBFindControl(this, kIdItemSave);
    if (group == nullptr || save == nullptr) {
        return;
    }
    const CNBDialogUnits units(font());
    // The bottom row follows the window's bottom; the summary sits above it.
    const int32_t bottomY = save->y();
    for (const int32_t id : {kIdFilterClear, kIdFilterValidate}) {
        if (QWidget* control = NBFindControl(this, id)) {
            control->move(control->x(), bottomY);
        }
    }
    const int32_t groupHeight = units.ToPixelsY(44);
    const int32_t left = units.ToPixelsX(7);
    group->setGeometry(left, bottomY - units.ToPixelsY(6) - groupHeight, width() - 2 * left,
                       groupHeight);
    // Inside the group box, in dialog units: 5 at each side and 10 at the top for the title. The
    // height is 13 less than the box, which leaves 3 at the bottom.
    m_pSummary->setGeometry(group->x() + units.ToPixelsX(5), group->y() + units.ToPixelsY(10),
                            group->width() - units.ToPixelsX(10),
                            groupHeight - units.ToPixelsY(13));
    // From here on the distances are pixels, not dialog units. The buttons, captions and grid
    // share the space between the description and the summary group, with a gap of 20 at both
    // ends.
    const int32_t top = m_pDescription->geometry().bottom() + 20;
    const int32_t bottom = group->y() - 20;
    const int32_t areaLeft = 10;
    const int32_t areaWidth = width() - 20;
    QWidget* view = NBFindControl(this, kIdFilterView);
    const QSize buttonSize = view != nullptr ? view->size() : QSize(60, 24);
    int32_t x = areaLeft + 3;
    for (const CFilterRestrictionButton& each : kFilterRestrictionButtons) {
        if (QWidget* control = NBFindControl(this, each.id)) {
            control->setGeometry(x, top + 3, buttonSize.width(), buttonSize.height());
            // Moves on only for a button that exists, so a missing one leaves no gap. With buttons
            // 60 wide they start at 13, 76, 139 and so on.
            x += buttonSize.width() + 3;
        }
    }
    const int32_t captionTop = top + buttonSize.height() + 6;
    const QFontMetrics metrics(font());
    const int32_t captionHeight = metrics.height() + 4;
    std::array<int32_t, CFilterGridView::kColumns> widths{};
    int32_t fixed = 0;
    for (int32_t column = 0; column < CFilterGridView::kColumns; ++column) {
        if (column == CFilterGridView::kCriteria) {
            continue;
        }
        const int32_t caption =
            metrics.horizontalAdvance(QString::fromLatin1(kFilterCaptions[column]));
        // A fixed column is as wide as its natural width or its caption, whichever is greater,
        // plus padding.
        widths[column] = std::max(m_pGrid->GetNaturalWidth(column), caption) +
                         (column == CFilterGridView::kConnector ? 22 : 6);
        fixed += widths[column];
    }
    // Criteria gets what the other columns leave. In a view 600 wide the area is 580; if the fixed
    // columns take 150, criteria gets 430. In a very narrow window it stops at 0 and does not turn
    // negative.
    widths[CFilterGridView::kCriteria] = std::max(areaWidth - fixed, 0);
    int32_t columnX = areaLeft;
    for (int32_t column = 0; column < CFilterGridView::kColumns; ++column) {
        if (QWidget* caption = NBFindControl(this, kIdFilterFirstCaption + column)) {
            // Captions and grid columns use the same widths and the same left edge, so the
            // headings stand above their columns.
            caption->setGeometry(columnX, captionTop, widths[column], captionHeight);
        }
        columnX += widths[column];
    }
    const int32_t gridTop = captionTop + captionHeight;
    m_pGrid->setGeometry(areaLeft, gridTop, areaWidth, std::max(bottom - gridTop, 0));
    // The widths have to reach the grid before LayoutGrid places its cells by them.
    m_pGrid->SetColumnWidths(widths);
    m_pGrid->LayoutGrid();
    // paintEvent draws backgrounds at the controls' positions, which have just changed.
    update();
}

void CDefectFilterView::resizeEvent(QResizeEvent* event) {
    // The base class goes first, because LayoutControls takes the position of the bottom row from
    // the save button.
    CItemDlgDialogView::resizeEvent(event);
    LayoutControls();
}

void CDefectFilterView::paintEvent(QPaintEvent* event) {
    CItemDlgDialogView::paintEvent(event);
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    const QWidget* view = NBFindControl(this, kIdFilterView);
    if (view != nullptr) {
        // Repeats figures from LayoutControls: the strip starts at 10, is 20 narrower than the
        // view and reaches 3 pixels above and below the buttons. A change there has to be made
        // here as well.
        painter.fillRect(QRect(10, view->y() - 3, width() - 20, view->height() + 6), face);
    }
    painter.setPen(palette().color(QPalette::Mid));
    for (int32_t column = 0; column < CFilterGridView::kColumns; ++column) {
        if (const QWidget* caption = NBFindControl(this, kIdFilterFirstCaption + column)) {
            painter.fillRect(caption->geometry(), face);
            // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
            // height, so it is made smaller by one to stay within the caption.
            painter.drawRect(caption->geometry().adjusted(0, 0, -1, -1));
        }
    }
}

// ---------------------------------------------------------------- frames

CFilterViewWindow::CFilterViewWindow(CHVDoc& document, int32_t windowKind)
    : CItemDlgBase(document), m_view(windowKind) {
    // NBRegisterFilterWindows ties this template to BuildFilterView, so it has to have run before
    // such a window is opened.
    SetViewTemplateId(kFilterViewTemplate);
    // The same name is used for filters, finds and the modal dialog, so they share one stored
    // position.
    SetPositionValueName(kFilterViewPosition);
    SetIcon(NBLoadIcon(kFilterViewIcon));
}

CFilterViewWindow::~CFilterViewWindow() = default;

std::unique_ptr<CFilterGridView> CDefectFilterDialogView::CreateGrid() {
    return std::make_unique<CFilterGridDialogView>();
}

// A find in a modal dialog does not run the search: it ends the dialog with the criteria for
// NBRunFilterViewDialog to pick up. Other cases take the normal path.
void CDefectFilterDialogView::OnSaveOrExecute() {
    auto* dialog = dynamic_cast<CItemDlgDialogBase*>(GetHost());
    CDefectFilter* filter = GetFilter();
    if (GetWindowKind() != kFilterWindowKindFind || dialog == nullptr || filter == nullptr) {
        CDefectFilterView::OnSaveOrExecute();
        return;
    }
    CollectRecord(filter);
    if (CheckRows(false)) {
        // A clone is handed over because the view goes on owning its record.
        dialog->EndWithResult(1, filter->Clone());
    }
}

void CDefectFilterDialogView::OnCancelOrClose() {
    auto* dialog = dynamic_cast<CItemDlgDialogBase*>(GetHost());
    if (GetWindowKind() != kFilterWindowKindFind || dialog == nullptr) {
        CDefectFilterView::OnCancelOrClose();
        return;
    }
    if (CItemToZaziz* record = GetRecord()) {
        CollectRecord(record);
    }
    // Ends with no object, so NBRunFilterViewDialog reports false and the caller's filter stays as
    // it was.
    dialog->EndWithResult(2, nullptr);
}

CFilterViewDialogWindow::CFilterViewDialogWindow(CHVDoc& document, int32_t windowKind,
                                                 QWidget* parent)
    : CItemDlgDialogBase(document, parent), m_view(windowKind) {
    SetViewTemplateId(kFilterViewTemplate);
    SetPositionValueName(kFilterViewPosition);
    SetIcon(NBLoadIcon(kFilterViewIcon));
}

CFilterViewDialogWindow::~CFilterViewDialogWindow() = default;

// ---------------------------------------------------------------- Advanced Find

void NBOpenAdvancedFind(CDBDoc& document) {
    auto* windows = dynamic_cast<CNBWindowManager*>(document.GetWindowManager());
    if (windows == nullptr) {
        return;
    }
    // An open search window is brought to the front as it is; its criteria are not loaded again.
    if (TWindow* open = windows->FindSearchFilterWindow()) {
        windows->ActivateWindow(open);
        return;
    }
    const CUserDisplaySettings* settings = document.GetUserDisplaySettings();
    const int32_t applied = settings != nullptr ? settings->GetFilterID(kItemKindDefect) : 0;
    const CDefectFilter* source = nullptr;
    // Starts from the filter applied to the defect list: -2 takes the document's search filter, a
    // positive ID the stored filter. With 0 or any other negative value source stays null and the
    // search starts empty.
    if (applied == kFilterFindResults) {
        source = document.GetSearchFilter();
    } else if (applied > 0) {
        source = dynamic_cast<const CDefectFilter*>(
            document.GetItem(kItemKindDefectFilter, applied, kItemModeView, nullptr));
    }
    // A copy: the cache may drop its record while the window opens.
    std::unique_ptr<CFilter> held = source != nullptr ? source->CloneFilter() : nullptr;
    auto* window = new CFilterViewWindow(document, kFilterWindowKindFind);
    // The window has not been given to the manager yet, so on failure it is deleted here.
    if (!window->Open()) {
        delete window;
        return;
    }
    // Edit mode is what makes Setup clone the criteria, since add mode would ignore them. Setup
    // then strips the copy's identity, so the search cannot overwrite the stored filter.
    window->Setup(document, held != nullptr ? kItemModeEdit : kItemModeAdd, nullptr, 1, false,
                  held.get());
    windows->AddWindow(window);
    window->PlaceWindow();
}

// The filter goes in as the starting criteria and is replaced only when the dialog ends with OK
// and returns a defect filter. On every false return it is untouched.
bool NBRunFilterViewDialog(CDBDoc& document, std::unique_ptr<CDefectFilter>& filter) {
    // Above whichever dialog asked, so it is not hidden behind it.
    CFilterViewDialogWindow dialog(document, kFilterWindowKindFind,
                                   QApplication::activeModalWidget());
    // The dialog gets a plain pointer, and filter keeps ownership while the dialog runs.
    dialog.SetOpenParameters(&document, kItemKindDefectFilter, kItemModeEdit, nullptr, 1, false,
                             filter.get());
    if (dialog.DoModal() != kIdOk) {
        return false;
    }
    std::unique_ptr<CItemToZaziz> result = dialog.TakeResultObject();
    auto* criteria = dynamic_cast<CDefectFilter*>(result.get());
    if (criteria == nullptr) {
        return false;
    }
    (void)result.release();
    // Ownership moves from result to filter. As result was released just before, the criteria are
    // not freed when it goes out of scope.
    filter.reset(criteria);
    return true;
}

// Makes the windows available to the rest of the client: the template by its ID, the item creator
// for opening a filter record, and two entries through which other code can start a find. The item
// creator makes filter windows only; find windows come from NBOpenAdvancedFind and
// NBRunFilterViewDialog.
void NBRegisterFilterWindows() {
    NBRegisterFilterListWindow();
    NBRegisterTemplate(kFilterViewTemplate, {"Filter", QSize(331, 258), BuildFilterView});
    NBGetWindowFactory().SetItemCreator(kItemKindDefectFilter, [](CHVDoc& document, int32_t) {
        return new CFilterViewWindow(document, kFilterWindowKindFilter);
    });
    NBGetDialogEntries().m_openAdvancedFind = [](CDBDoc& document) {
        NBOpenAdvancedFind(document);
    };
    NBGetDialogEntries().m_filterViewDialog = &NBRunFilterViewDialog;
}

// The issue window's layout: template 275, the pages a user gets, the
// binding of controls to the view's members, the pages field security
// removes, and the anchors.

#include <algorithm>
#include <tuple>

#include <QCheckBox>
#include <QFontMetrics>
#include <QPlainTextEdit>

#include <QRect>
#include <QResizeEvent>

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/string_table.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/base/template_registry.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "model/fields/field_definition.h"
#include "model/fields/field_security.h"
#include "model/items/security.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Dialog-unit places of the main window's two columns.
constexpr int32_t kDefectLayoutLeftLabel = 7;
constexpr int32_t kDefectLayoutLeftControl = 66;
constexpr int32_t kDefectLayoutRightLabel = 190;
constexpr int32_t kDefectLayoutRightControl = 240;
constexpr int32_t kDefectLayoutColumnWidth = 116;
constexpr int32_t kDefectLayoutFirstRow = 22;
constexpr int32_t kDefectLayoutRowStep = 15;

// Creates the controls as direct children of the view and keeps no pointer to them: BindControls()
// later finds them by the ids given here. Rects are in dialog units, scaled to pixels by the
// view's font, so the layout follows the font. Label texts stay as %...% macros until
// ExpandLabels() replaces them.
void BuildDefectViewTemplate(QWidget& view) {
    const CNBDialogUnits units(view.font());
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
        return control;
    };
    // The text sits 2 units below its row so that 8 units of label are centred on a 12-unit
    // control: at row 22 the label spans 24 to 32 and the control 22 to 34. The widths stop 2
    // units short of the control: 7 + 57 = 64 before 66 on the left, 190 + 48 = 238 before 240 on
    // the right.
    const auto label = [&](int32_t id, const char* text, int32_t x, int32_t y) {
        auto* made = new CNBStatic(&view);
        made->setText(QString::fromLatin1(text));
        place(made, id, QRect(x, y + 2, x == kDefectLayoutLeftLabel ? 57 : 48, 8));
    };
    const auto menu = [&](int32_t id, int32_t x, int32_t y) {
        place(new CNBDropdownDataMenu(&view), id, QRect(x, y, kDefectLayoutColumnWidth, 12));
    };
    const auto button = [&](int32_t id, const char* text, QRect rect) {
        auto* made = new CNBButton(&view);
        made->setText(QString::fromLatin1(text));
        place(made, id, rect);
        return made;
    };
    // Row 0 is at 22, row 3 at 67 and row 5 at 97, which is also the top of the tab control.
    // Showing row 5 therefore needs the tabs moved down first, as ShiftForMainWindowCustomFields()
    // does.
    const auto row = [](int32_t index) {
        return kDefectLayoutFirstRow + index * kDefectLayoutRowStep;
    };

    label(kIdDefectSummaryLabel, "%SUMM_L%:", kDefectLayoutLeftLabel, 5);
    place(new CNBSpellEdit(&view, true), kIdDefectSummary, QRect(66, 5, 290, 13));

    label(kIdDefectStatusLabel, "%STAT_L%:", kDefectLayoutLeftLabel, row(0));
    place(new CNBStatic(&view), kIdDefectStatus,
          QRect(kDefectLayoutLeftControl, row(0) + 2, kDefectLayoutColumnWidth, 8));
    label(kIdDefectDispositionLabel, "%DISP_L%:", kDefectLayoutRightLabel, row(0));
    menu(kIdDefectDisposition, kDefectLayoutRightControl, row(0));

    label(kIdDefectTypeLabel, "%TYPE_L%:", kDefectLayoutLeftLabel, row(1));
    menu(kIdDefectType, kDefectLayoutLeftControl, row(1));
    label(kIdDefectPriorityLabel, "%PRIO_L%:", kDefectLayoutRightLabel, row(1));
    menu(kIdDefectPriority, kDefectLayoutRightControl, row(1));

    label(kIdDefectProductLabel, "%PROD_L%:", kDefectLayoutLeftLabel, row(2));
    menu(kIdDefectProduct, kDefectLayoutLeftControl, row(2));
    label(kIdDefectComponentLabel, "%COMP_L%:", kDefectLayoutRightLabel, row(2));
    menu(kIdDefectComponent, kDefectLayoutRightControl, row(2));

    label(kIdDefectReferenceLabel, "%REFR_L%:", kDefectLayoutLeftLabel, row(3));
    place(new CNBSpellEdit(&view, true), kIdDefectReference,
          QRect(kDefectLayoutLeftControl, row(3), kDefectLayoutColumnWidth, 12));
    label(kIdDefectSeverityLabel, "%SEVR_L%:", kDefectLayoutRightLabel, row(3));
    menu(kIdDefectSeverity, kDefectLayoutRightControl, row(3));

    label(kIdDefectEnteredByLabel, "%ENTB_L%:", kDefectLayoutLeftLabel, row(4));
    menu(kIdDefectEnteredBy, kDefectLayoutLeftControl, row(4));
    label(kIdDefectDateEnteredLabel, "%ENTD_L%:", kDefectLayoutRightLabel, row(4));
    place(new CHVDateTimeCtrl(&view), kIdDefectDateEntered,
          QRect(kDefectLayoutRightControl, row(4), kDefectLayoutColumnWidth, 12));

    // The custom fields' row: hidden until the view builds them.
    for (const auto& [labelId, editId, x] :
         {std::tuple{kIdDefectCustomLabel1, kIdDefectCustomEdit1, kDefectLayoutLeftLabel},
          std::tuple{kIdDefectCustomLabel2, kIdDefectCustomEdit2, kDefectLayoutRightLabel}}) {
        // No text is set here, unlike the other labels, and ExpandLabels() has no entry for these
        // two ids.
        auto* custom = new CNBStatic(&view);
        place(custom, labelId, QRect(x, row(5) + 2, x == kDefectLayoutLeftLabel ? 57 : 48, 8));
        custom->hide();
        auto* edit = new CNBEdit(&view);
        place(edit, editId,
              QRect(x == kDefectLayoutLeftLabel ? kDefectLayoutLeftControl
                                                : kDefectLayoutRightControl,
                    row(5), kDefectLayoutColumnWidth, 12));
        edit->hide();
    }

    // Ends at 97 + 146 = 243, 6 units above the buttons. The right edge, 7 + 349 = 356, is shared
    // with the summary, the right column and the Close button, so a change to one width has to be
    // matched in the others.
    place(new CNBTabCtrl(&view), kIdItemTabs, QRect(7, 97, 349, 146));

    button(kIdItemPrevious, "", QRect(7, 249, 14, 14));
    button(kIdItemNext, "", QRect(23, 249, 14, 14));
    button(kIdItemLockedBy, "", QRect(39, 249, 14, 14));
    button(kIdItemSave, "Add", QRect(250, 249, 50, 14))->setDefault(true);
    button(kIdItemCancel, "Close", QRect(306, 249, 50, 14));
}

// Rights that bring pages.
constexpr int32_t kDefectRightWorkflowPage = 80;
constexpr int32_t kDefectRightNotifyPage = 79;
constexpr int32_t kDefectRightHistoryPage = 101;
constexpr int32_t kDefectRightSourceCodePage = 102;
constexpr int32_t kDefectRightLinksPage = 142;
// Holding any one of these keeps the inner attachments page; RemoveHiddenInnerPages() drops it
// only when none is held.
constexpr int32_t kDefectRightAnyAttachment[] = {94, 95, 96};
// The project label of the custom-fields page.
constexpr int32_t kDefectCustomFieldsLabel = 26028;
// A custom-fields page is this much smaller than the view (pixels).
constexpr int32_t kDefectCustomPageWidthLess = 40;
constexpr int32_t kDefectCustomPageHeightLess = 240;

// A function-local static is built on first use, so the creator can be set from other start-up
// code whatever the order of initialization. It is empty until set, and CreatePages() tests for
// that before calling it.
CDefectSourceCodePageCreator& DefectSourceCodePageCreator() {
    static CDefectSourceCodePageCreator creator;
    return creator;
}

// Gives null for a null parent, an unknown id, or a control of another class than T, so callers
// can bind to pages that may not exist and need to test only the result.
template <class T>
T* FindDefectControl(const QWidget* parent, int32_t id) {
    return parent != nullptr ? qobject_cast<T*>(NBFindControl(parent, id)) : nullptr;
}

// The main window's own controls are the view's direct children: the
// pages reuse some of their ids.
template <class T>
T* FindDefectMainControl(const QWidget* view, int32_t id) {
    // children() does not descend, which keeps a page's control with the same id from being taken
    // for the main window's. The first child with the id decides: if it is not a T the result is
    // null and the search goes no further.
    for (QObject* child : view->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && NBGetControlId(widget) == id) {
            return qobject_cast<T*>(widget);
        }
    }
    return nullptr;
}

// True only if each listed field is hidden: for {13, 64}, hiding 13 alone gives false and the page
// stays. Without a security list nothing counts as hidden. Do not pass an empty list, since all_of
// would then answer true and the page would be removed.
bool AllDefectFieldsHidden(const CFieldSecurityList* security, int16_t kind,
                           std::initializer_list<int32_t> fields) {
    if (security == nullptr) {
        return false;
    }
    return std::all_of(fields.begin(), fields.end(), [&](int32_t field) {
        return security->GetAccessLevel(field, kind) == kFieldAccessHidden;
    });
}

}  // namespace

// Replaces the creator for views initialized from now on. A view whose CreatePages() has already
// run keeps the pages it has.
void NBSetDefectSourceCodePageCreator(CDefectSourceCodePageCreator creator) {
    DefectSourceCodePageCreator() = std::move(creator);
}

void NBRegisterDefectViewTemplate() {
    NBRegisterTemplate(kDefectViewTemplate, {"%DFUS_L%", QSize(363, 269), BuildDefectViewTemplate});
}

// The order matters. CreatePages() needs the base's tab control, BindPageControls() searches the
// pages just created, and the anchors come last because they start from bound members and the
// places the custom fields leave behind. Until AttachControlAnchors() records a size,
// resizeEvent() does no layout of its own.
void CDefectView::InitializeView() {
    CItemDlgView::InitializeView();
    BindControls();
    CreatePages();
    BindPageControls();
    BindDetailControls();
    CreateMainWindowCustomFields();
    // The four buttons read the controls back before the base's work.
    const std::pair<int32_t, void (CDefectView::*)()> buttons[] = {
        {kIdItemCancel, &CDefectView::OnDefectCancelButton},
        {kIdItemSave, &CDefectView::OnDefectSaveButton},
        {kIdItemPrevious, &CDefectView::OnDefectPreviousRecord},
        {kIdItemNext, &CDefectView::OnDefectNextRecord}};
    for (const auto& [id, handler] : buttons) {
        if (auto* button = FindDefectMainControl<QAbstractButton>(this, id)) {
            // With a null slot this drops every clicked connection from the button to this view,
            // so a click runs the handler below once and nothing the base may have connected runs
            // beside it.
            disconnect(button, &QAbstractButton::clicked, this, nullptr);
            // The handler is copied into h because a structured binding cannot be captured by name
            // in C++17.
            connect(button, &QAbstractButton::clicked, this, [this, h = handler] { (this->*h)(); });
        }
    }
    if (auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl())) {
        // Both signals are cleared and reconnected for the same reason as the buttons: a page
        // change should reach the view through one route only.
        disconnect(tabs, &CNBTabCtrl::SelChanging, this, nullptr);
        disconnect(tabs, &CNBTabCtrl::SelChange, this, nullptr);
        connect(tabs, &CNBTabCtrl::SelChanging, this,
                [this](int32_t index) { OnDefectTabChanging(index); });
        connect(tabs, &CNBTabCtrl::SelChange, this,
                [this](int32_t index) { OnDefectTabChange(index); });
    }
    AttachControlAnchors();
}

// Call this before InitializeView(): CreatePages() asks the document's lookup whether there are
// custom fields, and without a document it leaves that page out.
void CDefectView::SetOpeningDocument(CHVDoc* document) {
    SetDocument(document);
}

// A control that is absent or of another class leaves its member null, so code using these members
// has to test them. The direct-child search is needed because the pages reuse ids.
void CDefectView::BindControls() {
    m_pSummary = FindDefectMainControl<CNBSpellEdit>(this, kIdDefectSummary);
    m_pStatus = FindDefectMainControl<CNBStatic>(this, kIdDefectStatus);
    m_pDisposition = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectDisposition);
    m_pType = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectType);
    m_pPriority = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectPriority);
    m_pProduct = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectProduct);
    m_pComponent = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectComponent);
    m_pReference = FindDefectMainControl<CNBSpellEdit>(this, kIdDefectReference);
    m_pSeverity = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectSeverity);
    m_pEnteredBy = FindDefectMainControl<CNBDropdownDataMenu>(this, kIdDefectEnteredBy);
    m_pDateEntered = FindDefectMainControl<CHVDateTimeCtrl>(this, kIdDefectDateEntered);
    m_pCustomLabel[0] = FindDefectMainControl<CNBStatic>(this, kIdDefectCustomLabel1);
    m_pCustomLabel[1] = FindDefectMainControl<CNBStatic>(this, kIdDefectCustomLabel2);
    m_pCustomEdit[0] = FindDefectMainControl<CNBEdit>(this, kIdDefectCustomEdit1);
    m_pCustomEdit[1] = FindDefectMainControl<CNBEdit>(this, kIdDefectCustomEdit2);
    if (m_pSummary != nullptr) {
        m_pSummary->SetLimitText(255);
    }
    if (m_pReference != nullptr) {
        m_pReference->SetLimitText(255);
    }
    // Taken in pixels before any resize has stretched the menu; AttachControlAnchors() subtracts
    // it to work out how far a column may grow.
    if (m_pType != nullptr) {
        m_nTypeMenuWidth = m_pType->width();
    }
}

// Runs after CreatePages(). A page the user did not get is null, and its members are left alone.
// On each page the controls are bound first and ConnectControls() is called afterwards, so
// handlers that go through the view's members find them set.
void CDefectView::BindPageControls() {
    if (m_pWorkflowPage != nullptr) {
        m_pEventTable = FindDefectControl<CDefectEventTable>(m_pWorkflowPage, kIdDefectEventTable);
        m_pNotesLabel = FindDefectControl<CNBStatic>(m_pWorkflowPage, kIdDefectNotesLabel);
        m_pNotes = FindDefectControl<QPlainTextEdit>(m_pWorkflowPage, kIdDefectNotes);
        m_pWorkflowPage->ConnectControls();
        ConnectWorkflowPage();
    }
    if (m_pWorkaroundPage != nullptr) {
        m_pWorkaroundLabel =
            FindDefectControl<CNBStatic>(m_pWorkaroundPage, kIdDefectWorkaroundLabel);
        m_pWorkaround = FindDefectControl<CNBSpellEdit>(m_pWorkaroundPage, kIdDefectWorkaround);
        m_pWorkaroundPage->ConnectControls();
    }
    if (m_pNotifyPage != nullptr) {
        m_pNotifyExplanation =
            FindDefectControl<CNBStatic>(m_pNotifyPage, kIdDefectNotifyExplanation);
        m_pNotifyList =
            FindDefectControl<CNBDropdownDataListBox>(m_pNotifyPage, kIdDefectNotifyList);
        m_pNotifyAdd = FindDefectControl<CNBButton>(m_pNotifyPage, kIdDefectNotifyAdd);
        m_pNotifyRemove = FindDefectControl<CNBButton>(m_pNotifyPage, kIdDefectNotifyRemove);
        m_pNotifyPage->ConnectControls();
    }
    if (m_pHistoryPage != nullptr) {
        const int32_t labels[] = {kIdDefectCreatedByLabel, kIdDefectCreationDateLabel,
                                  kIdDefectCreationMethodLabel, kIdDefectModifiedByLabel,
                                  kIdDefectModificationDateLabel};
        const int32_t values[] = {kIdDefectCreatedBy, kIdDefectCreationDate,
                                  kIdDefectCreationMethod, kIdDefectModifiedBy,
                                  kIdDefectModificationDate};
        // The two arrays run in parallel: entry i of labels names the field whose value is entry i
        // of values, so a field must be added or moved in both.
        for (int32_t i = 0; i < 5; ++i) {
            m_pHistoryLabels[i] = FindDefectControl<CNBStatic>(m_pHistoryPage, labels[i]);
            m_pHistoryValues[i] = FindDefectControl<CNBStatic>(m_pHistoryPage, values[i]);
        }
        m_pLogTable = FindDefectControl<CDefectLogTable>(m_pHistoryPage, kIdDefectLogTable);
        m_pHistoryPage->ConnectControls();
    }
}

// The order of the calls is the order of the tabs. Rights, the lookup and the registered creator
// decide which pages exist, so a page's index differs between users and the member pointers, null
// where there is no page, are what identify it.
void CDefectView::CreatePages() {
    auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl());
    // With no tab control every page member stays as it was, and the attachments index is marked
    // absent so that the tests for >= 0 fail.
    if (tabs == nullptr) {
        m_nInnerAttachments = kDefectNoInnerPage;
        return;
    }
    // The page learns its view before AddPage() receives it, so it can already reach the view
    // while it is being added. If AddPage() refuses the page, nothing has taken it over: it is
    // deleted here and the caller stores null.
    const auto add = [&](auto* page, int32_t templateId, const char* label) {
        using Page = std::remove_pointer_t<decltype(page)>;
        page->SetDefectView(this);
        if (CNBTabCtrl::AddPage(tabs, templateId, label, page) == nullptr) {
            delete page;
            return static_cast<Page*>(nullptr);
        }
        return page;
    };
    m_pDetailPage = add(new CDefectDetailWnd, kDefectDetailTemplate, "Detail");
    if (m_pDetailPage == nullptr) {
        m_nInnerAttachments = kDefectNoInnerPage;
    }
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    // The page appears only if at least one custom field is defined for defects. Its caption is
    // the project's own label, or "Custom Fields" if that label is null or empty.
    if (lookup != nullptr && lookup->CountCustomFieldsOfOwner(kItemKindDefect, 0) > 0) {
        const char* label = lookup->GetLabelText(kDefectCustomFieldsLabel);
        m_pCustomFieldsPage = add(new CCustomFieldTab, kDefectCustomFieldsTemplate,
                                  label != nullptr && *label != '\0' ? label : "Custom Fields");
        if (m_pCustomFieldsPage != nullptr) {
            // The page is sized from the view: a 700 by 500 view gives 660 by 260, and a view 200
            // high gives height 0, not a negative one. It has to happen before the loop below
            // records the page sizes.
            m_pCustomFieldsPage->resize(std::max(0, width() - kDefectCustomPageWidthLess),
                                        std::max(0, height() - kDefectCustomPageHeightLess));
        }
    }
    if (HasRight(kDefectRightWorkflowPage)) {
        m_pWorkflowPage = add(new CWorkFlowTab, kDefectWorkflowTemplate, "Workflow");
    }
    m_pWorkaroundPage = add(new CWorkaroundTab, kDefectWorkaroundTemplate, "Workaround");
    // Needs both the right and a registered creator, and the creator may still return null, in
    // which case there is no tab. The page is a plain QWidget without SetDefectView(), so it
    // cannot go through add().
    if (HasRight(kDefectRightSourceCodePage) && DefectSourceCodePageCreator()) {
        if (QWidget* page = DefectSourceCodePageCreator()(*this)) {
            CNBString label;
            if (!NBLoadStringResource(kStringSourceCodePage, label)) {
                label = "Source Code";
            }
            m_pSourceCodePage =
                CNBTabCtrl::AddPage(tabs, kDefectSourceCodeTemplate, label.GetText(), page);
        }
    }
    if (HasRight(kDefectRightNotifyPage)) {
        m_pNotifyPage = add(new CNotifyTab, kDefectNotifyTemplate, "Notify");
    }
    // The links right alone is not enough: 142 with 140 brings the page, 142 without any of 138 to
    // 141 does not.
    if (HasRight(kDefectRightLinksPage) &&
        (HasRight(138) || HasRight(139) || HasRight(140) || HasRight(141))) {
        m_pLinksPage = CreateLinksPage(*tabs);
    }
    if (HasRight(kDefectRightHistoryPage)) {
        m_pHistoryPage = add(new CHistoryTab, kDefectHistoryTemplate, "History");
    }
    // These are the sizes resizeEvent() adds the window's growth to. The loop must follow the last
    // AddPage(), since a page added later would have no entry and would not grow with the window.
    for (int32_t i = 0; i < tabs->GetItemCount(); ++i) {
        if (QWidget* page = tabs->GetPage(i)) {
            m_pageSizes.emplace_back(page, page->size());
        }
    }
    SelectTab(0);
}

// Identifies the current page by pointer, not by tab index, because the index depends on the user:
// index 1 is the custom-fields page for one and the workaround page for another who has neither
// custom fields nor the workflow right. No tab control, no selection or an unlisted page gives
// kDefectPageNone.
int32_t CDefectView::GetCurrentPageCode() const {
    const CCustomTabCtrl* tabs = GetTabCtrl();
    const QWidget* page = tabs != nullptr ? tabs->GetPage(tabs->GetCurSel()) : nullptr;
    if (page == nullptr) {
        return kDefectPageNone;
    }
    // Built on each call and not static, so it follows members that RemoveHiddenPages() has set to
    // null.
    const std::pair<const QWidget*, int32_t> codes[] = {
        // Each page as a plain widget.
        {m_pDetailPage, kDefectPageDetail},         {m_pCustomFieldsPage, kDefectPageCustomFields},
        {m_pWorkflowPage, kDefectPageWorkflow},     {m_pWorkaroundPage, kDefectPageWorkaround},
        {m_pSourceCodePage, kDefectPageSourceCode}, {m_pNotifyPage, kDefectPageNotify},
        {m_pHistoryPage, kDefectPageHistory},       {LinksPageWidget(), kDefectPageLinks}};
    for (const auto& [candidate, code] : codes) {
        if (candidate != nullptr && candidate == page) {
            return code;
        }
    }
    return kDefectPageNone;
}

// Applies field security to pages that already exist. The workflow, source code, notify and links
// pages have no branch here and stay whatever the security says; they depend on rights alone. The
// detail page itself also stays and loses only inner pages.
void CDefectView::RemoveHiddenPages() {
    CCustomTabCtrl* tabs = GetTabCtrl();
    CHVDoc* document = GetDocument();
    if (tabs == nullptr || document == nullptr) {
        return;
    }
    const CFieldSecurityList* security = document->GetFieldSecurity();
    const int16_t kind = m_nSettingKind;
    // From last to first: removing page 3 moves page 4 to index 3, but page 4 has already been
    // visited. Going upwards would skip it.
    for (int32_t i = tabs->GetItemCount() - 1; i >= 0; --i) {
        QWidget* page = tabs->GetPage(i);
        if (page == nullptr) {
            continue;
        }
        if (page == m_pDetailPage) {
            RemoveHiddenInnerPages();
        } else if (page == m_pCustomFieldsPage) {
            if (AreAllPageCustomFieldsHidden()) {
                // RemovePage() comes before the delete so that the tab control does not hold a
                // destroyed page. The member is then cleared, because GetCurrentPageCode() and
                // ExpandLabels() read such members later.
                tabs->RemovePage(i);
                delete m_pCustomFieldsPage;
                m_pCustomFieldsPage = nullptr;
            }
        } else if (page == m_pWorkaroundPage) {
            // The page shows a single field, so hiding that field is enough to remove it. Its
            // child controls die with it, hence the two further nulls.
            if (AllDefectFieldsHidden(security, kind, {55})) {
                tabs->RemovePage(i);
                delete m_pWorkaroundPage;
                m_pWorkaroundPage = nullptr;
                m_pWorkaround = nullptr;
                m_pWorkaroundLabel = nullptr;
            }
        } else if (page == m_pHistoryPage) {
            // All five fields must be hidden. One visible field keeps the whole page, including
            // the log table.
            if (AllDefectFieldsHidden(security, kind, {51, 50, 53, 37, 52})) {
                tabs->RemovePage(i);
                delete m_pHistoryPage;
                m_pHistoryPage = nullptr;
                m_pLogTable = nullptr;
                std::fill(std::begin(m_pHistoryLabels), std::end(m_pHistoryLabels), nullptr);
                std::fill(std::begin(m_pHistoryValues), std::end(m_pHistoryValues), nullptr);
            }
        }
    }
}

// Attachments are judged by rights, the other three inner pages by field security. Without a
// document the security list is null, so only the attachments page can go.
void CDefectView::RemoveHiddenInnerPages() {
    if (m_pDetailTabs == nullptr) {
        return;
    }
    const CFieldSecurityList* security =
        GetDocument() != nullptr ? GetDocument()->GetFieldSecurity() : nullptr;
    const int16_t kind = m_nSettingKind;
    // From the last inner page to the first, so the indexes still to visit
    // stay where they are.
    if (m_nInnerAttachments >= 0 &&
        std::none_of(std::begin(kDefectRightAnyAttachment), std::end(kDefectRightAnyAttachment),
                     [this](int32_t right) { return HasRight(right); })) {
        RemoveInnerPage(m_nInnerAttachments);
    }
    // The index is read afresh here, since RemoveInnerPage() may have changed it, and a page
    // already gone fails the test for >= 0.
    if (m_nInnerConfig >= 0 && AllDefectFieldsHidden(security, kind, {13, 64})) {
        RemoveInnerPage(m_nInnerConfig);
    }
    if (m_nInnerSteps >= 0 && AllDefectFieldsHidden(security, kind, {11, 58})) {
        RemoveInnerPage(m_nInnerSteps);
    }
    if (m_nInnerFoundBy >= 0 && AllDefectFieldsHidden(security, kind, {9, 8, 12, 54})) {
        RemoveInnerPage(m_nInnerFoundBy);
    }
}

// Deletes one inner page and repairs the view's record of the others. If DeletePage() returns 0
// nothing has been removed, so indexes and pointers are left untouched.
void CDefectView::RemoveInnerPage(int32_t index) {
    if (m_pDetailTabs == nullptr || index < 0 || m_pDetailTabs->DeletePage(index) == 0) {
        return;
    }
    // Example with found-by 0, steps 1, config 2 and attachments 3: deleting 2 marks config absent
    // and moves attachments to 2, while 0 and 1 stay. kDefectNoInnerPage has to be negative, or a
    // page already gone would be counted down as well.
    const auto follow = [index](int32_t& inner) {
        if (inner == index) {
            inner = kDefectNoInnerPage;
        } else if (inner > index) {
            --inner;
        }
    };
    // All four indexes are corrected before any pointers are cleared. The blocks below look only
    // at the absent mark, so for a page removed earlier they just write the same nulls again.
    follow(m_nInnerFoundBy);
    follow(m_nInnerSteps);
    follow(m_nInnerConfig);
    follow(m_nInnerAttachments);
    // The controls went with the page: nothing may reach them again.
    if (m_nInnerFoundBy == kDefectNoInnerPage) {
        m_pFoundBy = m_pVersionList = nullptr;
        m_pViewFoundBy = m_pFindCustomer = m_pConfigureVersion = nullptr;
        m_pDateFound = nullptr;
        m_pVersionCombo = nullptr;
        m_pDescription = nullptr;
    }
    if (m_nInnerSteps == kDefectNoInnerPage) {
        m_pReproduced = nullptr;
        m_pSteps = nullptr;
    }
    if (m_nInnerConfig == kDefectNoInnerPage) {
        m_pTestConfig = nullptr;
        m_pViewTestConfig = nullptr;
        m_pHardware = nullptr;
    }
    if (m_nInnerAttachments == kDefectNoInnerPage) {
        m_pAttachmentTable = nullptr;
        m_pAttach = m_pAttachmentRemove = m_pAttachmentView = nullptr;
        m_pAttachmentExtract = m_pAttachmentOpen = nullptr;
    }
}

// Asks whether the custom-fields page has anything left to show. Without a document or definitions
// the answer is false, which keeps the page. If the main window has taken all the custom fields,
// none is counted and the answer is true, so the empty page goes.
bool CDefectView::AreAllPageCustomFieldsHidden() const {
    CHVDoc* document = GetDocument();
    const CNBFieldDefinitionList* definitions = m_pCustomDefinitions.get();
    if (document == nullptr || definitions == nullptr) {
        return false;
    }
    const CFieldSecurityList* security = document->GetFieldSecurity();
    // The list is in display order; the first ones may be on the main window.
    int32_t shown = 0;
    int32_t skip = m_nMainCustomFields;
    // The list counts from 1 up to and including GetCount().
    for (ArrayIndexT i = 1; i <= definitions->GetCount(); ++i) {
        const CNBFieldDefinition* definition = definitions->GetDefinitionAt(i);
        if (definition == nullptr || !definition->IsCustomField()) {
            continue;
        }
        // Only custom fields use up the skip count, as the others were passed over above. With 2
        // on the main window and 5 in all, the first 2 are skipped and the other 3 decide.
        if (skip > 0) {
            --skip;
            continue;
        }
        // Without a security list a field counts as shown, in line with AllDefectFieldsHidden().
        if (security == nullptr || security->GetAccessLevel(definition->GetFieldKey(),
                                                            m_nSettingKind) != kFieldAccessHidden) {
            ++shown;
        }
    }
    return shown == 0;
}

// The outer page is checked first because the inner tabs still have a current page while another
// outer page is in front.
bool CDefectView::IsInnerAttachmentsCurrent() const {
    return GetCurrentPageCode() == kDefectPageDetail && m_pDetailTabs != nullptr &&
           m_nInnerAttachments >= 0 && m_pDetailTabs->GetCurrentPage() == m_nInnerAttachments;
}

// Expands from the macro texts written here, not from what the labels show now, so it can run
// again after the project's names change. The texts repeat those in BuildDefectViewTemplate() and
// must be kept equal to them.
void CDefectView::ExpandLabels() {
    const auto expand = [this](QLabel* label, const char* text) {
        if (label == nullptr) {
            return;
        }
        CNBString expanded(text);
        ExpandLabelMacros(expanded);
        label->setText(NBToQString(expanded));
    };
    static const std::pair<int32_t, const char*> mainLabels[] = {
        {kIdDefectSummaryLabel, "%SUMM_L%:"},     {kIdDefectStatusLabel, "%STAT_L%:"},
        {kIdDefectDispositionLabel, "%DISP_L%:"}, {kIdDefectTypeLabel, "%TYPE_L%:"},
        {kIdDefectPriorityLabel, "%PRIO_L%:"},    {kIdDefectProductLabel, "%PROD_L%:"},
        {kIdDefectComponentLabel, "%COMP_L%:"},   {kIdDefectReferenceLabel, "%REFR_L%:"},
        {kIdDefectSeverityLabel, "%SEVR_L%:"},    {kIdDefectEnteredByLabel, "%ENTB_L%:"},
        {kIdDefectDateEnteredLabel, "%ENTD_L%:"}};
    for (const auto& [id, text] : mainLabels) {
        // Main labels are searched among the direct children and detail labels within their page,
        // so an id used in both places reaches the right label.
        expand(FindDefectMainControl<QLabel>(this, id), text);
    }
    // Null for a user without the notify page; expand() then does nothing.
    expand(m_pNotifyExplanation,
           "Users and customers in the following list will be notified whenever this "
           "%DFLS_L% changes:");
    if (m_pDetailPage != nullptr) {
        static const std::pair<int32_t, const char*> detailLabels[] = {
            {kIdDefectFoundByLabel, "%FNDB_L%:"},    {kIdDefectDateFoundLabel, "%DATE_L%:"},
            {kIdDefectVersionLabel, "%VERS_L%:"},    {kIdDefectDescriptionLabel, "%DESC_L%:"},
            {kIdDefectReproducedLabel, "%REPR_L%:"}, {kIdDefectStepsLabel, "%STEP_L%:"},
            {kIdDefectTestConfigLabel, "%TCFG_L%:"}, {kIdDefectHardwareLabel, "%HWSW_L%:"}};
        for (const auto& [id, text] : detailLabels) {
            expand(FindDefectControl<QLabel>(m_pDetailPage, id), text);
        }
    }
}

// ---------------------------------------------------------------- anchors

void CDefectView::AnchorControl(QWidget* control, int32_t kind) {
    // Lets callers pass controls that were never created or bound, such as a missing custom-field
    // editor.
    if (control == nullptr) {
        return;
    }
    auto anchor = std::make_unique<CNBLocation>();
    if (kind == kDefectAnchorRightLabel || kind == kDefectAnchorRightControl ||
        kind == kDefectAnchorMenu) {
        // The right column and the menus get a growth limit; the summary and the plain left
        // controls do not. The limit can come out negative with a narrow font and a wide menu, so
        // it is floored at 0.
        anchor->AttachControlLimited(control, std::max(0, m_nColumnLimit));
    } else {
        anchor->AttachControl(control);
    }
    // The list owns the anchor, which lives until m_anchors is next cleared.
    m_anchors.push_back({std::move(anchor), kind});
}

// Ties each control to the place it has now and records the window size that goes with it. Both
// must be taken at the same moment, because resizeEvent() applies differences from that size to
// those places. Clearing first lets it run again without anchoring a control twice.
void CDefectView::AttachControlAnchors() {
    m_anchors.clear();
    const QFontMetrics metrics(font());
    // What 32 of the font's widest characters need beyond the menu's own width: at 20 pixels each
    // and a menu of 150, the limit is 640 - 150 = 490.
    m_nColumnLimit = 32 * metrics.maxWidth() - m_nTypeMenuWidth;
    AnchorControl(m_pSummary, kDefectAnchorStretch);
    for (QWidget* left : std::initializer_list<QWidget*>{m_pStatus, m_pReference}) {
        AnchorControl(left, kDefectAnchorLeftColumn);
    }
    for (QWidget* menu : std::initializer_list<QWidget*>{m_pType, m_pProduct, m_pEnteredBy}) {
        AnchorControl(menu, kDefectAnchorMenu);
    }
    for (const int32_t id :
         {kIdDefectDispositionLabel, kIdDefectPriorityLabel, kIdDefectComponentLabel,
          kIdDefectSeverityLabel, kIdDefectDateEnteredLabel, kIdDefectCustomLabel2}) {
        // These labels have to move with their column, and most have no member, so they are found
        // by id. Left-hand labels need no anchor because they stay where they are.
        AnchorControl(FindDefectMainControl<QWidget>(this, id), kDefectAnchorRightLabel);
    }
    for (QWidget* right : std::initializer_list<QWidget*>{m_pDisposition, m_pPriority, m_pComponent,
                                                          m_pSeverity, m_pDateEntered}) {
        AnchorControl(right, kDefectAnchorRightControl);
    }
    // The main window's custom-field editors move with their column.
    AnchorControl(GetMainCustomEditor(0), kDefectAnchorMenu);
    AnchorControl(GetMainCustomEditor(1), kDefectAnchorRightControl);
    // A width other than 0 also switches on the layout code in resizeEvent().
    m_nLaidOutWidth = width();
    m_nLaidOutHeight = height();
}

// rowHeight is in pixels. The tab control's top moves down and its bottom stays: y 200 and height
// 300 with a row of 30 become y 230 and height 270, still ending at 500.
void CDefectView::ShiftForMainWindowCustomFields(int32_t rowHeight) {
    // The pages give up the row: the window keeps its size, so the frame,
    // which is sized from the view before this runs, still holds the
    // buttons along the bottom.
    if (QWidget* tabs = FindDefectMainControl<QWidget>(this, kIdItemTabs)) {
        tabs->setGeometry(tabs->x(), tabs->y() + rowHeight, tabs->width(),
                          std::max(0, tabs->height() - rowHeight));
    }
    // The sizes are taken by reference so that the reduced height is stored. Otherwise the next
    // resize would start from the old height and the pages would be a row too tall for the tab
    // control.
    for (auto& [page, size] : m_pageSizes) {
        size.setHeight(std::max(0, size.height() - rowHeight));
        if (page != nullptr) {
            page->setFixedSize(size);
        }
    }
    // The base's anchors start from the shifted places.
    RecordInitialLayout();
}

void CDefectView::resizeEvent(QResizeEvent* event) {
    CItemDlgView::resizeEvent(event);
    if (m_nLaidOutWidth == 0) {
        return;
    }
    // Growth is measured from the recorded layout, not from the previous event, so repeated
    // resizing adds up no error. Below the recorded size it is 0, and controls keep their original
    // places instead of shrinking.
    const int32_t dw = std::max(0, event->size().width() - m_nLaidOutWidth);
    const int32_t dh = std::max(0, event->size().height() - m_nLaidOutHeight);
    // Each column gets half of the extra width, rounded down. At dw = 101 the left controls widen
    // by 50 and the right ones move by 50 and widen by 50, so their right edge gains 100 while the
    // summary's gains 101.
    const int32_t half = dw / 2;
    for (const CDefectAnchor& anchor : m_anchors) {
        CNBLocation& at = *anchor.location;
        switch (anchor.kind) {
            case kDefectAnchorStretch:
                at.ResizeBy(dw, 0, true, false);
                break;
            case kDefectAnchorLeftColumn:
            case kDefectAnchorMenu:
                at.ResizeBy(half, 0, true, false);
                break;
            case kDefectAnchorRightLabel:
                // A label moves without widening, which keeps its distance to the control beside
                // it, since that moves by the same half.
                at.MoveBy(half, 0, true, false);
                break;
            case kDefectAnchorRightControl:
                at.MoveAndResizeBy(half, 0, true, false, half, 0, true, false);
                break;
            default:
                break;
        }
    }
    // The pages grow with the tab control; the tab control keeps a page at
    // its size, so the size is fixed on the page itself.
    for (const auto& [page, size] : m_pageSizes) {
        if (page != nullptr) {
            // Worked from the stored size each time: 600 by 300 with dw = 100 and dh = 50 gives
            // 700 by 350. Only the pages use dh here; the anchors above change nothing vertically.
            page->setFixedSize(size.width() + dw, size.height() + dh);
        }
    }
    // Comes after the anchors because the status control has its new width only then.
    ShowStatusText();
}

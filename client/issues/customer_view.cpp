// A person's window view, customer or user: binding, rules, validation,
// saving, the Display Settings page's work, Capture Config and the History
// page.

#include "client/issues/customer_view.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>

#include "client/issues/defect_pages.h"
#include "client/issues/defect_view.h"
#include "client/reports/item_record_print.h"
#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/base/local_options.h"
#include "client/shell/bases/window.h"
#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/window_factory.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/dropdowns/id_text_model.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box.h"
#include "client/windows/items/computer_info.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/lists/print_list_dialog.h"
#include "client/windows/lists/record_list_model.h"
#include "common/adv_dynamic_array.h"
#include "model/fields/column_attribute.h"
#include "model/fields/field_security.h"
#include "model/items/change_notification.h"
#include "model/items/security.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/reports/data/detail_report_data.h"
#include "model/reports/report.h"
#include "model/users/display_settings.h"
#include "model/users/user.h"
#include "model/users/user_group.h"

namespace {

// Limits in Windows-1252 bytes.
constexpr int32_t kLimitName = 32;
// Applies to the e-mail address and the company.
constexpr int32_t kLimitMedium = 63;
// Applies to the address box, which takes its limit through SetLimitText, like the notes.
constexpr int32_t kLimitLong = 255;
constexpr int32_t kLimitNotes = 4000;
// The former login names are only shown in their box. CollectRecord changes them in the record
// itself and does not read this text back.
constexpr int32_t kLimitOldNames = 65535;

// Lookup-refresh flags the view reacts to.
constexpr int32_t kLookupGroups = 0x2;
// Tested as bits in OnLookupsChanged, so one notice can carry both this flag and the groups flag.
constexpr int32_t kLookupMailReason = 0x40000;
constexpr int32_t kItemKindOptions = NBKindCode("dbop");

// The order is part of the record format: the type stored is the index here plus 1. FillDropdowns
// adds the entries as 1 to 3, and CollectRecord turns the chosen position back into a type the
// same way.
const char* const kEmailTypes[] = {"SMTP", "MAPI", "Other"};
// Phone types run from 1 to this count and are added in that order, so that position plus 1 gives
// the type in CollectRecord.
constexpr int32_t kPhoneTypeCount = 5;

// Finds a child control by its id. The result is null when the parent is missing, when no child
// has the id, or when the first child with that id is of another type; the search does not go on
// after a match. Pages can be absent, depending on rights and on the kind of person, so callers
// have to expect null.
template <class T>
T* FindOn(const QWidget* parent, int32_t id) {
    // Direct children only: the pages reuse ids of the main area.
    if (parent == nullptr) {
        return nullptr;
    }
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && NBGetControlId(widget) == id) {
            return qobject_cast<T*>(widget);
        }
    }
    return nullptr;
}

// Accepts null, so that the fill code need not know which pages were created.
void SetText(QLineEdit* edit, const CNBString& text) {
    if (edit != nullptr) {
        edit->setText(NBToQString(text));
    }
}

// A missing control reads as empty text, the same as an empty one. A caller that must tell the two
// apart tests the pointer itself.
CNBString TextOf(const QLineEdit* edit) {
    return edit != nullptr ? NBFromQString(edit->text()) : CNBString();
}

void Enable(QWidget* control, bool on) {
    if (control != nullptr) {
        control->setEnabled(on);
    }
}

void SetReadOnly(CNBSpellEdit* edit, bool on) {
    if (edit != nullptr) {
        edit->setReadOnly(on);
    }
}

// The list boxes select one row at most.
int SelectedRow(const CNBDropdownDataListBox* list) {
    // -1 stands for no list, no selection model or nothing selected. The row counts from 0, while
    // the column lists in the record count from 1, so callers add 1 before they use it there.
    if (list == nullptr || list->selectionModel() == nullptr) {
        return -1;
    }
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Ignores a row outside the list, so a caller may pass a computed row such as count - 1 for a list
// that turns out to be empty.
void SelectRow(CNBDropdownDataListBox* list, int row) {
    if (list == nullptr || row < 0 || row >= list->GetCount()) {
        return;
    }
    const QModelIndex index = list->model()->index(row, 0);
    // Moves the current row and the selection together. SelectedRow reads the selection, so moving
    // the current row alone would not be noticed there.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void EmptyList(CNBDropdownDataListBox* list) {
    if (list != nullptr && list->GetItemModel() != nullptr) {
        list->GetItemModel()->Clear();
    }
}

void ShowControl(QWidget* control, bool on) {
    if (control != nullptr) {
        control->setVisible(on);
    }
}

}  // namespace

// Gives the count and its share of the total, rounded down: 3 of 7 gives 300 / 7 = 42 and the text
// "3 (42%)". A total of 0 shows 0% instead of dividing by it. The product is taken in 64 bits,
// because a count above about 21 million times 100 no longer fits in 32.
CNBString NBCustomerReportedText(int32_t reported, int32_t total) {
    const int64_t percent = total > 0 ? static_cast<int64_t>(reported) * 100 / total : 0;
    // Large enough for any input: at most 11 characters for the count, 13 for the percentage, 4
    // for the signs and spaces around them and the closing null, 29 in all.
    char text[48];
    std::snprintf(text, sizeof text, "%ld (%ld%%)", static_cast<long>(reported),
                  static_cast<long>(percent));
    return CNBString(text);
}

// One view serves customers and users. What differs between them, such as the templates, titles,
// help topics, statistics rows and the History page, is read from the kind table and not from a
// derived class.
CPersonView::CPersonView(const SPersonViewKind& kind) : m_kind(kind) {
    SetRecordKind(kind.kind);
}

// The rule event selector was given the document and the customer's notify rules. Deleting it here
// ends it before the base class takes down the rest of the view. Deleting null does nothing, so a
// view that never made one needs no test.
CPersonView::~CPersonView() {
    delete m_pRuleEventSelector.data();
}

// Null when there is no record yet or the record is not a CUser. Users and customers are both
// CUser, so the kind table and not this type tells them apart.
CUser* CPersonView::GetCustomer() const {
    return dynamic_cast<CUser*>(GetRecord());
}

CDBDoc* CPersonView::GetDBDoc() const {
    return dynamic_cast<CDBDoc*>(GetDocument());
}

// A missing document or missing security counts as having no right, so a view without a document
// hides and locks rather than opens up.
bool CPersonView::HasRight(int32_t right) const {
    CDBDoc* document = GetDBDoc();
    return document != nullptr && document->GetSecurity() != nullptr &&
           document->GetSecurity()->IsCommandEnabled(right) != 0;
}

bool CPersonView::HasGlobalUserRight() const {
    CDBDoc* document = GetDBDoc();
    return document != nullptr && document->GetSecurity() != nullptr &&
           document->GetSecurity()->HasAnyGlobalUserRight();
}

QWidget* CPersonView::GetFirstFocusControl() {
    return m_pFirstName;
}

// ---------------------------------------------------------------- building

void CPersonView::InitializeView() {
    // The order matters. The base class comes first, because CreatePages needs the tab control;
    // the pages have to exist before BindControls looks for their controls; and the limits and
    // connections work on the pointers found there. The first tab is chosen last, when its page is
    // complete.
    CItemDlgView::InitializeView();
    CreatePages();
    BindControls();
    SetTextLimits();
    ConnectControls();
    SelectTab(0);
}

void CPersonView::CreatePages() {
    auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl());
    if (tabs == nullptr) {
        return;
    }
    // Adds a page made here, or deletes it if the tab control refuses it. The member then becomes
    // null, and each control looked up on that page becomes null with it.
    const auto add = [&](QWidget* page, int32_t templateId, const char* label) -> QWidget* {
        if (CNBTabCtrl::AddPage(tabs, templateId, label, page) == nullptr) {
            delete page;
            return nullptr;
        }
        return page;
    };
    m_pInfoPage = add(new CCustomerInfoTab, kCustomerInfoTemplate, "Info");
    // The page holds the rule editors' event selector: without its creator
    // there is nothing to show.
    if (HasRight(kCustomerRightNotifyPage) && NBGetDialogEntries().m_ruleEventSelector) {
        m_pNotifyPage = add(new CCustomerNotifyTab, kCustomerNotifyTemplate, "Notify");
    }
    m_pAddressPage =
        add(new CCustomerPage(m_kind.addressTemplate), m_kind.addressTemplate, "Address");
    m_pNotesPage = add(new CCustomerNotesTab, kCustomerNotesTemplate, "Notes");
    m_pCpuPage = add(new CCustomerCPUTab, kCustomerCpuTemplate, "CPU");
    m_pPeripheralPage = add(new CCustomerPeripheralTab, kCustomerPeripheralTemplate, "Peripherals");
    // The display page is a member of the view and not made with new, so it must not go through
    // the helper above, which deletes a page that cannot be added. It gets its owner view before
    // it joins the tabs.
    m_displayPage.SetOwnerView(this);
    CNBTabCtrl::AddPage(tabs, kDisplaySettingsTemplate, "Display Settings", &m_displayPage);
    // This page has no class of its own: the tab control builds it from the template and returns
    // it.
    m_pStatisticsPage = CNBTabCtrl::AddPage(tabs, m_kind.statisticsTemplate, "Statistics");
    // The kind decides whether the page exists. Without it m_pHistory stays null, and the code for
    // the history tests for that.
    if (m_kind.history) {
        m_pHistoryPage = add(new CCustomerHistoryTab, kCustomerHistoryTemplate, "History");
    }
}

// Looks up each control once and keeps the pointer. A page that was not created gives null for
// each of its controls, so everything that uses these members has to allow for null. Must run
// after CreatePages and before anything fills or connects the controls.
void CPersonView::BindControls() {
    m_pFirstName = FindOn<QLineEdit>(this, kIdCustomerFirstName);
    m_pLastName = FindOn<QLineEdit>(this, kIdCustomerLastName);
    m_pUsername = FindOn<QLineEdit>(this, kIdCustomerUsername);
    m_pLocal = FindOn<QRadioButton>(this, kIdCustomerLocal);
    m_pGlobal = FindOn<QRadioButton>(this, kIdCustomerGlobal);

    QWidget* info = m_pInfoPage;
    m_pGroup = FindOn<CNBDropdownDataMenu>(info, kIdCustomerGroup);
    // The index is the number of the phone entry in the record: DisplayRecord and CollectRecord
    // use 0 and 1 for both the control arrays and the customer's entries.
    m_pPhoneType[0] = FindOn<CNBDropdownDataMenu>(info, kIdCustomerPhoneType1);
    m_pPhoneType[1] = FindOn<CNBDropdownDataMenu>(info, kIdCustomerPhoneType2);
    m_pPhone[0] = FindOn<QLineEdit>(info, kIdCustomerPhone1);
    m_pPhone[1] = FindOn<QLineEdit>(info, kIdCustomerPhone2);
    m_pEmailType = FindOn<CNBDropdownDataMenu>(info, kIdCustomerEmailType);
    m_pEmail = FindOn<QLineEdit>(info, kIdCustomerEmail);
    m_pPassword = FindOn<QLineEdit>(info, kIdCustomerPassword);
    m_pConfirm = FindOn<QLineEdit>(info, kIdCustomerConfirmPassword);

    m_pCompany = FindOn<QLineEdit>(m_pAddressPage, kIdCustomerCompany);
    m_pBetaSite = FindOn<QCheckBox>(m_pAddressPage, kIdCustomerBetaSite);
    m_pAddress = FindOn<CNBSpellEdit>(m_pAddressPage, kIdCustomerAddress);
    m_pNotes = FindOn<CNBSpellEdit>(m_pNotesPage, kIdCustomerNotes);
    m_pOldNames = FindOn<CNBEdit>(m_pNotesPage, kIdCustomerOldNames);

    m_config.Bind(m_pCpuPage, m_pPeripheralPage);

    // Gets one entry for each row of the kind's table, also when the label is not found. A null
    // entry keeps the positions in step, because ShowStatistics pairs the two lists by index.
    m_statistics.clear();
    for (const SPersonStatRow& row : m_kind.statistics) {
        m_statistics.push_back(FindOn<QLabel>(m_pStatisticsPage, row.valueId));
    }
    m_pHistory = FindOn<CCustomerHistoryTable>(m_pHistoryPage, kIdCustomerHistory);
    m_pMailReason = FindOn<QLabel>(m_pNotifyPage, kIdCustomerMailReason);

    m_pListWindow = FindOn<CNBDropdownDataMenu>(&m_displayPage, kIdDisplayListWindow);
    m_pFilter = FindOn<CNBDropdownDataMenu>(&m_displayPage, kIdDisplayFilter);
    m_pAvailable = FindOn<CNBDropdownDataListBox>(&m_displayPage, kIdDisplayAvailable);
    m_pColumns = FindOn<CNBDropdownDataListBox>(&m_displayPage, kIdDisplayColumns);
}

// Caps what can be typed, by field. The limits count bytes in the code page and not characters on
// screen, so the controls go through NBLimitTextBytes or SetLimitText instead of Qt's own
// maxLength.
void CPersonView::SetTextLimits() {
    for (QLineEdit* edit : {m_pFirstName, m_pLastName, m_pUsername, m_pPhone[0], m_pPhone[1],
                            m_pPassword, m_pConfirm}) {
        if (edit != nullptr) {
            NBLimitTextBytes(edit, kLimitName);
        }
    }
    for (QLineEdit* edit : {m_pEmail, m_pCompany}) {
        if (edit != nullptr) {
            NBLimitTextBytes(edit, kLimitMedium);
        }
    }
    if (m_pOldNames != nullptr) {
        NBLimitTextBytes(m_pOldNames, kLimitOldNames);
    }
    if (m_pAddress != nullptr) {
        m_pAddress->SetLimitText(kLimitLong);
    }
    if (m_pNotes != nullptr) {
        m_pNotes->SetLimitText(kLimitNotes);
    }
}

void CPersonView::ConnectControls() {
    // Qt sends clicked for a user's click but not for setChecked. DisplayRecord, which sets the
    // radio buttons from code, therefore calls OnLocal or OnGlobal itself.
    if (m_pLocal != nullptr) {
        connect(m_pLocal, &QRadioButton::clicked, this, [this] { OnLocal(); });
    }
    if (m_pGlobal != nullptr) {
        connect(m_pGlobal, &QRadioButton::clicked, this, [this] { OnGlobal(); });
    }
    // activated and textEdited, unlike the change signals, come only from the user's own input.
    // While code fills the controls, the mail reason is not worked out again from a half-filled
    // window.
    if (m_pEmailType != nullptr) {
        connect(m_pEmailType, &QComboBox::activated, this, [this] { RefreshMailReason(); });
    }
    if (m_pEmail != nullptr) {
        connect(m_pEmail, &QLineEdit::textEdited, this, [this] { RefreshMailReason(); });
    }
    // Goes through OnPageNotify without a result pointer, the one form in which that method takes
    // the capture code.
    if (QAbstractButton* capture = m_config.GetCaptureButton()) {
        connect(capture, &QAbstractButton::clicked, this,
                [this] { OnPageNotify(kCustomerNotifyCaptureConfig, nullptr); });
    }
    if (m_pHistory != nullptr) {
        connect(m_pHistory, &CCustomerHistoryTable::IssueOpened, this,
                [this](int32_t id) { OpenHistoryIssue(id); });
    }
    if (auto* tabs = qobject_cast<CNBTabCtrl*>(GetTabCtrl())) {
        // Both pages depend on the group picked on the Info page, which may have changed since
        // they were last shown. Display Settings refills if the group differs, keeping the chosen
        // list window; Notify gets a new selector for the group now picked.
        connect(tabs, &CNBTabCtrl::SelChange, this, [this, tabs](int32_t index) {
            QWidget* page = tabs->GetPage(index);
            if (page == &m_displayPage) {
                FillDisplaySettings(false, true);
                UpdateDisplaySettingsState();
            } else if (page != nullptr && page == m_pNotifyPage) {
                CreateRuleEventSelector();
            }
        });
    }
}

// Records the layout that later resizes are measured from, so it has to run when the view and
// pages have their template sizes. Start notes the page before its controls are attached. Until
// this method has set m_nLaidOutWidth, resizeEvent leaves the pages alone.
void CPersonView::AttachControlAnchors() {
    // Skips a page that is absent or not a CCustomerPage, since only that class has anchors.
    const auto attach = [](QWidget* page, QWidget* control, const CNBLocationRule& rule) {
        if (auto* customerPage = qobject_cast<CCustomerPage*>(page)) {
            customerPage->Anchors().Attach(control, rule);
        }
    };
    for (QWidget* page : std::initializer_list<QWidget*>{m_pNotesPage, m_pPeripheralPage,
                                                         m_pHistoryPage, m_pNotifyPage}) {
        if (auto* customerPage = qobject_cast<CCustomerPage*>(page)) {
            customerPage->Anchors().Start(customerPage);
        }
    }
    attach(m_pNotesPage, m_pNotes, kDefectStretch);
    // The label and the box below the notes move down as the notes grow; without this the
    // stretched notes box would cover them.
    attach(m_pNotesPage, FindOn<QWidget>(m_pNotesPage, kIdCustomerOldNamesLabel), kDefectMoveY);
    attach(m_pNotesPage, m_pOldNames, kDefectMoveYStretchX);
    attach(m_pPeripheralPage, m_config.GetOtherHardware(), kDefectStretch);
    attach(m_pHistoryPage, m_pHistory, kDefectStretch);
    attach(m_pNotifyPage, FindOn<QWidget>(m_pNotifyPage, kIdCustomerNotifyPlaceholder),
           kDefectStretch);
    attach(m_pNotifyPage, m_pMailReason, kDefectMoveYStretchX);
    // Emptied first, so that a second call would replace the recorded sizes instead of adding each
    // page twice.
    m_pageSizes.clear();
    for (QWidget* page : std::initializer_list<QWidget*>{m_pNotesPage, m_pPeripheralPage,
                                                         m_pHistoryPage, m_pNotifyPage}) {
        if (page != nullptr) {
            m_pageSizes.emplace_back(page, page->size());
        }
    }
    m_nLaidOutWidth = width();
    m_nLaidOutHeight = height();
}

void CPersonView::resizeEvent(QResizeEvent* event) {
    CItemDlgView::resizeEvent(event);
    // Zero means that the anchors are not attached yet, so there is no size to compare with.
    if (m_nLaidOutWidth == 0) {
        return;
    }
    // Pages grow with the view but do not shrink below their laid out size. Laid out 400 wide, a
    // view of 460 gives dw = 60, and one of 380 gives 0.
    const int32_t dw = std::max(0, width() - m_nLaidOutWidth);
    const int32_t dh = std::max(0, height() - m_nLaidOutHeight);
    // The tab control keeps a page at its size, so the size is fixed on the
    // page itself.
    for (const auto& [page, size] : m_pageSizes) {
        if (page != nullptr) {
            // Computed from the recorded size and not the current one, so repeated resizes do not
            // add up. The new size reaches CCustomerPage::resizeEvent, which then moves the
            // controls on the page.
            page->setFixedSize(size.width() + dw, size.height() + dh);
        }
    }
}

CCustomerPage::CCustomerPage(int32_t templateId, QWidget* parent)
    : CCustomTabCtrlPage(templateId, parent), m_pAnchors(std::make_unique<CDefectPageAnchors>()) {}

// Defined here, where CDefectPageAnchors is a complete type, as the unique_ptr needs to delete it.
CCustomerPage::~CCustomerPage() = default;

void CCustomerPage::resizeEvent(QResizeEvent* event) {
    CCustomTabCtrlPage::resizeEvent(event);
    // Comes after the base class has handled the event, so the anchors have the last word on where
    // the attached controls stand.
    m_pAnchors->Apply(this);
}

// Replaces the field markers in label texts, such as %DFUP_L%, with the names that the document
// uses. It starts from the constant texts and not from what the labels show, so a second call
// still finds the markers.
void CPersonView::ExpandLabels() {
    const auto expand = [this](QWidget* page, int32_t id, const char* text) {
        if (auto* label = FindOn<QLabel>(page, id)) {
            CNBString expanded(text);
            ExpandDocFieldLabels(GetDocument(), expanded);
            label->setText(NBToQString(expanded));
        }
    };
    expand(m_pPeripheralPage, kIdCustomerOtherHardwareLabel, kComputerOtherHardwareLabel);
    for (const SPersonStatRow& row : m_kind.statistics) {
        // A row with label id 0 has a fixed label, such as "Last logged in:", and is not expanded.
        if (row.labelId != 0) {
            expand(m_pStatisticsPage, row.labelId, row.label);
        }
    }
    expand(m_pStatisticsPage, m_kind.percentNoteId, kPersonPercentNote);
}

// ---------------------------------------------------------------- opening

void CPersonView::Setup(CHVDoc* document, int16_t mode, const LList* navigation, uint32_t position,
                        bool ownsNavigation, const CItemToZaziz* record) {
    // The document and mode come first because everything below depends on them: rights are read
    // from the document, and the mode decides which record is made and which help topic applies.
    // The base class is called only near the end, when dropdowns, labels and rights are in place.
    if (document != nullptr) {
        SetDocument(document);
    }
    SetMode(mode);
    // Both add modes start from a new record here. They part only after saving: SaveRecord
    // prepares another new record in kItemModeAdd but not in kItemModeAddOnce.
    const bool adding = mode == kItemModeAdd || mode == kItemModeAddOnce;
    if (adding) {
        CreateNewRecord();
    } else if (record != nullptr) {
        // The view edits a clone, so the caller's record stays as it was until the changes are
        // saved.
        SetRecord(record->Clone());
    }
    m_strLoadedLogin = GetCustomer() != nullptr ? GetCustomer()->GetLoginName() : CNBString();
    m_strHelpTopic =
        adding ? m_kind.helpAdd : (mode == kItemModeEdit ? m_kind.helpEdit : m_kind.helpView);
    if (GetHost() != nullptr && GetHost()->GetHostFrame() != nullptr) {
        GetHost()->GetHostFrame()->SetHelpTopic(m_strHelpTopic.GetText());
    }
    if (m_pHistory != nullptr) {
        CNBString headers[CCustomerHistoryModel::kColumns] = {
            CNBString("ID"), CNBString("%DATE_L%"), CNBString("%SUMM_L%"), CNBString("%REFR_L%"),
            CNBString("%STAT_L%")};
        // Starts at 1 because the first heading, "ID", holds no marker to expand.
        for (int c = 1; c < CCustomerHistoryModel::kColumns; ++c) {
            ExpandDocFieldLabels(GetDocument(), headers[c]);
        }
        m_pHistory->SetUpColumns(headers);
    }
    ExpandLabels();
    FillDropdowns();
    // Without the right to see logins the fields are both hidden and disabled. Disabling matters
    // as well: ValidateRecord asks for the password confirmation only while both boxes are
    // enabled, and nobody could type into a hidden one.
    if (!HasRight(kCustomerRightViewLogin)) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_pUsername, m_pPassword, m_pConfirm, m_pOldNames}) {
            ShowControl(control, false);
            Enable(control, false);
        }
        Enable(m_pGroup, false);
        ShowControl(FindOn<QWidget>(this, kIdCustomerUsernameLabel), false);
        for (const int32_t id :
             {kIdCustomerPasswordLabel, kIdCustomerConfirmLabel, kIdCustomerPasswordBox}) {
            ShowControl(FindOn<QWidget>(m_pInfoPage, id), false);
        }
        ShowControl(FindOn<QWidget>(m_pNotesPage, kIdCustomerOldNamesLabel), false);
    }
    // This right covers only the group. UpdateControlStates enables the dropdown again only when
    // both this right and the login right are held, so what is disabled here stays so.
    if (!HasRight(kCustomerRightEditGroup)) {
        ShowControl(m_pGroup, false);
        Enable(m_pGroup, false);
        ShowControl(FindOn<QWidget>(m_pInfoPage, kIdCustomerGroupLabel), false);
    }
    // Clears the controls before the base class takes over the setup. The record argument there is
    // null, since the new or cloned record was already set above.
    ResetControls();
    CItemDlgView::Setup(document, mode, navigation, position, ownsNavigation, nullptr);
    // Comes last because GetMailReason collects the controls' current contents and not just the
    // stored record.
    RefreshMailReason();
}

void CPersonView::GetModeText(int16_t mode, CNBString& text) const {
    CItemDlgView::GetModeText(mode, text);
    text.Append(m_kind.title);
}

void CPersonView::SetExtraData(const CNBItemExtra& extra) {
    CItemDlgView::SetExtraData(extra);
    // Without retrieval data nothing says that the person is logged on, and the settings may be
    // changed.
    const CNBRetrieveExtra* retrieved = extra.GetRetrieved();
    // A customer who is logged on keeps the settings of the session.
    m_bMayChangeSettings = retrieved == nullptr || retrieved->m_bNotLoggedOn;
}

// Used when the window opens for adding and again after each save in kItemModeAdd, so everything
// that a fresh record needs has to be set here and not in Setup.
void CPersonView::CreateNewRecord() {
    auto customer = std::make_unique<CUser>();
    customer->SetCustomer(m_kind.customer);
    // A user is global exactly when the logged-on user may make global users.
    customer->SetGlobal(!m_kind.customer && HasGlobalUserRight());
    // 0 is "no group" in a record, while the dropdown reports -1 for nothing chosen. CollectRecord
    // and ValidateRecord deal with the difference.
    customer->SetGroupId(0);
    SetRecord(std::move(customer));
    // A person who is not stored yet cannot be logged on, so there is no session whose settings
    // need protecting.
    m_bMayChangeSettings = true;
}

void CPersonView::FillDropdowns() {
    CNBDropdownData phones;
    // Position and type have to stay in step, because CollectRecord takes the type as the position
    // plus 1. An entry inserted out of order would store the wrong type.
    for (int32_t type = 1; type <= kPhoneTypeCount; ++type) {
        phones.InsertItem(-1, type, CPhoneNumber::GetTypeName(type));
    }
    for (CNBDropdownDataMenu* menu : m_pPhoneType) {
        if (menu != nullptr) {
            menu->LoadDropdownData(&phones);
        }
    }
    CNBDropdownData mails;
    for (int32_t type = 1; type <= 3; ++type) {
        mails.InsertItem(-1, type, kEmailTypes[type - 1]);
    }
    if (m_pEmailType != nullptr) {
        m_pEmailType->LoadDropdownData(&mails);
    }
    FillGroupDropdown();
    if (m_pLocal != nullptr && m_pGlobal != nullptr) {
        // A starting state only; DisplayRecord sets the radio buttons from the record. Without a
        // global-user right neither can be changed.
        m_pLocal->setChecked(true);
        const bool global = HasGlobalUserRight();
        m_pLocal->setEnabled(global);
        m_pGlobal->setEnabled(global);
    }
}

void CPersonView::FillGroupDropdown() {
    if (m_pGroup == nullptr) {
        return;
    }
    // The group picked on screen survives a refill, saved or not.
    const int32_t selected = m_pGroup->GetSelectedId();
    CNBDropdownData groups;
    if (const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr) {
        lookup->FillItemDropdown(kItemKindUserGroup, groups, selected, false, false, -1);
    }
    m_pGroup->LoadDropdownData(&groups);
    // Loading replaces the entries, so the choice is made again by id, because the group's
    // position may have moved. -1 means that nothing was chosen before.
    if (selected != -1) {
        m_pGroup->SelectId(selected);
    }
}

// Resets the group too. ClearControls leaves it alone, which keeps the picked group when only the
// other fields are emptied.
void CPersonView::ResetControls() {
    if (m_pGroup != nullptr && m_pGroup->count() > 0) {
        m_pGroup->setCurrentIndex(0);
    }
    ClearControls();
}

void CPersonView::ClearControls() {
    for (QLineEdit* edit : {m_pFirstName, m_pLastName, m_pUsername, m_pPhone[0], m_pPhone[1],
                            m_pEmail, m_pPassword, m_pConfirm, m_pCompany}) {
        if (edit != nullptr) {
            edit->clear();
        }
    }
    for (CNBSpellEdit* edit : {m_pAddress, m_pNotes}) {
        if (edit != nullptr) {
            edit->SetText(CNBString());
        }
    }
    if (m_pOldNames != nullptr) {
        m_pOldNames->clear();
    }
    for (CNBDropdownDataMenu* menu : m_pPhoneType) {
        if (menu != nullptr) {
            // No type chosen. CollectRecord reads position -1 as type 0 and leaves the record's
            // type as it is.
            menu->setCurrentIndex(-1);
        }
    }
    if (m_pEmailType != nullptr) {
        m_pEmailType->setCurrentIndex(0);
    }
    m_config.Clear();
    if (m_pBetaSite != nullptr) {
        m_pBetaSite->setChecked(false);
    }
    for (CNBDropdownDataMenu* menu : {m_pListWindow, m_pFilter}) {
        if (menu != nullptr) {
            menu->LoadDropdownData(nullptr);
        }
    }
    for (CNBDropdownDataListBox* list : {m_pAvailable, m_pColumns}) {
        EmptyList(list);
    }
    ShowStatistics(CUserStats());
    if (m_pHistory != nullptr) {
        // Detaches the table from the history list, so it no longer points at the rows of the
        // person shown before.
        m_pHistory->Model().SetList(nullptr, nullptr);
    }
    // A view-only window has nothing to type in, so the focus stays where it is.
    if (GetMode() != kItemModeView && m_pFirstName != nullptr) {
        m_pFirstName->setFocus();
    }
}

// ---------------------------------------------------------------- record and controls

void CPersonView::DisplayRecord() {
    // Puts the record into the controls. The steps depend on each other: the scope rule first,
    // since it can clear fields; then the texts and the group; then the display settings and the
    // notify selector, which both read the group just chosen. It runs for each record that is
    // shown, not only the first.
    CUser* customer = GetCustomer();
    if (customer == nullptr) {
        return;
    }
    if (m_pLocal != nullptr && m_pGlobal != nullptr) {
        m_pGlobal->setChecked(customer->IsGlobal());
        m_pLocal->setChecked(!customer->IsGlobal());
    }
    // Has to come before the texts are set: OnLocal empties the login fields, and the record's
    // login name is written into them only afterwards.
    customer->IsGlobal() ? OnGlobal() : OnLocal();
    // Whatever brought the record (opening, Next, Previous, a save), a
    // rename is against the name it came with.
    m_strLoadedLogin = customer->GetLoginName();
    m_bUsernameChanged = false;
    // IsRecordChanged compares with this snapshot, so it is renewed with each record shown. One
    // kept from an earlier record would make an untouched one look changed.
    TakeSnapshot();
    SetText(m_pFirstName, customer->GetFirstName());
    SetText(m_pLastName, customer->GetLastName());
    SetText(m_pUsername, customer->GetLoginName());
    // A stored password never reaches the window: the placeholder stands in.
    // A new record, in either add mode, has none to stand in for.
    const bool adding = GetMode() == kItemModeAdd || GetMode() == kItemModeAddOnce;
    // CollectRecord takes a text equal to the placeholder as "not changed" and keeps the stored
    // password.
    SetText(m_pPassword, adding ? customer->GetPassword() : PasswordPlaceholder);
    if (m_pConfirm != nullptr) {
        m_pConfirm->clear();
    }
    if (m_pNotes != nullptr) {
        m_pNotes->SetText(customer->GetNotes());
    }
    if (m_pOldNames != nullptr) {
        // Joined for display, so the names ann and bob appear as "ann, bob". The list counts from
        // 1, hence the separator from the second name on.
        CNBString joined;
        const CNBStringList& names = customer->GetOldUserNames();
        for (ArrayIndexT i = 1; i <= names.GetCount(); ++i) {
            if (i > 1) {
                joined.Append(", ");
            }
            joined.Append(names.GetAt(i)->GetText());
        }
        SetText(m_pOldNames, joined);
    }
    for (int32_t entry = 0; entry < 2; ++entry) {
        CNBString number;
        customer->GetPhoneNumber(entry, number);
        SetText(m_pPhone[entry], number);
        // A stored type that the list does not have shows as nothing chosen rather than as a wrong
        // type, and CollectRecord then leaves the stored value alone.
        if (m_pPhoneType[entry] != nullptr &&
            !m_pPhoneType[entry]->SelectId(customer->GetPhoneType(entry))) {
            m_pPhoneType[entry]->setCurrentIndex(-1);
        }
    }
    // Group 0, or a group that is not in the dropdown, ends up as no choice, which GetSelectedId
    // reports as -1.
    if (m_pGroup != nullptr && !m_pGroup->SelectId(customer->GetGroupId())) {
        m_pGroup->setCurrentIndex(-1);
    }
    if (m_pEmailType != nullptr && !m_pEmailType->SelectId(customer->GetEmailType())) {
        m_pEmailType->setCurrentIndex(0);
    }
    CNBString address;
    customer->GetEmailAddress(address);
    SetText(m_pEmail, address);
    SetText(m_pCompany, customer->GetCompany());
    if (m_pAddress != nullptr) {
        m_pAddress->SetText(customer->GetAddress());
    }
    if (m_pBetaSite != nullptr) {
        m_pBetaSite->setChecked(customer->IsBetaSite());
    }
    ShowConfiguration(*customer);
    ShowStatistics(customer->GetStats());
    ShowHistory();
    if (GetMode() != kItemModeView && m_pFirstName != nullptr) {
        m_pFirstName->setFocus();
        m_pFirstName->selectAll();
    }
    // Forced, because the group record held from the previous person may not fit this one. The
    // list window is not kept either, so each record starts with the defect columns.
    FillDisplaySettings(true, false);
    // Follows the fill of the display settings: their controls are enabled only if the list window
    // dropdown has entries.
    UpdateControlStates();
    CreateRuleEventSelector();
    NoteShownTexts();
}

void CPersonView::ShowConfiguration(const CUser& customer) {
    if (const CSystem* system = customer.GetSystem()) {
        m_config.Show(*system);
    }
}

void CPersonView::ShowStatistics(const CUserStats& stats) {
    // Bounded by both lists, since rows may be asked for before BindControls has filled
    // m_statistics. A label that was not found is skipped.
    for (size_t i = 0; i < m_kind.statistics.size() && i < m_statistics.size(); ++i) {
        QLabel* value = m_statistics[i];
        if (value == nullptr) {
            continue;
        }
        CNBString text;
        switch (m_kind.statistics[i].stat) {
            case EPersonStat::kLastLogin:
                // A time that is not set, or that cannot be formatted, shows as "never" instead of
                // an empty value. The last report below is treated the same way.
                if (!stats.m_lastLogin.IsSet() ||
                    !stats.m_lastLogin.FormatLocalDateTime(text, false, false)) {
                    text = kCustomerNever;
                }
                break;
            case EPersonStat::kLastReported:
                if (!stats.m_lastReported.IsSet() || !stats.m_lastReported.FormatForDisplay(
                                                         text, true, false, false, false, false)) {
                    text = kCustomerNever;
                }
                break;
            case EPersonStat::kReported:
                // The three counts share one total, so their percentages can be compared with each
                // other.
                text = NBCustomerReportedText(stats.m_nReported, stats.m_nTotal);
                break;
            case EPersonStat::kAssigned:
                text = NBCustomerReportedText(stats.m_nAssigned, stats.m_nTotal);
                break;
            case EPersonStat::kClosed:
                text = NBCustomerReportedText(stats.m_nClosed, stats.m_nTotal);
                break;
        }
        value->setText(NBToQString(text));
    }
}

void CPersonView::ShowHistory() {
    if (m_pHistory == nullptr) {
        return;
    }
    CDBDoc* document = GetDBDoc();
    // Looked up by record id. With no document, record or history the model gets a null list,
    // which also removes the rows of the person shown before.
    const CNBRecordList* history = document != nullptr && GetCustomer() != nullptr
                                       ? document->FindCustomerHistory(GetCustomer()->GetRecordID())
                                       : nullptr;
    m_pHistory->Model().SetList(history, document != nullptr ? document->GetLookup() : nullptr);
}

// Writes the controls into the given record and returns the same pointer. SaveRecord passes the
// view's own record and GetMailReason a copy, so it has to work on the argument and not on
// GetCustomer. It also works out m_bUsernameChanged again, which ValidateRecord and SaveRecord
// read afterwards. A record that is not a CUser comes back untouched.
CItemToZaziz* CPersonView::CollectRecord(CItemToZaziz* record) {
    auto* customer = dynamic_cast<CUser*>(record);
    if (customer == nullptr) {
        return record;
    }
    customer->SetCustomer(m_kind.customer);
    customer->SetFirstName(TextOf(m_pFirstName).GetText());
    customer->SetLastName(TextOf(m_pLastName).GetText());
    const CNBString login = TextOf(m_pUsername);
    m_bUsernameChanged = false;
    // Only an edited record can be renamed. The comparison is with the name it was loaded with,
    // since an earlier, refused save may already have written the typed name into the record.
    if (GetMode() == kItemModeEdit && m_pUsername != nullptr &&
        login.CompareString(m_strLoadedLogin, true) != 0) {
        m_bUsernameChanged = true;
        // The name in use must not also be a former one, and the replaced name becomes former.
        // Renaming ann to bob removes bob from the list and adds ann; renaming back later removes
        // ann and adds bob.
        CNBStringList& former = customer->GetOldUserNames();
        // Repeats until nothing is removed, so duplicates of the name go as well.
        while (former.RemoveText(login.GetText(), true)) {
        }
        ArrayIndexT at = 0;
        // Collecting can happen several times before a save succeeds. The search keeps the old
        // name from being added again each time, and an empty old name is not recorded at all.
        if (!m_strLoadedLogin.IsEmpty() && !former.Find(m_strLoadedLogin.GetText(), true, at)) {
            former.AddText(m_strLoadedLogin.GetText());
        }
    }
    if (m_pUsername != nullptr) {
        customer->SetLoginName(login.GetText());
    }
    if (m_pPassword != nullptr) {
        const CNBString typed = TextOf(m_pPassword);
        // The placeholder means that the password was left alone. Storing it would replace the
        // real password with the placeholder text.
        if (!typed.Equals(PasswordPlaceholder)) {
            customer->SetPassword(typed.GetText());
        }
    }
    if (m_pNotes != nullptr) {
        customer->SetNotes(m_pNotes->GetText().GetText());
    }
    // Contact entries change only when their control does: a record with
    // fewer entries than the controls reads back as it came.
    for (int32_t entry = 0; entry < 2; ++entry) {
        CNBString number;
        customer->GetPhoneNumber(entry, number);
        if (m_pPhone[entry] != nullptr && !TextOf(m_pPhone[entry]).Equals(number)) {
            customer->SetPhoneNumber(entry, TextOf(m_pPhone[entry]).GetText());
        }
        // Turns the position into a type that counts from 1. Nothing chosen is -1 + 1 = 0 and a
        // missing control also gives 0, and neither changes the record.
        const int32_t type =
            m_pPhoneType[entry] != nullptr ? m_pPhoneType[entry]->currentIndex() + 1 : 0;
        if (type > 0 && type != customer->GetPhoneType(entry)) {
            customer->SetPhoneType(entry, type);
        }
    }
    CNBString address;
    customer->GetEmailAddress(address);
    // Written only if the text differs, for the same reason as the phone numbers above.
    if (m_pEmail != nullptr && !TextOf(m_pEmail).Equals(address)) {
        customer->SetEmailAddress(TextOf(m_pEmail).GetText());
    }
    const int32_t mailType = m_pEmailType != nullptr ? m_pEmailType->currentIndex() + 1 : 0;
    if (mailType > 0 && mailType != customer->GetEmailType()) {
        customer->SetEmailType(mailType);
    }
    if (m_pBetaSite != nullptr) {
        customer->SetBetaSite(m_pBetaSite->isChecked());
    }
    if (m_pCompany != nullptr) {
        customer->SetCompany(TextOf(m_pCompany).GetText());
    }
    if (m_pAddress != nullptr) {
        customer->SetAddress(m_pAddress->GetText().GetText());
    }
    if (m_pGroup != nullptr) {
        // "No group" stays as the record holds it, so an untouched record
        // reads back unchanged.
        const int32_t group = m_pGroup->GetSelectedId();
        // A record with group 0 and nothing chosen keeps its 0. A record with group 5 whose choice
        // is gone gets -1, which ValidateRecord then refuses if the person has a login name.
        if (group != -1 || customer->GetGroupId() > 0) {
            customer->SetGroupId(group);
        }
    }
    if (CSystem* system = customer->GetSystem()) {
        m_config.Collect(*system);
    }
    if (m_pGlobal != nullptr) {
        customer->SetGlobal(m_pGlobal->isChecked());
    }
    return record;
}

// Checks the record and not the controls, so CollectRecord has to run first. The record's own
// check comes first, then the group, the rename question and the password confirmation; the first
// that fails ends the save. The user is thus asked about a rename only once the record is
// otherwise valid.
bool CPersonView::ValidateRecord() {
    CUser* customer = GetCustomer();
    if (customer == nullptr) {
        return false;
    }
    CNBString message;
    bool valid = customer->Validate(message, 0, 0, GetMode());
    // No group chosen is -1 here; the record's own check only knows 0.
    if (valid && !customer->GetLoginName().IsEmpty() && customer->GetGroupId() < 0) {
        message = "You must select a security group for this user.";
        valid = false;
    }
    if (!valid) {
        NBMessageBox(message, kMbOk | kMbIconExclamation);
        return false;
    }
    if (m_bUsernameChanged &&
        NBMessageBox(kCustomerRenameQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return false;
    }
    // A confirmation is asked for only while both boxes can be typed in. For a local person, or
    // without the right to see logins, they are disabled and the test is skipped.
    if (m_pPassword != nullptr && m_pConfirm != nullptr && m_pPassword->isEnabled() &&
        m_pConfirm->isEnabled() &&
        !CheckPasswordConfirmation(customer->GetPassword(), TextOf(m_pPassword), TextOf(m_pConfirm),
                                   &message)) {
        NBMessageBox(message, kMbOk | kMbIconExclamation);
        return false;
    }
    return true;
}

bool CPersonView::IsRecordChanged() {
    // The confirmation is not part of the record, so comparing records would miss it. Text typed
    // there counts as a change by itself.
    return DiffersFromSnapshot() || (m_pConfirm != nullptr && !m_pConfirm->text().isEmpty());
}

bool CPersonView::SaveRecord() {
    CDBDoc* document = GetDBDoc();
    CUser* customer = GetCustomer();
    if (document == nullptr || customer == nullptr) {
        return false;
    }
    // The record takes the typed values even if validation then fails. The controls keep their
    // text, so the next attempt collects it again.
    CollectRecord(customer);
    if (!ValidateRecord()) {
        return false;
    }
    // Saving talks to the server, and the window may be destroyed before the call returns. The
    // guarded pointer then reads as null, and no member may be touched any more.
    QPointer<CPersonView> alive(this);
    // The loaded login name is passed only for a rename; null means that the name did not change.
    const bool saved =
        document->SaveItem(m_kind.kind, customer, false, m_bMayChangeSettings,
                           m_bUsernameChanged ? m_strLoadedLogin.GetText() : nullptr);
    if (alive.isNull()) {
        return saved;
    }
    if (saved) {
        // Puts a new record in place, so the window is ready for the next person. An add-once
        // window keeps the saved one.
        if (GetMode() == kItemModeAdd) {
            OnRecordAdded();
        }
        // The server let the lock go with the save.
        if (GetMode() == kItemModeEdit) {
            SetHoldsLock(false);
        }
        // Shown again from the saved (or fresh) record, with its login name.
        SetModified(false);
    }
    // Set after a failure as well, so the state does not keep a success from an earlier save.
    SetSaved(saved);
    return saved;
}

void CPersonView::OnRecordAdded() {
    CreateNewRecord();
}

// ---------------------------------------------------------------- rules

void CPersonView::OnLocal() {
    // A local person has no login here, so the fields are emptied as well as disabled. Text left
    // in them would still be collected into the record.
    for (QLineEdit* edit : {m_pUsername, m_pPassword, m_pConfirm}) {
        if (edit != nullptr) {
            edit->clear();
            edit->setEnabled(false);
        }
    }
}

void CPersonView::OnGlobal() {
    // Fields hidden without right 38 stay off, and a stored login name
    // needs the rename permission.
    const bool login = HasRight(kCustomerRightViewLogin);
    // Nothing is cleared here, unlike in OnLocal, so switching to global only opens the fields and
    // does not bring back what was emptied.
    for (QLineEdit* edit : {m_pPassword, m_pConfirm}) {
        Enable(edit, login);
    }
    Enable(m_pUsername, login && (GetMode() != kItemModeEdit || m_bMayRename));
}

// Switches the whole contact group, login fields included. The address becomes read-only rather
// than disabled. Phone types and numbers are in the same list so that they do not end up in
// different states.
void CPersonView::SetContactFieldsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pUsername, m_pPassword, m_pConfirm, m_pFirstName, m_pLastName, m_pPhone[0],
             m_pPhone[1], m_pPhoneType[0], m_pPhoneType[1], m_pEmailType, m_pEmail, m_pCompany}) {
        Enable(control, enabled);
    }
    SetReadOnly(m_pAddress, !enabled);
}

// Later steps override earlier ones: the general rule comes first, then the rename rule, the
// directory server and the missing login right. Moving a restriction up would let the general rule
// enable its fields again.
void CPersonView::UpdateControlStates() {
    const CUser* customer = GetCustomer();
    const bool readOnly = IsReadOnly();
    const bool stored = customer != nullptr && customer->GetRecordID() != -1;
    // Local or global is settled when the record is first stored, so only a new one (id -1) may
    // still change it.
    if (stored) {
        Enable(m_pLocal, false);
        Enable(m_pGlobal, false);
    }
    const bool global = customer != nullptr && customer->IsGlobal();
    // Read as: a stored global person can be edited only with a global-user right and in a window
    // that is not read-only. Everyone else takes the general rule in the other branch.
    if (stored && global && !(HasGlobalUserRight() && !readOnly)) {
        // The account server keeps a global customer's contact data.
        SetContactFieldsEnabled(false);
    } else {
        Enable(m_pFirstName, !readOnly);
        Enable(m_pLastName, !readOnly);
        // Follows the radio button and not the record, because on a new record the user may have
        // changed the scope without saving it yet.
        const bool local = m_pLocal != nullptr && m_pLocal->isChecked();
        for (QLineEdit* edit : {m_pUsername, m_pPassword, m_pConfirm}) {
            Enable(edit, !local && !readOnly);
        }
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_pPhone[0], m_pPhone[1], m_pPhoneType[0],
                                             m_pPhoneType[1], m_pEmailType, m_pEmail, m_pCompany}) {
            Enable(control, !readOnly);
        }
        SetReadOnly(m_pAddress, readOnly);
    }
    // The login name of a stored record can be changed only with the rename permission and in edit
    // mode. This takes back what the general rule may have enabled above.
    if (stored && !(m_bMayRename && GetMode() == kItemModeEdit && !readOnly)) {
        Enable(m_pUsername, false);
    }
    Enable(m_pBetaSite, !readOnly);
    // Touched only with both rights. Without them the dropdown keeps the disabled state that Setup
    // gave it.
    if (HasRight(kCustomerRightViewLogin) && HasRight(kCustomerRightEditGroup)) {
        Enable(m_pGroup, !readOnly);
    }
    SetReadOnly(m_pNotes, readOnly);
    m_config.SetReadOnly(readOnly, CComputerConfigControls::EReadOnlyEdits::kDisabled);
    UpdateDisplaySettingsState();
    // A directory server keeps the contact data of its customers.
    if (customer != nullptr && customer->GetLdapServerId() != -1) {
        SetContactFieldsEnabled(false);
    }
    // Fields the view hid without right 38 stay disabled.
    if (!HasRight(kCustomerRightViewLogin)) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{m_pUsername, m_pPassword, m_pConfirm}) {
            Enable(control, false);
        }
    }
}

// ---------------------------------------------------------------- pages

void CPersonView::OnPageNotify(int32_t code, int32_t* result) {
    // The CPU page's button comes without a context value.
    if (result == nullptr) {
        // Other codes are ignored in this form, since they need the page's context.
        if (code == kCustomerNotifyCaptureConfig) {
            CaptureConfig();
        }
        return;
    }
    // Display settings are changed directly in the view's record. CollectRecord does not gather
    // them from the controls, so each case has to store its change at once. After the switch the
    // buttons are updated for the new selection, including when a case found nothing to do.
    CUser* customer = GetCustomer();
    CColumnAttributeList* columns = ChosenColumns();
    const int row = SelectedRow(m_pColumns);
    switch (code) {
        case kDisplayNotifyListWindow:
            // Not forced, so the group is not fetched again if it is unchanged. The fill itself
            // notices that another list window was chosen and reloads the available fields.
            FillDisplaySettings(false, true);
            UpdateDisplaySettingsState();
            break;
        case kDisplayNotifyFilter:
            if (customer != nullptr && m_pFilter != nullptr) {
                customer->GetDisplaySettings().SetFilterID(kItemKindDefect,
                                                           m_pFilter->GetSelectedId());
            }
            break;
        case kDisplayNotifyAdd:
            if (columns != nullptr && SelectedRow(m_pAvailable) >= 0) {
                const int available = SelectedRow(m_pAvailable);
                columns->AddColumn(m_pAvailable->GetItemId(available), kCustomerAddedColumnWidth);
                // The new column goes to the end of the list, and the last row is selected to show
                // it: with four columns now, row 3.
                FillDisplayedColumns(static_cast<int32_t>(columns->GetCount()) - 1);
                // Selects the same row again, so that pressing Add repeatedly works from one
                // place. The min keeps the row inside the list.
                SelectRow(m_pAvailable, std::min(available, m_pAvailable->GetCount() - 1));
            }
            break;
        case kDisplayNotifyRemove:
            if (columns != nullptr && row >= 0) {
                columns->RemoveAttribute(static_cast<ArrayIndexT>(row + 1));
                // Selects the row above the removed one, or the first row if the top one was
                // removed. With nothing left no row is selected.
                FillDisplayedColumns(std::max(0, row - 1));
            }
            break;
        case kDisplayNotifyUp:
        case kDisplayNotifyDown: {
            const int target = code == kDisplayNotifyUp ? row - 1 : row + 1;
            // Leaves the list alone at either end: Up on the first row gives target -1, and Down
            // on the last gives target equal to the count.
            if (columns == nullptr || row < 0 || target < 0 ||
                target >= static_cast<int>(columns->GetCount())) {
                break;
            }
            int32_t id = 0;
            int16_t width = 0;
            // The id and width are read before the column is removed, because the entry has to be
            // built again at its new place. In A B C D, Down on row 1 removes position 2, leaving
            // A C D, and inserts at position 3, giving A C B D.
            columns->GetColumnAt(static_cast<ArrayIndexT>(row + 1), id, width);
            columns->RemoveAttribute(static_cast<ArrayIndexT>(row + 1));
            columns->Insert(static_cast<ArrayIndexT>(target + 1),
                            std::make_unique<CColumnAttribute>(id, width));
            FillDisplayedColumns(target);
            break;
        }
        default:
            break;
    }
    UpdateDisplaySettingsButtons();
}

int32_t CPersonView::ChosenListWindow() const {
    return m_pListWindow != nullptr ? m_pListWindow->GetSelectedId() : -1;
}

// The list belongs to the customer's display settings, so changing it through this pointer changes
// the record. Null when there is no record or no list window is chosen.
CColumnAttributeList* CPersonView::ChosenColumns() const {
    CUser* customer = GetCustomer();
    const int32_t kind = ChosenListWindow();
    return customer != nullptr && kind != -1
               ? customer->GetDisplaySettings().GetColumnAttributeList(kind)
               : nullptr;
}

// Keeps a copy of the group and returns a pointer to it, which holds only until the next call.
// Null means no document, no real group (0 or -1), a failed fetch, or a view that went away
// meanwhile.
const CUserGroup* CPersonView::FetchGroup(int32_t groupId) {
    // Dropped before the fetch, so a failure cannot leave the previous group's record behind.
    // FillDisplaySettings sees the missing record and tries again next time.
    m_pSettingsGroupRecord.reset();
    CHVDoc* document = GetDocument();
    if (document == nullptr || groupId <= 0) {
        return nullptr;
    }
    // Getting the group may involve the server, so the view is checked again before any member is
    // written.
    QPointer<CPersonView> alive(this);
    const auto* group = dynamic_cast<const CUserGroup*>(
        document->GetItem(kItemKindUserGroup, groupId, kItemModeView, nullptr));
    if (alive.isNull() || group == nullptr) {
        return nullptr;
    }
    m_pSettingsGroupRecord = group->CreateCopy();
    return m_pSettingsGroupRecord.get();
}

void CPersonView::FillDisplayedColumns(int32_t selectRow) {
    if (m_pColumns == nullptr) {
        return;
    }
    // Built again from the record after each change, so the box shows the columns in stored order.
    // The same row numbers then lead back to the record's list.
    m_displayed.RemoveAll();
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (lookup != nullptr && ChosenListWindow() != -1) {
        lookup->FillColumnDropdown(GetCustomer(), ChosenListWindow(), m_displayed);
    }
    EmptyList(m_pColumns);
    m_pColumns->LoadDropdownData(&m_displayed);
    // An empty list has no valid range: std::clamp with an upper bound of -1 would be undefined.
    // Otherwise a row past the end falls back to the last, so row 5 of 3 columns becomes 2.
    if (m_pColumns->GetCount() > 0) {
        SelectRow(m_pColumns, std::clamp(selectRow, 0, m_pColumns->GetCount() - 1));
    }
}

// Fills the page for the chosen group and list window and fetches only what has changed. With
// forced set, the group is fetched again in any case; with keepListWindow set, the user's list
// window survives the reload if the group still offers it. Used on opening, on coming to the tab
// and on choosing another list window.
void CPersonView::FillDisplaySettings(bool forced, bool keepListWindow) {
    CUser* customer = GetCustomer();
    const CNBLookup* lookup = GetDocument() != nullptr ? GetDocument()->GetLookup() : nullptr;
    if (customer == nullptr || lookup == nullptr ||
        !customer->GetDisplaySettings().HasListWindowSettings()) {
        for (CNBDropdownDataListBox* list : {m_pAvailable, m_pColumns}) {
            EmptyList(list);
        }
        return;
    }
    const int32_t group = m_pGroup != nullptr ? m_pGroup->GetSelectedId() : -1;
    // A missing group record counts as changed, so a failed fetch is tried again. With no group
    // chosen there is no record to keep, and each call then does the full fill.
    const bool full = forced || group != m_nSettingsGroup || m_pSettingsGroupRecord == nullptr;
    if (full) {
        m_nSettingsGroup = group;
        const CUserGroup* groupRecord = FetchGroup(group);
        // Read before the dropdown is loaded again, since loading replaces the entries and the
        // choice with them.
        const int32_t previous = ChosenListWindow();
        m_listWindows.RemoveAll();
        lookup->FillRecordTypeDropdown(groupRecord, false, m_listWindows, 0);
        if (m_pListWindow != nullptr) {
            m_pListWindow->LoadDropdownData(&m_listWindows);
            // Falls back to the defect list if the previous choice is not wanted, was empty, or is
            // not offered to this group.
            if (!(keepListWindow && previous != -1 && m_pListWindow->SelectId(previous))) {
                m_pListWindow->SelectId(kItemKindDefect);
            }
        }
    }
    const int32_t kind = ChosenListWindow();
    if (kind == -1) {
        for (CNBDropdownDataListBox* list : {m_pAvailable, m_pColumns}) {
            EmptyList(list);
        }
        return;
    }
    FillDisplayedColumns(0);
    // Another list window has other fields, even without a full refill.
    const bool refillChoices = full || kind != m_nAvailableKind;
    m_nAvailableKind = kind;
    if (refillChoices) {
        // The fields the group may see for that list window.
        m_available.RemoveAll();
        // Null when no group record is held; the lookup is then asked without field rules of a
        // group.
        const CFieldSecurityList* security = m_pSettingsGroupRecord != nullptr
                                                 ? &m_pSettingsGroupRecord->GetFieldSecurityList()
                                                 : nullptr;
        lookup->FillVisibleFieldDropdown(security, nullptr, kind, false, m_available);
        if (m_pAvailable != nullptr) {
            EmptyList(m_pAvailable);
            m_pAvailable->LoadDropdownData(&m_available);
            if (m_pAvailable->GetCount() > 0) {
                SelectRow(m_pAvailable, 0);
            }
        }
    }
    const bool issues = kind == kItemKindDefect;
    // Only the defect list has a filter here. It is filled again together with the available
    // fields, and an unchanged page keeps the entries it has.
    if (issues && refillChoices && m_pFilter != nullptr) {
        m_filters.RemoveAll();
        lookup->FillFilterDropdownWithSelection(
            m_filters, customer->GetRecordID(), m_kind.customer,
            customer->GetDisplaySettings().GetFilterID(kItemKindDefect), false);
        m_pFilter->LoadDropdownData(&m_filters);
        // A stored filter that is no longer offered shows as the first entry. This changes only
        // the dropdown; the record keeps its filter id until the user picks another.
        if (!m_pFilter->SelectId(customer->GetDisplaySettings().GetFilterID(kItemKindDefect)) &&
            m_pFilter->count() > 0) {
            m_pFilter->setCurrentIndex(0);
        }
    }
    ShowControl(m_pFilter, issues);
    ShowControl(FindOn<QWidget>(&m_displayPage, kIdDisplayFilterLabel), issues);
}

void CPersonView::UpdateDisplaySettingsState() {
    const bool readOnly = IsReadOnly();
    const CUser* customer = GetCustomer();
    auto* warning = FindOn<QLabel>(&m_displayPage, kIdDisplayTitle);
    const CFieldSecurityList* security =
        GetDocument() != nullptr ? GetDocument()->GetFieldSecurity() : nullptr;
    // Compares the customer's columns with the field security of the document, not with that of
    // the customer's group. If they do not pass, the whole page is replaced by a message.
    const bool hidden =
        customer != nullptr && security != nullptr &&
        !CNBLookup::ColumnsPassFieldSecurity(security, &customer->GetDisplaySettings(), false);
    // Covers each direct child of the page, so a control added to the template is hidden as well.
    // The title label stays out because it carries the message.
    for (QObject* child : m_displayPage.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control != nullptr && control != warning) {
            control->setVisible(!hidden);
        }
    }
    if (!hidden) {
        // The loop above has just shown everything, so the filter and its label are hidden again
        // unless the defect list is chosen.
        ShowControl(m_pFilter, ChosenListWindow() == kItemKindDefect);
        ShowControl(FindOn<QWidget>(&m_displayPage, kIdDisplayFilterLabel),
                    ChosenListWindow() == kItemKindDefect);
    }
    // Kept as a member because the buttons are updated more often than this state, after each
    // action on the page, and must respect it.
    m_bSettingsEditable = !hidden && !readOnly && m_bMayChangeSettings &&
                          m_pListWindow != nullptr && m_pListWindow->count() > 0;
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_pListWindow, m_pFilter, m_pAvailable, m_pColumns}) {
        Enable(control, m_bSettingsEditable);
    }
    if (warning != nullptr) {
        const char* text = nullptr;
        // The hidden message goes before the logged-in one. A read-only window shows no logged-in
        // message, since its settings could not be changed there anyway.
        if (hidden) {
            text = kCustomerSettingsHidden;
        } else if (!readOnly && !m_bMayChangeSettings) {
            text = m_kind.settingsLoggedIn;
        }
        warning->setText(text != nullptr ? QString::fromLatin1(text) : QString());
        warning->setVisible(text != nullptr);
        warning->setEnabled(text != nullptr);
    }
    UpdateDisplaySettingsButtons();
}

void CPersonView::UpdateDisplaySettingsButtons() {
    // Add depends on the available fields, the other three buttons on the displayed columns. With
    // three columns and the last row (2) selected, Up and Remove are enabled and Down is not,
    // because 2 < 3 - 1 is false.
    const bool available = SelectedRow(m_pAvailable) >= 0;
    const int row = SelectedRow(m_pColumns);
    const int count = m_pColumns != nullptr ? m_pColumns->GetCount() : 0;
    const auto set = [this](int32_t id, bool on) {
        Enable(FindOn<QWidget>(&m_displayPage, id), m_bSettingsEditable && on);
    };
    set(kIdDisplayAdd, available);
    set(kIdDisplayRemove, row >= 0);
    set(kIdDisplayUp, row > 0);
    set(kIdDisplayDown, row >= 0 && row < count - 1);
}

void CPersonView::CaptureConfig() {
    CaptureConfig(CComputerFacts::ReadThisComputer());
}

// Takes the facts as an argument, so they can also come from somewhere other than this computer.
// They go into the controls and reach the record when it is next collected.
void CPersonView::CaptureConfig(const CComputerFacts& facts) {
    m_config.Capture(facts);
}

// ---------------------------------------------------------------- notify

CNBString CPersonView::GetMailReason() {
    CNBString text;
    const CUser* customer = GetCustomer();
    CDBDoc* document = GetDBDoc();
    if (customer == nullptr || document == nullptr || document->GetLookup() == nullptr) {
        return text;
    }
    // Works on a copy into which the controls are collected, so the answer fits what is on screen
    // while the record itself stays unsaved and unchanged.
    std::unique_ptr<CUser> copy = customer->CreateCopy();
    CollectRecord(copy.get());
    const CNBDbOptions* options = document->GetProjectOptions();
    // Missing project options count as mail being switched off.
    const bool sendsMail = options != nullptr && options->GetFlag(kOptMailEnabled);
    document->GetLookup()->GetCannotMailReason(copy.get(), false, sendsMail, text);
    return text;
}

void CPersonView::RefreshMailReason() {
    // Without a Notify page there is no label, and the copying and collecting are skipped.
    if (m_pMailReason != nullptr) {
        m_pMailReason->setText(NBToQString(GetMailReason()));
    }
}

// Builds the selector anew instead of updating it, because its rules, record id, group and mode
// are all fixed when it is created. Called when a record is shown and when the Notify tab is
// opened.
void CPersonView::CreateRuleEventSelector() {
    CDBDoc* document = GetDBDoc();
    CUser* customer = GetCustomer();
    const auto& creator = NBGetDialogEntries().m_ruleEventSelector;
    if (m_pNotifyPage == nullptr || document == nullptr || customer == nullptr || !creator) {
        return;
    }
    auto* placeholder = FindOn<QWidget>(m_pNotifyPage, kIdCustomerNotifyPlaceholder);
    // The old selector goes first, so two of them do not lie on the same placeholder.
    delete m_pRuleEventSelector.data();
    // A read-only view asks for view mode whatever mode the window was opened in.
    const int16_t mode = IsReadOnly() ? static_cast<int16_t>(kItemModeView) : GetMode();
    m_pRuleEventSelector =
        creator(*document, placeholder != nullptr ? placeholder : m_pNotifyPage.data(),
                customer->GetNotifyRules(), customer->GetRecordID(),
                m_pGroup != nullptr ? m_pGroup->GetSelectedId() : -1, mode);
    if (m_pRuleEventSelector != nullptr) {
        // Qt does not show a child by itself if it is created after its parent has become visible.
        m_pRuleEventSelector->show();
    }
}

// ---------------------------------------------------------------- notices

void CPersonView::OnRecordChanged(const CChangeNotificationList& changes) {
    // The project options hold the switch for sending mail, so a change to them can alter the
    // reason. One refresh covers them all, hence the break; entries count from 1.
    for (int32_t i = 1; i <= changes.GetEntryCount(); ++i) {
        const CChangeNotification* change = changes.GetAt(i);
        if (change != nullptr && change->GetRecordKind() == kItemKindOptions) {
            RefreshMailReason();
            break;
        }
    }
    // The framework takes a freed lock and shows the fetched record, with
    // its login name.
    CItemDlgView::OnRecordChanged(changes);
}

void CPersonView::OnLookupsChanged(int32_t flags) {
    if ((flags & kLookupGroups) != 0) {
        // Only the groups changed: the scope radios and the picked group stay
        // as the user left them.
        FillGroupDropdown();
    }
    // Tested apart from the groups flag, not as an alternative, since both can be set in one
    // notice.
    if ((flags & kLookupMailReason) != 0) {
        RefreshMailReason();
    }
}

void CPersonView::OpenHistoryIssue(int32_t id) {
    CHVDoc* document = GetDocument();
    if (document == nullptr || id <= 0) {
        return;
    }
    const CUserDisplaySettings* settings = document->GetUserDisplaySettings();
    // Follows the double-click setting of the logged-on user, and opens for editing when there are
    // no settings.
    const int32_t mode =
        settings == nullptr || settings->GetDoubleClickEdits() ? kItemModeEdit : kItemModeView;
    // A list of one id, at position 1, since these lists count from 1. The argument true hands the
    // list to the opened window, so it must not be deleted here.
    auto* ids = new CAdvDynamicArray(4);
    ids->AppendItem(static_cast<ListValue>(id));
    document->OpenItemWindow(kItemKindDefect, mode, ids, 1, true, nullptr);
}

// ---------------------------------------------------------------- printing

namespace {

// Shared by printing and preview, so both use the same kind, style and title for a person.
SItemRecordPrint PersonPrint(const SPersonViewKind& kind, int32_t id) {
    return {kind.kind, id, kind.printShows, kind.printStyle, kind.printTitle, false};
}

}  // namespace

void CPersonView::PrintRecord() {
    // One person prints in detail.
    NBPrintItemRecord(*this, GetDocument(), PersonPrint(m_kind, GetRecordId()),
                      CPrintListWindowDlg::kDetail);
}

void CPersonView::PrintPreviewRecord() {
    // Unlike printing, the preview is not given a layout here.
    NBPreviewItemRecord(*this, GetDocument(), PersonPrint(m_kind, GetRecordId()));
}

// ---------------------------------------------------------------- customers

namespace {

// The title of a printed customer (text 20520).
constexpr char kCustomerPrintTitle[] = "Customers";

// The order sets the pairing with m_statistics, which BindControls fills row by row. The first row
// has label id 0 because its text holds no marker; the other two are expanded by ExpandLabels.
constexpr SPersonStatRow kCustomerStatistics[] = {
    {0, "Last logged in:", kIdCustomerLastLogin, EPersonStat::kLastLogin},
    {kIdCustomerReportedLabel, "%DFUP_L% reported by customer:", kIdCustomerReported,
     EPersonStat::kReported},
    {kIdCustomerLastReportedLabel, "Last reported a %DFLS_L%:", kIdCustomerLastReported,
     EPersonStat::kLastReported},
};

}  // namespace

// The values are matched to the fields by position, so they have to follow the order of
// SPersonViewKind. The first true marks the records as customers, the second adds the History
// page.
const SPersonViewKind kCustomerViewKind = {
    kItemKindCustomer,
    true,
    kCustomerTitle,
    kCustomerHelpAdd,
    kCustomerHelpEdit,
    kCustomerHelpView,
    kCustomerAddressTemplate,
    kCustomerStatisticsTemplate,
    kCustomerStatistics,
    kIdCustomerPercentNote,
    true,
    kCustomerSettingsLoggedIn,
    kReportShowCustomers,
    CLocalOptions::kCustomer,
    kCustomerPrintTitle,
};

// The table alone makes this a customer window; all the behaviour is in CPersonView.
CCustomerView::CCustomerView() : CPersonView(kCustomerViewKind) {}

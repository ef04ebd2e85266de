// The Detail page of the issue window and its inner pages' templates. The
// page only forwards its controls' notices; the view does the work.

#include "client/issues/defect_detail_wnd.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QResizeEvent>

#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/shell/base/tab_ctrl.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/resources.h"

namespace {

// Dialog-unit geometry of the Detail page: the record row on top, the inner
// pages below with their label column and control column.
constexpr int32_t kDetailInnerLabelX = 4;
// The label column ends at 62, two units before the controls begin at 64. Menus end at 192, which
// leaves room for the icon buttons at 194, and text fields end at 290 on a page 294 wide.
constexpr int32_t kDetailInnerLabelWidth = 58;
constexpr int32_t kDetailInnerControlX = 64;
constexpr int32_t kDetailInnerMenuWidth = 128;
constexpr int32_t kDetailInnerTextWidth = 226;
// Width and height equal the size registered for the four inner templates, so the pages fill this
// rectangle. Change them together.
constexpr QRect kDetailInnerTabsRect(34, 20, 294, 88);

// Every control on these pages is placed here. The rectangle is in dialog units and is converted
// with the parent's font, and the id is what ConnectControls later searches by.
QWidget* DetailPlace(QWidget& parent, QWidget* control, int32_t id, const QRect& rect) {
    const CNBDialogUnits units(parent.font());
    NBSetControlId(control, id);
    control->setGeometry(units.ToPixels(rect));
    return control;
}

void DetailLabel(QWidget& parent, int32_t id, const char* text, int32_t y) {
    auto* label = new CNBStatic(&parent);
    label->setText(QString::fromLatin1(text));
    // Labels are 8 units high beside controls of 12, so a shift of 2 centres them. For y = 4 the
    // control spans 4 to 16 and the label 6 to 14.
    DetailPlace(parent, label, id, QRect(kDetailInnerLabelX, y + 2, kDetailInnerLabelWidth, 8));
}

CNBButton* DetailButton(QWidget& parent, int32_t id, const char* text, const QRect& rect) {
    auto* button = new CNBButton(&parent);
    button->setText(QString::fromLatin1(text));
    DetailPlace(parent, button, id, rect);
    return button;
}

// A small button showing an icon, with its tip (label macros expanded later).
void DetailIconButton(QWidget& parent, int32_t id, int32_t icon, const char* tip,
                      const QRect& rect) {
    // The button is made without text, so only the icon shows and the tip has to say what it does.
    CNBButton* button = DetailButton(parent, id, "", rect);
    button->SetIcon(icon);
    button->setToolTip(QString::fromLatin1(tip));
}

void DetailMenu(QWidget& parent, int32_t id, int32_t y) {
    DetailPlace(parent, new CNBDropdownDataMenu(&parent), id,
                QRect(kDetailInnerControlX, y, kDetailInnerMenuWidth, 12));
}

void DetailText(QWidget& parent, int32_t id, int32_t y, int32_t height) {
    DetailPlace(parent, new CNBSpellEdit(&parent), id,
                QRect(kDetailInnerControlX, y, kDetailInnerTextWidth, height));
}

// The inner page's origin: the placeholder that carries the tab control's id.
void DetailPlaceholder(QWidget& page) {
    auto* marker = new QWidget(&page);
    DetailPlace(page, marker, kIdDefectDetailTabs, QRect(0, 0, 1, 1));
}

// Rows are 16 units apart, at 4, 20, 36 and 52. The description fills the rest down to 86 on a
// page 88 high.
void BuildFoundByPage(QWidget& page) {
    DetailPlaceholder(page);
    DetailLabel(page, kIdDefectFoundByLabel, "%FNDB_L%:", 4);
    DetailMenu(page, kIdDefectFoundBy, 4);
    DetailIconButton(page, kIdDefectViewFoundBy, kIconDefectView, "View User/Customer",
                     QRect(194, 3, 14, 14));
    DetailIconButton(page, kIdDefectFindCustomer, kIconDefectFindCustomer, "Find Customer",
                     QRect(210, 3, 14, 14));
    DetailLabel(page, kIdDefectDateFoundLabel, "%DATE_L%:", 20);
    DetailPlace(page, new CHVDateTimeCtrl(&page), kIdDefectDateFound,
                QRect(kDetailInnerControlX, 20, 80, 12));
    DetailLabel(page, kIdDefectVersionLabel, "%VERS_L%:", 36);
    // Two version controls share one rectangle: this editable combo for typing and the menu below
    // for picking. Both report field 12 to the view, and this builder doesn't decide which of them
    // is visible.
    auto* combo = new CNBComboBox(&page);
    combo->setEditable(true);
    DetailPlace(page, combo, kIdDefectVersionCombo,
                QRect(kDetailInnerControlX, 36, kDetailInnerMenuWidth, 12));
    DetailPlace(page, new CNBDropdownDataMenu(&page), kIdDefectVersionList,
                QRect(kDetailInnerControlX, 36, kDetailInnerMenuWidth, 12));
    DetailIconButton(page, kIdDefectConfigureVersion, kIconDefectConfigureVersion,
                     "Configure %VERS_L%", QRect(194, 35, 14, 14));
    DetailLabel(page, kIdDefectDescriptionLabel, "%DESC_L%:", 52);
    DetailText(page, kIdDefectDescription, 52, 34);
}

void BuildReproducedPage(QWidget& page) {
    DetailPlaceholder(page);
    DetailLabel(page, kIdDefectReproducedLabel, "%REPR_L%:", 4);
    DetailMenu(page, kIdDefectReproduced, 4);
    DetailLabel(page, kIdDefectStepsLabel, "%STEP_L%:", 20);
    DetailText(page, kIdDefectSteps, 20, 66);
}

void BuildTestConfigPage(QWidget& page) {
    DetailPlaceholder(page);
    DetailLabel(page, kIdDefectTestConfigLabel, "%TCFG_L%:", 4);
    DetailMenu(page, kIdDefectTestConfig, 4);
    DetailIconButton(page, kIdDefectViewTestConfig, kIconDefectView, "View %TCFG_L%",
                     QRect(194, 3, 14, 14));
    DetailLabel(page, kIdDefectHardwareLabel, "%HWSW_L%:", 20);
    DetailText(page, kIdDefectHardware, 20, 66);
}

void BuildAttachmentsPage(QWidget& page) {
    DetailPlaceholder(page);
    DetailLabel(page, kIdDefectAttachmentsLabel, "Attachments:", 4);
    // The table ends at 234, and the buttons start at 240. On resizing the table widens and the
    // buttons shift by the same amount, so this gap stays.
    DetailPlace(page, new CFileAttachmentTable(&page), kIdDefectAttachmentTable,
                QRect(kDetailInnerLabelX, 16, 230, 68));
    const struct {
        int32_t id;
        const char* text;
    } buttons[] = {{kIdDefectAttach, "Attach"},
                   {kIdDefectAttachmentRemove, "Remove"},
                   {kIdDefectAttachmentView, "View"},
                   {kIdDefectAttachmentExtract, "Extract..."},
                   {kIdDefectAttachmentOpen, "Open..."}};
    int32_t y = 16;
    // The array's order is the order down the page. Steps of 16 leave 2 units between buttons 14
    // high.
    for (const auto& button : buttons) {
        DetailButton(page, button.id, button.text, QRect(240, y, 50, 14));
        y += 16;
    }
}

void BuildDetailPage(QWidget& page) {
    auto* label = new CNBStatic(&page);
    label->setText(QStringLiteral("Current Report:"));
    DetailPlace(page, label, kIdDefectCurrentReportLabel, QRect(4, 5, 54, 8));
    DetailPlace(page, new CNBComboBox(&page), kIdDefectReportMenu, QRect(60, 3, 140, 12));
    auto* position = new CNBStatic(&page);
    position->setText(QStringLiteral("1 of 1"));
    DetailPlace(page, position, kIdDefectReportPosition, QRect(204, 5, 40, 8));
    auto* spin = new CNBSpinButtonCtrl(&page);
    // With this range the spin control can only hold 1, matching the "1 of 1" text. Setting it
    // moves the value up from Qt's default of 0, which is harmless here because ConnectControls
    // hasn't yet linked the signal to the view.
    spin->setRange(1, 1);
    DetailPlace(page, spin, kIdDefectReportSpin, QRect(246, 3, 14, 12));
    DetailButton(page, kIdDefectReportNew, "New", QRect(262, 2, 34, 14));
    DetailButton(page, kIdDefectReportRemove, "Remove", QRect(298, 2, 34, 14));
    const CNBDialogUnits units(page.font());
    auto* tabs = new CFTTabCtrl(&page, kIdDefectDetailTabs, units.ToPixels(kDetailInnerTabsRect));
    const struct {
        int32_t page;
        int32_t icon;
    } inner[] = {{kDefectFoundByTemplate, kIconDefectFoundBy},
                 {kDefectReproducedTemplate, kIconDefectReproduced},
                 {kDefectTestConfigTemplate, kIconDefectTestConfig},
                 {kDefectAttachmentsTemplate, kIconDefectNoAttachments}};
    for (const auto& each : inner) {
        // Pages are added by template id alone, so their builders must be registered before a
        // Detail page is built. A negative index means the page wasn't added, and its icon is
        // skipped.
        const int32_t index = tabs->AddPage(each.page);
        if (index >= 0) {
            tabs->SetPageIcon(index, NBLoadIcon(each.icon));
        }
    }
    tabs->SetCurrentPage(0);
}

}  // namespace

CDefectDetailWnd::CDefectDetailWnd(QWidget* parent) : QWidget(parent) {}

void CDefectDetailWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before ConnectControls has recorded a layout the size is still Qt's default, which counts as
    // empty, so early resize events leave the controls alone.
    if (m_laidOutSize.isEmpty()) {
        return;
    }
    // Growth is measured from the recorded layout, not from the last size, so repeated resizing
    // adds no drift. Laid out at 500 x 200 and now 620 x 180, dw is 120 and dh is 0: below the
    // recorded size the controls keep their places instead of shrinking.
    const int dw = std::max(0, width() - m_laidOutSize.width());
    const int dh = std::max(0, height() - m_laidOutSize.height());
    for (const auto& [control, place] : m_stretched) {
        // The pointers are QPointers and turn null when a control is destroyed, so a page that has
        // lost a control can still be resized.
        if (control != nullptr) {
            control->setGeometry(place.adjusted(0, 0, dw, dh));
        }
    }
    // The attachment buttons keep beside the table's right edge.
    for (const auto& [control, place] : m_moved) {
        if (control != nullptr) {
            // The buttons take the extra width as a shift and ignore the extra height, so they
            // stay at the top of the page.
            control->setGeometry(place.translated(dw, 0));
        }
    }
}

// Call this once per page, after its controls exist. A second call would rebuild the two geometry
// lists, but the signal connections would add up and each click would then act twice.
void CDefectDetailWnd::ConnectControls() {
    // The view is looked up each time a signal arrives, not stored when connecting. A page whose
    // view has gone, or isn't bound yet, therefore ignores its controls.
    const auto view = [this]() { return GetDefectView(); };
    const auto find = [this](int32_t id) { return NBFindControl(this, id); };
    // The page size and the control rectangles below must be taken at the same moment, because
    // resizeEvent works out every later position from the pair. Controls that can't be found are
    // left out of the lists.
    m_laidOutSize = size();
    m_stretched.clear();
    for (const int32_t id : {kIdDefectDetailTabs, kIdDefectDescription, kIdDefectSteps,
                             kIdDefectHardware, kIdDefectAttachmentTable}) {
        if (QWidget* control = find(id)) {
            m_stretched.emplace_back(control, control->geometry());
        }
    }
    m_moved.clear();
    for (const int32_t id : {kIdDefectAttach, kIdDefectAttachmentRemove, kIdDefectAttachmentView,
                             kIdDefectAttachmentExtract, kIdDefectAttachmentOpen}) {
        if (QWidget* control = find(id)) {
            m_moved.emplace_back(control, control->geometry());
        }
    }
    if (auto* spin = qobject_cast<CNBSpinButtonCtrl*>(find(kIdDefectReportSpin))) {
        // This signal also fires when code sets the spin value, not only when the user does, so
        // the view must expect the call while it updates the control itself.
        connect(spin, &QSpinBox::valueChanged, this, [view](int value) {
            if (CDefectView* owner = view()) {
                owner->OnReportedBySpin(value);
            }
        });
    }
    // The helper captures by reference since it is used only within this method. The slot it
    // connects copies view and action, because it runs long after these locals are gone. An id
    // that is missing or isn't a CNBButton is skipped silently.
    const auto onClick = [&](int32_t id, auto&& action) {
        if (auto* button = qobject_cast<CNBButton*>(find(id))) {
            connect(button, &QAbstractButton::clicked, this, [view, action]() {
                if (CDefectView* owner = view()) {
                    action(*owner);
                }
            });
        }
    };
    onClick(kIdDefectReportNew, [](CDefectView& owner) { owner.OnNewReportedBy(); });
    onClick(kIdDefectReportRemove, [](CDefectView& owner) { owner.OnRemoveReportedBy(); });
    // Turns a notice code into an action for onClick or onChoice, so both can send plain notices
    // without a lambda for each. The notice carries no extra data.
    const auto notify = [](int32_t code) {
        return [code](CDefectView& owner) { owner.OnPageNotify(code, nullptr); };
    };
    onClick(kIdDefectViewTestConfig, notify(kDefectNotifyViewTestConfig));
    onClick(kIdDefectViewFoundBy, notify(kDefectNotifyViewFoundBy));
    onClick(kIdDefectFindCustomer, notify(kDefectNotifyFindCustomer));
    onClick(kIdDefectConfigureVersion, [](CDefectView& owner) { owner.OnConfigureVersions(); });
    onClick(kIdDefectAttach, [](CDefectView& owner) { owner.OnAttachFile(); });
    onClick(kIdDefectAttachmentRemove, [](CDefectView& owner) { owner.OnRemoveAttachment(); });
    onClick(kIdDefectAttachmentView, [](CDefectView& owner) { owner.ViewAttachment(); });
    onClick(kIdDefectAttachmentExtract,
            [](CDefectView& owner) { owner.ExtractAttachment(nullptr, nullptr); });
    onClick(kIdDefectAttachmentOpen, [](CDefectView& owner) { owner.OpenAttachment(); });

    const auto onChoice = [&](int32_t id, auto&& action) {
        if (auto* combo = qobject_cast<QComboBox*>(find(id))) {
            // The activated signal comes only from a user's choice, not from code changing the
            // current entry. The view can therefore fill and set these menus without being told
            // that a field has changed.
            connect(combo, &QComboBox::activated, this, [view, action](int) {
                if (CDefectView* owner = view()) {
                    action(*owner);
                }
            });
        }
    };
    onChoice(kIdDefectReportMenu, notify(kDefectNotifyReportSelected));
    onChoice(kIdDefectFoundBy, notify(kDefectNotifyReportFieldChanged));
    onChoice(kIdDefectReproduced, [](CDefectView& owner) { owner.OnFieldChanged(11); });
    onChoice(kIdDefectVersionCombo, [](CDefectView& owner) { owner.OnFieldChanged(12); });
    onChoice(kIdDefectVersionList, [](CDefectView& owner) { owner.OnFieldChanged(12); });
    onChoice(kIdDefectTestConfig, [](CDefectView& owner) {
        // The field change goes first, so the view has heard of the new configuration by the time
        // it updates the button that depends on it.
        owner.OnFieldChanged(13);
        owner.UpdateViewTestConfigButton();
    });

    if (auto* date = qobject_cast<CHVDateTimeCtrl*>(find(kIdDefectDateFound))) {
        // A change only applies the control's own date rule. The view isn't told until focus
        // leaves the control, which eventFilter detects, so half-entered dates don't reach it.
        connect(date, &CHVDateTimeCtrl::dateTimeChanged, this,
                [date]() { date->ApplyChangeRule(CHVDateTimeCtrl::kModeDate); });
        date->installEventFilter(this);
        // Keyboard focus may sit in a child of the date control, and its focus events go to that
        // child. The filter is therefore put on every child that exists now; one created later
        // would not be watched.
        for (QWidget* child : date->findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    if (auto* table = qobject_cast<CFileAttachmentTable*>(find(kIdDefectAttachmentTable))) {
        connect(table, &CDefectTable::SelectedRowChanged, this,
                [this](int32_t) { NotifyAttachmentSelection(); });
        connect(table, &QAbstractItemView::doubleClicked, this, [view]() {
            if (CDefectView* owner = view()) {
                owner->OpenAttachment();
            }
        });
    }
    if (auto* tabs = qobject_cast<CFTTabCtrl*>(find(kIdDefectDetailTabs))) {
        // The answer goes back through the allow reference, so this slot must run directly within
        // the sender's call. Without a view the value stays as the sender set it.
        connect(tabs, &CFTTabCtrl::Notify, this, [view](int32_t, int32_t code, bool& allow) {
            CDefectView* owner = view();
            if (owner == nullptr) {
                return;
            }
            if (code == CFTTabCtrl::kNotifySelChanging) {
                allow = true;
            } else if (code == CFTTabCtrl::kNotifySelChange) {
                // The item commands belong to the attachments page alone.
                owner->RemoveItemCommands();
                if (owner->ItemCommandsApply()) {
                    owner->InsertItemCommands();
                }
            }
        });
    }
}

void CDefectDetailWnd::NotifyAttachmentSelection() {
    if (CDefectView* owner = GetDefectView()) {
        // The notice passes the address of this local variable, so the receiver may read the id
        // during the call but must not keep the pointer.
        int32_t id = kIdDefectAttachmentTable;
        owner->OnPageNotify(kDefectNotifySelectionChanged, &id);
    }
}

// ConnectControls installs this filter only on the date control and its children, so a FocusOut
// here concerns the date. The event is passed on to the base class in every case, so the controls
// still handle it themselves.
bool CDefectDetailWnd::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the date found stores it like a change of the found-by menu.
    if (event->type() == QEvent::FocusOut) {
        auto* date = qobject_cast<CHVDateTimeCtrl*>(NBFindControl(this, kIdDefectDateFound));
        QWidget* focused = QApplication::focusWidget();
        // Focus moving between the date control and its own children doesn't count as leaving. If
        // no widget in the application has focus, it does count, so switching to another program
        // also reports the field.
        const bool stillInside = date != nullptr && focused != nullptr &&
                                 (focused == date || date->isAncestorOf(focused));
        if (date != nullptr && !stillInside && watched != nullptr) {
            if (CDefectView* owner = GetDefectView()) {
                owner->OnPageNotify(kDefectNotifyReportFieldChanged, nullptr);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Register these before a Detail page is built, since BuildDetailPage refers to the inner ones by
// id only. The outer size of 335 x 110 has to hold the tab rectangle, which ends at 328 across and
// 108 down, and the Remove button, which ends at 332.
void NBRegisterDefectDetailTemplates() {
    NBRegisterTemplate(kDefectFoundByTemplate, {"Found By", QSize(294, 88), BuildFoundByPage});
    NBRegisterTemplate(kDefectReproducedTemplate,
                       {"Reproduced", QSize(294, 88), BuildReproducedPage});
    NBRegisterTemplate(kDefectTestConfigTemplate,
                       {"Test Configuration", QSize(294, 88), BuildTestConfigPage});
    NBRegisterTemplate(kDefectAttachmentsTemplate,
                       {"Attachments", QSize(294, 88), BuildAttachmentsPage});
    NBRegisterTemplate(kDefectDetailTemplate, {"Detail", QSize(335, 110), BuildDetailPage});
}

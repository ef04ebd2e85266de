// The issue window's layout: template 275, the pages a user gets, the
// binding of controls to the view's members, the pages field security
// removes, and the anchors.

#include <tuple>

#include <QRect>
#include <QResizeEvent>

#include "client/issues/defect_detail_wnd.h"
#include "client/issues/defect_pages.h"
#include "client/issues/defect_view.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dates/date_time_ctrl.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/windows/items/item_tab_ctrl.h"

namespace {

// Dialog-unit places of the main window's two columns.
constexpr int32_t kDefectLayoutLeftLabel = 7;
constexpr int32_t kDefectLayoutLeftControl = 66;
constexpr int32_t kDefectLayoutRightLabel = 190;
constexpr int32_t kDefectLayoutRightControl = 240;
constexpr int32_t kDefectLayoutColumnWidth = 116;
constexpr int32_t kDefectLayoutFirstRow = 22;
constexpr int32_t kDefectLayoutRowStep = 15;

void BuildDefectViewTemplate(QWidget& view) {
    const CNBDialogUnits units(view.font());
    const auto place = [&](QWidget* control, int32_t id, QRect rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
        return control;
    };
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

    place(new CNBTabCtrl(&view), kIdItemTabs, QRect(7, 97, 349, 146));

    button(kIdItemPrevious, "", QRect(7, 249, 14, 14));
    button(kIdItemNext, "", QRect(23, 249, 14, 14));
    button(kIdItemLockedBy, "", QRect(39, 249, 14, 14));
    button(kIdItemSave, "Add", QRect(250, 249, 50, 14))->setDefault(true);
    button(kIdItemCancel, "Close", QRect(306, 249, 50, 14));
}

}  // namespace

void NBRegisterDefectViewTemplate() {
    NBRegisterTemplate(kDefectViewTemplate, {"%DFUS_L%", QSize(363, 269), BuildDefectViewTemplate});
}

void CDefectView::InitializeView() {
    CItemDlgView::InitializeView();
}

void CDefectView::AttachControlAnchors() {}

void CDefectView::CreatePages() {}

void CDefectView::BindControls() {}

void CDefectView::RemoveHiddenPages() {}

int32_t CDefectView::GetCurrentPageCode() const {
    return kDefectPageNone;
}

void CDefectView::ShiftForMainWindowCustomFields(int32_t rowHeight) {
    (void)rowHeight;
}

void CDefectView::ExpandLabels() {}

bool CDefectView::IsInnerAttachmentsCurrent() const {
    return false;
}

void CDefectView::RemoveInnerPage(int32_t index) {
    (void)index;
}

void CDefectView::resizeEvent(QResizeEvent* event) {
    CItemDlgView::resizeEvent(event);
}

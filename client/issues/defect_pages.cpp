// The issue window's Workflow, Workaround, Notify and History pages: their
// templates, their anchors and the notices they hand to the view.

#include "client/issues/defect_pages.h"

#include <QHeaderView>

#include <QPlainTextEdit>
#include <QResizeEvent>
#include "client/widgets/lists/custom_list_ctrl.h"

#include "client/issues/defect_tables.h"
#include "client/issues/defect_view.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_list_box.h"
#include "client/widgets/edits/spell_edit.h"

namespace {

// Every page fits tab 1036 of the main window.
const QSize kDefectPageSize(335, 118);

// The rect is in dialog units and becomes pixels through the page's own font, so the fixed numbers
// in the builders below scale with the font. The id set here is the one ConnectControls later
// looks the control up by, so it must be unique within its page.
QWidget* PlaceDefectPageControl(QWidget& page, QWidget* control, int32_t id, QRect rect) {
    NBSetControlId(control, id);
    control->setGeometry(CNBDialogUnits(page.font()).ToPixels(rect));
    return control;
}

CNBStatic* DefectPageLabel(QWidget& page, int32_t id, const char* text, QRect rect) {
    auto* label = new CNBStatic(&page);
    label->setText(QString::fromLatin1(text));
    // Only labels higher than 10 units wrap: the explanations, 16 units high, may run over two
    // lines, while the captions and values, 8 units high, stay on one.
    label->setWordWrap(rect.height() > 10);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PlaceDefectPageControl(page, label, id, rect);
    return label;
}

CNBButton* DefectPageButton(QWidget& page, int32_t id, const char* text, QRect rect) {
    auto* button = new CNBButton(&page);
    button->setText(QString::fromLatin1(text));
    PlaceDefectPageControl(page, button, id, rect);
    return button;
}

// From top to bottom the table takes 5 to 77, the caption 80 to 88 and the notes 90 to 116. The
// anchors set in CWorkFlowTab::ConnectControls keep these gaps when the page grows.
void BuildDefectWorkflowPage(QWidget& page) {
    PlaceDefectPageControl(page, new CDefectEventTable(&page), kIdDefectEventTable,
                           QRect(5, 5, 325, 72));
    DefectPageLabel(page, kIdDefectNotesLabel, "Notes:", QRect(5, 80, 40, 8));
    auto* notes = new QPlainTextEdit(&page);
    // Read-only still lets the user select and copy the notes.
    notes->setReadOnly(true);
    PlaceDefectPageControl(page, notes, kIdDefectNotes, QRect(5, 90, 325, 26));
}

void BuildDefectWorkaroundPage(QWidget& page) {
    DefectPageLabel(page, kIdDefectWorkaroundLabel,
                    "Describe how to workaround the bug or requested feature until it is fixed "
                    "or implemented:",
                    QRect(5, 4, 325, 16));
    auto* edit = new CNBSpellEdit(&page);
    edit->SetLimitText(65535);
    PlaceDefectPageControl(page, edit, kIdDefectWorkaround, QRect(5, 22, 325, 94));
}

// The list ends at 273 and the buttons run from 280 to 330, the right edge of the explanation
// above them. A wider list would run under the buttons.
void BuildDefectNotifyPage(QWidget& page) {
    DefectPageLabel(page, kIdDefectNotifyExplanation,
                    "Users and customers in the following list will be notified whenever this "
                    "%DFLS_L% changes:",
                    QRect(5, 4, 325, 16));
    DefectPageLabel(page, kIdDefectNotifySendTo, "Send mail to:", QRect(5, 24, 80, 8));
    auto* list = new CNBDropdownDataListBox(&page);
    // Several rows can be selected together with Ctrl or Shift.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    PlaceDefectPageControl(page, list, kIdDefectNotifyList, QRect(5, 34, 268, 82));
    DefectPageButton(page, kIdDefectNotifyAdd, "Add", QRect(280, 34, 50, 14));
    DefectPageButton(page, kIdDefectNotifyRemove, "Remove", QRect(280, 52, 50, 14));
}

void BuildDefectHistoryPage(QWidget& page) {
    struct Row {
        int32_t labelId;
        const char* text;
        int32_t valueId;
        QRect labelRect;
        QRect valueRect;
    };
    const Row rows[] = {
        {kIdDefectCreatedByLabel, "Created by:", kIdDefectCreatedBy, QRect(5, 5, 62, 8),
         QRect(68, 5, 95, 8)},
        {kIdDefectCreationDateLabel, "Date of creation:", kIdDefectCreationDate,
         QRect(168, 5, 92, 8), QRect(262, 5, 68, 8)},
        {kIdDefectCreationMethodLabel, "Creation method:", kIdDefectCreationMethod,
         QRect(5, 17, 62, 8), QRect(68, 17, 95, 8)},
        {kIdDefectModifiedByLabel, "Last modified by:", kIdDefectModifiedBy, QRect(5, 29, 62, 8),
         QRect(68, 29, 95, 8)},
        {kIdDefectModificationDateLabel, "Date of last modification:", kIdDefectModificationDate,
         QRect(168, 29, 92, 8), QRect(262, 29, 68, 8)},
    };
    // A row becomes two labels. The value label starts out empty under its own id, so that its
    // text can be set later without touching the caption.
    for (const Row& row : rows) {
        DefectPageLabel(page, row.labelId, row.text, row.labelRect);
        DefectPageLabel(page, row.valueId, "", row.valueRect);
    }
    PlaceDefectPageControl(page, new CDefectLogTable(&page), kIdDefectLogTable,
                           QRect(5, 42, 325, 74));
}

}  // namespace

// Take the size while the controls still stand where the template put them, since Apply measures
// the growth from here.
void CDefectPageAnchors::Start(const QWidget* page) {
    m_start = page->size();
}

void CDefectPageAnchors::Attach(QWidget* control, const CNBLocationRule& rule) {
    // A control the page does not have is skipped, so callers can pass a lookup's result unchecked
    // and the other anchors still work.
    if (control == nullptr) {
        return;
    }
    auto anchor = std::make_unique<CNBLocation>();
    anchor->AttachControl(control, rule);
    m_anchors.push_back(std::move(anchor));
}

void CDefectPageAnchors::Apply(const QWidget* page) {
    // A default QSize is invalid, so resize events that arrive before Start leave the controls
    // alone.
    if (!m_start.isValid()) {
        return;
    }
    // The growth is counted from the start size, not from the last resize, so rounding or repeated
    // events cannot add up. A page that started 670 wide and goes to 700 and then 690 gives a dx
    // of 30 and then 20.
    const int32_t dx = page->width() - m_start.width();
    const int32_t dy = page->height() - m_start.height();
    for (const auto& anchor : m_anchors) {
        anchor->Apply(dx, dy);
    }
}

CNBSpinButtonCtrl::CNBSpinButtonCtrl(QWidget* parent) : QSpinBox(parent) {
    // The arrows alone: the position text beside it says where it stands.
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAlignment(Qt::AlignRight);
}

CCustomFieldTab::CCustomFieldTab(QWidget* parent) : CCustomFieldEditViewTab(parent) {}

CWorkFlowTab::CWorkFlowTab(QWidget* parent) : QWidget(parent) {}

// Call this once, after the template's controls exist: a second call would add a second set of
// anchors and report each selection change twice.
void CWorkFlowTab::ConnectControls() {
    m_anchors.Start(this);
    m_anchors.Attach(NBFindControl(this, kIdDefectEventTable), kDefectStretch);
    m_anchors.Attach(NBFindControl(this, kIdDefectNotesLabel), kDefectMoveY);
    m_anchors.Attach(NBFindControl(this, kIdDefectNotes), kDefectMoveYStretchX);
    // The cast gives null for a missing control as well as for one of another class. The anchors
    // are already attached by then, so the layout works even without the connection.
    auto* table = qobject_cast<CDefectEventTable*>(NBFindControl(this, kIdDefectEventTable));
    if (table == nullptr) {
        return;
    }
    // The view is looked up when the signal comes, so the page may be connected before
    // SetDefectView. The QPointer behind it turns null if the view is destroyed first.
    connect(table, &CDefectTable::SelectedRowChanged, this, [this](int32_t) {
        if (CDefectView* view = GetDefectView()) {
            // The view gets the address of a local that names the control, not the row. It is
            // valid only during the call and must not be kept.
            int32_t control = kIdDefectEventTable;
            view->OnPageNotify(kDefectNotifySelectionChanged, &control);
        }
    });
}

void CWorkFlowTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_anchors.Apply(this);
}

CWorkaroundTab::CWorkaroundTab(QWidget* parent) : QWidget(parent) {}

void CWorkaroundTab::ConnectControls() {
    m_anchors.Start(this);
    m_anchors.Attach(NBFindControl(this, kIdDefectWorkaroundLabel), kDefectStretchX);
    m_anchors.Attach(NBFindControl(this, kIdDefectWorkaround), kDefectStretch);
}

void CWorkaroundTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_anchors.Apply(this);
}

CNotifyTab::CNotifyTab(QWidget* parent) : QWidget(parent) {}

// The list takes up the growth in both directions, while the buttons keep their size and follow
// the right edge.
void CNotifyTab::ConnectControls() {
    m_anchors.Start(this);
    m_anchors.Attach(NBFindControl(this, kIdDefectNotifyExplanation), kDefectStretchX);
    m_anchors.Attach(NBFindControl(this, kIdDefectNotifyList), kDefectStretch);
    m_anchors.Attach(NBFindControl(this, kIdDefectNotifyAdd), kDefectMoveX);
    m_anchors.Attach(NBFindControl(this, kIdDefectNotifyRemove), kDefectMoveX);
    // Builds a click handler for one notify code. The code is captured by value because the
    // handler runs long after this call has returned.
    const auto forward = [this](int32_t code) {
        return [this, code] {
            if (CDefectView* view = GetDefectView()) {
                view->OnPageNotify(code, nullptr);
            }
        };
    };
    if (auto* add = qobject_cast<CNBButton*>(NBFindControl(this, kIdDefectNotifyAdd))) {
        connect(add, &QAbstractButton::clicked, this, forward(kDefectNotifyAddRecipients));
    }
    if (auto* remove = qobject_cast<CNBButton*>(NBFindControl(this, kIdDefectNotifyRemove))) {
        connect(remove, &QAbstractButton::clicked, this, forward(kDefectNotifyRemoveRecipients));
    }
}

void CNotifyTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_anchors.Apply(this);
}

CHistoryTab::CHistoryTab(QWidget* parent) : QWidget(parent) {}

void CHistoryTab::ConnectControls() {
    m_anchors.Start(this);
    auto* table = qobject_cast<CDefectLogTable*>(NBFindControl(this, kIdDefectLogTable));
    // Only the table is anchored: the labels above it keep their place and size. Attach ignores a
    // null table itself, so the check can follow.
    m_anchors.Attach(table, kDefectStretch);
    if (table == nullptr) {
        return;
    }
    // The header is a child of the table, so the captured pointer is good whenever this signal can
    // arrive. Clicks do nothing until the page has its view.
    connect(&table->Header(), &QHeaderView::sectionClicked, this, [this, table](int column) {
        if (GetDefectView() != nullptr) {
            table->OnHeaderClick(column);
        }
    });
}

void CHistoryTab::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_anchors.Apply(this);
}

// Each entry ties a template id to a title, the shared page size and a builder. The builders'
// rects depend on that size: on each page the controls reach 330 of 335 units across and 116 of
// 118 down, so a smaller size would cut them off.
void NBRegisterDefectPageTemplates() {
    NBRegisterTemplate(kDefectWorkflowTemplate,
                       {"Workflow", kDefectPageSize, BuildDefectWorkflowPage});
    NBRegisterTemplate(kDefectWorkaroundTemplate,
                       {"Workaround", kDefectPageSize, BuildDefectWorkaroundPage});
    NBRegisterTemplate(kDefectNotifyTemplate, {"Notify", kDefectPageSize, BuildDefectNotifyPage});
    NBRegisterTemplate(kDefectHistoryTemplate,
                       {"History", kDefectPageSize, BuildDefectHistoryPage});
}

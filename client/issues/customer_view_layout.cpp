// The customer window's templates and its History table.

#include <algorithm>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

#include "client/issues/customer_view.h"
#include "client/shell/base/template_registry.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/template_placer.h"
#include "client/windows/items/item_tab_ctrl.h"
#include "client/windows/lists/record_list_model.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"

namespace {

using CCustomerTemplate = CNBTemplatePlacer;

}  // namespace

// Rectangles are laid out within the 376 by 280 size this template is registered with. The tabs
// end at 369 across and 255 down, and the button row runs from 261 to 275, so a taller tab area
// needs the buttons moved too.
void NBBuildPersonViewHeader(QWidget& view) {
    CCustomerTemplate t(view);
    t.Label(kIdCustomerFirstNameLabel, "First Name:", QRect(7, 7, 43, 8));
    t.Edit(kIdCustomerFirstName, QRect(52, 5, 109, 13));
    t.Label(kIdCustomerLastNameLabel, "Last Name:", QRect(166, 7, 37, 8));
    t.Edit(kIdCustomerLastName, QRect(205, 5, 109, 13));
    t.Label(kIdCustomerUsernameLabel, "Username:", QRect(7, 24, 43, 8));
    t.Edit(kIdCustomerUsername, QRect(52, 22, 109, 13));
    // Both radio buttons have the view as their parent, which is how Qt makes them exclude each
    // other. Another radio button placed directly in the view would join the same group.
    t.Place(new QRadioButton(QStringLiteral("Local"), &view), kIdCustomerLocal,
            QRect(328, 7, 40, 10));
    t.Place(new QRadioButton(QStringLiteral("Global"), &view), kIdCustomerGlobal,
            QRect(328, 20, 40, 10));
    t.Place(new CNBTabCtrl(&view), kIdItemTabs, QRect(7, 40, 362, 215));
    t.Button(kIdItemPrevious, "", QRect(7, 261, 14, 14));
    t.Button(kIdItemNext, "", QRect(23, 261, 14, 14));
    t.Button(kIdItemLockedBy, "", QRect(39, 261, 14, 14));
    t.Button(kIdItemSave, "Add", QRect(263, 261, 50, 14))->setDefault(true);
    t.Button(kIdItemCancel, "Close", QRect(319, 261, 50, 14));
}

namespace {

void BuildInfoPage(QWidget& page) {
    CCustomerTemplate t(page);
    t.Label(kIdCustomerGroupLabel, "Security Group:", QRect(10, 9, 60, 8));
    t.Menu(kIdCustomerGroup, QRect(75, 7, 120, 80));
    t.Label(0, "Phone Numbers:", QRect(10, 27, 60, 8));
    t.Menu(kIdCustomerPhoneType1, QRect(75, 25, 55, 80));
    t.Edit(kIdCustomerPhone1, QRect(135, 25, 110, 12));
    t.Menu(kIdCustomerPhoneType2, QRect(75, 41, 55, 80));
    t.Edit(kIdCustomerPhone2, QRect(135, 41, 110, 12));
    t.Label(0, "Email Address:", QRect(10, 59, 60, 8));
    t.Menu(kIdCustomerEmailType, QRect(75, 57, 55, 80));
    t.Edit(kIdCustomerEmail, QRect(135, 57, 200, 12));
    // The box goes in before the fields it frames, because Qt stacks later siblings above earlier
    // ones. It spans 78 to 126 down, which covers both password rows, the lower one ending at 119.
    t.Place(new QGroupBox(QStringLiteral("Password:"), &page), kIdCustomerPasswordBox,
            QRect(7, 78, 240, 48));
    t.Label(kIdCustomerPasswordLabel, "Password:", QRect(14, 93, 60, 8));
    t.Edit(kIdCustomerPassword, QRect(80, 91, 110, 12))->setEchoMode(QLineEdit::Password);
    t.Label(kIdCustomerConfirmLabel, "Confirm Password:", QRect(14, 109, 64, 8));
    t.Edit(kIdCustomerConfirmPassword, QRect(80, 107, 110, 12))->setEchoMode(QLineEdit::Password);
}

void BuildNotifyPage(QWidget& page) {
    CCustomerTemplate t(page);
    // A bare widget that only keeps the area down to 157 free for other content. The reason text
    // starts below it at 162 and begins empty.
    t.Place(new QWidget(&page), kIdCustomerNotifyPlaceholder, QRect(7, 7, 335, 150));
    t.Label(kIdCustomerMailReason, "", QRect(7, 162, 335, 16))->setWordWrap(true);
}

}  // namespace

// With betaSite false the check box is not created at all, rather than hidden, so code that looks
// it up by id must expect it to be missing.
void NBBuildPersonAddressPage(QWidget& page, bool betaSite) {
    CCustomerTemplate t(page);
    t.Label(0, "Company:", QRect(10, 9, 40, 8));
    t.Edit(kIdCustomerCompany, QRect(55, 7, 200, 12));
    if (betaSite) {
        t.Check(kIdCustomerBetaSite, "Beta Test Site", QRect(265, 8, 70, 10));
    }
    t.Label(0, "Address:", QRect(10, 27, 40, 8));
    t.MultiLine(kIdCustomerAddress, QRect(55, 25, 280, 80));
}

namespace {

void BuildNotesPage(QWidget& page) {
    CCustomerTemplate t(page);
    t.Label(0, "Notes:", QRect(10, 7, 40, 8));
    t.MultiLine(kIdCustomerNotes, QRect(10, 17, 330, 120));
    t.Label(kIdCustomerOldNamesLabel, "Old Usernames:", QRect(10, 144, 60, 8));
    t.NBEdit(kIdCustomerOldNames, QRect(72, 142, 268, 12))->setReadOnly(true);
}

}  // namespace

// Builds one line per row of the kind, so adding a statistic means adding a row there, not
// changing this layout. The value labels start with texts that read correctly for a person with no
// activity, until real figures replace them.
void NBBuildPersonStatisticsPage(QWidget& page, const SPersonViewKind& kind) {
    CCustomerTemplate t(page);
    int32_t y = 12;
    for (const SPersonStatRow& row : kind.statistics) {
        t.Label(row.labelId, row.label, QRect(10, y, 130, 8));
        // The two date statistics start as "Never", the counted ones as "0 (0%)".
        const bool date =
            row.stat == EPersonStat::kLastLogin || row.stat == EPersonStat::kLastReported;
        t.Label(row.valueId, date ? kCustomerNever : "0 (0%)", QRect(145, y, 150, 8));
        y += 16;
    }
    // The note follows the last row whatever their number: with three rows y has gone from 12 to
    // 60, so the note sits at 66.
    t.Label(kind.percentNoteId, kPersonPercentNote, QRect(10, y + 6, 320, 8));
}

namespace {

void BuildHistoryPage(QWidget& page) {
    CCustomerTemplate t(page);
    t.Place(new CCustomerHistoryTable(&page), kIdCustomerHistory, QRect(7, 7, 335, 160));
}

// Draws a history cell as one line, vertically centred, cut with an
// ellipsis, 2 pixels inside its column.
class CCustomerHistoryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Replaces the base painting entirely, so selection, colours and alignment are all handled
    // here and a focus frame or icon would not appear.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        if (selected) {
            painter->fillRect(option.rect, option.palette.highlight());
        }
        const QRect text = option.rect.adjusted(2, 0, -2, 0);
        // The text is shortened to the inset width, not the column's: a 60 pixel column leaves 56
        // for text and ellipsis.
        const QString shown =
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width());
        painter->setPen(selected ? option.palette.highlightedText().color()
                                 : option.palette.text().color());
        // Cells take their horizontal alignment from the column's header, so the two stay in line.
        // The vertical part of the header's value is masked off because cells are centred in any
        // case.
        const QVariant align =
            index.model()->headerData(index.column(), Qt::Horizontal, Qt::TextAlignmentRole);
        const Qt::Alignment horizontal =
            align.isValid() ? Qt::Alignment(align.toInt()) & Qt::AlignHorizontal_Mask
                            : Qt::AlignLeft;
        painter->drawText(
            text, static_cast<int>(horizontal | Qt::AlignVCenter | Qt::TextSingleLine), shown);
    }
};

}  // namespace

// ---------------------------------------------------------------- history

namespace {
// Fields of the history columns in their order, and their widths.
constexpr int32_t kHistoryFields[CCustomerHistoryModel::kColumns] = {1, 8, 2, 25, 6};
// Matched by position with the fields above: field 1 gets 30, field 8 gets 60. These are dialog
// units, which SetUpColumns turns into pixels.
constexpr int kHistoryWidths[CCustomerHistoryModel::kColumns] = {30, 60, 160, 68, 160};
// A fitted column is the widest text and this much more.
constexpr int kHistoryFitMargin = 6;
}  // namespace

// A valid parent means a cell, and cells have no children in a flat table. Without a list there
// are no rows, but the columns and their headers remain.
int CCustomerHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || m_pList == nullptr ? 0 : m_pList->GetRowCount();
}

int CCustomerHistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// Nothing is cached: each request formats the cell again from the list, so cost follows the number
// of cells drawn.
QVariant CCustomerHistoryModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) {
        return {};
    }
    return CellText(index.row(), index.column());
}

QVariant CCustomerHistoryModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_headers[section];
    }
    // The history delegate reads this value as well, so changing it moves the cell texts along
    // with the headers.
    if (role == Qt::TextAlignmentRole) {
        return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

// Keeps bare pointers, so the list and lookup must stay alive until SetList is called again. Row
// counts are read live from the list; if its rows or columns change, call this again so that the
// view and the column map start afresh.
void CCustomerHistoryModel::SetList(const CNBRecordList* list, const CNBLookup* lookup) {
    beginResetModel();
    m_pList = list;
    m_pLookup = lookup;
    for (int c = 0; c < kColumns; ++c) {
        m_listColumns[c] = 0;
        // Finds where the list holds each field, the first match winning. For list keys 8, 1, 2
        // the map becomes 2, 1, 3, 0, 0. A null list never enters the loop and leaves zeros.
        for (int32_t k = 1; list != nullptr && k <= list->GetColumnCount(); ++k) {
            if (list->GetColumnKey(k) == kHistoryFields[c]) {
                m_listColumns[c] = k;
                break;
            }
        }
    }
    endResetModel();
}

int32_t CCustomerHistoryModel::GetRecordId(int row) const {
    int32_t id = 0;
    // Table rows count from 0 and the record list's from 1, so row 0 asks for 1. A failed lookup
    // gives 0 instead of an id.
    if (m_pList == nullptr ||
        !m_pList->GetRowInfo(row + 1, &id, nullptr, nullptr, nullptr, nullptr)) {
        return 0;
    }
    return id;
}

// A field the list does not carry shows as empty text. The row is not checked here, so callers
// pass one below rowCount.
QString CCustomerHistoryModel::CellText(int row, int column) const {
    if (m_pList == nullptr || column < 0 || column >= kColumns || m_listColumns[column] == 0) {
        return {};
    }
    return NBToQString(
        NBRecordListCellText(*m_pList, row + 1, m_listColumns[column], m_pLookup).c_str());
}

CCustomerHistoryTable::CCustomerHistoryTable(QWidget* parent) : QTableView(parent) {
    setModel(&m_model);
    // The table is the delegate's parent because setItemDelegate does not take ownership.
    setItemDelegate(new CCustomerHistoryDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    // Rows of one height: only the visible ones are formatted.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The height comes from the font at construction: a font 16 pixels high gives rows of 20.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Fitting is ours: the widest visible text plus the margin.
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { FitColumn(column); });
    // A new width changes where texts are cut, so the visible cells are drawn again. The empty
    // qOverload picks the update that takes no arguments.
    connect(horizontalHeader(), &QHeaderView::sectionResized, viewport(),
            qOverload<>(&QWidget::update));
    // The signal can carry 0 when the row has no record behind it, so receivers must allow for
    // that.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            emit IssueOpened(m_model.GetRecordId(index.row()));
        }
    });
}

void CCustomerHistoryTable::SetUpColumns(
    const CNBString (&headers)[CCustomerHistoryModel::kColumns]) {
    for (int c = 0; c < CCustomerHistoryModel::kColumns; ++c) {
        m_model.SetHeader(c, NBToQString(headers[c]));
    }
    // SetHeader only stores the text, so the header view has to be told here, once for all
    // columns.
    emit m_model.headerDataChanged(Qt::Horizontal, 0, CCustomerHistoryModel::kColumns - 1);
    // Widths scale with the table's font, so the font must be set before this call. Only the width
    // of each converted rectangle is used.
    const CNBDialogUnits units(font());
    for (int c = 0; c < CCustomerHistoryModel::kColumns; ++c) {
        setColumnWidth(c, units.ToPixels(QRect(0, 0, kHistoryWidths[c], 8)).width());
    }
}

int CCustomerHistoryTable::FittedWidth(int column) const {
    // rowAt gives -1 where there is no row. At the top that becomes row 0; at the bottom it means
    // the rows end above the viewport's edge, so the last row is taken. An empty table gives last
    // -1, the loop is skipped and the result is just the margin.
    const int first = std::max(0, rowAt(0));
    int last = rowAt(viewport()->height() - 1);
    if (last < 0) {
        last = m_model.rowCount() - 1;
    }
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int row = first; row <= last; ++row) {
        widest = std::max(widest, metrics.horizontalAdvance(m_model.CellText(row, column)));
    }
    // The margin of 6 covers the delegate's inset of 2 on each side and leaves 2 to spare, so a
    // fitted text is not cut.
    return widest + kHistoryFitMargin;
}

void CCustomerHistoryTable::FitColumn(int column) {
    if (column >= 0 && column < CCustomerHistoryModel::kColumns) {
        setColumnWidth(column, FittedWidth(column));
    }
}

// Address and Statistics are registered here because their content depends on the kind of person,
// and History because it is the customer's own. The remaining pages come from the shared
// registration.
void NBRegisterCustomerViewTemplates() {
    NBRegisterTemplate(kCustomerViewTemplate,
                       {"Customer", QSize(376, 280), NBBuildPersonViewHeader});
    NBRegisterPersonPageTemplates();
    NBRegisterTemplate(kCustomerAddressTemplate, {"", QSize(348, 190), [](QWidget& page) {
                                                      NBBuildPersonAddressPage(page, true);
                                                  }});
    // The lambda names the kind without copying it, so its rows are read when the page is built,
    // not at registration.
    NBRegisterTemplate(kCustomerStatisticsTemplate, {"", QSize(348, 190), [](QWidget& page) {
                                                         NBBuildPersonStatisticsPage(
                                                             page, kCustomerViewKind);
                                                     }});
    NBRegisterTemplate(kCustomerHistoryTemplate, {"", QSize(348, 190), BuildHistoryPage});
}

// The pages built in this file keep their controls inside 348 by 190, the furthest reaching 342
// across and 178 down; a control placed beyond that would not fit the template.
void NBRegisterPersonPageTemplates() {
    NBRegisterTemplate(kCustomerInfoTemplate, {"", QSize(348, 190), BuildInfoPage});
    NBRegisterTemplate(kCustomerNotifyTemplate, {"", QSize(348, 190), BuildNotifyPage});
    NBRegisterTemplate(kCustomerNotesTemplate, {"", QSize(348, 190), BuildNotesPage});
    NBRegisterComputerConfigTemplates();
    NBRegisterDisplaySettingsTemplate();
}

#include "client/widgets/dropdowns/dropdown_data_menu.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QtMath>

#include "client/widgets/dropdowns/id_text_model.h"

namespace {
// The system's edge height, four times in the drop height.
constexpr int kDropMenuEdge = 2;
}  // namespace

CNBDropdownDataMenu::CNBDropdownDataMenu(QWidget* parent)
    : QComboBox(parent), m_pModel(new CNBIdTextModel(this)) {
    setModel(m_pModel);
    setInsertPolicy(QComboBox::NoInsert);
}

QSize CNBDropdownDataMenu::sizeHint() const {
    // The dialog gives the width; measuring every text of a long list on the
    // first show would only cost time. This is the hint of Qt's
    // AdjustToMinimumContentsLengthWithIcon, which cannot be set without
    // building the drop-down list of every pop-up at once.
    QSize hint;
    hint.setHeight(std::max(qCeil(QFontMetricsF(fontMetrics()).height()), 14) + 2);
    hint.setHeight(std::max(hint.height(), iconSize().height() + 2));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, hint, this);
}

QSize CNBDropdownDataMenu::minimumSizeHint() const {
    return sizeHint();
}

void CNBDropdownDataMenu::LoadDropdownData(const CNBDropdownData* data, bool /*unused*/) {
    if (!data || data->GetCount() == 0) {
        m_pModel->Clear();
        setCurrentIndex(-1);
        return;
    }
    m_pModel->Assign(NBDropdownRows(*data, 1, nullptr));
    const int32_t selection = data->GetSelection();
    // A selection past the last item selects nothing.
    setCurrentIndex(selection < 1 ? 0 : (selection <= data->GetCount() ? selection - 1 : -1));
}

void CNBDropdownDataMenu::LoadBorrowedItems(std::vector<CNBIdTextModel::Row> lead,
                                            const CFieldItemNameList* items) {
    m_pModel->AssignBorrowed(std::move(lead), items);
    setCurrentIndex(m_pModel->Count() == 0 ? -1 : 0);
}

bool CNBDropdownDataMenu::SelectId(int32_t id) {
    const int row = m_pModel->FirstRowOfId(id);
    setCurrentIndex(row);
    return row >= 0;
}

int32_t CNBDropdownDataMenu::GetSelectedId(const QComboBox* combo) {
    const QVariant data = combo->currentIndex() < 0 ? QVariant() : combo->currentData(Qt::UserRole);
    return data.isValid() ? data.toInt() : -1;
}

void CNBDropdownDataMenu::FitDropHeight() {
    const int itemHeight = std::max(
        1, view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0) : fontMetrics().height());
    const int fieldHeight = height();
    int dropHeight = fieldHeight + count() * itemHeight + 4 * kDropMenuEdge;
    if (QWidget* parent = parentWidget()) {
        dropHeight = std::min(dropHeight, parent->height() - height());
    }
    // Qt sizes the list by its item count; the control keeps its own height.
    setMaxVisibleItems(std::max(1, (dropHeight - fieldHeight - 4 * kDropMenuEdge) / itemHeight));
}

void CNBDropdownDataMenu::wheelEvent(QWheelEvent* event) {
    if (!m_bMouseWheelEnabled) {
        event->accept();
        return;
    }
    QComboBox::wheelEvent(event);
}

#pragma once
// CRecordHeaderCtrl: the header of a CRecordListView. It paints every
// heading itself with the sort marks (" '" after the primary sort column's
// heading, " ''" after the secondary's; the direction is not shown), sorts
// on a click (Shift: the secondary), opens the control's column menu on a
// right-click, keeps every column at its minimum width while a divider is
// dragged and fits a column to its texts on a divider double-click.

#include <cstdint>

#include <QHeaderView>

class CRecordListView;

class CRecordHeaderCtrl : public QHeaderView {
    Q_OBJECT

public:
    explicit CRecordHeaderCtrl(CRecordListView& list);

    // 0-based list columns, -1 for none; each change repaints.
    void SetPrimarySortColumn(int16_t column);
    void SetSecondarySortColumn(int16_t column);
    int16_t GetPrimarySortColumn() const { return m_nPrimarySortColumn; }
    int16_t GetSecondarySortColumn() const { return m_nSecondarySortColumn; }
    void SetRecordKind(int32_t kind) { m_nRecordKind = kind; }
    int32_t GetRecordKind() const { return m_nRecordKind; }
    // The heading as painted, marks included.
    QString GetPaintedText(int column) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnSectionClicked(int logicalIndex);
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
    void OnHandleDoubleClicked(int logicalIndex);

    CRecordListView& m_list;
    int16_t m_nPrimarySortColumn = -1;
    int16_t m_nSecondarySortColumn = -1;
    int32_t m_nRecordKind = 0;
    Qt::KeyboardModifiers m_pressModifiers;
    bool m_bClamping = false;
};

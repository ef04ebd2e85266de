#pragma once
// The field lists of the text export and import dialogs: one row per entry
// of the template shown, a check mark for a selected entry and the field's
// name; the import list also shows, left of the mark, the value the
// previewed record of the file holds in that column. A click on the mark
// toggles the entry; dragging a row by its name moves the entry, each row
// the pointer enters exchanging places with it, so the exported columns, or
// the file column an import field is read from, follow. The entries are the
// owning dialog's (the cached template's), changed in place.
//
//     CExportTable* table = new CExportTable(this);
//     table->SetContext(document.GetLookup(), kItemKindUser);
//     table->SetEntries(&cachedTemplate->GetEntries());

#include <cstdint>

#include <QImage>

#include "client/config/files/import_export_template.h"
#include "client/widgets/lists/draggable_string_table.h"

class CNBLookup;

class CNBTemplateFieldTable : public CDraggableStringTable {
    Q_OBJECT

public:
    // The rows follow the entries (null: none); call again after the entries
    // changed their number.
    void SetEntries(CNBTemplateEntries* entries);
    CNBTemplateEntries* GetEntries() const { return m_pEntries; }
    // The lookup names the fields of the kind; borrowed.
    void SetContext(const CNBLookup* lookup, int32_t kind);
    int32_t GetMarkColumn() const { return m_nMarkColumn; }
    int32_t GetNameColumn() const { return m_nMarkColumn + 1; }
    // The name a row shows: empty for an empty column or a key the lookup
    // does not know.
    CNBString RowName(int32_t row) const;
    // The previewed value a row shows; empty in the export list.
    virtual const char* RowValue(int32_t row) const;
    // The mark in the window-text colour: 32 by 32, clear where no mark is.
    const QImage& GetMarkImage() const { return m_mark; }

signals:
    // An entry's selected flag changed by a click on its mark.
    void EntryToggled(int32_t row);

protected:
    CNBTemplateFieldTable(QWidget* parent, int32_t markColumn);

    bool IsDragHandle(QPoint at) const override;
    void SwapRowEntries(int32_t a, int32_t b) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void changeEvent(QEvent* event) override;

private:
    // The column under the x coordinate of the viewport, -1 past the last.
    int32_t ColumnAt(int32_t x) const;
    QRect CellRect(int32_t row, int32_t column) const;
    void BuildMarkImage();

    CNBTemplateEntries* m_pEntries = nullptr;
    const CNBLookup* m_pLookup = nullptr;
    int32_t m_nKind = 0;
    int32_t m_nMarkColumn = 0;
    QImage m_mark;
};

// The export dialog's list: mark (20 pixels), field name (120).
class CExportTable : public CNBTemplateFieldTable {
    Q_OBJECT

public:
    explicit CExportTable(QWidget* parent = nullptr);
    // The two columns, without headings.
    void InsertColumns();
};

// The import dialog's list: previewed value (155, right-aligned), mark (21),
// field name (155). A row's item data is its previewed value, a text the
// import dialog owns, or 0; the values stay with the file's columns when
// the entries move.
class CImportTable : public CNBTemplateFieldTable {
    Q_OBJECT

public:
    explicit CImportTable(QWidget* parent = nullptr);
    void InsertColumns();
    const char* RowValue(int32_t row) const override;
};

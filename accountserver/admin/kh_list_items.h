#pragma once
// List entries of the program's lists that can be shown grayed. A tree row
// carries a pointer to the record it shows (not owned) and may build a
// cell's text only when the cell is asked for it to be painted.
//
//     class CUserRow : public CHVListViewItem {
//         void UpdateCellText(int column) override { setText(column, ...); }
//     };

#include <QListWidgetItem>
#include <QString>
#include <QTreeWidgetItem>

class QListWidget;
class QTreeWidget;

class CHVListViewItem : public QTreeWidgetItem {
public:
    explicit CHVListViewItem(QTreeWidget* parent);
    CHVListViewItem(QTreeWidget* parent, const QString& text0, const QString& text1 = QString(),
                    const QString& text2 = QString(), const QString& text3 = QString(),
                    const QString& text4 = QString(), const QString& text5 = QString(),
                    const QString& text6 = QString(), const QString& text7 = QString());
    ~CHVListViewItem() override = default;

    virtual void SetData(void* data);
    virtual void* GetData() const;
    virtual void SetGrayed(bool grayed);
    virtual bool IsGrayed() const;
    // Every entry below this one: children, their children and so on.
    virtual int CountDescendants() const;
    // Sets the column's text from the record just before it is shown;
    // nothing here.
    virtual void UpdateCellText(int column);
    virtual void InitMembers();

    // The display role asks UpdateCellText first; a grayed row's text is
    // gray (a selected row keeps the highlighted text colour).
    QVariant data(int column, int role) const override;

private:
    void* m_pData = nullptr;
    bool m_bGrayed = false;
    bool m_bUpdatingCell = false;
};

class CHVListBoxItem : public QListWidgetItem {
public:
    CHVListBoxItem(QListWidget* list, const QString& text);
    ~CHVListBoxItem() override = default;

    QVariant data(int role) const override;

    // The text is drawn in gray while set.
    bool m_bGrayed = false;
};

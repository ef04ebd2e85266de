#pragma once
// A button drawn as a combo box that drops down a tree with a check box on
// every node. The button's text sums up the ticked entries; a tip shows the
// whole summary. One drop-down is open in the whole program: opening one
// closes any other, as do an outside click, a move of the window, the
// button's loss of focus and the button's destruction.
//
//     CCheckComboBox groups(dialog);
//     groups.AddItem("Developers", -1, 1);   // the root node comes first
//     groups.AddItem("Ada", 1, 2);
//     groups.SetItemCheck(1, true);          // "Ada" on the button

#include <cstdint>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QTreeView>

#include "client/widgets/dropdowns/check_tree_data.h"
#include "common/l_array.h"
#include "common/nb_string.h"

class CCheckComboBox;
class QLabel;

// The nodes as a tree: the root node on top, each node under the last node
// of the level above it. The checks are the nodes' own; a tick taken here
// goes through the nodes' propagation and every check is reported changed.
class CCheckTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CCheckTreeModel(CCheckComboBox* owner);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Rebuilds the tree when nodes were added or removed since.
    void Refresh();
    QModelIndex IndexOfNode(int32_t node) const;
    int32_t NodeOf(const QModelIndex& index) const;
    int32_t ParentOf(int32_t node) const { return m_parents[static_cast<size_t>(node)]; }
    void SetExpanded(const QModelIndex& index, bool expanded);
    // Every check shown is read again.
    void ChecksChanged();

signals:
    void checksTaken();

private:
    CCheckComboBox* m_pOwner;
    uint64_t m_nShapeSerial = ~uint64_t{0};
    std::vector<int32_t> m_parents;
    std::vector<int32_t> m_rowInParent;
    std::vector<std::vector<int32_t>> m_children;
    std::vector<bool> m_expanded;
};

// The drop-down tree: a popup that belongs to one combo.
class CCheckTreeCtrl : public QTreeView {
    Q_OBJECT
public:
    explicit CCheckTreeCtrl(CCheckComboBox* owner);

    CCheckComboBox* GetOwner() const { return m_pOwner; }
    CCheckTreeModel* GetTreeModel() const { return m_pModel; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    CCheckComboBox* m_pOwner;
    CCheckTreeModel* m_pModel;
};

class CCheckComboBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kDropHeight = 220;
    static constexpr int kTipMaxWidth = 350;

    explicit CCheckComboBox(QWidget* parent = nullptr);
    ~CCheckComboBox() override;

    // Appends a node; into an empty model the root node (data -1, level 0) first.
    void AddItem(const CNBString& text, int32_t data, int32_t level);
    int32_t GetItemCount() const { return m_nodes.GetCount(); }
    // 0-based node index; false for a group node.
    bool IsItemChecked(int32_t node) const { return m_nodes.IsChecked(node); }
    int32_t GetItemData(int32_t node) const;
    // The first node with the data, its subtree and its parents, then the text.
    void SetItemCheck(int32_t data, bool checked);
    // The same for every listed value, in one pass.
    void SetItemChecks(const LList& data, bool checked);
    void SetRootText(const CNBString& text);
    const CNBString& GetRootText() const { return m_strRootText; }
    void SetEmptyText(const CNBString& text);
    void SetExpandFirst(bool expandFirst) { m_bExpandFirst = expandFirst; }
    // Images 0 (open group), 1 (closed group) and 2 (checkable node), copied.
    void SetImageList(const QList<QPixmap>& images);
    // Null while none was set.
    const QList<QPixmap>* GetImageList() const { return m_bHasImages ? &m_images : nullptr; }
    void EnableControl(bool enabled);
    bool IsDropDownVisible() const;

    void ToggleDropDown();
    // Closes the drop-down open anywhere in the program.
    static void CloseOpenDropDown();
    static CCheckComboBox* GetOpenCombo();

    // The button's text (the summary, or the empty text) and the tip's.
    const CNBString& GetWindowText() const { return m_strText; }
    const CNBString& GetTipText() const { return m_strTip; }
    bool IsTipActive() const { return m_bTipActive; }
    void UpdateText();

    CCheckTreeData& GetNodes() { return m_nodes; }
    const CCheckTreeData& GetNodes() const { return m_nodes; }
    // Null until the first opening.
    CCheckTreeCtrl* GetDropDown() const { return m_pDropDown; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CCheckTreeModel;
    friend class CCheckTreeCtrl;

    void OpenDropDown();
    void CloseDropDown();

    CCheckTreeData m_nodes;
    QList<QPixmap> m_images;
    bool m_bHasImages = false;
    CCheckTreeCtrl* m_pDropDown = nullptr;
    QLabel* m_pTip = nullptr;
    int m_nDropWidth = -1;
    bool m_bEnabled = true;
    bool m_bExpandFirst = false;
    bool m_bTipActive = false;
    CNBString m_strEmptyText;
    CNBString m_strRootText;
    CNBString m_strText;
    CNBString m_strTip;
    QWidget* m_pWatchedWindow = nullptr;
    QPoint m_openWindowPos;
};

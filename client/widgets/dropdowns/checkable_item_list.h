#pragma once
// A list whose rows carry a check mark that a click toggles. Rows are
// 1-based; a click never moves the selection or the focus, and toggles only
// while toggle-on-click is 1.
//
//     CCheckableItemList kinds(dialog);
//     kinds.FillFromDropdownData(&carrier, false, true, nullptr);  // "<<not set>>" first
//     kinds.CheckListedItems(ids);
//     kinds.GetCheckedItems(ids);

#include <cstdint>
#include <deque>
#include <vector>

#include <QAbstractListModel>
#include <QCursor>
#include <QListView>
#include <QPixmap>

#include "common/dropdown_data.h"
#include "common/l_array.h"
#include "common/nb_string.h"

class CItemToZazizList;

class CCheckableItemList : public QListView {
    Q_OBJECT
public:
    // text is never null: the list's own copy or a carrier's, read in place.
    struct Entry {
        bool checked;
        int32_t data;
        const CNBString* text;
    };

    explicit CCheckableItemList(QWidget* parent = nullptr);
    ~CCheckableItemList() override;

    virtual void AddItem(const CNBString& text, bool checked, int32_t data);
    // Nothing when the row has no entry.
    virtual void GetItemText(int32_t index, CNBString& text) const;
    virtual void CheckAll();
    virtual void UncheckAll();
    virtual int32_t GetItemCount() const;
    virtual bool IsItemChecked(int32_t index) const;
    virtual void SetItemChecked(int32_t index, bool checked);
    virtual void DeleteAllItems();
    virtual bool IsModified() const { return m_bModified; }
    virtual void SetModified(bool modified) { m_bModified = modified; }

    // Rows appended after those present; nothing for an absent source. With
    // addNotSet a first row with the text (or "<<not set>>"), checked and 0.
    virtual void FillFromRecords(const CItemToZazizList* records, bool checked, bool addNotSet,
                                 const char* notSetText);
    // Checked where the item's kind is not 0.
    virtual void FillFromListboxData(const CNBListboxData* data, bool checked, bool addNotSet,
                                     const char* notSetText);
    // As FillFromListboxData without a not-set row, the texts read where the
    // carrier keeps them: whoever changes or frees it empties the list first.
    void ShowListboxDataInPlace(const CNBListboxData* data);
    virtual void FillFromDropdownData(const CNBDropdownData* data, bool checked, bool addNotSet,
                                      const char* notSetText);
    // Rows whose data is listed are ticked, the others cleared.
    virtual void CheckListedItems(const LList& values);
    // Empties the list, then the data of every ticked row in row order.
    virtual void GetCheckedItems(LList& values) const;
    virtual void UncheckListedItems(const LList& values);
    virtual void GetUncheckedItems(LList& values) const;

    void SetToggleOnClick(int32_t toggle) { m_nToggleOnClick = toggle; }
    int32_t GetToggleOnClick() const { return m_nToggleOnClick; }
    // The check mark in the window-text colour, 16 x 16.
    const QPixmap& GetCheckMark() const { return m_checkMark; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Model;
    class Delegate;
    friend class Delegate;

    void Append(std::vector<Entry> entries);
    void AppendListbox(const CNBListboxData* data, bool checked, bool addNotSet,
                       const char* notSetText, bool inPlace);
    void MarkListed(const LList& values, bool listedState);
    void Collect(LList& values, bool checked) const;
    void RepaintNow();
    void BuildCheckMark();
    const Entry* EntryAt(int32_t index) const;

    Model* m_pModel;
    QPixmap m_checkMark;
    bool m_bModified = false;
    int32_t m_nToggleOnClick = 1;
};

#pragma once
// A pop-up whose items carry check boxes, for choosing several ids. The
// closed control shows the checked texts joined with the list separator, or
// "<not set>"; its window text is that summary.
//
// In multiple mode a click in the open list toggles the item and leaves the
// list open, and space toggles the current item; in single mode checking an
// item clears the others and a click closes the list. Every toggle from the
// list emits selectionChanged(), as the parent's CBN_SELCHANGE.

#include <cstdint>
#include <string>
#include <vector>

#include <QComboBox>

#include "client/widgets/layout/nb_location.h"
#include "common/dropdown_data.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/pointer_index.h"

class QAbstractListModel;

// The list separator of the summaries: the shell sets it from the client's
// settings value "ListSeparator". Until then it follows the system locale
// (";" where the decimal separator is ",", else ",").
void NBSetListSeparator(const CNBString& separator);
CNBString NBGetListSeparator();
// The separator as summaries join with it: trailing white space removed and
// one space appended; "; " for an empty one.
CNBString NBSummarySeparator();

class CNBMultiSelectDropdownDataMenu : public QComboBox, public CNBLocation {
    Q_OBJECT
public:
    explicit CNBMultiSelectDropdownDataMenu(QWidget* parent = nullptr);
    ~CNBMultiSelectDropdownDataMenu() override;

    // When the carrier has items, replaces every item by one unchecked entry
    // per carrier item; an empty carrier changes nothing.
    void LoadDropdownData(const CNBDropdownData* data);
    void ResetContent();

    // 0-based item indexes. SetCheck answers -1 for an item without entry.
    int SetCheck(int index, bool checked);
    bool IsChecked(int index) const;
    // The entry's id when it is checked, else 0.
    int32_t GetCheckedIdAt(int index) const;
    int CountChecked() const;
    // Appends the checked ids in item order; answers the list's count.
    int32_t GetCheckedIds(LList& ids) const;
    void SetAllChecks(bool checked);
    void SetCheckById(int32_t id, bool checked);
    // The same as SetCheckById for each listed id in turn, in one pass.
    void SetChecksByIds(const LList& ids, bool checked, bool clearFirst);

    void SetMultiSelect(bool multiple);
    bool IsMultiSelect() const { return m_bMultiple; }
    void SetShowNotSet(bool show);
    bool GetShowNotSet() const { return m_bShowNotSet; }
    void SetMouseWheelEnabled(bool enabled) { m_bMouseWheelEnabled = enabled; }

    // The window text: the summary, rebuilt when out of date.
    const CNBString& GetWindowText() const;
    int32_t GetWindowTextLength() const { return GetWindowText().GetLength(); }

    // The item height of the list: the font's height and leading + 2.
    int ItemHeight() const;
    // The control whose list is open in the program; null when none.
    static CNBMultiSelectDropdownDataMenu* GetOpenControl();

    void showPopup() override;
    void hidePopup() override;

signals:
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Model;
    class Delegate;
    friend class Model;
    friend class Delegate;

    // One item: its text lies in m_texts, NUL-ended, so a long list costs
    // two blocks and not one per item.
    struct SEntry {
        size_t m_nTextAt;
        int32_t m_nTextLength;
        int32_t m_nId;
        // The entry before it with the same id; -1 for none.
        int32_t m_nPreviousSameId;
        bool m_bChecked;
    };

    const SEntry* EntryAt(int index) const;
    SEntry* EntryAt(int index);
    const char* TextOf(const SEntry& entry) const { return m_texts.data() + entry.m_nTextAt; }
    // The last entry with the id; null when none has it.
    SEntry* LastEntryWithId(int32_t id);
    void SummaryChanged();
    void ToggleFromList(int index);

    Model* m_pModel;
    std::vector<SEntry> m_entries;
    std::string m_texts;
    // Each id's last entry, made when first asked after the items changed.
    CPointerIndex<int32_t, SEntry> m_lastOfId;
    bool m_bIdIndexValid = false;
    mutable CNBString m_strSummary;
    mutable bool m_bSummaryValid = false;
    bool m_bMouseWheelEnabled = true;
    bool m_bMultiple = true;
    bool m_bShowNotSet = true;
    bool m_bPressInList = false;
};

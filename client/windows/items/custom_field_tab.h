#pragma once
// The custom-fields page of item windows: one labelled control per custom
// field definition of the record, filled from the record's custom values and
// written back into them, with the user's field security applied. Rows are
// 25 px apart and 20 px high; the page scrolls them with its own scroll bar
// in units of 4 px. In bulk mode every pop-up offers "<Do Not Change>" and
// every check box starts partly checked, so an untouched field sends nothing.
//
//     CCustomFieldSetup setup;
//     setup.nMode = 1;
//     setup.pDefinitions = &definitions;
//     setup.pValues = record.GetCustomValueList();
//     setup.pLookup = &lookup;
//     page->CreateFieldControls(setup);
//     ...
//     page->CollectFieldValues();   // untouched controls give their bytes back

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "client/widgets/layout/nb_location.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "model/lookup/nb_lookup.h"

class CCustomValue;
class CCustomValueList;
class CFieldSecurityList;
class CNBFieldDefinition;
class CNBFieldDefinitionList;
class CNBLookup;
class QScrollBar;

// A check box stored as text is checked only on exactly "Y".
bool NBIsCheckedText(const char* text);
inline const char* NBCheckedText(bool checked) {
    return checked ? "Y" : "N";
}

// The label beside a value control: its text on one line, cut at the end
// with "..." when it does not fit, over the page's background.
class CCustomLabel : public QWidget {
    Q_OBJECT

public:
    explicit CCustomLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& GetText() const { return m_strText; }
    // What the label draws at its present width.
    QString GetShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strText;
};

// The values CreateFieldControls takes.
struct CCustomFieldSetup {
    int16_t nMode = 2;
    CNBFieldDefinitionList* pDefinitions = nullptr;  // sorted for display in place
    const CFieldSecurityList* pSecurity = nullptr;
    CCustomValueList* pValues = nullptr;  // edited in place
    const CNBLookup* pLookup = nullptr;
    int32_t nListContext = 0;
    bool bReadOnly = false;
    // Leading custom fields shown elsewhere (hidden or not).
    int16_t nSkipCount = 0;
    bool bFreeVersionEntry = false;
    int32_t nUnused = 0;
    bool bBulk = false;
    int32_t nLookupWord1 = 0;
    int32_t nLookupWord2 = 0;
    // Values stand under the field key (an issue's; the event dialog's copy);
    // a bulk change of events keeps them under the field's number.
    bool bValuesByFieldNumber = false;
};

class CCustomFieldEditViewTab : public QWidget, public CNBLocation {
    Q_OBJECT

public:
    static constexpr int32_t kFirstControlId = 34080;
    static constexpr int32_t kRowHeight = 25;
    static constexpr int32_t kControlHeight = 20;
    static constexpr int32_t kScrollUnit = 4;
    static constexpr int32_t kRightMargin = 30;
    static constexpr int32_t kDroppedWidth = 100;
    static constexpr int32_t kVersionTextLimit = 32;
    static constexpr int32_t kMaxLabelChars = 50;
    // Lookup change flags that refill the pop-ups.
    static constexpr int32_t kLookupPopups = 0x2000;
    static constexpr int32_t kLookupVersions = 0x10000;
    static constexpr const char* kDoNotChangeText = "<Do Not Change>";
    static constexpr const char* kOnlyWebAddressesText =
        "Only web addresses (http or https) can be opened.";

    struct CCustomFieldCtrl {
        CCustomLabel* pLabel = nullptr;
        QWidget* pControl = nullptr;
        const CNBFieldDefinition* pDefinition = nullptr;
        // What finds the definition again after a lookup merge replaced the
        // list it came from.
        int32_t nFieldKind = 0;
        int32_t nFieldKey = 0;
        bool bHidden = false;
        // The value as loaded, handed back while the control is untouched.
        CNBString strLoaded;
        QString strShown;
        bool bTouched = false;
        // The label's measured width; -1 until measured (its text is fixed).
        int32_t nLabelWidth = -1;
        // A pop-up holds the lookup's items (with "<Do Not Change>" when
        // filled in bulk mode); refilled only when the lookups change.
        bool bFilled = false;
        bool bFilledBulk = false;
        // A version pop-up's entry added for an unlisted value.
        bool bAddedVersion = false;
        // A pop-up's selected id (-1: none), kept as it changes: the list
        // its items were read from may be gone once the lookups change.
        int32_t nShownId = -1;
        // The column widths the row was last placed for (see m_nColumns).
        int32_t nPlaced = -1;
        // Where the field's value stood in the value list when last found.
        ArrayIndexT nValueAt = 0;
    };

    explicit CCustomFieldEditViewTab(QWidget* parent = nullptr);
    ~CCustomFieldEditViewTab() override;

    void CreateFieldControls(const CCustomFieldSetup& setup);
    void LoadFieldValues(CCustomValueList* values, int32_t listContext, bool bulk);
    void CollectFieldValues();
    void ApplyFieldSecurity(bool readOnly);
    void OnLookupsChanged(int32_t flags);
    // The value control of a pop-up or version pop-up field; null otherwise.
    QWidget* FindFieldControl(int32_t fieldKey) const;
    void DeleteAllControls();
    void LayOutControls();
    void UpdateScrollBar();
    void ResetScroll();
    void AddFieldControl(const CNBFieldDefinition* definition);
    void RebindDefinitions();
    bool ShouldHideField(const CNBFieldDefinition* definition) const;
    bool FieldHasValue(const CNBFieldDefinition* definition) const;

    // The record whose parent values narrow a pop-up that is the child of a
    // field relationship, as the window's own children are narrowed; none
    // (the default) offers every value. keepChildValue keeps a value the
    // parent no longer allows.
    void SetRelationalRecord(CNBLookup::CFieldValueAccess* record, bool keepChildValue) {
        m_pRelationalRecord = record;
        m_bKeepChildValue = keepChildValue;
    }

    void SetAcceptUnlistedVersion(bool accept) { m_bAcceptUnlistedVersion = accept; }
    void SetModalHyperlink(bool modal) { m_bModalHyperlink = modal; }
    void SetHyperlinkEnabled(bool enabled) { m_bHyperlink = enabled; }

    int32_t GetControlCount() const { return static_cast<int32_t>(m_controls.size()); }
    // The row, placed for the present column widths.
    const CCustomFieldCtrl& GetFieldCtrl(int32_t index) const {
        PlaceRow(*m_controls[index]);
        return *m_controls[index];
    }
    QScrollBar* GetScrollBar() const { return m_pScrollBar; }
    // The widget the rows sit on; it moves as the page scrolls.
    QWidget* GetContent() const { return m_pContent; }
    int32_t GetScrollPos() const { return m_nScrollPos; }
    int32_t GetScrollMax() const { return m_nScrollMax; }
    int32_t GetLabelColumnWidth() const { return m_nLabelWidth; }

    // The link of a hyperlink field to the browser; refused for any scheme
    // but http and https.
    static void OpenHyperlink(const CNBString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadControl(CCustomFieldCtrl& ctrl);
    void CollectControl(CCustomFieldCtrl& ctrl);
    // The id it shows: a relationship's child may have been forced to 0.
    int32_t LoadPopup(CCustomFieldCtrl& ctrl, int32_t id);
    bool IsRelationalChild(int32_t fieldKey) const;
    // Filled again from the lookup, the shown value kept.
    void RefillPopup(CCustomFieldCtrl& ctrl);
    void LoadVersionPopup(CCustomFieldCtrl& ctrl, const CNBString& text);
    static void OnDateChange(CCustomFieldCtrl& ctrl);
    static void OnHyperlinkClick(const CCustomFieldCtrl& ctrl);
    void ScrollTo(int32_t position);
    // Rows are placed once they lie in view or take the focus: a resize
    // moves only what can be seen; a row scrolled to is placed then.
    void PlaceRow(CCustomFieldCtrl& ctrl) const;
    void PlaceRowsInView() const;
    void OnFocusChanged(QWidget* now) const;
    int16_t SettingKind() const;
    const char* ValueText(int32_t fieldKey) const;
    // Where the value list keeps the field's value.
    int32_t ValueKey(const CNBFieldDefinition& definition) const;
    // The control's value in the list (null without one), looked for from
    // where it stood last: a lookup per field would cost the square of the
    // field count at every Next and every changed-record check.
    CCustomValue* FindControlValue(CCustomFieldCtrl& ctrl) const;
    void StoreControlValue(CCustomFieldCtrl& ctrl, const char* text) const;

    CNBFieldDefinitionList* m_pDefinitions = nullptr;
    const CFieldSecurityList* m_pSecurity = nullptr;
    CCustomValueList* m_pValues = nullptr;
    const CNBLookup* m_pLookup = nullptr;
    CNBLookup::CFieldValueAccess* m_pRelationalRecord = nullptr;
    bool m_bKeepChildValue = false;
    int16_t m_nMode = 2;
    int16_t m_nSkipCount = 0;
    int32_t m_nListContext = 0;
    int32_t m_nLookupWord1 = 0;
    int32_t m_nLookupWord2 = 0;
    std::vector<std::unique_ptr<CCustomFieldCtrl>> m_controls;
    int32_t m_nWidestLabel = 0;
    int32_t m_nLabelWidth = 0;
    int32_t m_nValueWidth = 0;
    // Counts the column widths laid out; 0 before the first layout.
    int32_t m_nColumns = 0;
    int32_t m_nScrollPos = 0;
    int32_t m_nScrollPage = 0;
    int32_t m_nScrollMax = 0;
    int32_t m_bControlsCreated = 0;
    bool m_bFreeVersionEntry = false;
    bool m_bValuesByFieldNumber = false;
    bool m_bAcceptUnlistedVersion = false;
    bool m_bModalHyperlink = false;
    bool m_bHyperlink = true;
    bool m_bBulk = false;
    QWidget* m_pContent = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
};

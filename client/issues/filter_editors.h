#pragma once
// The restriction editors: the child views the restriction dialog places in
// its frame to enter one condition of one kind. Each generic editor owns its
// controls, shows a restriction and fills one; each issue editor creates the
// issue restriction class and hands it to the fill.
//
//     auto editor = std::make_unique<CDefectFilterIntRangeView>(frame);
//     editor->ShowRestriction(&document, mode, held);      // null: a new one
//     std::unique_ptr<CFieldRestriction> built = editor->BuildRestriction();
//     if (!built) { ... the editor showed its message; keep the dialog open }

#include <cstdint>
#include <memory>

#include <QWidget>

#include "common/nb_string.h"

class CDBDoc;
class CCheckableItemList;
class CDateRangeRestriction;
class CDoubleRangeRestriction;
class CFieldRestriction;
class CHVDateTimeCtrl;
class CIntRangeRestriction;
class CItemsRestriction;
class CNBDialogUnits;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBListboxData;
class CStringContainsRestriction;
class CStringRangeRestriction;
class CBistateRestriction;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CFilterSubView : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kIdInclude = 1018;
    static constexpr int32_t kIdExclude = 1633;

    // ShowRestrictionError codes beyond the model's Validate answers.
    static constexpr int32_t kErrorNoRestriction = 6;
    static constexpr char kInvalidText[] = "The restriction data is invalid.";
    static constexpr char kNoItemText[] = "At least one item must be selected in the check list.";
    static constexpr char kUnknownText[] = "An unknown error occurred.";

    explicit CFilterSubView(QWidget* parent);
    ~CFilterSubView() override;

    // A new restriction from the controls; null after the message for a bad
    // entry (the caller owns what it gets).
    virtual std::unique_ptr<CFieldRestriction> BuildRestriction();
    virtual void SetReadOnly(bool readOnly);
    virtual void SetDocumentAndMode(CDBDoc* document, int16_t mode);
    virtual void ClearEditor();
    // Without a restriction the include radio is on and the values keep
    // their first state; the controls are read-only in view mode.
    virtual void ShowRestriction(CDBDoc* document, int16_t mode,
                                 const CFieldRestriction* restriction);

    // Codes 1-4 invalid data, 5 nothing checked, 6 unknown; others nothing.
    static void ShowRestrictionError(int32_t code);

    bool GetIncludeFlag() const { return m_bInclude != 0; }

protected:
    // The two radios at the template's top and the editor's size.
    void AddIncludeRadios(const CNBDialogUnits& units, const char* include, const char* exclude);
    // The values of a shown restriction; the radios are set before.
    virtual void ShowValues(const CFieldRestriction& restriction);
    // The exclude flag onto the new restriction, then the fill's code; null
    // after the message when the code is not 0.
    std::unique_ptr<CFieldRestriction> Finish(std::unique_ptr<CFieldRestriction> restriction,
                                              int32_t code);
    bool IsViewMode() const;

    CDBDoc* m_pDocument = nullptr;
    int16_t m_nDialogMode = 2;
    uint8_t m_bInclude = 1;
    QRadioButton* m_pInclude = nullptr;
    QRadioButton* m_pExclude = nullptr;
};

// The whole-number and decimal ranges: "From" and "to".
class CFilterIntRangeView : public CFilterSubView {
    Q_OBJECT

public:
    static constexpr int32_t kIdFrom = 1210;
    static constexpr int32_t kIdTo = 1211;

    explicit CFilterIntRangeView(QWidget* parent, bool digitsOnly = true);
    void SetReadOnly(bool readOnly) override;
    void ClearEditor() override;

protected:
    void ShowValues(const CFieldRestriction& restriction) override;
    // 0, or 1 for an empty range, a text that is no 32-bit whole number or
    // to below from.
    int32_t FillRange(CIntRangeRestriction& restriction) const;

    CNBEdit* m_pFrom = nullptr;
    CNBEdit* m_pTo = nullptr;
};

class CFilterDoubleRangeView : public CFilterIntRangeView {
    Q_OBJECT

public:
    explicit CFilterDoubleRangeView(QWidget* parent);

protected:
    void ShowValues(const CFieldRestriction& restriction) override;
    // 1 also for a text that is not a finite decimal number in the C locale.
    int32_t FillDoubleRange(CDoubleRangeRestriction& restriction) const;

    // What ShowValues put in, so an untouched bound keeps all its decimals.
    bool m_bShown = false;
    double m_shownFrom = 0.0;
    double m_shownTo = 0.0;
    CNBString m_shownFromText;
    CNBString m_shownToText;
};

class CFilterTextContainsView : public CFilterSubView {
    Q_OBJECT

public:
    static constexpr int32_t kIdText = 1217;

    explicit CFilterTextContainsView(QWidget* parent);
    void SetReadOnly(bool readOnly) override;
    void ClearEditor() override;

protected:
    void ShowValues(const CFieldRestriction& restriction) override;
    int32_t FillContains(CStringContainsRestriction& restriction) const;

    CNBEdit* m_pText = nullptr;
};

class CFilterStringRangeView : public CFilterSubView {
    Q_OBJECT

public:
    static constexpr int32_t kIdFrom = 1230;
    static constexpr int32_t kIdThrough = 1231;

    explicit CFilterStringRangeView(QWidget* parent);
    void SetReadOnly(bool readOnly) override;
    void ClearEditor() override;

protected:
    void ShowValues(const CFieldRestriction& restriction) override;
    // With the lookup's natural version order digit runs compare as
    // numbers; otherwise the model's check.
    int32_t FillStringRange(CStringRangeRestriction& restriction) const;

    CNBEdit* m_pFrom = nullptr;
    CNBEdit* m_pThrough = nullptr;
};

class CFilterItemsView : public CFilterSubView {
    Q_OBJECT

public:
    static constexpr int32_t kIdList = 1223;
    static constexpr int32_t kIdAll = 1224;
    static constexpr int32_t kIdNone = 1225;

    explicit CFilterItemsView(QWidget* parent);
    // The entries the dialog built, checked where their kind is not 0;
    // ShowRestriction shows them in place, so they outlive the editor.
    void SetListData(const CNBListboxData* data) { m_pListData = data; }
    void SetReadOnly(bool readOnly) override;
    void ClearEditor() override;
    void ShowRestriction(CDBDoc* document, int16_t mode,
                         const CFieldRestriction* restriction) override;
    CCheckableItemList* GetCheckList() const { return m_pList; }

protected:
    int32_t FillItems(CItemsRestriction& restriction) const;

    const CNBListboxData* m_pListData = nullptr;
    CCheckableItemList* m_pList = nullptr;
    QPushButton* m_pAll = nullptr;
    QPushButton* m_pNone = nullptr;
};

class CFilterBistateRadioView : public CFilterSubView {
    Q_OBJECT

public:
    explicit CFilterBistateRadioView(QWidget* parent);
    // The captions of the include and the exclude radio.
    void SetChoiceTexts(const CNBString& include, const CNBString& exclude);
    void ClearEditor() override;
};

class CFilterDateRangeView : public CFilterSubView {
    Q_OBJECT

public:
    static constexpr int32_t kIdChoiceRange = 1235;
    static constexpr int32_t kIdChoicePeriod = 1238;
    static constexpr int32_t kIdChoiceLast = 1239;
    static constexpr int32_t kIdFromDate = 2183;
    static constexpr int32_t kIdThroughDate = 2184;
    static constexpr int32_t kIdPeriod = 1022;
    static constexpr int32_t kIdUnit = 1023;
    static constexpr int32_t kIdCount = 1385;
    static constexpr int32_t kIdPeriodExample = 1386;
    static constexpr int32_t kIdLastExample = 1387;
    // SetDateChoice's choices, as the radios send them.
    static constexpr int32_t kChoiceRange = 101;
    static constexpr int32_t kChoicePeriod = 104;
    static constexpr int32_t kChoiceLast = 105;
    // The longest count text read, and the largest count stored.
    static constexpr int32_t kMaxCountDigits = 32;
    static constexpr int64_t kLargestCount = 9999;

    explicit CFilterDateRangeView(QWidget* parent);
    void SetReadOnly(bool readOnly) override;
    void ClearEditor() override;
    virtual void SetDateChoice(int32_t choice);
    // The example span of the current choice, period, count and unit.
    void UpdateDateExamples();

protected:
    void ShowValues(const CFieldRestriction& restriction) override;
    void ShowNoChoice();
    int32_t FillDateRange(CDateRangeRestriction& restriction) const;
    // Mode 1 range, 2 named period, 3 in the last, as the radios say.
    int16_t GetChoice() const;
    // The count as typed, 1 below 1; false above the largest count.
    bool ReadCount(int16_t& count) const;

    QGroupBox* m_pGroup = nullptr;
    QRadioButton* m_pRange = nullptr;
    QRadioButton* m_pPeriodChoice = nullptr;
    QRadioButton* m_pLast = nullptr;
    CHVDateTimeCtrl* m_pFromDate = nullptr;
    CHVDateTimeCtrl* m_pThroughDate = nullptr;
    CNBDropdownDataMenu* m_pPeriod = nullptr;
    CNBEdit* m_pCount = nullptr;
    CNBDropdownDataMenu* m_pUnit = nullptr;
    QLabel* m_pPeriodExample = nullptr;
    QLabel* m_pLastExample = nullptr;
};

// The issue editors: each creates its issue restriction and fills it.
class CDefectFilterIntRangeView : public CFilterIntRangeView {
    Q_OBJECT
public:
    using CFilterIntRangeView::CFilterIntRangeView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

class CDefectFilterDoubleRangeView : public CFilterDoubleRangeView {
    Q_OBJECT
public:
    using CFilterDoubleRangeView::CFilterDoubleRangeView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

class CDefectFilterTextContainsView : public CFilterTextContainsView {
    Q_OBJECT
public:
    using CFilterTextContainsView::CFilterTextContainsView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

class CDefectFilterStringRangeView : public CFilterStringRangeView {
    Q_OBJECT
public:
    using CFilterStringRangeView::CFilterStringRangeView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

class CDefectFilterItemsView : public CFilterItemsView {
    Q_OBJECT
public:
    using CFilterItemsView::CFilterItemsView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

class CDefectFilterBistateRadioView : public CFilterBistateRadioView {
    Q_OBJECT
public:
    using CFilterBistateRadioView::CFilterBistateRadioView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

class CDefectFilterDateRangeView : public CFilterDateRangeView {
    Q_OBJECT
public:
    using CFilterDateRangeView::CFilterDateRangeView;
    std::unique_ptr<CFieldRestriction> BuildRestriction() override;
};

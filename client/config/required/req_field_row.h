#pragma once
// CReqFieldRow: one field of the required fields dialog, a small child of
// the rows view: the field's name, its required check box and the list of
// its default values. The row keeps what the person chose in its own
// members; the dialog writes them back into the definitions when it stores
// the rows. CReqDefectFieldRow knows the issue fields.
//
//     auto row = std::make_unique<CReqDefectFieldRow>(view.GetContent());
//     row->Init("Severity", *definition, lookup);
//     view.AddRow(std::move(row));

#include <cstdint>

#include <QWidget>

#include "common/nb_string.h"

class CNBButton;
class CNBDropdownData;
class CNBDropdownDataMenu;
class CNBFieldDefinition;
class CNBLookup;
class QKeyEvent;
class QLabel;
class QResizeEvent;
class QShowEvent;

class CReqFieldRow : public QWidget {
    Q_OBJECT

public:
    // The row template's controls, in template order.
    enum : int32_t { kIdName = 1001, kIdRequired = 1002, kIdDefault = 1003 };
    // The template's size in dialog units; rows are as wide as the view.
    static constexpr int32_t kWidthUnits = 250;
    static constexpr int32_t kHeightUnits = 15;

    explicit CReqFieldRow(QWidget* parent = nullptr);
    ~CReqFieldRow() override;

    // Takes the definition's key and settings; the lookup stays the caller's.
    void Init(const char* caption, const CNBFieldDefinition& definition, const CNBLookup* lookup);

    virtual void LoadDefaultChoices() = 0;
    virtual void FillDefaultChoices(CNBDropdownData& values) = 0;
    virtual bool CanBeRequired(int32_t fieldKey) = 0;

    int32_t GetFieldKey() const { return m_nFieldKey; }
    bool IsRequired() const { return m_bRequired; }
    bool IsDefaultSettable() const { return m_bDefaultSettable; }
    // The default to store: the one given while the shown choice is still
    // the one the row opened with, so an untouched row stores no change.
    int32_t GetDefaultValue() const {
        return m_nDefaultValue == m_nOpeningDefault ? m_nGivenDefault : m_nDefaultValue;
    }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    CNBButton* m_pRequired = nullptr;
    QLabel* m_pName = nullptr;
    CNBDropdownDataMenu* m_pDefaults = nullptr;
    CNBString m_strCaption;
    int32_t m_nFieldKey = -1;
    bool m_bRequired = false;
    bool m_bDefaultSettable = false;
    int32_t m_nDefaultValue = 0;
    int32_t m_nGivenDefault = 0;
    int32_t m_nOpeningDefault = 0;
    const CNBLookup* m_pLookup = nullptr;
};

class CReqDefectFieldRow : public CReqFieldRow {
    Q_OBJECT

public:
    using CReqFieldRow::CReqFieldRow;

    void LoadDefaultChoices() override;
    void FillDefaultChoices(CNBDropdownData& values) override;
    bool CanBeRequired(int32_t fieldKey) override;
};

#pragma once
// CRelateParentChildRecordsDlg: "Setup Field Relationships", the rules of
// one relationship, one parent value at a time. The checks show which child
// values go with the chosen parent value; a rule lists the child values it
// takes away, so a checked value is one the rule does not list. The checks
// are stored into the relationship before the parent value changes, on OK
// and on Cancel; any end but OK puts the relationship back as it came.
//
//     CRelateParentChildRecordsDlg rules(parent);
//     rules.Init(document.GetLookup(), &relationship);
//     if (rules.DoModal() == kIdOk) { ... relationship changed, marked modified ... }

#include <cstdint>

#include <QDialog>

#include "client/widgets/layout/nb_location.h"
#include "common/req_buffer.h"

class CCheckableItemList;
class CNBButton;
class CNBListBox;
class CNBLookup;
class CRelationalFieldRecord;
class QLabel;
class QListWidgetItem;

class CRelateParentChildRecordsDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdParentValues = 1001,
        kIdChildValues = 1002,
        kIdChildCaption = 1003,
        kIdParentCaption = 1004,
        kIdEnableAll = 1005,
        kIdDisableAll = 1006,
    };
    static constexpr char kCaption[] = "Setup Field Relationships";
    static constexpr char kHelpTopic[] = "Add_relationship.html";

    explicit CRelateParentChildRecordsDlg(QWidget* parent = nullptr);
    ~CRelateParentChildRecordsDlg() override;

    void Init(CNBLookup* lookup, CRelationalFieldRecord* relationship);
    // kConfigNotShown without both.
    int32_t DoModal();

    // The parent value whose checks are shown now (item id, 0 no value).
    int32_t GetCurrentParentValue() const { return m_nCurrentParentValue; }
    void SelectParentRow(int32_t row);
    void OnEnableAll();
    void OnDisableAll();
    void StoreChecks();
    void ShowChecks();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void OnParentChanged(QListWidgetItem* current);
    bool IsChanged() const;

    CNBListBox* m_pParentValues = nullptr;
    CCheckableItemList* m_pChildValues = nullptr;
    // Keeps the check list sized with the dialog.
    CNBLocation m_checkAnchor;
    QLabel* m_pChildCaption = nullptr;
    QLabel* m_pParentCaption = nullptr;
    CNBButton* m_pEnableAll = nullptr;
    CNBButton* m_pDisableAll = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CNBLookup* m_pLookup = nullptr;
    CRelationalFieldRecord* m_pRelationship = nullptr;
    int32_t m_nCurrentParentValue = 0;
    bool m_bHasCurrent = false;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
    int32_t m_nInitialWidth = 0;
    int32_t m_nInitialHeight = 0;
};

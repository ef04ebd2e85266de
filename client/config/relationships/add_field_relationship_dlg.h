#pragma once
// CAddFieldRelationshipDlg: "Setup Parent-Child Relationship", the parent
// and child fields of a new relationship. Only fields that can still take
// part are offered: a child has one parent, a chain never turns back on
// itself, and an event's field is related only within its own event.
//
//     CAddFieldRelationshipDlg add(parent);
//     add.Init(document.GetLookup(), &relationships);
//     if (add.DoModal() == kIdOk) { add.GetParentKey(); add.GetChildKey(); }

#include <cstdint>

#include <QDialog>

#include "common/dropdown_data.h"

class CNBButton;
class CNBDropdownDataMenu;
class CNBLookup;
class CRelationalFieldRecordList;

class CAddFieldRelationshipDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdParentField = 1001, kIdChildField = 1002 };
    static constexpr char kCaption[] = "Setup Parent-Child Relationship";
    static constexpr char kHelpTopic[] = "Add_relationship.html";

    explicit CAddFieldRelationshipDlg(QWidget* parent = nullptr);
    ~CAddFieldRelationshipDlg() override;

    void Init(CNBLookup* lookup, CRelationalFieldRecordList* relationships);
    // kConfigNotShown without both.
    int32_t DoModal();

    // The fields that may be parents: event fields only when their event
    // offers them a child.
    void FillParentCandidates();
    // The fields that may be the parent's child.
    void FillChildCandidates(int32_t parentKey);
    const CNBDropdownData& GetParentCandidates() const { return m_parents; }
    const CNBDropdownData& GetChildCandidates() const { return m_children; }

    int32_t GetParentKey() const { return m_nParentKey; }
    int32_t GetChildKey() const { return m_nChildKey; }
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void OnParentChanged();
    bool HasPartnerInEvent(int32_t candidateKey) const;
    // Already some live relationship's child.
    bool IsTakenChild(int32_t fieldKey) const;

    int32_t m_nParentKey = 0;
    int32_t m_nChildKey = 0;
    CNBDropdownDataMenu* m_pParentField = nullptr;
    CNBDropdownDataMenu* m_pChildField = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CRelationalFieldRecordList* m_pRelationships = nullptr;
    CNBLookup* m_pLookup = nullptr;
    CNBDropdownData m_parents;
    CNBDropdownData m_children;
    bool m_bInitialised = false;
};

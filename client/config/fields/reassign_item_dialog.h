#pragma once
// CReassignItemDialog: "Re-Assign Name", the value that records using a
// deleted value take instead. "New item:" offers "<not set>", then "<Leave
// as is>" when asked for (the version list), then every live value of the
// list but the deleted one.
//
//     CReassignItemDialog dialog(this);
//     dialog.m_strDeletedName = value->GetName();
//     dialog.m_pList = &values;
//     dialog.m_pLookup = document.GetLookup();
//     if (dialog.DoModal() == kIdOk) { ... dialog.m_pChosen, dialog.m_nSelected ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CFieldItemNameEditObj;
class CFieldItemNameEditObjList;
class CHVLookup;
class CNBComboBox;
class CNBStatic;

class CReassignItemDialog : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdText = 1001, kIdNewItemLabel = 1002, kIdNewItem = 1003 };
    // The entries before the values.
    enum : int32_t { kEntryNotSet = 0, kEntryLeaveAsIs = 1 };

    static constexpr char kCaption[] = "Re-Assign Name";
    static constexpr char kText[] =
        "One or more %DFLP_L% use this field name.  Nimbra Pro will change these %DFLP_L% to "
        "use the field name you choose from the pop-up menu.";
    static constexpr char kNotSet[] = "<not set>";
    static constexpr char kLeaveAsIs[] = "<Leave as is>";

    explicit CReassignItemDialog(QWidget* parent = nullptr);

    // kConfigNotShown without the list or the lookup.
    int32_t DoModal();
    void accept() override;

    CNBString m_strDeletedName;
    const CFieldItemNameEditObjList* m_pList = nullptr;
    CNBString m_strHelpTopic;
    bool m_bOfferLeaveAsIs = false;
    // After OK: the value chosen, null for the entries before the values.
    CFieldItemNameEditObj* m_pChosen = nullptr;
    const CHVLookup* m_pLookup = nullptr;
    // After OK: the entry chosen.
    int32_t m_nSelected = 0;

protected:
    // Fills the text and the entries from the members.
    void OnInitDialog();

private:
    CNBStatic* m_pText = nullptr;
    CNBComboBox* m_pNewItem = nullptr;
};

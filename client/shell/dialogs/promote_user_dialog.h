#pragma once
// CPromoteUserDialog: turns a local user or customer into a global one,
// either as a new global account under a new username or by joining an
// existing global account. The caller fills the members, runs it and, on
// OK, reads the username and the chosen id.
//
//     CPromoteUserDialog promote(window);
//     promote.m_nKind = kItemKindUser;
//     promote.m_choices.InsertItem(-1, kNewGlobalUserId, "<New Global User>");
//     promote.m_choices.SetSelection(1);
//     promote.m_strName = "Ada Lovelace";
//     if (promote.DoModal() == kIdOk) { Send(promote.m_nChosenId, promote.m_strUsername); }

#include <cstdint>

#include <QDialog>

#include "common/dropdown_data.h"
#include "common/nb_string.h"

class CNBDropdownDataMenu;
class CNBEdit;
class CNBStatic;
class CNBGroupBox;

class CPromoteUserDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdLabel = 2715;
    static constexpr int32_t kIdUsernameLabel = 2716;
    static constexpr int32_t kIdPromoteAsLabel = 2717;
    static constexpr int32_t kIdName = 2718;
    static constexpr int32_t kIdGroup = 2719;
    static constexpr int32_t kIdDescription = 2720;
    static constexpr int32_t kIdUsername = 1629;
    static constexpr int32_t kIdPromoteAs = 1023;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kWidthUnits = 224;
    static constexpr int32_t kHeightUnits = 156;
    static constexpr char kHelpPage[] = "Promote_users.html";

    explicit CPromoteUserDialog(QWidget* parent = nullptr);
    ~CPromoteUserDialog() override;

    // The texts of the kind and the choices; then the dialog run modally.
    int32_t DoModal();
    void OnInitDialog();
    void OnSelChangePromoteAs();
    void OnOK();
    // The kind's text for a new account without a username; null for a
    // kind other than 'user' and 'cust'.
    static const char* MissingUsernameText(int32_t kind);

    // In: 'user' or 'cust' (another kind keeps the template's texts).
    int32_t m_nKind = 0;
    // In: id -1 (a new global account) first, then the global accounts;
    // the selection (1-based) is the entry shown at the start.
    CNBDropdownData m_choices;
    // In: the local user's or customer's full name.
    CNBString m_strName;
    // Out, after OK.
    CNBString m_strUsername;
    int32_t m_nChosenId = -1;

private:
    bool IsNewAccountSelected() const;

    CNBStatic* m_pDescription;
    CNBGroupBox* m_pGroup;
    CNBStatic* m_pLabel;
    CNBStatic* m_pName;
    CNBEdit* m_pUsername;
    CNBDropdownDataMenu* m_pPromoteAs;
};

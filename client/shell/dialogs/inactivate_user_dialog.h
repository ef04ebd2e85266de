#pragma once
// CInactivateUserDialog: "Activation Warning" or "Inactivation Warning",
// asked when the users being activated or inactivated include global ones:
// the current project only, or (with the right to administer global users)
// all projects.
//
//     CInactivateUserDialog ask(window);
//     ask.m_bMayAdministerGlobalUsers = security.IsCommandEnabled(right);
//     ask.SetMode(false);
//     ask.DoModal();
//     if (ask.GetResult() == CInactivateUserDialog::kInactivateAll) { ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CNBButton;
class CNBStatic;

class CInactivateUserDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdQuestion = 2726;
    static constexpr int32_t kIdSecondText = 2725;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdCurrentProject = 3;
    static constexpr int32_t kIdAllProjects = 4;
    static constexpr int32_t kWidthUnits = 310;
    static constexpr int32_t kHeightUnits = 100;

    // The answers.
    enum : int32_t {
        kCancelled = 0,
        kActivateHere = 1,
        kInactivateHere = 2,
        kActivateAll = 3,
        kInactivateAll = 4,
    };

    explicit CInactivateUserDialog(QWidget* parent = nullptr);
    ~CInactivateUserDialog() override;

    // After the rights flag: the direction, its question, the result 2.
    void SetMode(bool activate);
    int32_t DoModal();
    // The buttons and title of the rights and the direction.
    void OnInitDialog();
    int32_t GetResult() const { return m_nResult; }
    const CNBString& GetQuestion() const { return m_strQuestion; }

    void reject() override;

    bool m_bMayAdministerGlobalUsers = false;

private:
    void EndWith(int32_t result);

    bool m_bActivate = false;
    CNBString m_strQuestion;
    int32_t m_nResult = kInactivateHere;
    CNBStatic* m_pQuestion;
    CNBButton* m_pOk;
    CNBButton* m_pCurrentProject;
    CNBButton* m_pAllProjects;
    CNBButton* m_pCancel;
};

#pragma once
// CEditEmailTemplate: one e-mail template's name, description, subject,
// body, who may use it, how it is addressed and whether it goes as HTML.
// It changes the template in place on OK; Cancel leaves it as it came.
//
//     CEditEmailTemplate editor(parent);
//     editor.SetTemplate(&mailTemplate, document.GetLookup());
//     editor.SetFlags(true, isNew, usesMAPI);
//     editor.SetDefaultGroup(myGroup);
//     if (editor.DoModal() == kIdOk) { ... }

#include <cstdint>

#include <QDialog>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"

class CEmailTemplate;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBLookup;
class CNBMultiSelectDropdownDataMenu;
class CNBSpellEdit;
class QAbstractButton;
class QCheckBox;
class QRadioButton;

class CEditEmailTemplate : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdName = 1001,
        kIdDescription = 1002,
        kIdSubject = 1003,
        kIdBody = 1004,
        kIdFieldCodes = 1005,
        kIdAllUsers = 1006,
        kIdGroupsOnly = 1007,
        kIdGroups = 1008,
        kIdSingleRecipient = 1009,
        kIdMultipleRecipients = 1010,
        kIdHtml = 1011,
    };

    static constexpr char kAddCaption[] = "Add Email Template";
    static constexpr char kEditCaption[] = "Edit Email Template - ";
    static constexpr char kViewCaption[] = "View Email Template - ";
    static constexpr char kHelpTopic[] = "Configure_template.html";
    static constexpr char kMAPIQuestion[] =
        "Your Nimbra Pro server is configured to send mail via MAPI, which is not suitable for "
        "sending mail in HTML format.\nDo you wish to proceed anyway?";
    static constexpr int32_t kNameLimit = 32;
    static constexpr int32_t kTextLimit = 255;

    explicit CEditEmailTemplate(QWidget* parent = nullptr);
    ~CEditEmailTemplate() override;

    // Neither is owned.
    void SetTemplate(CEmailTemplate* mailTemplate, const CNBLookup* lookup);
    // -1 for none: the group checked for a template that names none.
    void SetDefaultGroup(int32_t groupId) { m_nDefaultGroup = groupId; }
    void SetFlags(bool editable, bool add, bool usesMAPI);
    // kConfigNotShown without a template or a lookup.
    int32_t DoModal();

    void accept() override;
    // Cancel, Esc and the close box: asks when anything changed.
    void reject() override;
    void OnAccessClicked();
    void OnHtmlClicked();
    bool IsChanged() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The controls' values into the template.
    void ApplyControls(CEmailTemplate& mailTemplate) const;
    // Applies and checks; false (the reason shown) when invalid.
    bool ApplyAndValidate();
    void RestoreFromSnapshot();

    CEmailTemplate* m_pTemplate = nullptr;
    const CNBLookup* m_pLookup = nullptr;
    int32_t m_nDefaultGroup = -1;
    bool m_bEditable = true;
    bool m_bAdd = false;
    bool m_bUsesMAPI = false;
    bool m_bInitialised = false;
    CNBReqBuffer m_snapshot;
    CNBDropdownData m_groupData;
    CNBDropdownData m_fieldCodeData;

    CNBEdit* m_pName = nullptr;
    CNBSpellEdit* m_pDescription = nullptr;
    CNBSpellEdit* m_pSubject = nullptr;
    CNBSpellEdit* m_pBody = nullptr;
    CNBDropdownDataMenu* m_pFieldCodes = nullptr;
    QRadioButton* m_pAllUsers = nullptr;
    QRadioButton* m_pGroupsOnly = nullptr;
    CNBMultiSelectDropdownDataMenu* m_pGroups = nullptr;
    QRadioButton* m_pSingle = nullptr;
    QRadioButton* m_pMultiple = nullptr;
    QCheckBox* m_pHtml = nullptr;
    QAbstractButton* m_pOk = nullptr;
    QAbstractButton* m_pCancel = nullptr;
};

#pragma once
// CEditEmailTemplates: "Configure Email Templates", the project's mail
// templates, viewed, added, edited and deleted in a copy of the list.
// DoModal is the whole edit session: it fetches the list with its lock,
// runs the dialog, and ends in one save (OK with a change) or one unlock.
// Templates deleted here stay in the list, marked and moved to its end, so
// that the save deletes them on the server; a template added and deleted
// before the save never reaches it.
//
//     CEditEmailTemplates dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.DoModal();

#include <cstdint>

#include <QDialog>

#include "common/dropdown_data.h"
#include "common/req_buffer.h"

class CDBDoc;
class CEmailTemplate;
class CEmailTemplateList;
class CNBButton;
class CNBDropdownDataListBox;
class CNBLookup;
class CNBStatic;
class CNBWarnStatic;

class CEditEmailTemplates : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdList = 1001,
        kIdView = 1002,
        kIdAdd = 1003,
        kIdEdit = 1004,
        kIdDelete = 1005,
        kIdDescription = 1006,
    };

    static constexpr char kCaption[] = "Configure Email Templates";
    static constexpr char kHelpTopic[] = "Configure_template.html";
    static constexpr char kWarning[] =
        "WARNING: Any field included in an email template will be seen by all email recipients, "
        "regardless of field level security settings.";
    static constexpr char kNoListText[] = "Server failed to return list of email templates.";
    static constexpr char kNameExistsText[] =
        "The name selected for this email template already exists.  Please choose a unique name.";
    static constexpr char kDeleteQuestion[] =
        "Are you sure you want to delete this email template?";

    explicit CEditEmailTemplates(QWidget* parent = nullptr);
    ~CEditEmailTemplates() override;

    void SetDocument(CDBDoc* document) { m_pDocument = document; }
    // The session: kConfigNotShown without a document or its lookup, when
    // another user holds the templates, or when none came; else the
    // dialog's result.
    int32_t DoModal();
    // The dialog over the list given, without a session: kIdOk or kIdCancel.
    // defaultGroup: the group a new template is offered to (-1 none).
    int32_t EditTemplates(CEmailTemplateList& templates, const CNBLookup* lookup,
                          int32_t defaultGroup, bool usesMAPI);
    // The list and lookup the dialog shows, for the screenshots.
    void SetTemplates(CEmailTemplateList& templates, const CNBLookup* lookup);

    // Whether two names count as the same: case and surrounding blanks
    // aside.
    static bool NamesClash(const CNBString& a, const CNBString& b);

    void OnView();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void ShowDescription();
    void FillTemplateList();
    // Cancel, Esc and the close box: asks when anything changed.
    void reject() override;
    bool IsChanged() const;

    CNBDropdownDataListBox* GetListBox() const { return m_pList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The template of the selected entry (names compared as shown), null
    // when none.
    CEmailTemplate* SelectedTemplate() const;
    // The first template other than skip whose name clashes; deleted ones
    // count only with includeDeleted.
    bool NameTaken(const CNBString& name, const CEmailTemplate* skip, bool includeDeleted) const;
    void Select(const CEmailTemplate* mailTemplate);

    CDBDoc* m_pDocument = nullptr;
    CEmailTemplateList* m_pTemplates = nullptr;
    const CNBLookup* m_pLookup = nullptr;
    int32_t m_nDefaultGroup = -1;
    bool m_bUsesMAPI = false;
    bool m_bInitialised = false;
    CNBReqBuffer m_snapshot;
    CNBDropdownData m_names;

    CNBDropdownDataListBox* m_pList = nullptr;
    CNBButton* m_pView = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBStatic* m_pDescription = nullptr;
    CNBWarnStatic* m_pWarning = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};

#pragma once
// CFieldRelationshipsDlg: "Field Relationship Selection", the project's
// field relationships. DoModal runs the whole edit session: it fetches the
// relationships for editing (or shows who holds them), and on the way out
// saves a changed list after OK or gives the lock back.
//
//     CFieldRelationshipsDlg dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.DoModal();

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/req_buffer.h"

class CCustomListCtrl;
class CDBDoc;
class CNBButton;
class CNBLookup;
class CRelationalFieldRecordList;

class CFieldRelationshipsDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdEdit = 1001, kIdDelete = 1002, kIdAdd = 1003, kIdList = 1004 };
    static constexpr char kCaption[] = "Field Relationship Selection";
    static constexpr char kHelpTopic[] = "Add_relationship.html";
    static constexpr char kNoListText[] = "Server failed to return list of field relationships.";
    static constexpr char kDeleteQuestion[] =
        "Are you sure you want to delete the specified field relationship? There is no undo "
        "available.";

    explicit CFieldRelationshipsDlg(QWidget* parent = nullptr);
    ~CFieldRelationshipsDlg() override;

    // Takes the document's lookup too.
    void SetDocument(CDBDoc* document);
    // kConfigNotShown without a document or lookup, when another user holds
    // the relationships or none came; otherwise the dialog's result.
    int32_t DoModal();

    // The dialog over a list it does not fetch or send (no session): for
    // showing and testing the list's own behaviour.
    int32_t RunOnList(std::unique_ptr<CRelationalFieldRecordList> list);
    // The list shown when the dialog opens, without running it.
    void SetList(std::unique_ptr<CRelationalFieldRecordList> list);
    CRelationalFieldRecordList* GetList() const { return m_pList.get(); }

    void FillList(int32_t index);
    void UpdateButtons();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    bool IsChanged() const;
    int32_t RunDialog();

    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pAdd = nullptr;
    CCustomListCtrl* m_pRelations = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CNBLookup* m_pLookup = nullptr;
    std::unique_ptr<CRelationalFieldRecordList> m_pList;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;
};

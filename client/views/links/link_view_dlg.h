#pragma once
// CLinkViewDlg: "Add Link", "Edit Link" or "View Link", one link with its
// definition, comment, linked items and history. OK stays disabled while the
// link breaks its definition's rules, the reason shown in the warning
// label. OK saves through the document; every other way out of an edit
// releases the link's lock, but only a lock this dialog holds.
//
//     CLinkViewDlg dialog(parent);
//     dialog.SetData(&document, kLinkDlgEdit, std::move(link), std::move(index), true);
//     if (dialog.DoModal() == kIdOk) { /* saved */ }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/nb_string.h"
#include "common/req_buffer.h"

class CDBDoc;
class CLink;
class CLinkDefinition;
class CLinkedItemInfoList;
class CLinkedItemPage;
class CLinkHistoryPage;
class CCustomTabCtrl;
class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBWarnStatic;
class QLabel;
class QPushButton;

enum : int32_t { kLinkDlgAdd = 0, kLinkDlgEdit = 1, kLinkDlgView = 2 };

class CLinkViewDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kTemplateId = 512,
        kIdDefinition = 1022,
        kIdComment = 1629,
        kIdViewDefinition = 1004,
        kIdOk = 1,
        kIdCancel = 2,
        kIdLock = 1039,
        kIdTabs = 2275,
        kIdNote = 2825,
        kIdWarning = 2826,
        kLockIconId = 166,
        kCommentChars = 255,
        kRightViewDefinitions = 137,
    };
    static constexpr char kNoteText[] = "Changes saved by the user will be made immediately.";
    static constexpr char kNoLockInfo[] = "Lock information could not be found";
    static constexpr char kSaveQuestion[] =
        "Changes have been made.\nDo you want the changes to be saved?";

    explicit CLinkViewDlg(QWidget* parent = nullptr);
    ~CLinkViewDlg() override;

    // A new link (mode 0) of the index's items; an empty index when none.
    void SetLink(CDBDoc* document, std::unique_ptr<CLinkedItemInfoList> index, bool showNote);
    // An existing link to edit (1) or view (2); both are the dialog's.
    void SetData(CDBDoc* document, int32_t mode, std::unique_ptr<CLink> link,
                 std::unique_ptr<CLinkedItemInfoList> index, bool showNote);
    // kIdOk when the link was saved.
    int32_t DoModal();

    // Validates the link: OK and the warning label follow.
    void UpdateOkState();
    // The definition in the drop-down became the link's.
    void OnDefinitionChanged();
    void OnViewDefinition();
    void OnLockButton();
    void accept() override;
    void reject() override;

    int32_t GetMode() const { return m_nMode; }
    bool IsEditable() const { return m_bEditable; }
    bool IsLockedByOther() const { return m_bLockedByOther; }
    CLink* GetLink() const { return m_pLink.get(); }
    CLinkedItemInfoList* GetItemIndex() const { return m_pIndex.get(); }
    CDBDoc* GetDocument() const { return m_pDocument; }
    CLinkedItemPage* GetLinkedItemPage() const { return m_pItemPage.get(); }
    CLinkHistoryPage* GetHistoryPage() const { return m_pHistoryPage.get(); }
    CCustomTabCtrl* GetTabs() const { return m_pTabs; }
    // The help topic of the mode.
    const char* GetHelpTopic() const;
    // The link as it stands, comment included, against the snapshot.
    bool IsLinkChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void OnInitDialog();
    void ComputeLockState();
    void EnableViewDefinition();
    const CLinkDefinition* FindDefinition() const;
    // A missing document, lookup or definition is invalid, without reason.
    bool ValidateLink(CNBString& reason) const;
    // The lock goes back only where this dialog took it.
    void ReleaseLock();
    void CloseWithoutSaving();
    void Snapshot();

    int32_t m_nMode = kLinkDlgView;
    std::unique_ptr<CLink> m_pLink;
    std::unique_ptr<CLinkedItemInfoList> m_pIndex;
    CDBDoc* m_pDocument = nullptr;
    CNBReqBuffer m_snapshot;
    CNBReqBuffer m_compare;
    bool m_bShowNote = false;
    bool m_bEditable = false;
    bool m_bLockedByOther = false;
    bool m_bInitialised = false;

    CNBDropdownDataMenu* m_pDefinition;
    CNBEdit* m_pComment;
    QPushButton* m_pViewDefinition;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    CNBButton* m_pLock;
    CCustomTabCtrl* m_pTabs;
    QLabel* m_pNote;
    CNBWarnStatic* m_pWarning;
    std::unique_ptr<CLinkedItemPage> m_pItemPage;
    std::unique_ptr<CLinkHistoryPage> m_pHistoryPage;
};

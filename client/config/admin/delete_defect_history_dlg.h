#pragma once
// CDeleteDefectHistoryDlg: "Delete Historical %DFUS_L% Info", deleting the
// history entries of all issues, the closed ones or those selected in the
// issue list window, regardless of their dates or up to and including a
// chosen day. Each deletion is confirmed and signed; the dialog stays open
// until Close.
//
//     CDeleteDefectHistoryDlg dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.DoModal();

#include <cstdint>

#include <QDialog>

class CDBDoc;
class CHVDateTimeCtrl;
class CNBButton;
class CNBGroupBox;
class CNBStatic;
class QRadioButton;

class CDeleteDefectHistoryDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdRegardless = 1001,
        kIdPriorTo = 1002,
        kIdDate = 1003,
        kIdDeleteAll = 1004,
        kIdDeleteClosed = 1005,
        kIdDeleteSelected = 1006,
    };
    enum : int16_t { kScopeSelected = 1, kScopeClosed = 2, kScopeAll = 3 };

    static constexpr char kCaption[] = "Delete Historical %DFUS_L% Info";
    static constexpr char kHelpTopic[] = "Deleting historical defect log information.html";
    static constexpr char kConfirmText[] =
        "Deleted history information will permanently be destroyed.\nAre you sure you want to "
        "delete history information?";

    explicit CDeleteDefectHistoryDlg(QWidget* parent = nullptr);
    ~CDeleteDefectHistoryDlg() override;

    // Not owned.
    void SetDocument(CDBDoc* document) { m_pDocument = document; }
    // kConfigNotShown without a document or its labels; the dialog ends
    // only through Close.
    int32_t DoModal();

    void OnRegardlessOfDate();
    void OnPriorToDate();
    void OnDateChanged();
    void OnDeleteForAll() { DeleteHistory(kScopeAll); }
    void OnDeleteForClosed() { DeleteHistory(kScopeClosed); }
    void OnDeleteForSelected() { DeleteHistory(kScopeSelected); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The buttons by the date mode, the picker's date and the selection of
    // the issue list window now.
    void EnableDeleteButtons();
    bool HasSelectedIssues() const;
    void DeleteHistory(int16_t scope);

    CDBDoc* m_pDocument = nullptr;
    bool m_bInitialised = false;

    QRadioButton* m_pRegardless = nullptr;
    QRadioButton* m_pPriorTo = nullptr;
    CHVDateTimeCtrl* m_pDate = nullptr;
    CNBGroupBox* m_pScopeFrame = nullptr;
    CNBButton* m_pDeleteAll = nullptr;
    CNBButton* m_pDeleteClosed = nullptr;
    CNBButton* m_pDeleteSelected = nullptr;
    CNBStatic* m_pScopeTexts[3] = {};
    CNBButton* m_pClose = nullptr;
};

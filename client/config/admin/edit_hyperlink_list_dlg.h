#pragma once
// CEditHyperlinkListDlg: "Manage Email Notification Hyperlinks", the issue
// hyperlinks the server made for notification mail, of which an
// administrator deletes the selected ones. Rows leave the list only when
// the server deleted them.
//
//     CEditHyperlinkListDlg dialog(parent);
//     dialog.Init(&document, &hyperlinks);
//     dialog.DoModal();

#include <cstdint>

#include <QDialog>

class CDBDoc;
class CDefectHyperlinkList;
class CHyperlinkListCtrl;
class CNBButton;

class CEditHyperlinkListDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdList = 1001, kIdDelete = 1002, kIdHelp = 9 };

    static constexpr char kCaption[] = "Manage Email Notification Hyperlinks";
    static constexpr char kHelpTopic[] = "Manage_hyperlink.html";
    static constexpr char kDeleteQuestion[] =
        "Are you sure that you want to delete the selected item(s)? There is no undo available.";

    explicit CEditHyperlinkListDlg(QWidget* parent = nullptr);
    ~CEditHyperlinkListDlg() override;

    // Neither is owned.
    void Init(CDBDoc* document, CDefectHyperlinkList* hyperlinks);
    // kConfigNotShown without a document or a list.
    int32_t DoModal();

    void OnDelete();
    CHyperlinkListCtrl* GetListCtrl() const { return m_pList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    CHyperlinkListCtrl* m_pList = nullptr;
    CDBDoc* m_pDocument = nullptr;
    CDefectHyperlinkList* m_pHyperlinks = nullptr;
    bool m_bInitialised = false;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pClose = nullptr;
    CNBButton* m_pHelp = nullptr;
};

#pragma once
// CSelectItemsForLinkDlg: "Select <issues> to Add", a search for issues
// (a saved filter, a text, the filter window or a number) whose selected
// results join a link as children. It changes the link and the index of
// its items only on Add.
//
//     CSelectItemsForLinkDlg select(this);
//     select.SetData(document, link, index);
//     if (NBRunModal(select) == kIdOk) { /* the link holds the new items */ }

#include <cstdint>

#include <QDialog>

class CDBDoc;
class CLink;
class CLinkedItemInfoList;

class CSelectItemsForLinkDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 525;

    explicit CSelectItemsForLinkDlg(QWidget* parent = nullptr);
    ~CSelectItemsForLinkDlg() override;

    // Neither is owned; both must outlive the dialog.
    void SetData(CDBDoc* document, CLink* link, CLinkedItemInfoList* index);
};

#pragma once
// CMailDlg: "Outgoing Mail", the issue server's queue of mail it could not
// send yet. It lists the queued messages, shows the recipients of the one
// selected, and deletes the selected messages or has the server try them
// again; every change reloads the queue from the server.
//
//     CMailDlg dlg(parent);
//     dlg.DoModal();   // shows nothing when the queue cannot be fetched

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>
#include <QSize>

#include "common/adv_dynamic_array.h"

class CCustomListCtrl;
class CNBButton;
class CNBMailMessage;
class CNBMailMessageList;
class CNBStatic;
class QResizeEvent;

class CMailDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdMessages = 1118,
        kIdRecipients = 1119,
        kIdRecipientsLabel = 1120,
        kIdHeading = 1121,
        kIdClose = 1122,
        kIdRefresh = 1123,
        kIdReattempt = 1124,
        kIdDelete = 1125,
    };

    static constexpr char kCaption[] = "Outgoing Mail";
    static constexpr char kHelpPage[] = "Mail.html";
    static constexpr char kHeading[] = "The following messages have not been sent.";
    static constexpr char kCouldNotSend[] = "Unable to send to this recipient";
    static constexpr char kDeleteQuestion[] =
        "Are you sure you want to delete the selected entries?";
    static constexpr char kReattemptQuestion[] =
        "Are you sure you want to reattempt to send the selected entries?";

    explicit CMailDlg(QWidget* parent);
    ~CMailDlg() override;

    // Loads the queue and runs the dialog; 2 without showing it when the
    // queue could not be fetched.
    int32_t DoModal();

    // 91: the queue replaces the one held; a failure is shown.
    bool LoadQueue();
    // The queue the dialog shows from now on (null: an empty one).
    void TakeQueue(std::unique_ptr<CNBMailMessageList> messages);
    void FillMessages();
    // The recipients of the message of the selected row.
    void FillRecipients();

    void OnSelectionChanged();
    void OnDelete();
    void OnReattempt();
    // Reloads the queue; the dialog ends when it cannot be fetched.
    void OnRefresh();

    const CNBMailMessageList* GetQueue() const { return m_pMessages.get(); }
    CCustomListCtrl* GetMessageList() const { return m_pMessageList; }
    CCustomListCtrl* GetRecipientList() const { return m_pRecipientList; }

    // A recipient's mail type as the list shows it; empty for unknown types.
    static const char* MailTypeText(int16_t type);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Delete and Reattempt: 92 for the selected messages once confirmed.
    void ProcessSelected(uint8_t action, const char* question);
    const CNBMailMessage* MessageOfRow(int32_t row) const;
    void ClearRecipients();

    std::unique_ptr<CNBMailMessageList> m_pMessages;
    // The record ids that the next 92 names.
    CAdvDynamicArray m_ids{4u};
    QSize m_initialSize;
    // The columns' widths measured at the last fill.
    std::vector<int32_t> m_messageWidths;
    std::vector<int32_t> m_recipientWidths;
    // The row whose recipients are shown, -1 none.
    int32_t m_nShownRow = -1;
    bool m_bRecipientsCleared = false;

    CNBStatic* m_pHeading = nullptr;
    CCustomListCtrl* m_pMessageList = nullptr;
    CNBStatic* m_pRecipientsLabel = nullptr;
    CCustomListCtrl* m_pRecipientList = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pReattempt = nullptr;
    CNBButton* m_pRefresh = nullptr;
    CNBButton* m_pClose = nullptr;
};

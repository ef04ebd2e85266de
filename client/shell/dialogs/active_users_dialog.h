#pragma once
// CActiveUsersDialog: "Logged In Users", the sessions that have the project
// open, refreshed every five minutes; a person with the right to log other
// users out may end the selected sessions.
//
//     CActiveUsersDialog dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.SetLogoutRight(security.IsCommandEnabled(75));
//     NBRunModal(dialog);

#include <cstdint>
#include <memory>

#include <QDialog>
#include <QTimer>

class CHVDoc;
class CNBDropdownData;
class QLabel;
class QListWidget;
class QPushButton;

class CActiveUsersDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdSessions = 1121;
    static constexpr int32_t kIdUpdateNote = 1459;
    static constexpr int32_t kIdLogout = 1458;
    static constexpr int32_t kIdClose = 1;
    static constexpr int32_t kTimerId = 1971;
    static constexpr int32_t kRefreshMs = 300000;
    static constexpr int32_t kFastRefreshMs = 2000;
    static constexpr int32_t kFastRefreshes = 5;
    // The row data of the person's own client session.
    static constexpr int32_t kOwnSession = -1;
    static constexpr char kHelpPage[] = "View_loggedin.html";

    explicit CActiveUsersDialog(QWidget* parent);
    ~CActiveUsersDialog() override;

    void SetDocument(CHVDoc* document) { m_pDocument = document; }
    void SetLogoutRight(bool mayLogOut) { m_bLogoutRight = mayLogOut; }

    // Both lists as the server sends them (id: session, text: user name)
    // replace the old ones, and the list box is filled again.
    void SetSessionLists(std::unique_ptr<CNBDropdownData> webSessions,
                         std::unique_ptr<CNBDropdownData> clientSessions);
    // Asks the document for the sessions; a failed request leaves both empty.
    void Refresh();
    // Ends the selected sessions but the person's own.
    void OnLogout();
    // One tick of timer 1971; the timer calls it, tests call it directly.
    void OnTimer();
    const QTimer& GetTimer() const { return m_timer; }
    int32_t GetFastRefreshesLeft() const { return m_nFastRefreshes; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void OnInitDialog();
    void FillList();
    void OnSelectionChange();

    CHVDoc* m_pDocument = nullptr;
    bool m_bLogoutRight = false;
    bool m_bHasEntries = false;
    bool m_bInitialised = false;
    int32_t m_nFastRefreshes = 0;
    QTimer m_timer;
    QPushButton* m_pLogout;
    QListWidget* m_pList;
    std::unique_ptr<CNBDropdownData> m_pClientSessions;
    std::unique_ptr<CNBDropdownData> m_pWebSessions;
};

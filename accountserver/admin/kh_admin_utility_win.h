#pragma once
// The main window: the three large buttons, the menu bar built from the main
// action set, "Ready" in the status bar, the about box, the reconnect and
// the default-password checks on closing.

#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <optional>

#include "accountserver/admin/forms/kh_admin_utility.h"

class CKHAdminDoc;
class CKHGUIPopupMenu;
class CKHMainActions;
class QCloseEvent;
class QKeyEvent;

// Where the window goes: centred on the primary screen (geometry), on the
// first screen's share of the width when the desktop is virtual with more
// than one screen. None when there is no screen.
std::optional<QPoint> KHCentredWindowPosition(const QRect& screen, int screenCount, bool isVirtual,
                                              const QSize& window);

// The about text around the server's own: this program's version, then the
// account server's lines.
QString KHAboutText(const QString& serverText);

class CKHAdminAboutBox : public QMessageBox {
    Q_OBJECT
public:
    CKHAdminAboutBox(const QString& text, QMessageBox::Icon icon, QWidget* parent);
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;
};

class CKHAdminUtilityWin : public KHAdminUtility {
    Q_OBJECT
public:
    explicit CKHAdminUtilityWin(CKHAdminDoc* doc);
    ~CKHAdminUtilityWin() override;

    void UpdateCommandStates();
    void CheckDefaultPasswords();
    CKHMainActions* GetMainActions() const { return m_pMainActions.get(); }

public slots:
    void slotactionConnect();
    void slotactionExit();
    void slotactionUsers();
    void slotactionServerLog();
    void slotactionServerOptions();
    void slotactionXMLImport();
    void slotactionXMLExport();
    void slotactionHelpSettings();
    void slotactionContents();
    void slotactionHelpIndex();
    void slotactionHelpSearch();
    void slotactionHelpAbout();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Initialize();
    void Centre();
    void ShowConnectionError(const char* caption);
    // The server options dialog on the page; after OK the LDAP servers are
    // fetched again, and a conversion that ends the program closes the
    // window.
    void RunServerOptions(int page);

    CKHAdminDoc* m_pDoc;
    // Deleted before the form's widgets: the actions, then the menus.
    std::unique_ptr<CKHGUIPopupMenu> m_pMenuBuilder;
    std::unique_ptr<CKHMainActions> m_pMainActions;
};

#include "accountserver/admin/kh_actions.h"

#include <QKeySequence>
#include <QPixmap>

#include "accountserver/admin/kh_admin_icons.h"

CKHActions::CKHActions(QObject* owner) : QObject(owner) {}

bool CKHActions::CreateActions(QObject* /*receiver*/) {
    return false;
}

QAction* CKHActions::MakeAction(const char* text, const QPixmap* icon, const char* menuText) {
    auto* action = new QAction(Owner());
    action->setObjectName(QString::fromLatin1(menuText));
    action->setText(QString::fromLatin1(menuText));
    action->setToolTip(QString::fromLatin1(text));
    action->setStatusTip(QString::fromLatin1(text));
    action->setShortcut(QKeySequence());
    action->setCheckable(false);
    if (icon != nullptr && !icon->isNull()) {
        action->setIcon(AdminIcon(icon));
    }
    return action;
}

void CKHActions::ConnectTo(QAction* action, QObject* receiver, const char* slot) {
    if (receiver != nullptr) {
        QObject::connect(action, SIGNAL(triggered()), receiver, slot);
    }
}

bool CKHMainActions::CreateActions(QObject* receiver) {
    if (m_pConnect != nullptr) {
        return false;
    }
    const AdminIcons& icons = GetAdminIcons();
    m_pConnect =
        MakeAction("Connect to a different Keyholm", icons.m_pConnect, "&Connect to Server...");
    m_pXMLImport = MakeAction("XML Import", nullptr, "XML &Import");
    m_pXMLExport = MakeAction("XML Export", nullptr, "XML &Export");
    m_pExit = MakeAction("Exit", nullptr, "E&xit");
    m_pUsers = MakeAction("Global Users", icons.m_pUsers, "Global &Users");
    m_pServerLog = MakeAction("Server Log", icons.m_pServerLog, "&Server Log");
    m_pServerOptions = MakeAction("Server Options", icons.m_pServerOptions, "Server &Options");
    m_pHelpSettings =
        MakeAction("Change browser settings for viewing help", nullptr, "Help &Settings");
    m_pContents = MakeAction("View help contents", icons.m_pContents, "&Contents...");
    m_pIndex = MakeAction("View help index", icons.m_pIndex, "&Index...");
    m_pSearch = MakeAction("Search for help", icons.m_pSearch, "&Search...");
    m_pAbout = MakeAction("About the Keyholm Admin utility", icons.m_pAbout, "&About Keyholm");

    ConnectTo(m_pConnect, receiver, SLOT(slotactionConnect()));
    ConnectTo(m_pXMLImport, receiver, SLOT(slotactionXMLImport()));
    ConnectTo(m_pXMLExport, receiver, SLOT(slotactionXMLExport()));
    ConnectTo(m_pExit, receiver, SLOT(slotactionExit()));
    ConnectTo(m_pUsers, receiver, SLOT(slotactionUsers()));
    ConnectTo(m_pServerLog, receiver, SLOT(slotactionServerLog()));
    ConnectTo(m_pServerOptions, receiver, SLOT(slotactionServerOptions()));
    ConnectTo(m_pHelpSettings, receiver, SLOT(slotactionHelpSettings()));
    ConnectTo(m_pContents, receiver, SLOT(slotactionContents()));
    ConnectTo(m_pIndex, receiver, SLOT(slotactionHelpIndex()));
    ConnectTo(m_pSearch, receiver, SLOT(slotactionHelpSearch()));
    ConnectTo(m_pAbout, receiver, SLOT(slotactionHelpAbout()));
    return true;
}

bool CKHUserActions::CreateActions(QObject* receiver) {
    if (m_pView != nullptr) {
        return false;
    }
    const AdminIcons& icons = GetAdminIcons();
    m_pView = MakeAction("View User", icons.m_pView, "&View");
    m_pAdd = MakeAction("Add User", icons.m_pAdd, "&Add");
    m_pEdit = MakeAction("Edit User", icons.m_pEdit, "&Edit");
    m_pDelete = MakeAction("Delete User", icons.m_pDelete, "&Delete");
    m_pInactivate = MakeAction("Inactivate User", icons.m_pInactivate, "&Inactivate");

    ConnectTo(m_pView, receiver, SLOT(slotViewUser()));
    ConnectTo(m_pAdd, receiver, SLOT(slotAddUser()));
    ConnectTo(m_pEdit, receiver, SLOT(slotEditUser()));
    ConnectTo(m_pDelete, receiver, SLOT(slotDeleteUser()));
    ConnectTo(m_pInactivate, receiver, SLOT(slotInactivateUser()));
    return true;
}

bool CKHSetupServerActions::CreateActions(QObject* receiver) {
    if (m_pAdd != nullptr) {
        return false;
    }
    const AdminIcons& icons = GetAdminIcons();
    m_pAdd = MakeAction("Add Server", icons.m_pAdd, "&Add");
    m_pEdit = MakeAction("Edit Server", icons.m_pEdit, "&Edit");
    m_pDelete = MakeAction("Delete Server", icons.m_pDelete, "&Delete");
    m_pMoveUp = MakeAction("Move up Server", nullptr, "Move &up");
    m_pMoveDown = MakeAction("Move down Server", nullptr, "Move dow&n");

    ConnectTo(m_pAdd, receiver, SLOT(slotAddServer()));
    ConnectTo(m_pEdit, receiver, SLOT(slotEditServer()));
    ConnectTo(m_pDelete, receiver, SLOT(slotDeleteServer()));
    ConnectTo(m_pMoveUp, receiver, SLOT(slotMoveUpServer()));
    ConnectTo(m_pMoveDown, receiver, SLOT(slotMoveDownServer()));
    return true;
}

#pragma once
// The administration program's commands, defined once as actions in three
// sets: the main window's, the global users window's and the server-list
// dialog's. A set is a child of the widget whose commands it carries, and
// that owner is the parent of every action it creates. CreateActions makes
// the set's actions and connects their triggered() to the receiver's slots
// by name, so a set compiles without its receiver; menus are then filled
// from the set (kh_popup_menu.h). The owners decide what is enabled.
//
//     auto* actions = new CKHUserActions(this);
//     actions->CreateActions(this);          // slotViewUser() ... of this
//     actions->m_pDelete->setEnabled(false);

#include <QAction>
#include <QObject>

class QPixmap;

class CKHActions : public QObject {
    Q_OBJECT

public:
    explicit CKHActions(QObject* owner);
    ~CKHActions() override = default;

    // Creates every action of the set and connects it to its slot on the
    // receiver (none for a null receiver); false, doing nothing, when the
    // set's actions exist already.
    virtual bool CreateActions(QObject* receiver);

protected:
    // An action with its menu text (also its object name), its description
    // as tool tip and status tip, the icon when there is one, no shortcut.
    QAction* MakeAction(const char* text, const QPixmap* icon, const char* menuText);
    static void ConnectTo(QAction* action, QObject* receiver, const char* slot);
    QObject* Owner() const { return parent(); }
};

class CKHMainActions : public CKHActions {
    Q_OBJECT

public:
    explicit CKHMainActions(QObject* owner) : CKHActions(owner) {}
    bool CreateActions(QObject* receiver) override;

    QAction* m_pConnect = nullptr;
    QAction* m_pXMLImport = nullptr;
    QAction* m_pXMLExport = nullptr;
    QAction* m_pExit = nullptr;
    QAction* m_pUsers = nullptr;
    QAction* m_pServerLog = nullptr;
    QAction* m_pServerOptions = nullptr;
    QAction* m_pHelpSettings = nullptr;
    QAction* m_pContents = nullptr;
    QAction* m_pIndex = nullptr;
    QAction* m_pSearch = nullptr;
    QAction* m_pAbout = nullptr;
};

class CKHUserActions : public CKHActions {
    Q_OBJECT

public:
    explicit CKHUserActions(QObject* owner) : CKHActions(owner) {}
    bool CreateActions(QObject* receiver) override;

    QAction* m_pView = nullptr;
    QAction* m_pAdd = nullptr;
    QAction* m_pEdit = nullptr;
    QAction* m_pDelete = nullptr;
    QAction* m_pInactivate = nullptr;
};

class CKHSetupServerActions : public CKHActions {
    Q_OBJECT

public:
    explicit CKHSetupServerActions(QObject* owner) : CKHActions(owner) {}
    bool CreateActions(QObject* receiver) override;

    QAction* m_pAdd = nullptr;
    QAction* m_pEdit = nullptr;
    QAction* m_pDelete = nullptr;
    QAction* m_pMoveUp = nullptr;
    QAction* m_pMoveDown = nullptr;
};

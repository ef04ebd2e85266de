#pragma once
// The administration program's icon table: one pixmap per icon, empty
// until LoadAllPixmaps decodes the PNGs embedded in the program (drawn by
// pictures/draw_kh_pictures.sh). The actions, buttons and window icons take
// them from here; an icon that failed to load stays null and the program
// runs without it.
//
//     if (!LoadAllPixmaps()) { ... "There was an error loading the resources." ... }
//     button->setIcon(AdminIcon(GetAdminIcons().m_pAdd));
//     FreeAllPixmaps();   // after the main window is gone

#include <QIcon>
#include <QPixmap>

struct AdminIcons {
    QPixmap* m_pApplication = nullptr;
    QPixmap* m_pUsers = nullptr;
    QPixmap* m_pServerOptions = nullptr;
    QPixmap* m_pServerLog = nullptr;
    QPixmap* m_pUsersButton = nullptr;          // 32 x 32
    QPixmap* m_pServerOptionsButton = nullptr;  // 32 x 32
    QPixmap* m_pServerLogButton = nullptr;      // 32 x 32
    QPixmap* m_pView = nullptr;
    QPixmap* m_pAdd = nullptr;
    QPixmap* m_pEdit = nullptr;
    QPixmap* m_pDelete = nullptr;
    QPixmap* m_pActivate = nullptr;
    QPixmap* m_pInactivate = nullptr;
    QPixmap* m_pConnect = nullptr;
    QPixmap* m_pAbout = nullptr;
    QPixmap* m_pContents = nullptr;
    QPixmap* m_pIndex = nullptr;
    QPixmap* m_pSearch = nullptr;
    QPixmap* m_pDatabaseVendor = nullptr;  // 32 x 32
};

// The program's one icon table.
AdminIcons& GetAdminIcons();

// Creates a pixmap into the slot from PNG (or any Qt-readable) bytes; false
// when the bytes do not decode (the empty pixmap stays in the slot).
bool LoadPixmap(QPixmap*& slot, const uchar* data, int length);
// Loads every icon of the table; false at once when the first one exists
// already, else true only when every load succeeded.
bool LoadAllPixmaps();
void FreePixmap(QPixmap*& slot);
// Frees every icon; always true.
bool FreeAllPixmaps();

// An icon of a loaded pixmap; an empty icon for a null or empty one.
QIcon AdminIcon(const QPixmap* pixmap);

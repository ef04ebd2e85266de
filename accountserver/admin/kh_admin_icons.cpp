/*
 * Decodes the embedded pictures into one table for the whole process and frees them again. Loading
 * and freeing walk the same source list, so a new icon needs a field and a row there, or its slot
 * stays null. The table holds plain pointers and has no destructor, so FreeAllPixmaps must be
 * called to release them.
 */
#include "accountserver/admin/kh_admin_icons.h"

#include "accountserver/admin/pictures/kh_admin_pictures.h"

namespace kh_admin_icons {

// Each slot of the table beside its embedded bytes, in table order.
struct IconSource {
    // Names a field without an object; icons.*slot then yields the very pointer that LoadPixmap
    // replaces.
    QPixmap* AdminIcons::*slot;
    const unsigned char* data;
    const int* length;
};

namespace pics = kh_admin_pictures;

const IconSource kIconSources[] = {
    {&AdminIcons::m_pApplication, pics::kApplication, &pics::kApplicationLength},
    {&AdminIcons::m_pUsers, pics::kUsers, &pics::kUsersLength},
    {&AdminIcons::m_pServerOptions, pics::kServerOptions, &pics::kServerOptionsLength},
    {&AdminIcons::m_pServerLog, pics::kServerLog, &pics::kServerLogLength},
    {&AdminIcons::m_pUsersButton, pics::kUsersButton, &pics::kUsersButtonLength},
    {&AdminIcons::m_pServerOptionsButton, pics::kServerOptionsButton,
     &pics::kServerOptionsButtonLength},
    {&AdminIcons::m_pServerLogButton, pics::kServerLogButton, &pics::kServerLogButtonLength},
    {&AdminIcons::m_pView, pics::kView, &pics::kViewLength},
    {&AdminIcons::m_pAdd, pics::kAdd, &pics::kAddLength},
    {&AdminIcons::m_pEdit, pics::kEdit, &pics::kEditLength},
    {&AdminIcons::m_pDelete, pics::kDelete, &pics::kDeleteLength},
    {&AdminIcons::m_pActivate, pics::kActivate, &pics::kActivateLength},
    {&AdminIcons::m_pInactivate, pics::kInactivate, &pics::kInactivateLength},
    {&AdminIcons::m_pConnect, pics::kConnect, &pics::kConnectLength},
    {&AdminIcons::m_pAbout, pics::kAbout, &pics::kAboutLength},
    {&AdminIcons::m_pContents, pics::kContents, &pics::kContentsLength},
    {&AdminIcons::m_pIndex, pics::kIndex, &pics::kIndexLength},
    {&AdminIcons::m_pSearch, pics::kSearch, &pics::kSearchLength},
    {&AdminIcons::m_pDatabaseVendor, pics::kDatabaseVendor, &pics::kDatabaseVendorLength},
};

}  // namespace kh_admin_icons

using namespace kh_admin_icons;

AdminIcons& GetAdminIcons() {
    static AdminIcons icons;
    return icons;
}

bool LoadPixmap(QPixmap*& slot, const uchar* data, int length) {
    // The slot must be null or own its pixmap, since the former one is deleted here.
    delete slot;
    slot = new QPixmap();
    if (data == nullptr || length <= 0) {
        return false;
    }
    return slot->loadFromData(data, static_cast<uint>(length));
}

bool LoadAllPixmaps() {
    AdminIcons& icons = GetAdminIcons();
    // The first icon marks the table as loaded. Its slot is filled even when decoding fails, so a
    // second call returns false until FreeAllPixmaps has set it to null.
    if (icons.m_pApplication != nullptr) {
        return false;
    }
    bool all = true;
    for (const IconSource& source : kIconSources) {
        // Go on after a failure so the other icons still show.
        if (!LoadPixmap(icons.*source.slot, source.data, *source.length)) {
            all = false;
        }
    }
    return all;
}

void FreePixmap(QPixmap*& slot) {
    delete slot;
    slot = nullptr;
}

bool FreeAllPixmaps() {
    AdminIcons& icons = GetAdminIcons();
    for (const IconSource& source : kIconSources) {
        FreePixmap(icons.*source.slot);
    }
    return true;
}

QIcon AdminIcon(const QPixmap* pixmap) {
    if (pixmap == nullptr || pixmap->isNull()) {
        return QIcon();
    }
    // The icon keeps its own shared copy of the picture, so freeing the pixmap later does not harm
    // it.
    return QIcon(*pixmap);
}

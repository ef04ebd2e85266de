/*
 * Loads a numbered PNG through a Qt search path, to which the built-in folder is added the first
 * time it is found missing.
 */
#include "client/widgets/tabs/bitmap_resource.h"

#include <QDir>
#include <QString>

QPixmap NBLoadBitmap(int32_t id) {
    if (id == 0) {
        return {};
    }
    static const QString kPrefix = QStringLiteral("nbbitmap");
    // The check keeps repeated loads from listing the folder again.
    if (!QDir::searchPaths(kPrefix).contains(QStringLiteral(":/bitmaps"))) {
        QDir::addSearchPath(kPrefix, QStringLiteral(":/bitmaps"));
    }
    return QPixmap(QStringLiteral("nbbitmap:%1.png").arg(id));
}

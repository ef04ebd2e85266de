#include "client/widgets/resources.h"

#include <QDir>
#include <QFile>
#include <QString>

namespace nb_resources {

// The resource path name of an id under the prefix, the programs' folder
// added to it first.
QString ResourceName(const QString& prefix, const QString& folder, int32_t id) {
    if (!QDir::searchPaths(prefix).contains(folder)) {
        QDir::addSearchPath(prefix, folder);
    }
    return QStringLiteral("%1:%2.png").arg(prefix).arg(id);
}

}  // namespace nb_resources

QPixmap NBLoadBitmap(int32_t id) {
    if (id == 0) {
        return {};
    }
    return QPixmap(
        nb_resources::ResourceName(QStringLiteral("nbbitmap"), QStringLiteral(":/bitmaps"), id));
}

QIcon NBLoadIcon(int32_t id) {
    if (id == 0) {
        return {};
    }
    const QString name =
        nb_resources::ResourceName(QStringLiteral("nbicon"), QStringLiteral(":/icons"), id);
    return QFile::exists(name) ? QIcon(name) : QIcon();
}

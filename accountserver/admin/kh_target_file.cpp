/*
 * Joins the proposed name to the current folder, then shows the save dialog in a loop that ends
 * when the user cancels or gives a name that is free or may be replaced.
 */
#include "accountserver/admin/kh_target_file.h"

#include <QDir>
#include <QFileInfo>

#include "accountserver/admin/kh_message_boxes.h"
#include "client/widgets/desktop_services.h"

QString KHStartName(const QString& name) {
    QString folder = QDir::currentPath();
    // A root folder such as "/" already ends with a slash; "/tmp" does not, and gives "/tmp/x.xml"
    // for "x.xml".
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + name;
}

QString KHChooseTargetFile(QWidget* parent, const CKHTargetFileChoice& choice,
                           QString& selectedFilter) {
    QString start = KHStartName(choice.proposedName);
    for (;;) {
        // The replace question is ours, asked on the name as typed.
        const QString name =
            NBDesktop().GetSaveFileNameAndFilter(parent, choice.dialogCaption, start, choice.filter,
                                                 &selectedFilter, choice.objectName, false);
        if (name.isEmpty()) {
            return {};
        }
        const QFileInfo existing(name);
        if (existing.exists() && existing.isFile() &&
            !AskYesNo(name + QStringLiteral(" already exists. Do you want to replace it?"), parent,
                      true, choice.objectName)) {
            start = name;
            continue;
        }
        // Case is ignored: with ".xml" the name "a.XML" stays as it is, while "a" becomes "a.xml"
        // and "a.txt" becomes "a.txt.xml".
        if (selectedFilter == choice.extensionFilter &&
            !name.endsWith(choice.extension, Qt::CaseInsensitive)) {
            return name + choice.extension;
        }
        return name;
    }
}

#include "accountserver/admin/kh_target_file.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "accountserver/admin/kh_message_boxes.h"

namespace kh_target_file {

KHSaveFileDialogFn& Installed() {
    static KHSaveFileDialogFn installed;
    return installed;
}

QString RunQtDialog(QWidget* parent, const QString& objectName, const QString& caption,
                    const QString& start, const QString& filter, QString& selectedFilter) {
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setObjectName(objectName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The replace question is ours, asked on the name as typed.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!selectedFilter.isEmpty()) {
        dialog.selectNameFilter(selectedFilter);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().value(0);
}

}  // namespace kh_target_file

KHSaveFileDialogFn KHSetSaveFileDialog(KHSaveFileDialogFn dialog) {
    KHSaveFileDialogFn before = std::move(kh_target_file::Installed());
    kh_target_file::Installed() = std::move(dialog);
    return before;
}

QString KHStartName(const QString& name) {
    QString folder = QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder + name;
}

QString KHChooseTargetFile(QWidget* parent, const CKHTargetFileChoice& choice,
                           QString& selectedFilter) {
    const KHSaveFileDialogFn& installed = kh_target_file::Installed();
    QString start = KHStartName(choice.proposedName);
    for (;;) {
        const QString name =
            installed ? installed(parent, choice.objectName, choice.dialogCaption, start,
                                  choice.filter, selectedFilter)
                      : kh_target_file::RunQtDialog(parent, choice.objectName, choice.dialogCaption,
                                                    start, choice.filter, selectedFilter);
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
        if (selectedFilter == choice.extensionFilter &&
            !name.endsWith(choice.extension, Qt::CaseInsensitive)) {
            return name + choice.extension;
        }
        return name;
    }
}

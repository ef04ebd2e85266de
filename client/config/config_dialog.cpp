#include "client/config/config_dialog.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "client/shell/base/app_base.h"
#include "client/shell/base/field_labels.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"

int32_t NBAskSaveConfigChanges(uint32_t icon) {
    // A forced logoff rejects every dialog and must not wait on a question:
    // the changes go, as after "No".
    if (NBIsLogoffForced()) {
        return kIdNo;
    }
    return NBMessageBox(kConfigChangesQuestion, kMbYesNoCancel | icon | kMbDefButton3);
}

bool NBConfirmDiscardConfigChanges(const char* question, uint32_t style) {
    if (NBIsLogoffForced()) {
        return true;
    }
    return NBMessageBox(question, style) == kIdYes;
}

void NBCancelConfigDialog(QDialog& dialog, bool changed) {
    if (!changed) {
        dialog.QDialog::reject();
        return;
    }
    switch (NBAskSaveConfigChanges()) {
        case kIdYes:
            dialog.accept();
            return;
        case kIdNo:
            dialog.QDialog::reject();
            return;
        default:
            return;
    }
}

void NBShowConfigViewButtons(QAbstractButton* ok, QAbstractButton* cancel) {
    if (ok != nullptr) {
        ok->hide();
    }
    if (cancel != nullptr) {
        cancel->setText(QStringLiteral("OK"));
    }
}

void NBShowConfigHelp(const char* topic) {
    if (topic != nullptr && topic[0] != '\0') {
        NBWinHelp(topic);
    }
}

void NBBindConfigHelp(QWidget& dialog, const char* topic) {
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &dialog);
    help->setContext(Qt::WindowShortcut);
    const CNBString kept(topic != nullptr ? topic : "");
    QObject::connect(help, &QShortcut::activated, &dialog,
                     [kept] { NBShowConfigHelp(kept.GetText()); });
}

CNBString NBConfigText(const CDBDoc* document, const char* text) {
    CNBString expanded(text != nullptr ? text : "");
    if (document != nullptr) {
        ExpandDocFieldLabels(document, expanded);
    }
    return expanded;
}

QString NBConfigQText(const CDBDoc* document, const char* text) {
    return NBToQString(NBConfigText(document, text));
}

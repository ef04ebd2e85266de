// Screenshots of the signature prompt: a project asking for the password
// alone, and one asking for user name, password and a reason.

#include <map>
#include <memory>

#include <QLineEdit>

#include "client/gallery/shot_registry.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/widgets/control_id.h"
#include "client/widgets/edits/spell_edit.h"
#include "client/widgets/message_box_recorder.h"
#include "messages/session/logon_messages.h"
#include "model/options/db_options.h"

namespace nb_signature_shots {

// A project opened from a logon answer of our own, no server behind it. It
// lives as long as the gallery: its window manager holds a dialog, which may
// not outlive the QApplication that the gallery's end destroys first.
CDBDoc& Project(bool passwordOnly) {
    static std::map<bool, CDBDoc*> projects;
    CDBDoc*& project = projects[passwordOnly];
    if (project == nullptr) {
        CNBRequestLogonResp logon;
        logon.m_lookup.Make();
        CNBDbOptions& options = logon.m_options.Make();
        options.SetFlag(kOptAuditTrailEnabled, true);
        options.SetFlag(kOptSignaturesRequired, true);
        options.SetFlag(kOptSignatureComponentOnly, passwordOnly);
        options.SetFlag(kOptSignatureMeaningRequired, !passwordOnly);
        logon.m_displaySettings.Make();
        logon.m_deniedCommands.Make(4);
        // A list window that an earlier shot's layout opens asks for its rows;
        // with no server the box it brings would hold the gallery.
        CNBMessageBoxRecorder quiet;
        project = new CDBDoc;
        project->OpenDocument(1, logon, nullptr);
    }
    return *project;
}

NBShotWidget Prompt(bool passwordOnly) {
    auto dialog = std::make_unique<CElectronicSignatureDialog>();
    dialog->SetDocument(&Project(passwordOnly));
    NBShotWidget shot(std::move(dialog));
    shot.afterShow = [passwordOnly](QWidget& prompt) {
        if (!passwordOnly) {
            qobject_cast<QLineEdit*>(
                NBFindControl(&prompt, CElectronicSignatureDialog::kIdUserName))
                ->setText(QStringLiteral("jmiller"));
            qobject_cast<CNBSpellEdit*>(
                NBFindControl(&prompt, CElectronicSignatureDialog::kIdReason))
                ->setPlainText(QStringLiteral("Priority raised after the customer review."));
        }
        auto* password = qobject_cast<QLineEdit*>(
            NBFindControl(&prompt, CElectronicSignatureDialog::kIdPassword));
        password->setText(QStringLiteral("correct horse"));
        password->setFocus();
    };
    return shot;
}

const NBShotRegistrar kPasswordOnly("shell", "CElectronicSignatureDialog", "password-only",
                                    [] { return Prompt(true); });
const NBShotRegistrar kUserAndReason("shell", "CElectronicSignatureDialog", "user-and-reason",
                                     [] { return Prompt(false); });

}  // namespace nb_signature_shots

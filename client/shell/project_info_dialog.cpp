/*
 * Builds a fixed-size, read-only dialog and fills it from a document's options. The constructor
 * creates the controls once and leaves them without text. DoModal then copies three option values
 * into the string members, and from there into the fields, before it runs the dialog. SetDocument
 * therefore has to come before DoModal, and each further run reads the options afresh.
 */
#include "client/shell/project_info_dialog.h"

#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>

#include "client/shell/base/app_base.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "model/options/db_options.h"

CProjectInfoDialog::CProjectInfoDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Project Information"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(269), units.ToPixelsY(111));
    // Positions and sizes are given in dialog units, so the layout scales with the dialog's font.
    // An id of 0 sets none, as for the labels.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto label = [&](const char* text, int y) {
        place(new QLabel(QString::fromLatin1(text), this), 0, 7, y, 80, 8);
    };

    label("Project Name:", 9);
    m_pName = new QLineEdit(this);
    m_pName->setReadOnly(true);
    place(m_pName, kIdName, 90, 7, 172, 12);
    label("Description:", 25);
    m_pDescription = new QPlainTextEdit(this);
    m_pDescription->setReadOnly(true);
    // Read-only, yet the keys still move through the text.
    m_pDescription->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
    // Tab leaves the text for the next control in the tab order set below.
    m_pDescription->setTabChangesFocus(true);
    place(m_pDescription, kIdDescription, 90, 23, 172, 44);
    label("Project creation date:", 73);
    m_pCreationDate = new QLineEdit(this);
    m_pCreationDate->setReadOnly(true);
    place(m_pCreationDate, kIdCreationDate, 90, 71, 172, 12);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    place(ok, kIdOk, 110, 90, 50, 14);
    // Enter in one of the line edits presses this button.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(m_pName, m_pDescription);
    setTabOrder(m_pDescription, m_pCreationDate);
    setTabOrder(m_pCreationDate, ok);
    m_pName->setFocus(Qt::OtherFocusReason);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [] { NBWinHelp(kHelpPage); });
}

void CProjectInfoDialog::FillFromDocument() {
    // Emptied first, so a run without a document or options does not show the texts of an earlier
    // run.
    m_strProjectName.Empty();
    m_strDescription.Empty();
    m_strCreationDate.Empty();
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    if (options != nullptr) {
        m_strProjectName = options->GetText(kOptProjectName);
        m_strDescription = options->GetText(kOptProjectDescription);
        options->GetDate(kOptCreationDate).FormatLocalLongDateTime(m_strCreationDate, false, false);
    }
    // Outside the branch on purpose: with no options the empty strings must still reach the
    // fields.
    m_pName->setText(NBToQString(m_strProjectName));
    m_pDescription->setPlainText(NBToQString(m_strDescription));
    m_pCreationDate->setText(NBToQString(m_strCreationDate));
    // The start of each text shows, as a dialog's fields open.
    m_pName->setCursorPosition(0);
    m_pCreationDate->setCursorPosition(0);
}

int32_t CProjectInfoDialog::DoModal() {
    FillFromDocument();
    return NBRunModal(*this);
}

/*
 * Builds and runs a small modal prompt for a folder path, laid out in dialog units of its own
 * font. DoModal and showEvent both pass through InitDialog, which copies the stored path into the
 * edit once. After that, typed text and a browsed folder take one road: the edit's textChanged
 * signal sets OK's state. The stored path is written in OnOk alone, so Cancel leaves it as it was.
 */
#include "client/scc/scc_view_path_dialog.h"

#include <algorithm>

#include <QLabel>
#include <QShowEvent>

#include "client/widgets/control_text.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/template_placer.h"

CSCCIViewPathPromptDialog::CSCCIViewPathPromptDialog(QWidget* parent)
    : CSCCIDialogBase(kTemplateId, "", nullptr, nullptr, 0, parent) {
    setWindowTitle("Please provide local path");
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(293), units.ToPixelsY(61));
    CNBTemplatePlacer t(*this);
    QLabel* label =
        t.Label(0,
                "Unable to determine file's local path. Please provide the path where the file can "
                "be found.",
                QRect(6, 6, 281, 8));
    m_pathEdit = t.NBEdit(kIdPath, QRect(6, 20, 225, 14));
    m_browseButton = t.Button(kIdBrowse, "Browse", QRect(237, 20, 50, 14));
    m_okButton = t.Button(kIdOk, "OK", QRect(6, 40, 50, 14));
    m_okButton->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(62, 40, 50, 14));
    // The template's line is narrower than the text in most fonts: the
    // dialog, the edit and Browse grow by what the text lacks.
    const int32_t lacking =
        std::max(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(label->text())) -
        label->width();
    // A text 20 pixels wider than its label widens label, edit and dialog by 20 and moves Browse
    // right by 20; OK and Cancel stay put.
    if (lacking > 0) {
        label->resize(label->width() + lacking, label->height());
        m_pathEdit->resize(m_pathEdit->width() + lacking, m_pathEdit->height());
        m_browseButton->move(m_browseButton->x() + lacking, m_browseButton->y());
        setFixedSize(width() + lacking, height());
    }
    connect(m_okButton, &QPushButton::clicked, this, &CSCCIViewPathPromptDialog::OnOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browseButton, &QPushButton::clicked, this, &CSCCIViewPathPromptDialog::OnBrowse);
    connect(m_pathEdit, &QLineEdit::textChanged, this, &CSCCIViewPathPromptDialog::OnPathChanged);
}

CSCCIViewPathPromptDialog::~CSCCIViewPathPromptDialog() = default;

int32_t CSCCIViewPathPromptDialog::DoModal() {
    InitDialog();
    return NBRunModal(*this);
}

void CSCCIViewPathPromptDialog::InitDialog() {
    if (m_bInitialized) {
        return;
    }
    m_bInitialized = true;
    m_pathEdit->setText(NBToQString(m_localPath));
    // Set here as well because setText emits no textChanged when an empty path meets an empty
    // edit.
    m_okButton->setEnabled(!m_localPath.IsEmpty());
}

void CSCCIViewPathPromptDialog::OnPathChanged() {
    m_okButton->setEnabled(!m_pathEdit->text().trimmed().isEmpty());
}

void CSCCIViewPathPromptDialog::OnBrowse() {
    CNBString folder;
    BrowseForFolder(&folder);
    // An empty folder leaves the path typed so far in place.
    if (!folder.IsEmpty()) {
        m_pathEdit->setText(NBToQString(folder));
    }
}

void CSCCIViewPathPromptDialog::OnOk() {
    // Stored before accept(), which ends the modal run the caller waits on.
    m_localPath = NBFromQString(m_pathEdit->text().trimmed());
    accept();
}

void CSCCIViewPathPromptDialog::showEvent(QShowEvent* event) {
    InitDialog();
    CSCCIDialogBase::showEvent(event);
}

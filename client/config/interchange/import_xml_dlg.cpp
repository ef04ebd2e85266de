/*
 * Lets a person choose an XML file and two import options, then hands the path and the options to
 * the document. OnBrowse is the one place that sets the path, and the Import and Validate buttons
 * stay disabled until it has. Both buttons end in Run, which asks for a signature before an import
 * and skips it for a validation. SetDocument must come before the first show, because the texts
 * and the visible number controls are settled then, once.
 */
#include "client/config/interchange/import_xml_dlg.h"

#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>

#include "client/config/config_dialog.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/operation_signature.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "model/items/electronic_signature.h"
#include "model/options/db_options.h"

namespace {

// The path in place of the message's "%s", never read as a format.
void XmlImportWarnAboutFile(const char* format, const QString& path) {
    CNBString text(format);
    text.Replace("%s", NBFromQString(path).GetText(), 1);
    NBMessageBox(text, kMbOk | kMbIconExclamation);
}

}  // namespace

// Lays out the controls with the group titles, options and notes still blank. Those texts use the
// project's labels, and the document is set only after construction, so OnInitDialog fills them
// in.
CImportXMLDlg::CImportXMLDlg(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(300), units.ToPixelsY(199));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Import File:", QRect(7, 7, 60, 8));
    m_pFileName = t.Place(new CNBStatic(this), kIdFileName, QRect(7, 18, 226, 12));
    m_pFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pFileName->setText(QString::fromLatin1(kNoFileText));
    m_pBrowse = t.Button(kIdBrowse, "Browse...", QRect(243, 17, 50, 14));

    m_pNumbersGroup = t.Place(new QGroupBox(this), 0, QRect(7, 37, 286, 64));
    // Places children of the group box, so these rectangles count from the group's corner and not
    // from the dialog's.
    CNBTemplatePlacer numbers(*m_pNumbersGroup);
    m_pAssignNumbers =
        numbers.Place(new QRadioButton(m_pNumbersGroup), kIdAssignNumbers, QRect(7, 12, 272, 10));
    m_pNumbersFromFile =
        numbers.Place(new QRadioButton(m_pNumbersGroup), kIdNumbersFromFile, QRect(7, 24, 272, 10));
    m_pNumbersNote =
        numbers.Place(new CNBStatic(m_pNumbersGroup), kIdNumbersNote, QRect(7, 38, 272, 20));
    m_pNumbersNote->setWordWrap(true);
    m_pNumbersNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Shares its space with the two radio buttons and the note: it spans rows 12 to 58, and they
    // lie between 12 and 58 as well. Only one of the two sets may be visible, which OnInitDialog
    // sees to.
    m_pNumbersWarning = numbers.Place(new QPlainTextEdit(m_pNumbersGroup), kIdNumbersWarning,
                                      QRect(7, 12, 272, 46));
    m_pNumbersWarning->setReadOnly(true);

    m_pPopupGroup = t.Place(new QGroupBox(this), 0, QRect(7, 106, 286, 64));
    CNBTemplatePlacer popups(*m_pPopupGroup);
    m_pAddPopupItem =
        popups.Place(new QRadioButton(m_pPopupGroup), kIdAddPopupItem, QRect(7, 12, 272, 10));
    m_pUseDefaultValue =
        popups.Place(new QRadioButton(m_pPopupGroup), kIdUseDefaultValue, QRect(7, 24, 272, 10));
    m_pPopupNote = popups.Place(new CNBStatic(m_pPopupGroup), kIdPopupNote, QRect(7, 38, 272, 20));
    m_pPopupNote->setWordWrap(true);
    m_pPopupNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Each pair of radio buttons has its own group box as parent, so checking one does not clear
    // the other pair. These defaults make both option getters return 0.
    m_pAssignNumbers->setChecked(true);
    m_pAddPopupItem->setChecked(true);

    m_pImport = t.Button(kIdOk, "Import", QRect(7, 178, 50, 14));
    m_pImport->setDefault(true);
    m_pValidate = t.Button(kIdValidate, "Validate XML File", QRect(62, 178, 72, 14));
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(188, 178, 50, 14));
    m_pHelp = t.Button(kIdHelp, "Help", QRect(243, 178, 50, 14));

    setTabOrder(m_pBrowse, m_pAssignNumbers);
    setTabOrder(m_pAssignNumbers, m_pNumbersFromFile);
    setTabOrder(m_pNumbersFromFile, m_pAddPopupItem);
    setTabOrder(m_pAddPopupItem, m_pUseDefaultValue);
    setTabOrder(m_pUseDefaultValue, m_pImport);
    setTabOrder(m_pImport, m_pValidate);
    setTabOrder(m_pValidate, m_pCancel);
    setTabOrder(m_pCancel, m_pHelp);

    connect(m_pBrowse, &QPushButton::clicked, this, &CImportXMLDlg::OnBrowse);
    // Goes to the override below, so the dialog closes as accepted only after Run agrees. As the
    // default button, it also answers Enter.
    connect(m_pImport, &QPushButton::clicked, this, &CImportXMLDlg::accept);
    connect(m_pValidate, &QPushButton::clicked, this, &CImportXMLDlg::OnValidate);
    connect(m_pCancel, &QPushButton::clicked, this, &CImportXMLDlg::reject);
    connect(m_pHelp, &QPushButton::clicked, this, [] { NBShowConfigHelp(kHelpTopic); });
    NBBindConfigHelp(*this, kHelpTopic);
}

CImportXMLDlg::~CImportXMLDlg() = default;

void CImportXMLDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Filling in again on a later show would move the focus back to Browse and could reset the
    // number choice. A document set after the first show therefore does not change the texts.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CImportXMLDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pNumbersWarning->setPlainText(NBConfigQText(m_pDocument, kNumbersWarning));
    m_pNumbersGroup->setTitle(NBConfigQText(m_pDocument, kNumbersGroup));
    m_pAssignNumbers->setText(NBConfigQText(m_pDocument, kAssignNumbers));
    m_pNumbersFromFile->setText(NBConfigQText(m_pDocument, kNumbersFromFile));
    m_pNumbersNote->setText(NBConfigQText(m_pDocument, kNumbersNote));
    m_pPopupGroup->setTitle(NBConfigQText(m_pDocument, kPopupGroup));
    m_pAddPopupItem->setText(NBConfigQText(m_pDocument, kAddPopupItem));
    m_pUseDefaultValue->setText(NBConfigQText(m_pDocument, kUseDefaultValue));
    m_pPopupNote->setText(NBConfigQText(m_pDocument, kPopupNote));
    // Both need a file. The path is tested, not assumed empty, so the buttons agree with it
    // whatever happened before the show.
    m_pImport->setEnabled(!m_strPath.isEmpty());
    m_pValidate->setEnabled(!m_strPath.isEmpty());
    // Either the choices with their note or the warning appears, never both, since they overlap.
    const bool numbers = ShowsNumberOptions();
    m_pAssignNumbers->setVisible(numbers);
    m_pNumbersFromFile->setVisible(numbers);
    m_pNumbersNote->setVisible(numbers);
    m_pNumbersWarning->setVisible(!numbers);
    if (!numbers) {
        // Hidden choices must not reach the request.
        m_pAssignNumbers->setChecked(true);
    }
    m_pBrowse->setFocus(Qt::OtherFocusReason);
}

// Without a document or its options the answer is false, the same as with the option off. It is
// read anew on each call, not remembered from the first show.
bool CImportXMLDlg::ShowsNumberOptions() const {
    const CNBDbOptions* options =
        m_pDocument != nullptr ? m_pDocument->GetProjectOptions() : nullptr;
    return options != nullptr && options->GetFlag(kOptNumberTextImport);
}

int32_t CImportXMLDlg::GetNumberOption() const {
    // The project option is tested again here, so the file's numbers are requested only while the
    // project allows it, whatever the radio button says.
    return ShowsNumberOptions() && m_pNumbersFromFile->isChecked() ? 1 : 0;
}

int32_t CImportXMLDlg::GetPopupOption() const {
    return m_pUseDefaultValue->isChecked() ? 1 : 0;
}

void CImportXMLDlg::OnBrowse() {
    const QString path = NBDesktop().GetOpenFileName(this, QString::fromLatin1(kOpenTitle), {},
                                                     QString::fromLatin1(kOpenFilters));
    // Cancelling leaves an earlier choice as it was.
    if (path.isEmpty()) {
        return;
    }
    // Opened only to learn that it can be read and is not empty. The contents are not looked at,
    // and the file is closed again when this method returns.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        XmlImportWarnAboutFile(kCannotOpen, path);
        return;
    }
    if (file.size() == 0) {
        XmlImportWarnAboutFile(kEmptyFile, path);
        return;
    }
    // Reached only after both checks, so a bad pick keeps the previous path, its display and the
    // state of the buttons.
    m_strPath = path;
    m_pFileName->setText(path);
    m_pImport->setEnabled(true);
    m_pValidate->setEnabled(true);
}

bool CImportXMLDlg::Run(bool validateOnly) {
    // True although nothing was sent: there is nothing to hold the dialog open, so accept() would
    // close it.
    if (m_strPath.isEmpty() || m_pDocument == nullptr) {
        return true;
    }
    CElectronicSignature signature;
    if (!validateOnly) {
        // The dialog may be destroyed while the signature is being asked for. The pointer turns
        // null in that case, and it has to be tested before any member is used.
        QPointer<CImportXMLDlg> alive(this);
        const NBSignatureAnswer answer =
            NBSignForOperation(*m_pDocument, signature, kSignedOperationXmlImport);
        // After a refusal the dialog stays open with its choices, so the person can try again.
        if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
            return false;
        }
        if (answer == NBSignatureAnswer::kLoggedOff) {
            // The base class is called directly to close the dialog. The false that follows keeps
            // accept() from closing it a second time as accepted.
            QDialog::reject();
            return false;
        }
    }
    // A named variable keeps the bytes alive for the whole call below, which gets only a pointer
    // to them.
    const QByteArray path = m_strPath.toUtf8();
    // The two options become flags in opposite senses: true for taking the file's numbers, but
    // true for adding missing pop-up values. The defaults, 0 and 0, are passed as false and true.
    // A validation passes no signature at all.
    m_pDocument->ImportXMLFile(path.constData(), GetNumberOption() == 1, GetPopupOption() == 0,
                               validateOnly, validateOnly ? nullptr : &signature);
    return true;
}

void CImportXMLDlg::OnValidate() {
    // The result is not used: the dialog stays open after a validation, so the same file can be
    // imported next.
    Run(true);
}

void CImportXMLDlg::accept() {
    QPointer<CImportXMLDlg> alive(this);
    // Run comes first and the pointer is tested after it, because the dialog may also have gone
    // while the document was importing. Only a dialog that still exists is closed, and a false
    // from Run leaves it as Run left it.
    if (Run(false) && !alive.isNull()) {
        QDialog::accept();
    }
}

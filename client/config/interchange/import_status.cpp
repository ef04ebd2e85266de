/*
 * Runs a text import inside a modal dialog, on the thread that paints it. The setters come first,
 * then DoModal checks them, and the first show starts a one-shot timer that leads to RunImport.
 * That loop has the reader fill the line of one reused request, sends it, and turns each failure
 * into a note. m_bRan lets the run happen once, and m_bRunning with the disabled Close button
 * keeps the dialog open meanwhile. Notes are held both in the list and in m_notes, from which they
 * are saved.
 */
#include "client/config/interchange/import_status.h"

#include <QLabel>
#include <QListWidget>

#include <string>

#include "client/config/config_dialog.h"
#include "client/shell/base/field_labels.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/dialogs/saved_messages_dlg.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/wire/backend.h"
#include "messages/message_texts.h"
#include "model/items/electronic_signature.h"
#include "model/lookup/nb_lookup.h"

namespace {

// The format's "%lu"s take the numbers in order, then its "%s" the text:
// the text goes in last, so nothing in it is read as a format.
CNBString ImportRunFill(const char* format, std::initializer_list<uint32_t> numbers,
                        const char* text = nullptr) {
    CNBString filled(format);
    // One replacement per number, so each takes the leftmost "%lu" still there: "%lu of %lu" with
    // 3 and 12 becomes "3 of %lu", then "3 of 12".
    for (const uint32_t number : numbers) {
        filled.Replace("%lu", std::to_string(number).c_str(), 1);
    }
    if (text != nullptr) {
        filled.Replace("%s", text, 1);
    }
    return filled;
}

}  // namespace

// Builds the controls and prepares the timer without starting it. The caption waits for
// OnInitDialog, since its labels need the lookup that SetConnection brings later.
CImportStatus::CImportStatus(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(280), units.ToPixelsY(170));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Status:", QRect(7, 9, 30, 8));
    m_pStatus = t.Place(new CNBStatic(this), kIdStatus, QRect(40, 7, 233, 12));
    m_pStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    t.Label(0, "Notes:", QRect(7, 25, 30, 8));
    m_pNotes = t.Place(new QListWidget(this), kIdNotes, QRect(7, 35, 266, 108));
    m_pNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pSaveAs = t.Button(kIdSaveAs, "Save As...", QRect(168, 150, 50, 14));
    m_pClose = t.Button(kIdClose, "Close", QRect(223, 150, 50, 14));
    m_pClose->setDefault(true);
    setTabOrder(m_pNotes, m_pSaveAs);
    setTabOrder(m_pSaveAs, m_pClose);
    connect(m_pSaveAs, &QPushButton::clicked, this, &CImportStatus::OnSaveAs);
    // Accepting does not pass through reject(), so during a run it is the disabled button that
    // holds this way out shut.
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    m_timer.setSingleShot(true);
    m_timer.setInterval(kStartDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &CImportStatus::RunImport);
}

CImportStatus::~CImportStatus() = default;

// Keeps a copy of its own, so the caller's signature may go away afterwards. Null clears an
// earlier one.
void CImportStatus::SetSignature(const CElectronicSignature* signature) {
    m_pSignature = signature != nullptr ? signature->CreateCopy(false) : nullptr;
}

void CImportStatus::SetReadOptions(uint8_t delimiter, bool quoting) {
    // Both requests get the options, so this may be called before or after SetRecordKind.
    m_defectRequest.m_nDelimiter = m_personRequest.m_nDelimiter = delimiter;
    m_defectRequest.m_bQuoting = m_personRequest.m_bQuoting = quoting;
}

int32_t CImportStatus::DoModal() {
    if (!m_reader || m_pBackend == nullptr || m_pLookup == nullptr || m_nKind < kKindUsers ||
        m_nKind > kKindIssues) {
        return kConfigNotShown;
    }
    // The count includes a heading record. With one record and the first ignored, this test
    // passes, and the run then sends nothing and just completes.
    if (m_nRecordCount == 0) {
        CNBString text(m_nKind == kKindUsers       ? kNoUsers
                       : m_nKind == kKindCustomers ? kNoCustomers
                                                   : kNoIssues);
        ExpandFieldLabelsWith(m_pLookup, text);
        NBMessageBox(text, kMbOk | kMbIconInformation);
        return kConfigNotShown;
    }
    if (m_nKind == kKindIssues && m_pSignature != nullptr) {
        // The request takes ownership of what it is given, so it gets a second copy and
        // m_pSignature stays with the dialog.
        m_defectRequest.m_signature.Own(m_pSignature->CreateCopy(false));
    }
    // Users and customers share one request type, and this flag tells them apart. It is set here
    // and not in RunImport.
    m_personRequest.m_bCustomer = m_nKind == kKindCustomers;
    return NBRunModal(*this);
}

void CImportStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once; the caption and the timer are dealt with only the
    // first time.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CImportStatus::OnInitDialog() {
    CNBString caption(kCaption);
    ExpandFieldLabelsWith(m_pLookup, caption);
    setWindowTitle(NBToQString(caption));
    m_pSaveAs->hide();
    // No timer if RunImport was already called directly.
    if (!m_bRan) {
        m_timer.start();
    }
}

void CImportStatus::reject() {
    // Esc and the close box wait for the run like "Close".
    if (!m_bRunning) {
        QDialog::reject();
    }
}

void CImportStatus::ShowStatus(uint32_t number) {
    // Shown at once, but at most every kRepaintMs: a fast server would
    // otherwise spend the run painting. Nobody sees the text in between.
    if (m_sinceRepaint.isValid() && m_sinceRepaint.elapsed() < kRepaintMs) {
        return;
    }
    // The labels are expanded once and the result is kept for the rest of the run.
    if (m_strStatusFormat.IsEmpty()) {
        m_strStatusFormat = m_nKind == kKindUsers       ? kImportingUser
                            : m_nKind == kKindCustomers ? kImportingCustomer
                                                        : kImportingIssue;
        ExpandFieldLabelsWith(m_pLookup, m_strStatusFormat);
    }
    m_pStatus->setText(
        NBToQString(ImportRunFill(m_strStatusFormat.GetText(), {number, m_nRecordCount})));
    // Setting the text only schedules a paint, and the loop does not return to the event loop
    // between records, so the label is painted here.
    m_pStatus->repaint();
    m_sinceRepaint.start();
}

void CImportStatus::AddNote(const char* format, uint32_t number, const char* text) {
    m_notes.push_back(ImportRunFill(format, {number}, text));
    m_pNotes->addItem(NBToQString(m_notes.back()));
}

// Matches the whole text, either in its fixed wording or with the project's own labels. A refusal
// worded otherwise stays a note even when the fields were waived.
bool CImportStatus::IsNotSetRefusal(const CNBString& text) const {
    // The server words it with the project's labels.
    CNBString own(nb_import_export_texts::kSummaryNotSet);
    ExpandFieldLabelsWith(m_pLookup, own);
    return text == kNotSetRefusal || text == own;
}

void CImportStatus::RunImport() {
    m_timer.stop();
    if (m_bRan || !m_reader || m_pBackend == nullptr || m_pLookup == nullptr) {
        return;
    }
    // Set only after the checks above, so a call made before the setters does not use up the
    // single run.
    m_bRan = true;
    m_bRunning = true;
    m_pClose->setEnabled(false);
    CNBRequest* request = m_nKind == kKindIssues ? static_cast<CNBRequest*>(&m_defectRequest)
                                                 : static_cast<CNBRequest*>(&m_personRequest);
    // Refers into the chosen request, so what the reader writes here is what is sent. The column
    // map, delimiter and signature stay in place from record to record.
    CNBString& line =
        m_nKind == kKindIssues ? m_defectRequest.m_strLine : m_personRequest.m_strLine;
    uint32_t note = 1;
    // number is the position in the file, note the count without an ignored heading. With four
    // records and the first ignored, number runs 2, 3, 4 and note 1, 2, 3. Both advance after a
    // skipped record too, so later notes keep their numbers.
    for (uint32_t number = m_bIgnoreFirst ? 2 : 1; number <= m_nRecordCount; ++number, ++note) {
        ShowStatus(number);
        const NBImportRecordRead read = m_reader(number, line);
        if (read != NBImportRecordRead::kRead) {
            AddNote(read == NBImportRecordRead::kTooLong ? kTooLongLine : kUnreadableLine, note,
                    nullptr);
            continue;
        }
        std::unique_ptr<CNBRequest> response;
        // Counted before the answer is known, so failed exchanges are included.
        ++m_nSent;
        // A failed exchange is noted with the connection's text and the loop goes on to the next
        // record.
        if (!m_pBackend->TransactDefault(request, response) || response == nullptr) {
            CNBString status;
            m_pBackend->GetStatusText(status);
            AddNote(kNoteLine, note, status.GetText());
        } else if (response->HasFlag(kMsgFlagError)) {
            CNBString text;
            response->CopyMessageTo(text);
            if (!m_bWaived || !IsNotSetRefusal(text)) {
                AddNote(kNoteLine, note, text.GetText());
            }
        }
    }
    // The request is a member and outlives the run; the last raw record need not stay in it.
    line.Empty();
    m_pStatus->setText(QString::fromLatin1(kComplete));
    m_bRunning = false;
    m_pClose->setEnabled(true);
    m_pSaveAs->setVisible(!m_notes.empty());
}

bool CImportStatus::OnSaveAs() {
    if (m_notes.empty()) {
        return false;
    }
    std::string bytes;
    for (const CNBString& note : m_notes) {
        // The break goes before every note but the first, so the file does not end with one.
        if (!bytes.empty()) {
            bytes += "\r\n";
        }
        bytes.append(note.GetText(), static_cast<size_t>(note.GetLength()));
    }
    return NBSaveMessagesAs(this, kSaveTitle, kSaveName, bytes.data(),
                            static_cast<int64_t>(bytes.size()));
}

/*
 * Asks for a style sheet in a modal dialog and writes the answer into the report. The shared state
 * is m_chosen, a sheet held by value: OnChoose and OnBrowse set it, ShowChosen puts its name back
 * over typed text, and accept refuses to close while its name is empty. The report kind and record
 * type have to be set before the first show, because showEvent fills the drop-down from them once.
 * NBRegisterReportStylesheetDlg ties these steps together and copies the sheet out after Continue.
 */
#include "client/reports/report_missing_stylesheet_dlg.h"

#include <algorithm>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "client/shell/commands/dialog_entries.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/resources.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/report.h"

namespace nb_missing_stylesheet_dlg {

constexpr int kIconPixels = 32;

}  // namespace nb_missing_stylesheet_dlg

using namespace nb_missing_stylesheet_dlg;

CReportMissingStylesheetDlg::CReportMissingStylesheetDlg(const CNBLookup* lookup, QWidget* parent)
    : QDialog(parent), m_pLookup(lookup) {
    setWindowTitle(QStringLiteral("Report Stylesheet Error"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(112));
    // Takes dialog units, so the layout scales with the font; an id of 0 marks a control that
    // nobody looks up.
    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    auto* icon = new QLabel(this);
    place(icon, 0, 7, 7, 20, 20);
    // The picture is 32 pixels whatever the font, so this replaces the size that place derived
    // from 20 dialog units.
    icon->resize(kIconPixels, kIconPixels);
    const QIcon picture = NBLoadIcon(kIcon);
    if (!picture.isNull()) {
        icon->setPixmap(picture.pixmap(kIconPixels, kIconPixels));
    }
    // The message names a sheet, which comes from outside.
    m_pMessage = new QLabel(this);
    // A QLabel guesses the format by default and would render a name that looks like markup; plain
    // text shows it as it is and keeps the line breaks.
    m_pMessage->setTextFormat(Qt::PlainText);
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pMessage, kIdMessage, 36, 7, 219, 42);
    place(new QLabel(QStringLiteral("Please select a stylesheet for this report."), this), 0, 36,
          54, 219, 8);
    m_pStyleSheets = new QComboBox(this);
    // Editable so that a browsed path, which is no entry of the list, can still be shown. NoInsert
    // keeps typed text from becoming an entry.
    m_pStyleSheets->setEditable(true);
    m_pStyleSheets->setInsertPolicy(QComboBox::NoInsert);
    place(m_pStyleSheets, kIdStyleSheets, 36, 66, 164, 13);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    place(browse, kIdBrowse, 205, 65, 50, 14);
    auto* ok = new QPushButton(QStringLiteral("Continue"), this);
    place(ok, kIdContinue, 150, 91, 50, 14);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(cancel, kIdCancel, 205, 91, 50, 14);
    setTabOrder(m_pStyleSheets, browse);
    setTabOrder(browse, ok);
    setTabOrder(ok, cancel);
    m_pStyleSheets->setFocus(Qt::OtherFocusReason);

    // QDialog::accept is virtual, so the click reaches the override below with its test for a
    // choice.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pStyleSheets, &QComboBox::textActivated, this,
            [this](const QString& name) { OnChoose(name); });
    // textEdited reports typing but not setEditText, so ShowChosen can rewrite the edit without
    // calling itself again.
    connect(m_pStyleSheets->lineEdit(), &QLineEdit::textEdited, this, [this] { ShowChosen(); });
}

CReportMissingStylesheetDlg::~CReportMissingStylesheetDlg() = default;

void CReportMissingStylesheetDlg::SetMessage(const char* text) {
    m_pMessage->setText(NBToQString(text));
}

void CReportMissingStylesheetDlg::SetReportKind(int32_t reportKind, int32_t recordType) {
    m_nReportKind = reportKind;
    m_nRecordType = recordType;
}

void CReportMissingStylesheetDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // addItems appends, so a second show without this flag would list the sheets twice.
    if (!m_bFilled) {
        FillStyleSheets();
        m_bFilled = true;
    }
}

const CStyleSheetList* CReportMissingStylesheetDlg::SheetsOfKind() const {
    return m_pLookup != nullptr
               ? dynamic_cast<const CStyleSheetList*>(m_pLookup->GetStyleSheetList(m_nReportKind))
               : nullptr;
}

void CReportMissingStylesheetDlg::FillStyleSheets() {
    const CStyleSheetList* sheets = SheetsOfKind();
    QStringList names;
    // The list counts from 1, and a null list skips the loop. Only detail reports are also
    // filtered by record type; other kinds take the whole list.
    for (ArrayIndexT i = 1; sheets != nullptr && i <= sheets->GetCount(); ++i) {
        const CStyleSheet* sheet = sheets->GetSheetAt(i);
        if (sheet == nullptr ||
            (m_nReportKind == kStyleReportDetail && sheet->GetDataProvider() != m_nRecordType)) {
            continue;
        }
        names.push_back(NBToQString(sheet->GetStyleName()));
    }
    // A sorted list, as the desktop sorts: without regard to case.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // "issues.xslt" comes before "Users.xslt" here, while a plain comparison would put the
        // capital U first.
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_pStyleSheets->addItems(names);
    // A combo box that was empty selects its first entry when items arrive. That would show a
    // sheet while m_chosen is still empty, so the selection is taken back.
    m_pStyleSheets->setCurrentIndex(-1);
    m_pStyleSheets->setEditText(QString());
}

void CReportMissingStylesheetDlg::OnChoose(const QString& name) {
    const CStyleSheetList* sheets = SheetsOfKind();
    const CStyleSheet* sheet = sheets != nullptr && !name.isEmpty()
                                   ? sheets->FindByName(NBFromQString(name).GetText())
                                   : nullptr;
    // Copies the sheet, so the choice does not depend on the lookup's list afterwards; a name that
    // is not found clears the choice.
    m_chosen = sheet != nullptr ? *sheet : CStyleSheet();
}

void CReportMissingStylesheetDlg::ShowChosen() {
    // A browsed file has its path as the name and is not in the list, so it goes straight into the
    // edit.
    if (m_chosen.GetScope() == kStyleScopeWithData) {
        m_pStyleSheets->setEditText(NBToQString(m_chosen.GetStyleName()));
        return;
    }
    const int index = m_pStyleSheets->findText(NBToQString(m_chosen.GetStyleName()));
    m_pStyleSheets->setCurrentIndex(m_chosen.GetStyleName().IsEmpty() ? -1 : index);
    if (index < 0) {
        m_pStyleSheets->setEditText(QString());
    }
}

bool NBBrowseLocalStyleSheet(QWidget* parent, CStyleSheet& sheet, QString& path) {
    path = NBDesktop().GetOpenFileName(
        parent, QStringLiteral("Select Report Stylesheet"), QString(),
        QStringLiteral("Report Stylesheets (*.xslt);;All Files (*)"), QStringLiteral("xslt"));
    if (path.isEmpty()) {
        return false;
    }
    // Filled apart from the caller's sheet, which changes only after a file was picked; path,
    // however, is emptied on cancel. The name goes in first, since DetectFromFile gets no other
    // word of which file to read.
    CStyleSheet chosen;
    chosen.SetStyleName(NBFromQString(path).GetText());
    chosen.SetScope(kStyleScopeWithData);
    chosen.DetectFromFile();
    sheet = chosen;
    return true;
}

void CReportMissingStylesheetDlg::OnBrowse() {
    QString path;
    if (!NBBrowseLocalStyleSheet(this, m_chosen, path)) {
        return;
    }
    m_pStyleSheets->setCurrentIndex(-1);
    m_pStyleSheets->setEditText(path);
}

void CReportMissingStylesheetDlg::accept() {
    // Without a choice the dialog stays.
    if (!m_chosen.GetStyleName().IsEmpty()) {
        QDialog::accept();
    }
}

void NBRegisterReportStylesheetDlg() {
    NBGetDialogEntries().m_reportMissingStylesheetDlg = [](CDBDoc& document, const char* text,
                                                           int32_t reportKind, int32_t recordType,
                                                           CReport& report) {
        CReportMissingStylesheetDlg dialog(document.GetLookup());
        dialog.SetMessage(text);
        dialog.SetReportKind(reportKind, recordType);
        if (NBRunModal(dialog) != kIdOk) {
            return false;
        }
        // The dialog lives on this stack frame, so its sheet is copied before it goes; after
        // Cancel the report is left as it was.
        report.GetStyleSheet().CopyFrom(dialog.GetChosenStyleSheet());
        return true;
    };
}

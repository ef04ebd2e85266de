/*
 * Runs the export dialog and writes the chosen records to a text file. The first show of each run
 * fills the controls and picks the template of the current kind from the document's cache, or
 * makes one and puts it there. The field table works on that template's own entries, so selections
 * reach both the export and a saved template file without being copied back. Changing the kind or
 * loading a template file points the dialog at another cached template, after which the table must
 * be given its entries again. Accepting asks for a path, fetches the records, writes them row by
 * row and keeps the options for the next dialog.
 */
#include "client/config/interchange/export_dlg.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRadioButton>

#include <memory>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/config/files/replacing_file.h"
#include "client/config/files/template_file.h"
#include "client/config/interchange/template_field_table.h"
#include "client/shell/base/desktop_seams.h"
#include "client/shell/base/wait_cursor.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_id.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "model/lookup/nb_lookup.h"
#include "model/reports/record_list.h"

namespace {

struct CTextExportKindRow {
    const char* text;
    int32_t kind;
};

// The order here is the order in the combo box. The kind travels as item data and is looked up by
// value, so rows can be moved without touching other code.
constexpr CTextExportKindRow kTextExportKinds[] = {
    {"%DFUS_L%", kItemKindDefect},    {"User", kItemKindUser},
    {"Customer", kItemKindCustomer},  {"UserGroup", kItemKindUserGroup},
    {"Test Config", kItemKindSystem}, {"Filter", kItemKindDefectFilter},
    {"Report", kItemKindReport},      {"Workbook", kItemKindTask},
};

// The progress text is repainted at most this often.
constexpr qint64 kTextExportRepaintMs = 100;

// The options of the session's exports: a new dialog starts from them, and
// an export that ran leaves its dialog's options here.
CNBTextExportOptions& TextExportSessionOptions() {
    static CNBTextExportOptions options;
    return options;
}

CNBString TextExportProgressText(int32_t row, int32_t rows) {
    CNBString text;
    text.Format(64, CExportDlg::kProgressFormat, row, rows);
    return text;
}

}  // namespace

// False means no file was written. An empty record list and a failed write have then shown their
// own message, while a missing lookup or a null list returns without one.
bool ExportRecordsToTextFile(CDBDoc* document, const char* path, int32_t kind,
                             const CNBTemplateEntries& entries, const CNBTextExportOptions& options,
                             const CAdvDynamicArray* selection) {
    const CNBLookup* lookup = document != nullptr ? document->GetLookup() : nullptr;
    if (lookup == nullptr) {
        return false;
    }
    // Every entry is passed on with its flag, the unselected ones too. The formatter below gets
    // the same entries, so column numbers agree between the record list and the formatter.
    std::vector<CHVDoc::CNBExportColumn> columns;
    columns.reserve(entries.size());
    for (const CNBTemplateEntry& entry : entries) {
        columns.push_back({entry.m_nFieldKey, entry.m_nSelected});
    }
    std::unique_ptr<CNBRecordList> list;
    {
        // The inner block ends the wait cursor before a message box or the progress dialog can
        // appear.
        CNBWaitCursor wait;
        list = document->GetExportRecordList(kind, static_cast<int32_t>(columns.size()),
                                             columns.data(), selection);
    }
    if (list == nullptr) {
        return false;
    }
    const int32_t rows = list->GetRowCount();
    if (rows == 0) {
        NBMessageBox(CExportDlg::kNoRecords, kMbOk | kMbIconExclamation);
        return false;
    }
    std::unique_ptr<CNBProgressDialog> progress =
        CreateProgressDialog(TextExportProgressText(1, rows).GetText());
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();
    CNBTextExportFormatter format(kind, entries, *lookup, options);
    CNBReplacingFile file;
    // The steps run in this order and stop at the first failure. CommitReplace is reached only
    // once every row has been written, so a failed export leaves an existing file at the path as
    // it was.
    const bool written =
        file.OpenBeside(path) &&
        NBWriteTextExport(file, *list, format,
                          [&](int32_t row) {
                              // The clock restarts only when the text is painted. If rows come at
                              // 40, 90 and 130 ms, only the third repaints, and the next repaint
                              // is due 100 ms after it. Without this check a long export would
                              // spend its time on painting.
                              if (sinceRepaint.elapsed() >= kTextExportRepaintMs) {
                                  SetProgressDialogText(
                                      progress.get(), TextExportProgressText(row, rows).GetText());
                                  sinceRepaint.restart();
                              }
                          }) &&
        file.CommitReplace();
    // Takes the progress dialog down before the failure message, so the two are never on screen
    // together.
    progress.reset();
    if (!written) {
        NBMessageBox(CExportDlg::kWriteFailed, kMbOk | kMbIconExclamation);
    }
    return written;
}

// Keeps the opening kind apart from the current one, because the selection belongs to the kind the
// dialog was opened with. The options are a copy, so a cancelled dialog leaves those of the
// session alone.
CExportDlg::CExportDlg(CDBDoc* document, const CAdvDynamicArray* selection, int32_t kind,
                       QWidget* parent)
    : QDialog(parent),
      m_pDocument(document),
      m_pSelection(selection),
      m_nOpenedKind(kind),
      m_nKind(kind),
      m_options(TextExportSessionOptions()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(296), units.ToPixelsY(196));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Export", QRect(7, 9, 24, 8));
    m_pKinds = t.Place(new CNBComboBox(this), kIdKind, QRect(33, 7, 90, 80));
    // The 80 units given above are far more than a closed combo box needs, so the height is cut to
    // what the control asks for.
    m_pKinds->resize(m_pKinds->width(), m_pKinds->sizeHint().height());
    t.Label(0, "fields", QRect(127, 9, 30, 8));
    m_pFields = t.Place(new CExportTable(this), kIdFields, QRect(7, 25, 150, 164));
    auto check = [&](int32_t id, const char* text, int y) {
        auto* box =
            t.Place(new CNBButton(this, CNBButton::Kind::kCheckBox), id, QRect(166, y, 123, 10));
        box->setText(QString::fromLatin1(text));
        return box;
    };
    m_pSelectedOnly = check(kIdSelectedOnly, "Export selected records only", 25);
    m_pHeadings = check(kIdHeadings, "Include column headings", 39);
    m_pConvertEols = check(kIdConvertEols, "Convert EOLs to spaces", 53);
    // Both radio buttons have the dialog as parent, which makes Qt treat them as one group:
    // checking one clears the other. Another radio button added to this dialog would join them.
    m_pTab = t.Place(new QRadioButton(QStringLiteral("Tab"), this), kIdTab, QRect(166, 70, 50, 10));
    m_pComma =
        t.Place(new QRadioButton(QStringLiteral("Comma"), this), kIdComma, QRect(222, 70, 60, 10));
    t.Label(0, "Export Templates:", QRect(166, 90, 123, 8));
    CNBButton* save = t.Button(kIdSave, "Save...", QRect(166, 101, 58, 14));
    CNBButton* load = t.Button(kIdLoad, "Load...", QRect(231, 101, 58, 14));
    CNBButton* all = t.Button(kIdSelectAll, "Select All", QRect(166, 127, 58, 14));
    CNBButton* none = t.Button(kIdSelectNone, "Select None", QRect(231, 127, 58, 14));
    CNBButton* exportButton = t.Button(kIdOk, "Export", QRect(166, 175, 58, 14));
    exportButton->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(231, 175, 58, 14));

    // Each call places its second control right after its first, so the chain must be built from
    // front to back. A new control has to be put in at its place in this sequence.
    setTabOrder(m_pKinds, m_pFields);
    setTabOrder(m_pFields, m_pSelectedOnly);
    setTabOrder(m_pSelectedOnly, m_pHeadings);
    setTabOrder(m_pHeadings, m_pConvertEols);
    setTabOrder(m_pConvertEols, m_pTab);
    setTabOrder(m_pTab, m_pComma);
    setTabOrder(m_pComma, save);
    setTabOrder(save, load);
    setTabOrder(load, all);
    setTabOrder(all, none);
    setTabOrder(none, exportButton);
    setTabOrder(exportButton, cancel);

    // This signal comes only from a choice by the user. One that also fired on changes made in
    // code would call the handler while the list is being filled and again from SelectKindInCombo.
    connect(m_pKinds, qOverload<int>(&QComboBox::activated), this, &CExportDlg::OnKindChanged);
    connect(save, &QPushButton::clicked, this, &CExportDlg::OnSaveTemplate);
    connect(load, &QPushButton::clicked, this, &CExportDlg::OnLoadTemplate);
    connect(all, &QPushButton::clicked, this, &CExportDlg::OnSelectAll);
    connect(none, &QPushButton::clicked, this, &CExportDlg::OnSelectNone);
    connect(exportButton, &QPushButton::clicked, this, &CExportDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CExportDlg::reject);
    NBBindConfigHelp(*this, kHelpTopic);
}

CExportDlg::~CExportDlg() = default;

int32_t CExportDlg::DoModal() {
    if (m_pDocument == nullptr || m_pDocument->GetLookup() == nullptr) {
        return kConfigNotShown;
    }
    // Lets the same object be shown again with its controls filled afresh.
    m_bInitialised = false;
    // The dialog can be destroyed while its modal loop runs. The pointer then turns null, and the
    // run counts as cancelled.
    QPointer<CExportDlg> self(this);
    const int32_t result = NBRunModal(*this);
    return self == nullptr ? kIdCancel : result;
}

void CExportDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt can send more than one show event in a run, for example when the window is restored, and
    // filling again would throw away what the user has set. The flag is set before the call
    // because filling may open a message box, during which events are still handled.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CExportDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    // The columns outlive a run, so a second run must not insert them again.
    if (m_pFields->GetColumnCount() == 0) {
        m_pFields->InsertColumns();
    }
    m_pSelectedOnly->SetCheck(m_pSelection != nullptr ? 1 : 0);
    m_pSelectedOnly->setEnabled(m_pSelection != nullptr);
    ShowOptions();
    m_pKinds->clear();
    for (const CTextExportKindRow& row : kTextExportKinds) {
        m_pKinds->addItem(NBConfigQText(m_pDocument, row.text), row.kind);
    }
    SelectKindInCombo();
    SetRecordKind(m_nKind);
}

void CExportDlg::ShowOptions() {
    m_pHeadings->SetCheck(m_options.m_bHeadings ? 1 : 0);
    m_pConvertEols->SetCheck(m_options.m_bConvertEols ? 1 : 0);
    (m_options.m_nDelimiter == '\t' ? m_pTab : m_pComma)->setChecked(true);
}

void CExportDlg::ReadOptions() {
    m_options.m_nDelimiter = m_pTab->isChecked() ? '\t' : ',';
    m_options.m_bHeadings = m_pHeadings->GetCheck() == 1;
    m_options.m_bConvertEols = m_pConvertEols->GetCheck() == 1;
}

// Reads the controls first, so the file gets what is on screen. The line end has no control and
// comes from the last template loaded, and the import options stay at their defaults.
CNBTemplateFileOptions CExportDlg::TemplateFileOptions() {
    ReadOptions();
    CNBTemplateFileOptions options;
    options.m_nIncludeHeadings = m_options.m_bHeadings ? 1 : 0;
    options.m_nLineEnd = m_nLineEnd;
    options.m_nExportDelimiter = m_options.m_nDelimiter;
    options.m_nConvertEols = m_options.m_bConvertEols ? 1 : 0;
    return options;
}

// Changes the cached template's entries in place. The table reads the same entries, so it needs
// only a repaint, and Qt item views paint on their viewport.
void CExportDlg::SelectEveryEntry(uint8_t selected) {
    if (m_pTemplate != nullptr) {
        for (CNBTemplateEntry& entry : m_pTemplate->GetEntries()) {
            entry.m_nSelected = selected;
        }
    }
    m_pFields->viewport()->update();
}

void CExportDlg::SelectKindInCombo() {
    const int index = m_pKinds->findData(m_nKind);
    if (index >= 0) {
        m_pKinds->setCurrentIndex(index);
    }
    // The selected records are of the opening kind only. Opened on issues with a selection, the
    // box is cleared and disabled when the user switches to customers, and enabled and checked
    // again on the way back.
    const bool offered = m_nKind == m_nOpenedKind && m_pSelection != nullptr;
    m_pSelectedOnly->SetCheck(offered ? 1 : 0);
    m_pSelectedOnly->setEnabled(offered);
}

void CExportDlg::OnKindChanged() {
    m_nKind = m_pKinds->currentData().toInt();
    SelectKindInCombo();
    SetRecordKind(m_nKind);
}

void CExportDlg::SetRecordKind(int32_t kind) {
    const CNBLookup* lookup = m_pDocument != nullptr ? m_pDocument->GetLookup() : nullptr;
    CImportExportTemplateList* cache =
        m_pDocument != nullptr ? m_pDocument->GetCachedTemplates(kTemplateListExport) : nullptr;
    if (lookup == nullptr || cache == nullptr) {
        return;
    }
    m_nKind = kind;
    // Takes the entries away from the table before the cache or a refresh can replace them. The
    // message box below lets the table repaint, and by then it must not hold the old ones.
    m_pFields->SetEntries(nullptr);
    m_pTemplate = cache->FindTemplate(kind);
    // A new template is built from the current fields and needs no further check. Only one found
    // in the cache can be out of date, and only for issues. When the kind gives no valid template
    // the pointer stays null and the table is left empty.
    if (m_pTemplate == nullptr) {
        auto fresh = std::make_unique<CImportExportTemplate>(kind, lookup, kTemplateExport);
        if (fresh->IsValid()) {
            m_pTemplate = cache->AddTemplate(std::move(fresh));
        }
    } else if (kind == kItemKindDefect && m_pTemplate->RefreshIfFieldsChanged(lookup)) {
        NBMessageBox(kFieldsChanged, kMbOk | kMbIconInformation);
    }
    RefillFieldList();
}

// The context goes in before the entries, so the table knows the lookup and kind the keys belong
// to. Needs a document, which its callers have already used.
void CExportDlg::RefillFieldList() {
    m_pFields->SetContext(m_pDocument->GetLookup(), m_nKind);
    m_pFields->SetEntries(m_pTemplate != nullptr ? &m_pTemplate->GetEntries() : nullptr);
}

void CExportDlg::OnSelectAll() {
    SelectEveryEntry(1);
}

void CExportDlg::OnSelectNone() {
    SelectEveryEntry(0);
}

void CExportDlg::OnSaveTemplate() {
    const QString path = NBDesktop().GetSaveFileName(
        this, QString::fromLatin1(kSaveTemplateTitle), QStringLiteral("Untitled"),
        QString::fromLatin1(kTemplateFilter), QStringLiteral("etm"));
    if (path.isEmpty()) {
        return;
    }
    const CNBTemplateFileOptions options = TemplateFileOptions();
    CNBString error;
    // With no template there is nothing to write. The test comes first so that the pointer isn't
    // followed, and the user gets the same message as for a failed save.
    if (m_pTemplate == nullptr ||
        !SaveTemplateFile(QFile::encodeName(path).constData(), *m_pTemplate, options, error)) {
        NBMessageBox(kSaveFailed, kMbOk | kMbIconExclamation);
    }
}

void CExportDlg::OnLoadTemplate() {
    const QString path =
        NBDesktop().GetOpenFileName(this, QString::fromLatin1(kLoadTemplateTitle), QString(),
                                    QString::fromLatin1(kTemplateFilter));
    CImportExportTemplateList* cache = m_pDocument->GetCachedTemplates(kTemplateListExport);
    if (path.isEmpty() || cache == nullptr) {
        return;
    }
    // Starts from the options on screen, because a file of an older version changes only those it
    // carries.
    CNBTemplateFileOptions options = TemplateFileOptions();
    const CNBTemplateLoadResult loaded =
        LoadTemplateFile(QFile::encodeName(path).constData(), kTemplateExport, *cache,
                         m_pDocument->GetLookup(), options);
    if (!loaded.m_strError.IsEmpty()) {
        NBMessageBox(loaded.m_strError.GetText(), kMbOk | kMbIconExclamation);
        return;
    }
    m_options.m_bHeadings = options.m_nIncludeHeadings != 0;
    m_nLineEnd = options.m_nLineEnd;
    // The dialog offers only two delimiters, so any other character in the file is taken as a
    // comma.
    m_options.m_nDelimiter = options.m_nExportDelimiter == '\t' ? '\t' : ',';
    m_options.m_bConvertEols = options.m_nConvertEols != 0;
    ShowOptions();
    // A null template here means the file was read but its template was not valid. The dialog then
    // keeps its kind and entries, though the options from the file have been taken over.
    if (loaded.m_pTemplate != nullptr) {
        m_pTemplate = loaded.m_pTemplate;
        m_nKind = m_pTemplate->GetKind();
    }
    SelectKindInCombo();
    // Must come before the messages: loading may have replaced the entries the table shows, and
    // the boxes let it repaint. The user also sees the loaded template behind them.
    RefillFieldList();
    for (const CNBString& message : loaded.m_messages) {
        NBMessageBox(message.GetText(), kMbOk | kMbIconInformation);
    }
}

void CExportDlg::accept() {
    // Stays false without a template as well, so beyond the check below the template pointer can
    // be used freely.
    bool anySelected = false;
    if (m_pTemplate != nullptr) {
        for (const CNBTemplateEntry& entry : m_pTemplate->GetEntries()) {
            anySelected |= entry.m_nSelected != 0;
        }
    }
    if (!anySelected) {
        NBMessageBox(kNoFieldsSelected, kMbOk | kMbIconExclamation);
        return;
    }
    const QString path = NBDesktop().GetSaveFileName(
        this, QString::fromLatin1(kExportTitle), QStringLiteral("Untitled"),
        QString::fromLatin1(kExportFilter), QStringLiteral("txt"));
    if (path.isEmpty()) {
        return;
    }
    ReadOptions();
    const CAdvDynamicArray* selection = m_pSelectedOnly->GetCheck() == 1 ? m_pSelection : nullptr;
    // The export shows a progress dialog and perhaps a message, and this dialog may be gone when
    // it returns. The members must not be touched before the check.
    QPointer<CExportDlg> self(this);
    ExportRecordsToTextFile(m_pDocument, QFile::encodeName(path).constData(), m_nKind,
                            m_pTemplate->GetEntries(), m_options, selection);
    if (self == nullptr) {
        return;
    }
    // The result of the export is not looked at, so the options are kept and the dialog closes
    // after an empty or failed export too.
    TextExportSessionOptions() = m_options;
    QDialog::accept();
}

/*
 * Lets a person map the columns of a delimited text file to record fields, preview the result and
 * start the import. Opening a file builds m_index, one file position per record, which the count,
 * the preview and the final run all read through. The reading options live in settings shared by
 * the whole session: ReadSettings moves the controls into them and has to run before Reindex,
 * because ReadOptions looks at the settings and not at the controls. The field mapping is edited
 * in a template borrowed from the document's cache, so it outlasts the dialog. At the end accept
 * turns template and index into a CImportStatus run.
 */
#include "client/config/interchange/import_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <string>

#include "client/config/config_dialog.h"
#include "client/config/files/import_file.h"
#include "client/config/interchange/import_status.h"
#include "client/config/interchange/template_field_table.h"
#include "client/shell/db_doc.h"
#include "client/shell/manager/operation_signature.h"
#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/adv_dynamic_array.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "model/lookup/nb_lookup.h"

namespace {

// Keys compared with m_nFieldKey when accept checks the mapping: the first for users and
// customers, the other two for defects.
constexpr int32_t kImportNameField = 1;
constexpr int32_t kImportSummaryField = 2;
constexpr int32_t kImportDescriptionField = 54;

struct SImportKindChoice {
    const char* text;
    int32_t kind;
};
constexpr SImportKindChoice kImportKindChoices[] = {
    {"%DFUS_L%", kItemKindDefect}, {"User", kItemKindUser}, {"Customer", kItemKindCustomer}};

CNBTemplateFileOptions MakeImportSessionSettings() {
    CNBTemplateFileOptions settings;
    settings.m_nIgnoreFirstRecord = 0;
    settings.m_nImportDelimiter = '\t';
    settings.m_nHandleQuotes = 1;
    settings.m_nMapVerticalTab = 0;
    return settings;
}

// True as soon as one of the keys is selected; it does not ask for all of them. Summary alone is
// therefore enough when summary and description are passed.
bool ImportHasSelected(const CImportExportTemplate& shown, std::initializer_list<int32_t> keys) {
    for (const CNBTemplateEntry& entry : shown.GetEntries()) {
        for (const int32_t key : keys) {
            if (entry.m_nSelected != 0 && entry.m_nFieldKey == key) {
                return true;
            }
        }
    }
    return false;
}

// A record of the index that no longer reads as one: the read failed, or
// the file changed since it was indexed (it ends before a record that is
// not the last, or where a record should start).
bool ImportRecordUnreadable(int32_t result, int32_t length, bool last) {
    // The last record may end at the end of the file instead of at a line end, so that result is
    // accepted there. The length includes one trailing byte which callers drop, so a length of 1
    // holds no text: the last record with length 5 is good and gives 4 bytes, with length 1 it
    // counts as unreadable.
    return result == kTextRecordReadError ||
           (result == kTextRecordEndOfFile && (!last || length <= 1));
}

}  // namespace

// The static is made on the first call and the same object is returned from then on, so a change
// through the reference is seen by later dialogs too.
CNBTemplateFileOptions& CImportDlg::SessionSettings() {
    static CNBTemplateFileOptions settings = MakeImportSessionSettings();
    return settings;
}

CImportDlg::CImportDlg(CDBDoc* document, QWidget* parent)
    : QDialog(parent), m_pDocument(document), m_nKind(kItemKindDefect) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(360), units.ToPixelsY(262));
    CNBTemplatePlacer t(*this);
    t.Label(0, "Import", QRect(7, 9, 24, 8));
    m_pKind = t.Place(new QComboBox(this), kIdKind, QRect(33, 7, 90, 60));
    // Replaces the height from the rectangle above with the combo box's own preferred height; the
    // width is kept.
    m_pKind->resize(m_pKind->width(), m_pKind->sizeHint().height());
    t.Label(0, "fields", QRect(127, 9, 30, 8));

    t.Label(0, "Import File:", QRect(7, 26, 60, 8));
    m_pFileName = t.Place(new CNBStatic(this), kIdFileName, QRect(7, 36, 290, 12));
    m_pFileName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pFileName->setText(QString::fromLatin1(kNoFileText));
    m_pBrowse = t.Button(kIdBrowse, "Browse...", QRect(303, 35, 50, 14));

    m_pPrevious = t.Button(kIdPrevious, "<", QRect(7, 55, 16, 14));
    m_pNext = t.Button(kIdNext, ">", QRect(26, 55, 16, 14));
    m_pPreviewing = t.Place(new CNBStatic(this), kIdPreviewing, QRect(48, 58, 150, 8));

    m_pFields = t.Place(new CImportTable(this), kIdFields, QRect(7, 74, 226, 160));

    m_pIgnoreFirst = t.Check(kIdIgnoreFirst, "Ignore first record", QRect(240, 74, 113, 10));
    m_pHandleQuotes = t.Check(kIdHandleQuotes, "Handle quoted text", QRect(240, 87, 113, 10));
    m_pMapVerticalTab =
        t.Check(kIdMapVerticalTab, "Map vertical tab to return", QRect(240, 100, 113, 10));
    t.Label(0, "Delimiter:", QRect(240, 116, 40, 8));
    m_pTab =
        t.Place(new QRadioButton(QStringLiteral("Tab"), this), kIdTab, QRect(282, 115, 32, 10));
    m_pComma =
        t.Place(new QRadioButton(QStringLiteral("Comma"), this), kIdComma, QRect(314, 115, 39, 10));
    t.Label(0, "Import Templates:", QRect(240, 134, 80, 8));
    m_pSaveTemplate = t.Button(kIdSaveTemplate, "Save...", QRect(240, 145, 50, 14));
    m_pLoadTemplate = t.Button(kIdLoadTemplate, "Load...", QRect(295, 145, 50, 14));
    m_pSelectAll = t.Button(kIdSelectAll, "Select All", QRect(240, 170, 50, 14));
    m_pSelectNone = t.Button(kIdSelectNone, "Select None", QRect(295, 170, 50, 14));

    m_pImport = t.Button(kIdOk, "Import", QRect(193, 241, 50, 14));
    m_pImport->setDefault(true);
    m_pCancel = t.Button(kIdCancel, "Cancel", QRect(248, 241, 50, 14));
    m_pHelp = t.Button(kIdHelp, "Help", QRect(303, 241, 50, 14));

    setTabOrder(m_pKind, m_pBrowse);
    setTabOrder(m_pBrowse, m_pPrevious);
    setTabOrder(m_pPrevious, m_pNext);
    setTabOrder(m_pNext, m_pFields);
    setTabOrder(m_pFields, m_pIgnoreFirst);
    setTabOrder(m_pIgnoreFirst, m_pHandleQuotes);
    setTabOrder(m_pHandleQuotes, m_pMapVerticalTab);
    setTabOrder(m_pMapVerticalTab, m_pTab);
    setTabOrder(m_pTab, m_pComma);
    setTabOrder(m_pComma, m_pSaveTemplate);
    setTabOrder(m_pSaveTemplate, m_pLoadTemplate);
    setTabOrder(m_pLoadTemplate, m_pSelectAll);
    setTabOrder(m_pSelectAll, m_pSelectNone);
    setTabOrder(m_pSelectNone, m_pImport);
    setTabOrder(m_pImport, m_pCancel);
    setTabOrder(m_pCancel, m_pHelp);

    // activated is emitted when the person picks an entry, not by setCurrentIndex, so
    // SelectKindInCombo can move the combo box without starting SetRecordKind. The item data
    // carries the kind, which keeps the handler independent of the order of entries.
    connect(m_pKind, &QComboBox::activated, this,
            [this](int index) { SetRecordKind(m_pKind->itemData(index).toInt()); });
    connect(m_pBrowse, &QPushButton::clicked, this, &CImportDlg::OnBrowse);
    connect(m_pPrevious, &QPushButton::clicked, this, &CImportDlg::OnPreviousRecord);
    connect(m_pNext, &QPushButton::clicked, this, &CImportDlg::OnNextRecord);
    // These controls reread the file at once. The first-record and vertical-tab boxes are not
    // among them; their state is taken over by the next ReadSettings. The casts give the list one
    // common element type.
    for (QAbstractButton* option :
         {static_cast<QAbstractButton*>(m_pTab), static_cast<QAbstractButton*>(m_pComma),
          static_cast<QAbstractButton*>(m_pHandleQuotes)}) {
        connect(option, &QAbstractButton::clicked, this, &CImportDlg::OnReadOptionChanged);
    }
    connect(m_pSaveTemplate, &QPushButton::clicked, this, &CImportDlg::OnSaveTemplate);
    connect(m_pLoadTemplate, &QPushButton::clicked, this, &CImportDlg::OnLoadTemplate);
    connect(m_pSelectAll, &QPushButton::clicked, this, &CImportDlg::OnSelectAll);
    connect(m_pSelectNone, &QPushButton::clicked, this, &CImportDlg::OnSelectNone);
    connect(m_pImport, &QPushButton::clicked, this, &CImportDlg::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CImportDlg::reject);
    connect(m_pHelp, &QPushButton::clicked, this, [] { NBShowConfigHelp(kHelpTopic); });
    NBBindConfigHelp(*this, kHelpTopic);
}

CImportDlg::~CImportDlg() = default;

void CImportDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows must not run the setup again, since it would return the dialog to defects.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

void CImportDlg::OnInitDialog() {
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pFields->InsertColumns();
    m_pKind->clear();
    for (const SImportKindChoice& choice : kImportKindChoices) {
        m_pKind->addItem(NBConfigQText(m_pDocument, choice.text), choice.kind);
    }
    ShowSettings();
    m_pImport->setEnabled(m_pFile != nullptr);
    UpdateArrows();
    // The kind and the combo box are set here as well because SetRecordKind returns early,
    // changing nothing, when the document has no template cache or lookup.
    m_nKind = kItemKindDefect;
    SelectKindInCombo();
    SetRecordKind(kItemKindDefect);
}

// Only moves the combo box to m_nKind. The template is left alone, which OnLoadTemplate needs, as
// it has already chosen one.
void CImportDlg::SelectKindInCombo() {
    const int index = m_pKind->findData(m_nKind);
    if (index >= 0) {
        m_pKind->setCurrentIndex(index);
    }
}

void CImportDlg::ReadSettings() {
    CNBTemplateFileOptions& settings = SessionSettings();
    settings.m_nIgnoreFirstRecord = m_pIgnoreFirst->isChecked() ? 1 : 0;
    settings.m_nHandleQuotes = m_pHandleQuotes->isChecked() ? 1 : 0;
    settings.m_nMapVerticalTab = m_pMapVerticalTab->isChecked() ? 1 : 0;
    settings.m_nImportDelimiter = m_pComma->isChecked() ? ',' : '\t';
}

// Any delimiter other than a comma is shown as Tab, so one of the two buttons is always checked.
void CImportDlg::ShowSettings() {
    const CNBTemplateFileOptions& settings = SessionSettings();
    m_pIgnoreFirst->setChecked(settings.m_nIgnoreFirstRecord != 0);
    m_pHandleQuotes->setChecked(settings.m_nHandleQuotes != 0);
    m_pMapVerticalTab->setChecked(settings.m_nMapVerticalTab != 0);
    m_pComma->setChecked(settings.m_nImportDelimiter == ',');
    m_pTab->setChecked(settings.m_nImportDelimiter != ',');
}

// Built from the session settings, so a control changed since the last ReadSettings is not yet
// included. The delimiter is absent because it splits a record into columns and plays no part in
// finding where records start and end.
CNBTextRecordOptions CImportDlg::ReadOptions() const {
    const CNBTemplateFileOptions& settings = SessionSettings();
    CNBTextRecordOptions options;
    options.m_nLineEnd = 13;
    options.m_bHandleQuotes = settings.m_nHandleQuotes != 0;
    options.m_bMapVerticalTab = settings.m_nMapVerticalTab != 0;
    return options;
}

// Switches the mapping to another kind. The template comes from the document's cache, or is
// created and added there on first use, so the selections made for a kind are still there when the
// person returns to it. The cache owns the template and m_pTemplate only points to it. If a new
// template is not valid, m_pTemplate stays null and the field list stays empty.
void CImportDlg::SetRecordKind(int32_t kind) {
    CImportExportTemplateList* cache =
        m_pDocument != nullptr ? m_pDocument->GetCachedTemplates(kTemplateListImport) : nullptr;
    if (cache == nullptr || m_pDocument->GetLookup() == nullptr) {
        return;
    }
    m_nKind = kind;
    m_pTemplate = nullptr;
    m_pFields->SetContext(m_pDocument->GetLookup(), m_nKind);
    // The list is detached from the old entries before the cached template may be refreshed and
    // before the message box lets events run, so it cannot draw from entries that are being
    // replaced.
    m_pFields->SetEntries(nullptr);
    CImportExportTemplate* cached = cache->FindTemplate(kind);
    if (cached == nullptr) {
        auto fresh = std::make_unique<CImportExportTemplate>(kind, m_pDocument->GetLookup(),
                                                             kTemplateImport);
        if (fresh->IsValid()) {
            cached = cache->AddTemplate(std::move(fresh));
        }
    } else if (kind == kItemKindDefect &&
               cached->RefreshIfFieldsChanged(m_pDocument->GetLookup())) {
        NBMessageBox(kFieldsRebuilt, kMbOk | kMbIconInformation);
    }
    m_pTemplate = cached;
    m_pFields->SetEntries(m_pTemplate != nullptr ? &m_pTemplate->GetEntries() : nullptr);
    RedrawFields();
    // The preview is per file column and not per kind, but it is read again so that the rows of
    // the new list get their values.
    if (m_pFile != nullptr) {
        PreviewRecord(m_nPreviewed);
    }
}

// Hands the list raw pointers to the texts in m_preview. They dangle once m_preview is changed, so
// each change has to be followed by this call. Rows beyond the previewed columns get 0: with 5
// rows and 3 columns, rows 3 and 4 have no value.
void CImportDlg::RedrawFields() {
    // Row i shows the value of file column i, whatever entry stands there.
    for (int32_t row = 0; row < m_pFields->GetItemCount(); ++row) {
        const auto column = static_cast<size_t>(row);
        m_pFields->SetItemData(row, column < m_preview.size()
                                        ? reinterpret_cast<ListValue>(m_preview[column].GetText())
                                        : 0);
    }
    m_pFields->viewport()->update();
}

// Rebuilds the record positions under the current options. On failure the index is emptied so that
// no partial one is used; the record count is then 0 and the Next arrow is disabled.
void CImportDlg::Reindex() {
    if (m_pFile == nullptr || !IndexTextRecords(*m_pFile, ReadOptions(), m_index)) {
        m_index.clear();
    }
}

void CImportDlg::OnBrowse() {
    const QString path = NBDesktop().GetOpenFileName(this, QStringLiteral("Open"), {},
                                                     QString::fromLatin1(kOpenFilters));
    if (path.isEmpty()) {
        return;
    }
    // The old file and its index are dropped together before the new one is tried, so the index
    // never belongs to a different file than m_pFile.
    m_pFile.reset();
    m_index.clear();
    m_strPath = path;
    auto file = std::make_unique<CNBFile>();
    if (!file->OpenPath(path.toUtf8().constData(), kNBOpenRead)) {
        CNBString text(kCannotOpen);
        text += NBFromQString(path);
        NBMessageBox(text, kMbOk | kMbIconExclamation);
        m_pFileName->setText(QString::fromLatin1(kNoFileText));
        m_preview.clear();
        RedrawFields();
        ShowPreviewing();
        UpdateArrows();
        return;
    }
    m_pFile = std::move(file);
    m_pImport->setEnabled(true);
    // The order is fixed: the settings feed the index, and the index has to exist before record 1
    // can be previewed or the arrows can be set from the count.
    ReadSettings();
    Reindex();
    m_nPreviewed = 1;
    PreviewRecord(1);
    UpdateArrows();
    m_pFileName->setText(path);
}

void CImportDlg::OnReadOptionChanged() {
    ReadSettings();
    if (m_pFile == nullptr || m_index.empty()) {
        return;
    }
    Reindex();
    if (GetRecordCount() <= m_nPreviewed) {
        m_nPreviewed = 1;
    }
    PreviewRecord(m_nPreviewed);
    UpdateArrows();
}

void CImportDlg::OnNextRecord() {
    if (m_nPreviewed < GetRecordCount()) {
        PreviewRecord(++m_nPreviewed);
    }
    UpdateArrows();
}

void CImportDlg::OnPreviousRecord() {
    if (m_nPreviewed > 1) {
        PreviewRecord(--m_nPreviewed);
    }
    UpdateArrows();
}

// Record numbers start at 1: at record 1 of 3 only Next is enabled, at 3 of 3 only Previous. Has
// to be called after each change of the file, the index or m_nPreviewed.
void CImportDlg::UpdateArrows() {
    const bool open = m_pFile != nullptr;
    m_pPrevious->setEnabled(open && m_nPreviewed > 1);
    m_pNext->setEnabled(open && m_nPreviewed < GetRecordCount());
}

void CImportDlg::ShowPreviewing() {
    // Our own numbers into our own text: no outside text is a format here.
    CNBString text(kPreviewing);
    // Each call replaces one placeholder, so the second finds the one the first left. Record 2 of
    // 7 gives "Previewing record 2 of 7"; without a file both numbers are 0, since the index is
    // empty then.
    text.Replace("%d", std::to_string(m_pFile != nullptr ? m_nPreviewed : 0).c_str(), 1);
    text.Replace("%d", std::to_string(GetRecordCount()).c_str(), 1);
    m_pPreviewing->setText(NBToQString(text));
}

// Numbers run from 1 while the index runs from 0. A number out of range reads nothing, but the
// caption and the rows are still refreshed, so callers may use this as a general redraw.
void CImportDlg::PreviewRecord(uint32_t number) {
    if (m_pFile != nullptr && number >= 1 && number <= GetRecordCount()) {
        std::vector<char> buffer(kTextRecordBufferBytes);
        int32_t length = 0;
        const int32_t result = ReadTextRecordAt(*m_pFile, m_index[number - 1], ReadOptions(),
                                                buffer.data(), kTextRecordBufferBytes, length);
        // A record that is too long is not counted as unreadable here, so its buffer is still
        // split and shown; the run in accept reports such a record as kTooLong instead.
        if (!ImportRecordUnreadable(result, length, number == GetRecordCount())) {
            m_preview =
                SplitTextRecordForPreview(buffer.data(), length > 0 ? length - 1 : 0,
                                          static_cast<char>(SessionSettings().m_nImportDelimiter),
                                          ReadOptions().m_bHandleQuotes);
        }
    }
    ShowPreviewing();
    RedrawFields();
}

void CImportDlg::OnSelectAll() {
    if (m_pTemplate == nullptr) {
        return;
    }
    for (CNBTemplateEntry& entry : m_pTemplate->GetEntries()) {
        // An entry marked as an empty column only holds a place in the file's column order. It has
        // no field to import and so is never selected here.
        if (entry.m_nFieldKey != kTemplateEmptyColumn) {
            entry.m_nSelected = 1;
        }
    }
    RedrawFields();
}

void CImportDlg::OnSelectNone() {
    if (m_pTemplate == nullptr) {
        return;
    }
    for (CNBTemplateEntry& entry : m_pTemplate->GetEntries()) {
        entry.m_nSelected = 0;
    }
    RedrawFields();
}

void CImportDlg::OnSaveTemplate() {
    // Runs before the checks, so the session takes over the controls even if no template is saved
    // in the end.
    ReadSettings();
    if (m_pTemplate == nullptr) {
        return;
    }
    const QString path = NBDesktop().GetSaveFileName(
        this, QString::fromLatin1(kSaveTemplateTitle), QStringLiteral("Untitled"),
        QString::fromLatin1(kTemplateFilters), QStringLiteral("itm"));
    if (path.isEmpty()) {
        return;
    }
    CNBString error;
    if (!SaveTemplateFile(path.toUtf8().constData(), *m_pTemplate, SessionSettings(), error)) {
        NBMessageBox(kSaveFailed, kMbOk | kMbIconExclamation);
    }
}

void CImportDlg::OnLoadTemplate() {
    CImportExportTemplateList* cache =
        m_pDocument != nullptr ? m_pDocument->GetCachedTemplates(kTemplateListImport) : nullptr;
    if (cache == nullptr) {
        return;
    }
    const QString path = NBDesktop().GetOpenFileName(this, QString::fromLatin1(kLoadTemplateTitle),
                                                     {}, QString::fromLatin1(kTemplateFilters));
    if (path.isEmpty()) {
        return;
    }
    // The controls go into the session settings first. The load may then change those settings,
    // and ShowSettings in RefillFieldList writes them back to the controls; without this step,
    // recent clicks would be lost there.
    ReadSettings();
    CNBTemplateLoadResult loaded =
        LoadTemplateFile(path.toUtf8().constData(), kTemplateImport, *cache,
                         m_pDocument->GetLookup(), SessionSettings());
    if (!loaded.m_strError.IsEmpty()) {
        NBMessageBox(loaded.m_strError, kMbOk | kMbIconExclamation);
        return;
    }
    // The file decides the kind: loading a template for customers while users are shown switches
    // the dialog to customers. Without a template the present kind and mapping stay.
    if (loaded.m_pTemplate != nullptr) {
        m_nKind = loaded.m_pTemplate->GetKind();
        m_pTemplate = loaded.m_pTemplate;
    }
    if (m_pFile != nullptr) {
        // The template's quote rule moves the record bounds: the count, the
        // preview and the run all read by the new index.
        Reindex();
        // Keeps the previewed number within the new count: 9 becomes 4 when only 4 records are
        // left, and an empty index gives 1.
        m_nPreviewed = std::max(1u, std::min(m_nPreviewed, GetRecordCount()));
        // PreviewRecord leaves m_preview alone when the number is out of range, so the old texts
        // have to be removed here.
        if (m_index.empty()) {
            m_preview.clear();
        }
    }
    RefillFieldList();
    UpdateArrows();
    for (const CNBString& text : loaded.m_messages) {
        NBMessageBox(text, kMbOk | kMbIconInformation);
    }
}

// Brings the controls in line with m_nKind, m_pTemplate and the session settings. Both branches
// end in RedrawFields, which gives the new rows their values.
void CImportDlg::RefillFieldList() {
    SelectKindInCombo();
    m_pFields->SetContext(m_pDocument->GetLookup(), m_nKind);
    m_pFields->SetEntries(m_pTemplate != nullptr ? &m_pTemplate->GetEntries() : nullptr);
    ShowSettings();
    if (m_pFile != nullptr) {
        PreviewRecord(m_nPreviewed);
    } else {
        RedrawFields();
    }
}

// Checks the mapping, opens the file, collects the field ids, gets the signature for defects and
// then runs the import. Most early returns leave the dialog open so that the person can correct
// the choice; with no file, template or document it simply closes.
void CImportDlg::accept() {
    if (m_pFile == nullptr || m_pTemplate == nullptr || m_pDocument == nullptr) {
        QDialog::accept();
        return;
    }
    ReadSettings();
    const CNBTemplateFileOptions settings = SessionSettings();
    bool waived = false;
    // Users and customers cannot go on without a name. For defects a missing summary and
    // description is only a question, and the answer is passed to the run as waived.
    if (m_nKind != kItemKindDefect) {
        if (!ImportHasSelected(*m_pTemplate, {kImportNameField})) {
            CNBString text(kNameRequired);
            text.Replace("%s", m_nKind == kItemKindUser ? "users" : "customers", 1);
            NBMessageBox(text, kMbOk | kMbIconExclamation);
            return;
        }
    } else if (!ImportHasSelected(*m_pTemplate, {kImportSummaryField, kImportDescriptionField})) {
        if (NBMessageBox(NBConfigText(m_pDocument, kNoSummaryQuestion),
                         kMbOkCancel | kMbIconQuestion) != kIdOk) {
            return;
        }
        waived = true;
    }
    // The run reads through its own file object and not the one used for the preview, but with the
    // positions in m_index. If the file has changed since it was indexed, the reader below can
    // report the record as failed.
    CNBFile file;
    if (!file.OpenPath(m_strPath.toUtf8().constData(), kNBOpenRead)) {
        NBMessageBox(kCouldNotOpen, kMbOk | kMbIconExclamation);
        return;
    }
    CImportStatus status(this);
    CAdvDynamicArray& columns = m_nKind == kItemKindDefect ? status.m_defectRequest.m_fieldIds
                                                           : status.m_personRequest.m_fieldIds;
    // An unselected entry adds 0 and is not skipped, because the place in the array is the file
    // column. Keys 1, 5 and 2 with the middle one unselected give 1, 0, 2; skipping would move
    // field 2 to the wrong column. The cast through uint32_t keeps a negative key from being
    // sign-extended in a wider ListValue.
    for (const CNBTemplateEntry& entry : m_pTemplate->GetEntries()) {
        columns.AppendItem(static_cast<ListValue>(
            static_cast<uint32_t>(entry.m_nSelected != 0 ? entry.m_nFieldKey : 0)));
    }
    // Declared outside the block because status is given its address and the run starts only after
    // the block has ended.
    CElectronicSignature signature;
    if (m_nKind == kItemKindDefect) {
        QPointer<CImportDlg> alive(this);
        const NBSignatureAnswer answer =
            NBSignForOperation(*m_pDocument, signature, kSignedOperationTextImport);
        // Signing may outlast the dialog, so the guard is tested first and no member is touched
        // once it is null. A refusal keeps the dialog open, while a log-off closes it as rejected.
        if (alive.isNull() || answer == NBSignatureAnswer::kRefused) {
            return;
        }
        if (answer == NBSignatureAnswer::kLoggedOff) {
            QDialog::reject();
            return;
        }
        status.SetSignature(&signature);
    }
    status.SetIgnoreFirstRecord(settings.m_nIgnoreFirstRecord != 0);
    status.SetConnection(m_pDocument->GetServer(), m_pDocument->GetLookup());
    status.SetSummaryAndDescriptionWaived(waived);
    status.SetRecordKind(m_nKind == kItemKindDefect ? CImportStatus::kKindIssues
                         : m_nKind == kItemKindUser ? CImportStatus::kKindUsers
                                                    : CImportStatus::kKindCustomers);
    // The reader below delivers whole records, not columns, so the delimiter and the quote rule go
    // along with them.
    status.SetReadOptions(settings.m_nImportDelimiter, settings.m_nHandleQuotes != 0);
    const CNBTextRecordOptions options = ReadOptions();
    std::vector<char> buffer(kTextRecordBufferBytes);
    // The reader captures the file, the options and the buffer by reference and uses m_index
    // through this dialog. That works because DoModal below finishes before these locals go out of
    // scope. The number it gets starts at 1.
    status.SetRecords(GetRecordCount(), [&](uint32_t number, CNBString& text) {
        int32_t length = 0;
        const int32_t result = ReadTextRecordAt(file, m_index[number - 1], options, buffer.data(),
                                                kTextRecordBufferBytes, length);
        if (result == kTextRecordTooLong) {
            text.Empty();
            return NBImportRecordRead::kTooLong;
        }
        if (ImportRecordUnreadable(result, length, number == GetRecordCount())) {
            text.Empty();
            return NBImportRecordRead::kFailed;
        }
        // Drops the trailing byte counted in the length: 4 bytes read give a text of 3, and a
        // length of 0 stays 0.
        text.AssignBytes(buffer.data(), length > 0 ? length - 1 : 0);
        return NBImportRecordRead::kRead;
    });
    QPointer<CImportDlg> alive(this);
    status.DoModal();
    file.Close();
    // The dialog can be destroyed during the run, and m_pDocument is a member, so the test has to
    // come before the refresh. The file is a local and can be closed either way.
    if (alive.isNull()) {
        return;
    }
    // Runs however the import ended, since DoModal's result is not looked at; records sent before
    // a stop are picked up as well.
    m_pDocument->RefreshLookups(true, 0);
    m_pDocument->CheckForChanges();
    QDialog::accept();
}

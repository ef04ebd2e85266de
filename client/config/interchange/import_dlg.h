#pragma once
// CImportDlg: "Import", the text import of issues, users or customers from a
// delimited text file, one record per line. The person chooses the kind and
// the file, how the file is read, previews it record by record and maps its
// columns to fields: row i of the field list belongs to column i of the
// file. "Import" checks the mapping, signs for issues when the project asks
// for it, and hands over to the run (CImportStatus), which sends the
// records one at a time.
//
//     CImportDlg dialog(&document, parent);
//     NBRunModal(dialog);

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>
#include <QString>

#include "client/config/files/import_file.h"
#include "client/config/files/template_file.h"
#include "common/files/nb_file.h"
#include "common/nb_string.h"

class CDBDoc;
class CImportExportTemplate;
class CImportStatus;
class CImportTable;
class CNBButton;
class CNBStatic;
class QCheckBox;
class QComboBox;
class QRadioButton;

class CImportDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdKind = 1001,
        kIdFileName = 1002,
        kIdBrowse = 1003,
        kIdPrevious = 1004,
        kIdNext = 1005,
        kIdPreviewing = 1006,
        kIdIgnoreFirst = 1007,
        kIdHandleQuotes = 1008,
        kIdMapVerticalTab = 1009,
        kIdTab = 1010,
        kIdComma = 1011,
        kIdSaveTemplate = 1012,
        kIdLoadTemplate = 1013,
        kIdFields = 1014,
        kIdSelectAll = 1015,
        kIdSelectNone = 1016,
        kIdHelp = 9,
    };

    static constexpr char kCaption[] = "Import";
    static constexpr char kHelpTopic[] = "Text_import.html";
    static constexpr char kNoFileText[] = "Click Set File to select a file to import...";
    static constexpr char kPreviewing[] = "Previewing record %d of %d";
    static constexpr char kOpenFilters[] =
        "Text Files (*.txt);;CSV (Comma delimited) (*.csv);;All Files (*.*)";
    static constexpr char kTemplateFilters[] = "Import Templates (*.itm);;All Files (*.*)";
    static constexpr char kSaveTemplateTitle[] = "Save Import Template";
    static constexpr char kLoadTemplateTitle[] = "Load Import Template";
    static constexpr char kCannotOpen[] = "Cannot open file ";
    static constexpr char kCouldNotOpen[] = "Could not open file.";
    // "users" or "customers" in place of "%s".
    static constexpr char kNameRequired[] = "Name must be selected in order to import %s";
    static constexpr char kNoSummaryQuestion[] =
        "Summary or Description was not checked. You will not be able to import %DFLP_L% but "
        "you can continue to import other fields.";
    static constexpr char kFieldsRebuilt[] =
        "Custom fields have been re-ordered, added, removed, or their names have changed. "
        "Verify the custom fields you want to import are selected and in the correct order.";
    static constexpr char kSaveFailed[] = "An error occurred while saving your import template.";
    static constexpr char kLoadFailed[] = "An error occurred while loading your import template.";

    CImportDlg(CDBDoc* document, QWidget* parent = nullptr);
    ~CImportDlg() override;

    // The import settings every import dialog shares while the program
    // runs (the import members only).
    static CNBTemplateFileOptions& SessionSettings();

    void SetRecordKind(int32_t kind);
    void OnBrowse();
    void OnReadOptionChanged();
    void OnNextRecord();
    void OnPreviousRecord();
    void PreviewRecord(uint32_t number);
    void OnSelectAll();
    void OnSelectNone();
    void OnSaveTemplate();
    void OnLoadTemplate();
    // "Import"; the settings are kept only through it (Cancel leaves them).
    void accept() override;

    int32_t GetRecordKind() const { return m_nKind; }
    uint32_t GetRecordCount() const { return static_cast<uint32_t>(m_index.size()); }
    uint32_t GetPreviewedRecord() const { return m_nPreviewed; }
    const std::vector<CNBString>& GetPreviewTexts() const { return m_preview; }
    CImportExportTemplate* GetTemplate() const { return m_pTemplate; }
    CImportTable* GetFieldList() const { return m_pFields; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void SelectKindInCombo();
    void RefillFieldList();
    // The controls into the session's settings, and back.
    void ReadSettings();
    void ShowSettings();
    CNBTextRecordOptions ReadOptions() const;
    void Reindex();
    void UpdateArrows();
    void ShowPreviewing();
    void RedrawFields();

    CDBDoc* m_pDocument;
    int32_t m_nKind;
    CImportExportTemplate* m_pTemplate = nullptr;
    std::vector<CNBString> m_preview;
    QString m_strPath;
    std::unique_ptr<CNBFile> m_pFile;
    std::vector<int64_t> m_index;
    uint32_t m_nPreviewed = 1;
    bool m_bInitialised = false;

    QComboBox* m_pKind = nullptr;
    CNBStatic* m_pFileName = nullptr;
    CNBButton* m_pBrowse = nullptr;
    CNBButton* m_pPrevious = nullptr;
    CNBButton* m_pNext = nullptr;
    CNBStatic* m_pPreviewing = nullptr;
    QCheckBox* m_pIgnoreFirst = nullptr;
    QCheckBox* m_pHandleQuotes = nullptr;
    QCheckBox* m_pMapVerticalTab = nullptr;
    QRadioButton* m_pTab = nullptr;
    QRadioButton* m_pComma = nullptr;
    CNBButton* m_pSaveTemplate = nullptr;
    CNBButton* m_pLoadTemplate = nullptr;
    CImportTable* m_pFields = nullptr;
    CNBButton* m_pSelectAll = nullptr;
    CNBButton* m_pSelectNone = nullptr;
    CNBButton* m_pImport = nullptr;
    CNBButton* m_pCancel = nullptr;
    CNBButton* m_pHelp = nullptr;
};

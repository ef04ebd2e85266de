#pragma once
// CExportDlg: "Export", the text export of one record kind. The person
// picks the kind, ticks the fields of its export template and drags them
// into order (the document's cached template, changed in place, so the
// dialog opens again as it was left), sets the options, and may save the
// template with the options to an "*.etm" file or load one. "Export" asks
// for the file, fetches the records in one request and writes them (see
// text_export.h); the options then stay for the next export of the session.
//
//     CExportDlg dialog(&document, selectedIds, kItemKindUser, parent);
//     dialog.DoModal();

#include <cstdint>

#include <QDialog>

#include "client/config/files/import_export_template.h"
#include "client/config/files/template_file.h"
#include "client/config/interchange/text_export.h"

class CAdvDynamicArray;
class CDBDoc;
class CExportTable;
class CNBButton;
class CNBComboBox;
class QRadioButton;

// Fetches the records of the kind (the selection's only, when given) for
// the selected entries and writes the file whole or not at all; false when
// nothing was written (a failed request, no records, a failed write, each
// having said so).
bool ExportRecordsToTextFile(CDBDoc* document, const char* path, int32_t kind,
                             const CNBTemplateEntries& entries, const CNBTextExportOptions& options,
                             const CAdvDynamicArray* selection);

class CExportDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdKind = 1001,
        kIdFields = 1002,
        kIdSelectedOnly = 1003,
        kIdHeadings = 1004,
        kIdConvertEols = 1005,
        kIdTab = 1006,
        kIdComma = 1007,
        kIdSave = 1008,
        kIdLoad = 1009,
        kIdSelectAll = 1010,
        kIdSelectNone = 1011,
    };

    static constexpr char kCaption[] = "Export";
    static constexpr char kHelpTopic[] = "Text_export.html";
    static constexpr char kNoFieldsSelected[] = "You have not selected any fields to export.";
    static constexpr char kNoRecords[] = "No records available to export.";
    static constexpr char kWriteFailed[] = "An error occurred while writing the export file.";
    static constexpr char kFieldsChanged[] =
        "Custom fields have been re-ordered, added, removed, or their names have changed. Verify "
        "the custom fields you want to export are selected and in the correct order.";
    static constexpr char kSaveFailed[] = "An error occurred while saving your export template.";
    static constexpr char kExportTitle[] = "Export File";
    static constexpr char kExportFilter[] = "Text Files (*.txt);;All Files (*)";
    static constexpr char kSaveTemplateTitle[] = "Save Export Template";
    static constexpr char kLoadTemplateTitle[] = "Load Export Template";
    static constexpr char kTemplateFilter[] = "Export Templates (*.etm);;All Files (*)";
    static constexpr char kProgressFormat[] = "Exporting record %d of %d...";

    // The selection is the list window's (null: none) and stays its.
    CExportDlg(CDBDoc* document, const CAdvDynamicArray* selection, int32_t kind,
               QWidget* parent = nullptr);
    ~CExportDlg() override;

    // kConfigNotShown at once without a document or its lookup.
    int32_t DoModal();

    void SetRecordKind(int32_t kind);
    void SelectKindInCombo();
    void RefillFieldList();
    void OnKindChanged();
    void OnSelectAll();
    void OnSelectNone();
    void OnSaveTemplate();
    void OnLoadTemplate();
    // Export: the checks, the file, the export; closes once it ran.
    void accept() override;

    int32_t GetRecordKind() const { return m_nKind; }
    CExportTable* GetFieldTable() const { return m_pFields; }
    // The cached template shown, or null.
    CImportExportTemplate* GetTemplate() const { return m_pTemplate; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The check boxes and radio buttons into the options.
    void ReadOptions();
    void ShowOptions();
    // The options as a template file holds them, read from the controls.
    CNBTemplateFileOptions TemplateFileOptions();
    void SelectEveryEntry(uint8_t selected);

    CDBDoc* m_pDocument;
    const CAdvDynamicArray* m_pSelection;
    int32_t m_nOpenedKind;
    int32_t m_nKind;
    CImportExportTemplate* m_pTemplate = nullptr;
    CNBTextExportOptions m_options;
    // Kept in template files only.
    uint8_t m_nLineEnd = 13;
    bool m_bInitialised = false;

    CNBComboBox* m_pKinds = nullptr;
    CExportTable* m_pFields = nullptr;
    CNBButton* m_pSelectedOnly = nullptr;
    CNBButton* m_pHeadings = nullptr;
    CNBButton* m_pConvertEols = nullptr;
    QRadioButton* m_pTab = nullptr;
    QRadioButton* m_pComma = nullptr;
};

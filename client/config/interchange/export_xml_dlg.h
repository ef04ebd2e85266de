#pragma once
// CExportXMLDlg: "XML Export". The server writes issues, users, customers
// and test configurations into its XML interchange file, either the records
// the list window had selected or every record of the kinds picked in the
// list, for issues with their history if asked; the dialog sends the choice
// and stores the file it gets back at the path the person chose.
//
//     CExportXMLDlg dialog(parent);
//     dialog.SetContext(&document, std::move(selectedIds), kItemKindUser);
//     dialog.DoModal();

#include <cstdint>
#include <memory>

#include <QDialog>

class CAdvDynamicArray;
class CDBDoc;
class CNBButton;
class CNBDropdownDataListBox;
class QRadioButton;

class CExportXMLDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kModeSelected = 0, kModeAll = 1 };
    enum : int32_t {
        kIdSelected = 1001,
        kIdAll = 1002,
        kIdKinds = 1003,
        kIdHistory = 1004,
    };

    static constexpr char kCaption[] = "XML Export";
    static constexpr char kHelpTopic[] = "Export_XML.html";
    static constexpr char kNothingSelected[] =
        "No records from the previously active window were selected.";
    static constexpr char kNoKindChosen[] = "You must select at least one item to export.";
    static constexpr char kSaveTitle[] = "Export XML File";
    static constexpr char kSaveFilter[] = "XML Files (*.xml);;All Files (*)";
    static constexpr char kProgressText[] = "Exporting Records...";

    explicit CExportXMLDlg(QWidget* parent = nullptr);
    ~CExportXMLDlg() override;

    // The selection (null: none) is the dialog's from here; kind 0 from the
    // main menu.
    void SetContext(CDBDoc* document, std::unique_ptr<CAdvDynamicArray> selection,
                    int32_t selectionKind);
    // kConfigNotShown at once without a document.
    int32_t DoModal();

    void UpdateHistoryOption();
    void OnExportSelected();
    void OnExportAll();
    // Export: checks, asks for the file and runs the export; closes only
    // when the export ran.
    void accept() override;

    int32_t GetMode() const { return m_nMode; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void SelectSelectionKind();
    // The selection's kind is one the file holds.
    bool HasExportableSelection() const;

    CDBDoc* m_pDocument = nullptr;
    std::unique_ptr<CAdvDynamicArray> m_pSelection;
    int32_t m_nSelectionKind = 0;
    int32_t m_nMode = kModeAll;
    bool m_bInitialised = false;

    QRadioButton* m_pSelected = nullptr;
    QRadioButton* m_pAll = nullptr;
    CNBDropdownDataListBox* m_pKinds = nullptr;
    CNBButton* m_pHistory = nullptr;
    CNBButton* m_pExport = nullptr;
    CNBButton* m_pCancel = nullptr;
};

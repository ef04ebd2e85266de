#pragma once
// CPrintListWindowDlg: "Print Options" of a list window: the rows as a
// list, the records in detail, or a report file from a template, with grid
// lines (list), separate pages (detail) and selected rows only.
//
//     CPrintListWindowDlg ask(window);
//     ask.m_nPrintKind = settings.m_nKind - 1;
//     ask.m_bRowsSelected = control.HasSelection();
//     switch (ask.DoModal()) {
//         case CPrintListWindowDlg::kIdPrint: ...      // Print, or Save
//         case CPrintListWindowDlg::kIdPreview: ...
//     }
//
// Built from template 238 (NBRegisterPrintListTemplate; opening the dialog
// registers it when nothing did).

#include <cstdint>

#include <QDialog>

class CNBButton;
class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QRadioButton;

class CPrintListWindowDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 238;
    static constexpr int32_t kIdAsList = 1018;
    static constexpr int32_t kIdGridLines = 1019;
    static constexpr int32_t kIdAsDetail = 1020;
    static constexpr int32_t kIdSeparatePages = 1021;
    static constexpr int32_t kIdFromTemplate = 1022;
    static constexpr int32_t kIdSelectedOnly = 1302;
    static constexpr int32_t kIdPrint = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdHelp = 9;
    static constexpr int32_t kIdPreview = 1301;
    static constexpr char kHelpTopic[] = "Printing.html";

    // Radio indexes.
    enum : int32_t { kList = 0, kDetail = 1, kTemplate = 2 };

    // Asks the desktop once whether a default printer exists.
    explicit CPrintListWindowDlg(QWidget* parent = nullptr);
    ~CPrintListWindowDlg() override;

    // The values into the controls, then the run: 1 Print or Save, 1301
    // Preview, 2 Cancel. The values hold the controls' state after 1 and
    // 1301.
    int32_t DoModal();
    // The controls from the values and their states from the radio choice.
    void OnInitDialog();
    // The states of the radio choice now shown.
    void UpdateControls();
    bool HasPrinter() const { return m_bPrinterAvailable; }

    void accept() override;

    int32_t m_nPrintKind = kList;
    bool m_bGridLines = true;
    bool m_bSeparatePages = true;
    bool m_bSelectedOnly = false;
    // Rows are selected: the selected-only box is enabled.
    bool m_bRowsSelected = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TakeValues();
    void OnPreview();
    void OnHelp();
    int32_t ShownKind() const;

    bool m_bPrinterAvailable = false;
    QRadioButton* m_pKinds[3] = {};
    QCheckBox* m_pGridLines = nullptr;
    QCheckBox* m_pSeparatePages = nullptr;
    QCheckBox* m_pSelectedOnly = nullptr;
    CNBButton* m_pPrint = nullptr;
    CNBButton* m_pPreview = nullptr;
};

void NBRegisterPrintListTemplate();

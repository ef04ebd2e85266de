#pragma once
// CReportMissingStylesheetDlg: "Report Stylesheet Error", shown while a
// report runs without a usable style sheet. The person picks one of the
// project's sheets of the report's kind (for a detail report, of its record
// kind) or browses to a file; Continue needs a choice.
//
//     CReportMissingStylesheetDlg dialog(document.GetLookup());
//     dialog.SetMessage(text);
//     dialog.SetReportKind(report.GetReportKind(), recordType);
//     if (NBRunModal(dialog) == kIdOk) sheet.CopyFrom(dialog.GetChosenStyleSheet());

#include <cstdint>

#include <QDialog>

#include "model/reports/style_sheet.h"

class CNBLookup;
class CStyleSheetList;
class QComboBox;
class QLabel;

class CReportMissingStylesheetDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kTemplateId = 384;
    static constexpr int32_t kIdMessage = 2362;
    static constexpr int32_t kIdStyleSheets = 2347;
    static constexpr int32_t kIdBrowse = 1004;
    static constexpr int32_t kIdContinue = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIcon = 387;

    // The lookup may be null (an empty drop-down); it is read when shown.
    explicit CReportMissingStylesheetDlg(const CNBLookup* lookup, QWidget* parent = nullptr);
    ~CReportMissingStylesheetDlg() override;

    void SetMessage(const char* text);
    // The report's kind (1 to 4) and, for a detail report, the kind of
    // records it shows (-1 otherwise).
    void SetReportKind(int32_t reportKind, int32_t recordType);
    // An empty name while nothing is chosen.
    const CStyleSheet& GetChosenStyleSheet() const { return m_chosen; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The lookup's sheets of the report's kind; null when it has none.
    const CStyleSheetList* SheetsOfKind() const;
    void FillStyleSheets();
    void OnChoose(const QString& name);
    void OnBrowse();
    // The edit shows the chosen sheet, whatever was typed.
    void ShowChosen();

    const CNBLookup* m_pLookup;
    int32_t m_nReportKind = 0;
    int32_t m_nRecordType = -1;
    CStyleSheet m_chosen;
    bool m_bFilled = false;
    QLabel* m_pMessage;
    QComboBox* m_pStyleSheets;
};

// "Select Report Stylesheet": the chosen file as a local sheet (its full
// path as the name), its kind and records read from the file; false, the
// sheet untouched, when cancelled.
bool NBBrowseLocalStyleSheet(QWidget* parent, CStyleSheet& sheet, QString& path);

// Puts the dialog into the document's dialog table.
void NBRegisterReportStylesheetDlg();

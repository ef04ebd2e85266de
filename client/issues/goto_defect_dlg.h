#pragma once
// CGotoDefectNumberDlg: "Go To %DFUS_L% Number", the number of the issue to
// open. Used by the Go To command and by the links' item selection.
//
//     CGotoDefectNumberDlg go(document.GetLookup(), parent);
//     go.SetNumber(last);
//     if (go.DoModal() == kIdOk) { number = go.GetNumber(); }

#include <cstdint>

#include <QDialog>

class CDBDoc;
class CHVLookup;
class CNBEdit;
class QLabel;

class CGotoDefectNumberDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdLabel = 2266;
    static constexpr int32_t kIdNumber = 1120;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpPage[] = "Goto.html";
    // DoModal's answer when there is no lookup: neither OK nor Cancel.
    static constexpr int32_t kNotShown = 3;
    static constexpr int32_t kMaxDigits = 10;
    static constexpr char kRangeText[] = "Please enter an integer between 1 and 2147483647.";

    CGotoDefectNumberDlg(CHVLookup* lookup, QWidget* parent);
    ~CGotoDefectNumberDlg() override;

    void SetNumber(uint32_t number) { m_nNumber = number; }
    uint32_t GetNumber() const { return m_nNumber; }

    // The dialog's answer (kIdOk, kIdCancel); kNotShown without a lookup.
    int32_t DoModal();
    // OK: the number read and checked; out of range keeps the dialog open.
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    CHVLookup* m_pLookup;
    uint32_t m_nNumber = 0;
    bool m_bInitialised = false;
    QLabel* m_pLabel = nullptr;
    CNBEdit* m_pNumber = nullptr;
};

// The number an issue-number edit holds: at most 10 digits, 1 to
// 2147483647; false (number untouched) for anything else.
bool NBReadIssueNumber(const CNBEdit& edit, uint32_t& number);
// The same check with the standard validation message on failure.
bool NBCheckIssueNumber(const CNBEdit& edit, uint32_t& number);

// The Go To command's dialog: in and out the number; true on OK.
bool NBRunGotoDefectNumberDlg(CDBDoc& document, int32_t& number);

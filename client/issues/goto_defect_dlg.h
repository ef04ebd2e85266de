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

// The Go To command's dialog: in and out the number; true on OK.
bool NBRunGotoDefectNumberDlg(CDBDoc& document, int32_t& number);

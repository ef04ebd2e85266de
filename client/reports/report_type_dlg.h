#pragma once
// CReportTypeDlg: "Create Report", the kind of a new report asked before
// the report window opens for adding. The kinds offered follow the user's
// rights (detail and list reports need a right to view some record kind).
//
//     CReportTypeDlg ask(&document);
//     if (NBRunModal(ask) == kIdOk) { kind = ask.GetReportKind(); }

#include <cstdint>

#include <QDialog>

class CDBDoc;
class CNBDropdownDataMenu;

class CReportTypeDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdPrompt = 1001;
    static constexpr int32_t kIdKinds = 1002;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpPage[] = "Aboutreports.html";

    // The document's rights choose the kinds; null offers the kinds that
    // need no right.
    explicit CReportTypeDlg(const CDBDoc* document, QWidget* parent = nullptr);
    ~CReportTypeDlg() override;

    // The kind chosen on OK (1 to 4); -1 until then.
    int16_t GetReportKind() const { return m_nReportKind; }

    void accept() override;

private:
    CNBDropdownDataMenu* m_pKinds;
    int16_t m_nReportKind = -1;
};

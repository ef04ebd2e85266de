#pragma once
// CRenumberDefectsDlg: "Renumber %DFUP_L%", the starting number for the
// selected issues, signed for before the number is taken.
//
//     int32_t start = document.LoadRenumber();
//     CElectronicSignature signature;
//     if (NBRunRenumberDefectsDlg(document, parent, start, signature)) {
//         document.RenumberDefects(&ids, start, true, &signature);
//     }

#include <cstdint>
#include <memory>

#include <QDialog>

class CDBDoc;
class CElectronicSignature;
class CNBEdit;

class CRenumberDefectsDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdNumber = 1372;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpPage[] = "Renumber.html";

    CRenumberDefectsDlg(CDBDoc* document, QWidget* parent);
    ~CRenumberDefectsDlg() override;

    void SetStartNumber(uint32_t number) { m_nStartNumber = number; }
    uint32_t GetStartNumber() const { return m_nStartNumber; }
    // Signed with operation 3 after OK.
    const CElectronicSignature& GetSignature() const { return *m_pSignature; }

    // The signature first, then the number.
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    CDBDoc* m_pDocument;
    uint32_t m_nStartNumber = 0;
    std::unique_ptr<CElectronicSignature> m_pSignature;
    bool m_bInitialised = false;
    CNBEdit* m_pNumber = nullptr;
};

// In and out the starting number (below 1: none proposed); true on OK with
// the dialog's signature copied into signature.
bool NBRunRenumberDefectsDlg(CDBDoc& document, QWidget* parent, int32_t& startNumber,
                             CElectronicSignature& signature);

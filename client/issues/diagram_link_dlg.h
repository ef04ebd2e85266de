#pragma once
// CDiagramLinkDlg: "Diagram Link Options", which kind of link diagram the
// server draws for an issue: centred on the issue, or on its links.
//
//     CDiagramLinkDlg options(this);
//     if (NBRunModal(options) == kIdOk) { style = options.GetDiagramType(); }
//
// NBShowLinkDiagram is the whole command, for the issue list and the Links
// page alike.

#include <cstdint>

#include <QDialog>

class CDBDoc;
class QComboBox;

class CDiagramLinkDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdDiagramType = 2845;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;

    static constexpr int32_t kDefectBased = 0;
    static constexpr int32_t kLinkBased = 1;

    explicit CDiagramLinkDlg(QWidget* parent);
    ~CDiagramLinkDlg() override;

    // The drop-down's position when it last changed; the caller reads it
    // only after OK.
    int32_t GetDiagramType() const { return m_nDiagramType; }
    void SetDiagramType(int32_t type) { m_nDiagramType = type; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int32_t m_nDiagramType = kDefectBased;
    bool m_bInitialised = false;
    QComboBox* m_pType;
};

// Asks which diagram, has the server draw the record's links and shows the
// picture in "Link Diagram" (saving and printing allowed), which deletes the
// file when it closes. Cancel, or no file, shows nothing.
void NBShowLinkDiagram(CDBDoc& document, QWidget* parent, int32_t kind, int32_t id);

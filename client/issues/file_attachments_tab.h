#pragma once
// The event dialog's Attachments page (template 451): the event's files in a
// table and the five buttons of the issue window's attachments page. The
// page edits the list it is given in place and sends nothing but downloads;
// new files go up when the issue is saved.
//
//     auto page = std::make_unique<CFileAttachmentsTab>();
//     tabs->AddPage(kFileAttachmentsTemplate, "Attachments", page.get());
//     page->Setup(&event->GetFileAttachments(), document, mode, readOnly,
//                 event->GetAddAttachmentsRight(), event->GetRemoveAttachmentsRight(),
//                 event->GetViewAttachmentsRight());

#include <cstdint>

#include "client/issues/defect_tables.h"
#include "client/widgets/layout/dialog_layout.h"
#include "client/widgets/tabs/custom_tab_ctrl.h"

class CDBDoc;
class CFileAttachmentList;
class CNBButton;

// Template 451, its controls and the bitmap its tab shows while the event
// holds a live attachment.
enum : int32_t {
    kFileAttachmentsTemplate = 451,
    kFileAttachmentsBitmap = 451,
    kIdAttachmentsTable = 1080,
    kIdAttachmentsAttach = 1077,
    kIdAttachmentsRemove = 1078,
    kIdAttachmentsView = 1618,
    kIdAttachmentsExtract = 1079,
    kIdAttachmentsOpen = 1393,
};

constexpr char kFileAttachmentsTitle[] = "Attachments";
constexpr char kFileAttachmentsAttachTitle[] = "Attach File";
constexpr char kFileAttachmentsFilter[] = "All Files (*)";
// View's wording differs from the issue window's; Extract and Open share it.
constexpr char kFileAttachmentsNotFound[] = "The file was not found on the server.";
constexpr char kFileAttachmentsExtractNotFound[] = "File was not found on the server.";

// The twin of the issue window's attachment table, its name column headed
// "FileName".
class CFileAttachmentsTable : public CFileAttachmentTable {
    Q_OBJECT

public:
    explicit CFileAttachmentsTable(QWidget* parent = nullptr);
};

class CFileAttachmentsTab : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    explicit CFileAttachmentsTab(QWidget* parent = nullptr);
    ~CFileAttachmentsTab() override;

    // The list is not owned; the rights are command-right numbers (to
    // attach, to remove, to view, extract and open). Once, after AddPage.
    void Setup(CFileAttachmentList* attachments, CDBDoc* document, int16_t mode, bool readOnly,
               int32_t attachRight, int32_t removeRight, int32_t viewRight);
    // One row per attachment not marked deleted, then buttons and bitmap.
    void FillRows();
    void UpdateButtons();
    void UpdateTabBitmap();

    void OnAttach();
    void OnRemove();
    void OnView();
    void OnExtract();
    // Also the table's double-click.
    void OnOpen();

    CFileAttachmentsTable* GetTable() const { return m_pTable; }
    int16_t GetMode() const { return m_nMode; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool HasRight(int32_t right) const;
    // A document and the view right: View, Extract and Open.
    bool CanView() const;
    CFileAttachment* GetSelected() const;

    CFileAttachmentList* m_pAttachments = nullptr;
    CDBDoc* m_pDocument = nullptr;
    int16_t m_nMode = 0;
    bool m_bReadOnly = false;
    int32_t m_nAttachRight = 0;
    int32_t m_nRemoveRight = 0;
    int32_t m_nViewRight = 0;
    CDialogLayout m_layout;
    CFileAttachmentsTable* m_pTable;
    CNBButton* m_pAttach;
    CNBButton* m_pRemove;
    CNBButton* m_pView;
    CNBButton* m_pExtract;
    CNBButton* m_pOpen;
};

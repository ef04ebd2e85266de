#pragma once
// CRequiredDlg: "Required Fields & Default Values", the issue fields a
// person must fill and the values a new issue starts with, one group of
// fields at a time. DoModal runs the whole edit session: it fetches the
// definitions under the server's lock, and OK always saves them (the server
// ends the session with the save); every other way out gives the lock back.
// Changing the group, OK and Cancel first write the rows into the
// definitions, so moving between groups keeps what was chosen.
//
//     CRequiredDlg dialog(&document);
//     dialog.DoModal();
//
// Without a server, over a list of one's own:
//
//     dialog.SetDefinitions(std::move(definitions), &lookup);
//     if (NBRunModal(dialog) == kIdOk) { ... save dialog.GetDefinitions() ... }

#include <cstdint>
#include <memory>

#include <QDialog>
#include <QSize>

#include "common/req_buffer.h"

class CDBDoc;
class CNBButton;
class CNBDropdownDataMenu;
class CNBFieldDefinitionListEditObj;
class CNBLookup;
class CRequiredDlgRowsView;
class QLabel;

class CRequiredDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdGroups = 1001,
        kIdPreviousGroup = 1002,
        kIdNextGroup = 1003,
        kIdRequiredColumn = 1004,
        kIdDefaultColumn = 1005,
        kIdPlaceholder = 1006,
    };
    enum : int32_t { kNextGroupIcon = 167, kPreviousGroupIcon = 168 };
    // The height the dialog opens with, in pixels.
    static constexpr int32_t kOpeningHeight = 410;
    static constexpr char kCaption[] = "Required Fields & Default Values";

    explicit CRequiredDlg(CDBDoc* document, QWidget* parent = nullptr);
    ~CRequiredDlg() override;

    // The session: kConfigNotShown when the document, its lookup or the
    // list is missing or another user holds the lock (shown first).
    int32_t DoModal();

    // The list to edit and the lookup its groups, names and choices come
    // from (the document's when null).
    void SetDefinitions(std::unique_ptr<CNBFieldDefinitionListEditObj> definitions,
                        const CNBLookup* lookup = nullptr);
    CNBFieldDefinitionListEditObj* GetDefinitions() const { return m_pDefinitions.get(); }
    CRequiredDlgRowsView* GetRowsView() const { return m_pRowsView; }

    // Selects the group and fills its rows, storing the shown ones first.
    void SelectGroup(int32_t groupId);
    void OnPreviousGroup();
    void OnNextGroup();
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void OnGroupChanged();
    void UpdateGroupButtons();
    void FillRows();
    void StoreRows();

    CDBDoc* m_pDocument = nullptr;
    std::unique_ptr<CNBFieldDefinitionListEditObj> m_pDefinitions;
    CRequiredDlgRowsView* m_pRowsView = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
    CNBButton* m_pNextGroup = nullptr;
    CNBButton* m_pPreviousGroup = nullptr;
    CNBDropdownDataMenu* m_pGroups = nullptr;
    CNBReqBuffer m_snapshot;
    int32_t m_nRecordType;
    QSize m_openingClientSize;
    bool m_bOpeningSizeRecorded = false;

    const CNBLookup* m_pLookup = nullptr;
    QLabel* m_pPlaceholder = nullptr;
    bool m_bInitialised = false;
};

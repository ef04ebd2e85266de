#pragma once
// CNBWindowManager: the client's window manager. Besides the base's item
// windows it keeps the one list window of each record kind (opened when the
// user holds any of the kind's rights, placed where it was left), opens
// item windows from the window factory, and asks for the electronic
// signature a project may want before a change.
//
//     CNBWindowManager windows(&document);
//     windows.OpenListWindowWithStatus();     // the remembered lists, else issues
//     windows.OpenItemWindow(kItemKindDefect, kItemModeEdit, record, ids, 1, false, nullptr);

#include <array>
#include <cstdint>

#include <QPointer>

#include "client/shell/manager/electronic_signature_dialog.h"
#include "client/shell/manager/window_manager.h"

class CNBListWindow;

class CNBWindowManager : public CWindowManager {
public:
    // Where a list window first opens, and how small it may get.
    static constexpr int32_t kDefaultListWidth = 620;
    static constexpr int32_t kDefaultListHeight = 430;
    static constexpr int32_t kMinimumListWidth = 400;
    static constexpr int32_t kMinimumListHeight = 200;
    // The flag of a lookup change that rebuilds the active list's menu.
    static constexpr int32_t kLookupFlagEditMenu = 0x80000;

    explicit CNBWindowManager(CHVDoc* document);
    ~CNBWindowManager() override;

    void CloseAllListWindows() override;
    // Saves the position and closes; nothing while the application has no
    // active window.
    void CloseListWindow(int32_t kind) override;
    // 1 when a list window shows; else the issue list opens.
    int32_t AnyListWindowVisible() override;
    int32_t OpenListWindowWithStatus() override;
    int32_t CreateListWindow(int32_t kind) override;
    void HideListWindow(int32_t kind, bool keep) override;
    void OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                        const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                        CNBRetrieveExtra* extra) override;
    void OnChangeNotifications(const CChangeNotificationList& changes) override;
    // When the project keeps a detailed audit trail: the signature prompt
    // where signatures are required (its signature copied into the
    // caller's), else the time stamped. Past the project's limit of
    // attempts the session is marked for a forced logoff and the answer is
    // true all the same: callers test the forced-logoff flag.
    bool RequestElectronicSignature(CElectronicSignature& signature) override;

    // The first ad-hoc find window among the item windows.
    TWindow* FindSearchFilterWindow() const;
    // The kind's list window; null while it is closed.
    TWindow* GetListWindow(int32_t kind) const;

protected:
    // The issue list rebuilds its drop-downs first; the current list
    // window's "&Edit" menu follows a change of its commands.
    void RefreshListWindow(TWindow& window, CNBListWindow& list, int32_t flags) override;

private:
    // The slot of the kind; null for a kind without a list window.
    QPointer<TWindow>* FindSlot(int32_t kind);

    // One per list kind, in the order of the kinds' table.
    std::array<QPointer<TWindow>, 8> m_lists;
    // Reused for every signature; its count of failed attempts lives on
    // until a signature is accepted.
    CElectronicSignatureDialog m_signatureDialog;
};

// The signature step of a change, for any window manager with a dialog of
// its own (the add-ins' manager shares it): the prompt where the project
// requires signatures, else the time stamped; false when cancelled.
bool NBRequestElectronicSignature(CHVDoc* document, CElectronicSignatureDialog& dialog,
                                  CElectronicSignature& signature);

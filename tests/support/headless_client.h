#pragma once
// A desktop client without windows, for tests: the application base with a
// project document, whose main-frame hooks, window manager and seams record
// what the client asked of them. It logs on as the logon dialog does
// (connect, then logon, then the document opens the project) and closes,
// logs off and forces a logoff as the client's application does. Its
// program folder is a folder of its own whose "lexicons/" names the system's
// American English dictionary as the American English main lexicon, as
// scripts/run-server writes it for the server.
//
//     CNBHeadlessClient client(prefsFolder.Root());
//     ASSERT_TRUE(client.ConnectAndLogOn(port, "Administrator", password)) << client.Failure();
//     CDBDoc& document = *client.GetDBDoc();
//     document.GetRecordList(kItemKindDefect, nullptr, false);
//     client.Tick();                              // one step of the main frame's timer
//     client.CloseProject();
//
// One per process at a time: its pointers are the process's.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/shell/base/app_base.h"
#include "client/shell/base/desktop_seam_recorder.h"
#include "client/shell/manager/window_manager.h"
#include "client/widgets/message_box_recorder.h"
#include "model/items/change_notification.h"

class CDBDoc;

// Keeps what the document hands its windows.
class CNBRecordingWindowManager : public CWindowManager {
public:
    using CWindowManager::CWindowManager;

    struct OpenedItem {
        int32_t m_nKind = 0;
        int32_t m_nMode = 0;
        const CItemToZaziz* m_pRecord = nullptr;
    };

    void OnLookupsChanged(int32_t flags) override { m_lookupChanges.push_back(flags); }
    void OnChangeNotifications(const CChangeNotificationList& changes) override;
    void OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                        const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                        CNBRetrieveExtra* extra) override;
    int32_t OpenListWindowWithStatus() override {
        ++m_nListWindowOpenings;
        return 0;
    }
    // A window the person keeps open refuses the close.
    bool CloseAllWindows() override { return !m_bKeepWindowOpen; }

    std::vector<int32_t> m_lookupChanges;
    // Each notice as "kind id change", kind spelt as its four letters.
    std::vector<std::string> m_notices;
    std::vector<OpenedItem> m_openedItems;
    int32_t m_nListWindowOpenings = 0;
    bool m_bKeepWindowOpen = false;
};

class CNBHeadlessClient : public CHVWinAppBase {
public:
    // The preferences live in the folder's user hive; the program folder is
    // its "program/".
    explicit CNBHeadlessClient(const std::string& prefsFolder);
    ~CNBHeadlessClient() override;

    // The system's dictionary that the program folder's lexicons name.
    static constexpr char kDictionary[] = "/usr/share/hunspell/en_US";
    // The main lexicon of American English in the language table.
    static constexpr char kAmericanLexicon[] = "ssceam2.clx";

    std::string GetModuleFolder() const override { return m_strProgramFolder; }
    // Ends in "/".
    void SetModuleFolder(const std::string& folder) { m_strProgramFolder = folder; }

    // Connects (connect request with the project list), logs on (logon) and
    // opens the project document with its timer started. False with the
    // reason in Failure.
    bool ConnectAndLogOn(int32_t port, const std::string& user, const std::string& password,
                         int32_t projectId = 1);
    // What the application does with the document a logon dialog opened:
    // it becomes the open project, its timer started.
    void InstallDocument(std::unique_ptr<CDBDoc> document);
    // One step of the main frame's timer 1.
    void Tick() { OnMainFrameTimer(); }

    // What the client's application does, without its frame.
    bool CloseProject() override;
    void ForceLogoff() override;
    void BeginBusy() override;
    void EndBusy() override;
    void SetMainFrameTimer(int32_t intervalMs) override { m_timerIntervals.push_back(intervalMs); }
    void SetStatusPaneText(int32_t pane, const char* text) override { m_panes[pane] = text; }
    void ResetMainMenu() override { m_events.push_back("reset main menu"); }
    void RebuildProjectMenus() override { m_events.push_back("rebuild project menus"); }
    void ShowImportMessages(const CNBString& text) override;
    void WinHelp(const char* topic) override { m_helpPages.push_back(topic); }
    CWindowManager* CreateWindowManager(CHVDoc& document) override;

    CDBDoc* GetDBDoc() const { return m_pDocument.get(); }
    CNBRecordingWindowManager* GetWindows() const { return m_pWindows; }
    const std::string& Failure() const { return m_strFailure; }
    int32_t GetBusyDepth() const { return m_nBusy; }
    int32_t GetMostBusy() const { return m_nMostBusy; }

    CNBMessageBoxRecorder m_boxes;
    CNBDesktopRecorder m_desktop;
    std::vector<int32_t> m_timerIntervals;
    std::map<int32_t, std::string> m_panes;
    std::vector<std::string> m_events;
    std::vector<std::string> m_helpPages;

private:
    bool Fail(const std::string& step);
    void DropDocument();

    std::string m_strProgramFolder;
    std::unique_ptr<CDBDoc> m_pDocument;
    // The open document's, while it lives.
    CNBRecordingWindowManager* m_pWindows = nullptr;
    std::string m_strFailure;
    int32_t m_nBusy = 0;
    int32_t m_nMostBusy = 0;
};

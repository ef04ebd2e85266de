#pragma once
// CWindowManager: the book of the open project's windows as the document
// sees it. The document reaches every window only through it: it opens list
// and item windows, hands them change notices and lookup changes, and closes
// them when the project closes. The application makes the manager
// (CHVWinApp::CreateWindowManager); this base keeps the item and report
// windows opened through it and walks the main frame's MDI children, and
// opens no window itself, which is what a program without windows needs.
// The client's manager is CNBWindowManager (nb_window_manager.h).
//
//     if (!document.GetWindowManager()->CloseAllWindows()) {
//         return false;                       // a window was kept open
//     }

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

class CAdvDynamicArray;
class CChangeNotificationList;
class CElectronicSignature;
class CHVDoc;
class CItemToZaziz;
class CNBItemWindow;
class CNBListWindow;
class CNBReportData;
class QMdiArea;
class TWindow;
struct CNBRetrieveExtra;

class CWindowManager {
public:
    // The value under the client's key that remembers whether the active
    // window was maximised.
    static constexpr char kLastMaximizedValue[] = "LastMaximizedState";
    static constexpr char kReportTitlePrefix[] = "Preview Report - ";

    explicit CWindowManager(CHVDoc* document) : m_pDocument(document) {}
    // Closes what is still open, without save prompts: the document goes.
    virtual ~CWindowManager();
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // Closes every record window of the main frame, top of the stacking
    // order first, writing "LastMaximizedState" and the windows' positions
    // in one change. False when the person kept an item window open at its
    // save prompt: that window and those below it stay. During a forced
    // logoff item windows close without the prompt.
    virtual bool CloseAllWindows();
    virtual void CloseAllListWindows() {}
    virtual void CloseListWindow(int32_t kind) { (void)kind; }
    virtual int32_t AnyListWindowVisible() { return 0; }
    // The remembered-window ids of the open list windows, bottom of the
    // stacking order first: what the layout stores at the project's close.
    virtual std::vector<int32_t> GetOpenListWindowIds() const;
    // Reopens the list windows the preferences remember.
    virtual int32_t OpenListWindowWithStatus() { return 0; }
    // Opens or brings forward the kind's list window; 1 when one shows.
    virtual int32_t CreateListWindow(int32_t kind) { return (void)kind, 0; }
    virtual void HideListWindow(int32_t kind, bool keep) { (void)kind, (void)keep; }
    // The record stays the cache's; mode 0 add, 1 edit, 2 view, 3 add once.
    virtual void OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                                const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                                CNBRetrieveExtra* extra) {
        (void)kind, (void)mode, (void)record, (void)ids, (void)position, (void)ownsIds, (void)extra;
    }
    // List windows refresh their display, item windows their lookups.
    virtual void OnLookupsChanged(int32_t flags);
    // List windows apply the list, item windows their records' changes.
    virtual void OnChangeNotifications(const CChangeNotificationList& changes);
    // The cache replaced the kind's list data: its list window shows the
    // new object before anything paints the old one.
    virtual void OnListDataReplaced(int32_t kind);
    // The user's display settings changed: each list window hears view
    // code 1600.
    virtual void OnDisplaySettingsChanged();
    // A report window from the factory runs the report; kept when it ran.
    virtual void OpenReportWindow(std::unique_ptr<CNBReportData> data);
    // The print preview of a report: the given window runs it under
    // "Print Preview [title]"; kept when it ran, deleted otherwise.
    virtual void OpenPreviewWindow(TWindow* previewWindow, const char* title);
    // False only when the person cancelled the signature.
    virtual bool RequestElectronicSignature(CElectronicSignature& signature) {
        (void)signature;
        return true;
    }

    // Places the window, enters it in the list and makes it the current
    // MDI child.
    void AddWindow(TWindow* window);
    void ActivateWindow(TWindow* window);
    // Item and report windows leave the list from their destructors.
    void RemoveWindow(TWindow* window);
    // A modal item window while its loop runs: it hears lookup changes and
    // change lists as the record windows do. Adding twice adds once.
    void AddModalWindow(CNBItemWindow* window);
    void RemoveModalWindow(CNBItemWindow* window);
    // The first item window of the kind with that record loaded.
    TWindow* FindItemWindow(int32_t kind, int32_t id) const;
    int32_t CountItemWindows(int32_t kind) const;
    // Each item window's source-files tab shows the provider's status anew.
    void RefreshSourceCodeTabs();
    // Item windows editing (mode 1) that record.
    int32_t CountEditWindows(int32_t kind, int32_t id) const;

    CHVDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CHVDoc* document) { m_pDocument = document; }

protected:
    // The main frame's MDI client; null without a frame.
    static QMdiArea* GetMdiArea();
    // Each record window of the MDI client, top of the stacking order
    // first; a window deleted by an earlier call is skipped.
    static void ForEachWindow(const std::function<void(TWindow&)>& visit);
    // The item windows of the list, in opening order.
    void ForEachItemWindow(const std::function<bool(TWindow&, CNBItemWindow&)>& visit) const;
    // True while the session is being logged off by force: nothing an item
    // window holds can be saved then.
    bool IsLogoffUnderWay() const;
    // A list window's part of a lookup change.
    virtual void RefreshListWindow(TWindow& window, CNBListWindow& list, int32_t flags);
    // Closes the window (its open flag cleared) and deletes it at once.
    static void CloseAndDelete(TWindow& window);
    // Sets a report window up with the plain title and runs it under the
    // caption; kept in the list when it ran.
    void RunReportWindow(TWindow* window, const char* title, const char* caption);

private:
    void ForEachModalWindow(const std::function<void(CNBItemWindow&)>& visit);
    // The walk of CloseAllWindows; with askToSave false no save prompt.
    bool CloseWindows(bool askToSave, bool keepTyped = false);

    CHVDoc* m_pDocument;
    std::vector<QPointer<TWindow>> m_windows;
    std::vector<CNBItemWindow*> m_modalWindows;
};

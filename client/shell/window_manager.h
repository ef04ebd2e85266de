#pragma once
// CWindowManager: the book of the open project's windows as the document
// sees it. The document reaches every window only through it: it opens list
// and item windows, hands them change notices and lookup changes, and closes
// them when the project closes. The application makes the manager
// (CHVWinApp::CreateWindowManager); this base opens no window, which is what
// a program without windows needs.

#include <cstdint>
#include <memory>
#include <vector>

class CAdvDynamicArray;
class CChangeNotificationList;
class CElectronicSignature;
class CHVDoc;
class CItemToZaziz;
class CNBReportData;
class CReportBody;

class CWindowManager {
public:
    explicit CWindowManager(CHVDoc* document) : m_pDocument(document) {}
    virtual ~CWindowManager();
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;

    // False when the person kept a window open.
    virtual bool CloseAllWindows() { return true; }
    virtual void CloseAllListWindows() {}
    virtual void CloseListWindow(int32_t kind) { (void)kind; }
    virtual int32_t AnyListWindowVisible() { return 0; }
    // The remembered-window ids of the open list windows, bottom of the
    // z-order first: what the layout stores at the project's close.
    virtual std::vector<int32_t> GetOpenListWindowIds() const { return {}; }
    // Reopens the list windows the preferences remember.
    virtual int32_t OpenListWindowWithStatus() { return 0; }
    virtual void CreateListWindow(int32_t kind) { (void)kind; }
    virtual void HideListWindow(int32_t kind, bool keep) { (void)kind, (void)keep; }
    // The record stays the cache's; mode 0 add, 1 edit, 2 view, 3 add once.
    virtual void OpenItemWindow(int32_t kind, int32_t mode, CItemToZaziz* record,
                                const CAdvDynamicArray* ids, int32_t position, bool ownsIds,
                                void* extra) {
        (void)kind, (void)mode, (void)record, (void)ids, (void)position, (void)ownsIds, (void)extra;
    }
    virtual void OnLookupsChanged(int32_t flags) { (void)flags; }
    virtual void OnChangeNotifications(const CChangeNotificationList& changes) { (void)changes; }
    virtual void OpenReportWindow(std::unique_ptr<CNBReportData> data);
    // The print preview of a report window, under the title.
    virtual void OpenPreviewWindow(CReportBody* reportWindow, const char* title) {
        (void)reportWindow, (void)title;
    }
    // False only when the person cancelled the signature.
    virtual bool RequestElectronicSignature(CElectronicSignature& signature) {
        (void)signature;
        return true;
    }

    CHVDoc* GetDocument() const { return m_pDocument; }
    void SetDocument(CHVDoc* document) { m_pDocument = document; }

private:
    CHVDoc* m_pDocument;
};

#pragma once
// The record windows the window manager opens come from here: per record
// kind a list-window and an item-window creator, and one creator each for
// report windows, print previews and the event toolbar. main() fills the
// factory with the windows of the later libraries, so the shell includes
// none of them; a kind without a creator opens nothing.
//
//     NBGetWindowFactory().SetListCreator(kItemKindUser, [](CHVDoc& document) {
//         return new CUserListWindow(document);
//     });
//
// A created window is a TWindow that also implements the interface below
// for its role (CNBListWindow, CNBItemWindow or CNBReportWindow); the
// manager sees it only through that interface.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class CAdvDynamicArray;
class CChangeNotificationList;
class CHVDoc;
class CItemToZaziz;
class CNBReportData;
class QToolBar;
class QWidget;
class TWindow;
struct CNBRetrieveExtra;

// The view code a list window hears when the user's display settings
// changed.
constexpr int32_t kViewCodeDisplaySettingsChanged = 1600;

// A list window: the one window of a record kind listing its records.
class CNBListWindow {
public:
    virtual ~CNBListWindow() = default;
    // Sets the kind, the position value name, the help topic, the icon and
    // the list data, and opens the frame.
    virtual void InitListWindow(CHVDoc& document) = 0;
    virtual void FillList() = 0;
    // The cached lookups changed (flags as the document gives them).
    virtual void RefreshDisplay(int32_t flags) = 0;
    virtual void ApplyChangeList(const CChangeNotificationList& changes) = 0;
    // The number naming the list in the remembered layout (141 for issues).
    virtual int32_t GetWorkspaceValue() const = 0;
    // The issue list's drop-down data, rebuilt before its display refresh.
    virtual void FillDropDowns() {}
    // The list's commands of the "&Edit" menu, put in again.
    virtual void RebuildEditMenu() {}
    // What the workspace save asks of each window to find the lists.
    virtual bool IsListWindow() const { return true; }
    // The cache replaced the kind's list data: the window shows the new one.
    virtual void OnListDataReplaced(int32_t kind) { (void)kind; }
    // Selects the entry of the list's filter choice (-2: the find results).
    virtual void SelectFilter(int32_t filterId) { (void)filterId; }
    // The ids of the selected rows, appended.
    virtual void GetSelectedIds(CAdvDynamicArray& ids) const { (void)ids; }
};

// An item window: one record added, edited or viewed.
class CNBItemWindow {
public:
    virtual ~CNBItemWindow() = default;
    // What the fetch handed back beside the record (the report type of a
    // report add window among it); given before Setup. May be null.
    virtual void SetExtraData(CNBRetrieveExtra* extra) { (void)extra; }
    // Mode 0 add, 1 edit, 2 view, 3 add and close after the first save.
    // The record stays the cache's (null when adding).
    virtual void Setup(CHVDoc& document, int32_t mode, const CAdvDynamicArray* ids,
                       int32_t position, bool ownsIds, CItemToZaziz* record) = 0;
    // The save prompt; false when the person keeps the window open.
    virtual bool CanClose() = 0;
    virtual void ClearModified() = 0;
    // The close after a forced logoff cannot save: the window offers to keep
    // the texts typed into it.
    virtual void KeepTypedText(bool connectionLost) { (void)connectionLost; }
    virtual void OnLookupsChanged(int32_t flags) = 0;
    virtual void OnRecordsChanged(const CChangeNotificationList& changes) = 0;
    virtual int32_t GetRecordKind() const = 0;
    // Meaningful while a record is loaded.
    virtual int32_t GetRecordId() const = 0;
    virtual bool IsRecordLoaded() const = 0;
    virtual int32_t GetMode() const = 0;
    // A filter window opened as an ad-hoc find.
    virtual bool IsAdHocFind() const { return false; }
    // After the source-control configuration changed; only issue windows
    // have a source-files tab.
    virtual void RefreshSourceCodeTab() {}
};

// A report window or print preview: set up, then run; a run that fails
// has reported why.
class CNBReportWindow {
public:
    virtual ~CNBReportWindow() = default;
    virtual void SetReportData(std::unique_ptr<CNBReportData> data) { (void)data; }
    // The plain title (the proposed name of a saved copy).
    virtual void SetUpReport(CHVDoc& document, const char* title) = 0;
    // Runs under the window caption ("Preview Report - title",
    // "Print Preview [title]").
    virtual bool RunReport(const char* caption) = 0;
    // Runs the report and prints its page on the default printer without
    // opening the window; false when nothing was printed.
    virtual bool PrepareReport() { return false; }
};

class CNBWindowFactory {
public:
    using ListCreator = std::function<TWindow*(CHVDoc& document)>;
    // The report type is read by report windows only.
    using ItemCreator = std::function<TWindow*(CHVDoc& document, int32_t reportType)>;
    using ReportCreator = std::function<TWindow*(CHVDoc& document)>;
    using ToolbarCreator = std::function<QToolBar*(QWidget* parent)>;

    // A second creator for the same kind replaces the first.
    void SetListCreator(int32_t kind, ListCreator creator);
    void SetItemCreator(int32_t kind, ItemCreator creator);
    void SetReportCreator(ReportCreator creator) { m_report = std::move(creator); }
    void SetPreviewCreator(ReportCreator creator) { m_preview = std::move(creator); }
    void SetEventToolbarCreator(ToolbarCreator creator) { m_eventToolbar = std::move(creator); }
    // Forgets every creator (tests start from an empty factory).
    void Clear();

    // Each answers a new window the caller owns, or null when there is no
    // creator.
    TWindow* CreateListWindow(int32_t kind, CHVDoc& document) const;
    TWindow* CreateItemWindow(int32_t kind, CHVDoc& document, int32_t reportType) const;
    TWindow* CreateReportWindow(CHVDoc& document) const;
    TWindow* CreatePreviewWindow(CHVDoc& document) const;
    QToolBar* CreateEventToolbar(QWidget* parent) const;
    // Whether a window of the kind can be made (its command stays dimmed
    // until then).
    bool HasListCreator(int32_t kind) const;
    bool HasItemCreator(int32_t kind) const;
    // Counts the changes of the list and item creators: the commands that
    // wait for their windows read these only when it moved.
    uint32_t GetSerial() const { return m_nSerial; }

private:
    std::map<int32_t, ListCreator> m_lists;
    std::map<int32_t, ItemCreator> m_items;
    ReportCreator m_report;
    ReportCreator m_preview;
    ToolbarCreator m_eventToolbar;
    uint32_t m_nSerial = 0;
};

// The process's factory.
CNBWindowFactory& NBGetWindowFactory();

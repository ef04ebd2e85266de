#pragma once
// CFTTabCtrl: the client's own paged tab control. Each page is a template
// whose controls move into the owning dialog at the page's place, so every
// page's controls are ordinary children of one dialog, shown and hidden page
// by page. The tabs stand in a vertical strip left of the page area, each
// showing an icon or a short title. The dialog places the control where the
// page area goes, with room for the strip on its left: the control widens
// itself to the left by the tab width.
//
//     auto* tabs = new CFTTabCtrl(dialog, 1065, units.ToPixels(QRect(10, 30, 200, 90)));
//     for (int32_t page = 160; page <= 163; ++page) {
//         tabs->AddPage(page);                   // the first page shows at once
//     }
//     tabs->SetPageIcon(1, NBLoadIcon(231));
//     connect(tabs, &CFTTabCtrl::Notify, dialog, [](int32_t, int32_t code, bool& allow) {
//         if (code == CFTTabCtrl::kNotifySelChanging && !PageIsValid()) {
//             allow = false;                     // the page stays
//         }
//     });
//
// A page template holds one control whose id is the tab control's own: its
// placeholder, whose top-left corner marks the page origin; it is not moved.
// Controls without an id (0 or 0xFFFF) get ids 0xFFFE, 0xFFFD, ... in the
// order they are moved. Deleting a page deletes its controls; deleting the
// control leaves every page's controls to the dialog.

#include <cstdint>
#include <memory>
#include <vector>

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "common/nb_string.h"

struct CNBTemplate;

// Makes and deletes the font of unselected tabs; the programs call them at
// start and at exit. RegisterTabCtrl answers 1.
int32_t RegisterTabCtrl();
void UnregisterTabCtrl();

class CFTTabCtrl : public QWidget {
    Q_OBJECT

public:
    static constexpr int32_t kMaxPages = 20;
    static constexpr int32_t kMaxTitleLength = 999;
    // The style bit that draws titles with a white shadow.
    static constexpr uint32_t kStyleShadowText = 0x20;
    // Notification codes: before a page change (the receiver may refuse it)
    // and after it.
    static constexpr int32_t kNotifySelChanging = 1037;
    static constexpr int32_t kNotifySelChange = 1036;
    // The show command that makes a control visible on its page.
    static constexpr int32_t kShowCommandShow = 5;
    // AddPage's failures besides 0.
    static constexpr int32_t kAddFull = -1;
    static constexpr int32_t kAddNoPlaceholder = -2;
    static constexpr int32_t kAddDuplicateId = -3;

    // The rectangle is where the template places the control, in the
    // parent's coordinates.
    CFTTabCtrl(QWidget* parent, int32_t id, const QRect& templateRect, uint32_t style = 0);
    ~CFTTabCtrl() override;

    // Adds a page from the registered template: its index, 0 also when the
    // template is unknown (or the name null), or kAddFull, kAddNoPlaceholder
    // (after a message box) or kAddDuplicateId (nothing moved).
    int32_t AddPage(int32_t templateId);
    int32_t AddPage(const char* templateName);
    // 1, or 0 for an index that names no page.
    int32_t DeletePage(int32_t index);
    // The first page whose title equals the text ignoring case; -1 for none.
    int32_t FindPage(const char* title) const;
    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    // -1 before the first page.
    int32_t GetCurrentPage() const { return m_nCurrent; }
    // Selects without notifying: 1, or 0 for an invalid index.
    int32_t SetCurrentPage(int32_t index);
    // 0 for an invalid index.
    int32_t GetPageTitleLength(int32_t index) const;
    // 1, or 0 (title untouched) for an invalid index.
    int32_t GetPageTitle(int32_t index, CNBString& title) const;
    int32_t GetTabWidth() const { return m_nTabWidth; }
    int32_t GetTabHeight() const { return m_nTabHeight; }
    void SetTabWidth(int32_t width);
    void SetTabHeight(int32_t height);
    // A null icon shows the title again; an invalid index changes nothing.
    void SetPageIcon(int32_t index, const QIcon& icon);
    // Records whether the control shows on the page (the show command
    // kShowCommandShow) and, on the current page, shows or hides it now.
    void SetControlVisibility(int32_t controlId, int32_t pageIndex, int32_t showCommand);

    int32_t GetColumnCount() const { return m_nColumns; }
    int32_t GetStripExtent() const { return m_nStripExtent; }
    // In this control's coordinates; empty for an invalid index.
    QRect GetTabRect(int32_t index) const;
    // The strip and the page area's top-left, in the parent's coordinates.
    QRect GetTabStripRect() const { return m_stripRect; }
    QPoint GetPageOrigin() const;

signals:
    // As the parent's WM_COMMAND: the control's id and a code; for
    // kNotifySelChanging a receiver clears allow to keep the current page.
    void Notify(int32_t controlId, int32_t code, bool& allow);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Page {
        QRect tabRect;
        QRect labelRect;
        std::vector<uint16_t> ids;
        std::vector<QPointer<QWidget>> controls;
        std::vector<int32_t> visible;
        CNBString title;
        QIcon icon;
    };

    int32_t AddPageFromTemplate(const CNBTemplate* tmpl);
    int32_t AddPageFromWidget(QWidget& page, const char* caption);
    int32_t SelectPage(int32_t index, bool notify);
    void ShowPageControls(const Page& page) const;
    void LayOut();
    // The pages in drawing order: the current one first.
    std::vector<int32_t> DrawingOrder() const;
    void DrawTab(class QPainter& painter, const Page& page, bool current) const;

    int32_t m_nId;
    int32_t m_nCurrent = -1;
    int32_t m_nTabWidth;
    int32_t m_nTabHeight;
    int32_t m_nStripExtent = 0;
    int32_t m_nColumns = 0;
    int32_t m_nGeneratedIds = 0;
    bool m_bShadowText;
    QRect m_stripRect;
    QRect m_controlRect;
    QRect m_templateRect;
    std::vector<std::unique_ptr<Page>> m_pages;
};

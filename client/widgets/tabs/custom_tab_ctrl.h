#pragma once
// A tab control whose tabs carry their pages. The strip of tabs stands above
// y = 30 and every page sits at (10, 30), 20 narrower and 40 lower than the
// control, so dialogs can place page controls by the pixel. Changing the tab
// asks the old page first; a refusal swallows the press or key, and the old
// tab stays selected.
//
//     m_tabs.AddPage(523, "Linked Items", &m_linkedPage);  // first: shown
//     m_tabs.AddPage(524, "Link History", &m_historyPage); // hidden until chosen
//
// The control never deletes the pages it is given (the owner holds them); at
// its own end it lets them go as parentless widgets. Pages it made itself,
// for AddPage without a page, die with it.

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "client/widgets/layout/nb_location.h"

class QTabBar;
class CCustomTabCtrl;
class CNBTabStrip;

class CCustomTabCtrlPage : public QWidget, public CNBLocation {
    Q_OBJECT

public:
    explicit CCustomTabCtrlPage(int32_t templateId, QWidget* parent = nullptr);
    ~CCustomTabCtrlPage() override;

    int32_t GetTemplateId() const { return m_nTemplateId; }
    // A non-zero id replaces the tab bitmap by the program's bitmap of that
    // id, 0 removes it; the tab follows when the page is on one.
    void SetBitmap(int32_t bitmapId);
    // Null when the page has none (or its id named no bitmap).
    const QPixmap& GetBitmap() const { return m_bitmap; }
    CCustomTabCtrl* GetTabCtrl() const { return m_pTabCtrl; }

    // After the page's tab became the selected one, before the page shows.
    virtual void OnPageShown() {}
    // Asked before another tab is selected; false keeps this one (the page
    // tells the user why).
    virtual bool CanLeavePage() { return true; }
    // Fills the page's controls from its members; AddPage calls it once.
    virtual void LoadControls() {}

private:
    friend class CCustomTabCtrl;

    int32_t m_nTemplateId = 0;
    QPixmap m_bitmap;
    QPointer<CCustomTabCtrl> m_pTabCtrl;
};

class CCustomTabCtrl : public QWidget, public CNBLocation {
    Q_OBJECT

public:
    static constexpr int32_t kPageLeft = 10;
    // The pages' top under the default font; GetPageTop follows the strip.
    static constexpr int32_t kPageTop = 30;
    static constexpr int32_t kImageSize = 16;
    // The colour that bitmaps leave transparent: red 0, green 128, blue 128.
    static constexpr QRgb kMaskColour = 0xff008080;

    explicit CCustomTabCtrl(QWidget* parent = nullptr);
    ~CCustomTabCtrl() override;

    // Without a page a plain CCustomTabCtrlPage for the template is made.
    // The page becomes a child of this control, placed and shown or hidden
    // by the rules above, its tab appended with the title (Windows-1252).
    QWidget* AddPage(int32_t templateId, const char* title, QWidget* page = nullptr);
    // Takes the tab away and gives its page back to the caller (a page the
    // control made itself is deleted); false for an index outside the tabs.
    // The current tab stays current unless it is the one removed.
    bool RemovePage(int32_t index);
    // Puts the page's bitmap on its tab, or takes the tab's image away.
    void SetPageBitmap(CCustomTabCtrlPage* page);

    int32_t GetItemCount() const;
    // -1 without tabs.
    int32_t GetCurSel() const;
    // Null for an index outside the tabs and for a tab whose page is gone.
    QWidget* GetPage(int32_t index) const;
    // The image index of the tab, -1 when it shows none.
    int32_t GetTabImage(int32_t index) const;
    int32_t GetImageCount() const { return static_cast<int32_t>(m_images.size()); }
    QTabBar* GetTabBar() const;
    // Where the pages start: lower than kPageTop when the tabs' font needs it.
    int GetPageTop() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CNBTabStrip;

    struct Tab {
        QPointer<QWidget> page;
        int32_t nImage = -1;
        bool bOwnPage = false;
    };

    // Asked by the strip before a change; false keeps the current tab.
    bool OnSelChanging();
    // The change did not happen after all: the old page comes back.
    void OnSelChangeAbandoned();
    void OnSelChange(int index);
    void PlacePage(QWidget* page) const;
    int StripHeight() const;
    static void MoveFocusInto(QWidget* page);
    bool FocusInPageOrNowhere() const;
    int32_t IndexOfPage(const QWidget* page) const;

    CNBTabStrip* m_pStrip = nullptr;
    std::vector<Tab> m_tabs;
    // Only ever grows.
    std::vector<QIcon> m_images;
    // Set when the strip asked and the old page let go.
    bool m_bAsked = false;
    bool m_bFocusWasInPage = false;
};

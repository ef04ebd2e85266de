#pragma once
// A tabbed dialog of pages with OK, Cancel and Help (no Apply), over our own
// tab control. A page is built the first time its tab is shown; leaving it
// (another tab, or OK) runs its kill-active step, which writes its controls
// back into its record and runs its checks: a refusal keeps the page, which
// has said why. Cancel, Esc and the close box ask every built page whether
// the sheet may go. Help and F1 open the active page's topic, else the
// sheet's own.
//
//     CGeneralPage general;                     // a CNBPropertyPage
//     CNBPropertySheet sheet("Local Options", parent);
//     sheet.AddPage(&general);
//     if (sheet.DoModal() == kIdOk) { ... }
//
// Pages stay the caller's (usually members of a subclassed sheet); the
// sheet lets them go when it ends.

#include <cstdint>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QSize>

#include "client/widgets/tabs/custom_tab_ctrl.h"
#include "common/nb_string.h"

class CNBPropertySheet;
class QPushButton;

class CNBPropertyPage : public CCustomTabCtrlPage {
    Q_OBJECT

public:
    // sizeInUnits: the page's template size in dialog units; the sheet is
    // as large as its largest page.
    CNBPropertyPage(int32_t templateId, const char* caption, QSize sizeInUnits,
                    const char* helpTopic = nullptr);
    ~CNBPropertyPage() override;

    const CNBString& GetCaption() const { return m_strCaption; }
    // The tab follows when the page is on one.
    void SetCaption(const char* caption);
    const char* GetHelpTopic() const { return m_strHelpTopic.GetText(); }
    void SetHelpTopic(const char* topic) { m_strHelpTopic = topic != nullptr ? topic : ""; }
    QSize GetSizeInUnits() const { return m_sizeInUnits; }
    CNBPropertySheet* GetSheet() const { return m_pSheet.data(); }
    bool IsCreated() const { return m_bCreated; }
    // Builds the page now if it was not yet (the sheet's first page, and a
    // tab chosen for the first time).
    void EnsureCreated();

    // Once: make the controls, then show the record (DoDataExchange(false)).
    virtual void OnInitDialog() {}
    // false: record into the controls; true: the controls into the record
    // (a page writes its record only in edit mode).
    virtual void DoDataExchange(bool saveAndValidate) { (void)saveAndValidate; }
    // The page became the current one.
    virtual void OnSetActive() {}
    // Leaving: the controls go back into the record, then the page's checks.
    // False keeps the page; it has shown why.
    virtual bool OnKillActive();
    // Cancel: false keeps the sheet open.
    virtual bool OnQueryCancel() { return true; }

protected:
    void OnPageShown() override;
    bool CanLeavePage() override;

private:
    friend class CNBPropertySheet;

    CNBString m_strCaption;
    CNBString m_strHelpTopic;
    QSize m_sizeInUnits;
    // Either may go first: a sheet's pages are often its own members.
    QPointer<CNBPropertySheet> m_pSheet;
    bool m_bCreated = false;
    bool m_bInCreate = false;
};

class CNBPropertySheet : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdTabs = 12320, kIdHelp = 9 };

    explicit CNBPropertySheet(const char* caption, QWidget* parent = nullptr);
    ~CNBPropertySheet() override;

    // Appended in tab order; before DoModal, or later for a tab at the end.
    void AddPage(CNBPropertyPage* page);
    // Takes the page's tab away; the page is the caller's again.
    void RemovePage(CNBPropertyPage* page);
    void SetShowHelp(bool show) { m_bShowHelp = show; }
    // The topic of F1 and Help when the active page names none.
    void SetHelpTopic(const char* topic) { m_strHelpTopic = topic != nullptr ? topic : ""; }

    // Lays out, builds the first page and runs modally: kIdOk, kIdCancel or
    // the code the sheet ended with.
    virtual int32_t DoModal();
    // Lays out and builds the first page without running (screenshots,
    // tests); DoModal calls it.
    void Prepare();

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    CNBPropertyPage* GetPage(int32_t index) const;
    int32_t GetActiveIndex() const;
    CNBPropertyPage* GetActivePage() const;
    // Asks the active page to be left first; false when it refused.
    bool SetActivePage(int32_t index);
    CCustomTabCtrl* GetTabControl() const { return m_pTabs; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }
    QPushButton* GetHelpButton() const { return m_pHelp; }

    // OK: the active page is left (its values and checks); then OnOK.
    void PressOk();
    // Cancel, Esc, the close box.
    void reject() override;

protected:
    // Once, when the sheet is prepared, after its first page was built.
    virtual void OnInitDialog() {}
    // The active page has let go; the default ends with kIdOk.
    virtual void OnOK();
    // Every built page agreed; the default ends with kIdCancel.
    virtual void OnCancel();
    // Opens the topic (the default through the desktop seam).
    virtual void ShowHelpTopic(const char* topic);
    void OnHelp();

private:
    friend class CNBPropertyPage;

    void LayOut();

    CNBString m_strHelpTopic;
    std::vector<QPointer<CNBPropertyPage>> m_pages;
    CCustomTabCtrl* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pHelp = nullptr;
    bool m_bShowHelp = true;
    bool m_bPrepared = false;
};

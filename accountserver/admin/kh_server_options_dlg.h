#pragma once
// "Server Options": the account server's options and its LDAP servers,
// loaded once when the dialog is built (2100, then 2084). OK checks the
// entries, sends the options (2101) only when they changed and the LDAP
// server list (2083) always; Cancel sends nothing.
//
//     CKHServerOptionsDlg options(this, doc, 0);
//     if (!doc->IsCredentialsInvalid() && options.exec() == QDialog::Accepted) { ... }

#include <cstdint>
#include <memory>

#include <QString>
#include <QTime>

#include "accountserver/admin/forms/kh_server_options.h"
#include "accountserver/protocol/kh_options_edit_obj.h"
#include "common/l_array.h"
#include "common/nb_string.h"
#include "common/req_buffer.h"
#include "common/string_list.h"

class CHVLDAPServer;
class CHVLDAPServerList;
class CHVLineEditNumericRangeValidator;
class CKHAdminDoc;
class QKeyEvent;
class QLineEdit;
class QListWidgetItem;

class CKHServerOptionsDlg : public KHServerOptions {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Server Options";

    CKHServerOptionsDlg(QWidget* parent, CKHAdminDoc* doc, int page);
    ~CKHServerOptionsDlg() override;

    // False when the options or the LDAP servers could not be loaded: OK
    // stays disabled, so nothing unloaded is ever sent.
    bool IsLoaded() const { return m_bLoaded; }
    CKHOptionsEditObj& GetOptions() { return m_options; }
    CHVLDAPServerList* GetLDAPServers() const { return m_pLDAPServers.get(); }

    // The server a list row stands for (rows skip deleted servers); null
    // without one.
    CHVLDAPServer* ServerForRow(int row) const;
    // The help page of a tab page ("AboutKH.html" for an unknown one).
    const char* HelpPageFor(QWidget* page) const;

public slots:
    int exec() override;
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected slots:
    virtual void slotPasswordHistoryClicked(int id);
    virtual void slotLDAPSupport(int index);
    virtual void slotLDAPServerPriorityUp();
    virtual void slotLDAPServerPriorityDown();
    virtual void slotLDAPServerAdd();
    virtual void slotLDAPServerEdit();
    virtual void slotLDAPServerDelete();
    virtual void slotLDAPServerActivate();
    virtual void slotLDAPServerSelectionChanged();
    virtual void slotDoubleClicked(QListWidgetItem* item);
    virtual void slotConvertBtn();
    virtual void slotChangeBtn();
    virtual void slotTestBtn();
    void slotValidateLDAPServerResync();
    void slotValidatePasswordMinLength();
    void slotValidatePasswordMinLetter();
    void slotValidatePasswordMinNumeric();
    void slotValidatePasswordMinNonAlphanumeric();
    void slotValidateListenPort();
    void slotValidateRDBMSValidatePeriod();

private:
    void Initialize();
    bool LoadOptions();
    void ShowLoadFailure();
    void ShowOptions();
    void AdaptToServerPlatform();
    void RemoveServerDbTabIfNativeOnly();
    void ShowServerDbLocation();
    void UpdateServerDbNote();
    void ShowServerDbNote(const CNBString& note);
    void FillLDAPServerList();
    bool ValidateCommPassword();
    void TakeWidgetValues();
    void SetLDAPServerOrders();
    bool NativeOnly() const;
    // The options as loaded, read back from the snapshot; false when it
    // cannot be read.
    bool ReadSnapshot(CKHOptionsEditObj& loaded);
    // The list's 1-based index of the server a row shows; 0 for none.
    ArrayIndexT ListIndexForRow(int row) const;
    void MoveCurrentRow(int step);
    void NoServerBox();
    void Critical(const CNBString& text, const QString& caption);

    CKHAdminDoc* m_pDoc;  // not owned
    CKHOptionsEditObj m_options;
    CNBReqBuffer m_snapshot;
    int32_t m_nSnapshotStart = 0;
    std::unique_ptr<CHVLDAPServerList> m_pLDAPServers;
    CNBStringList m_dataSources;
    int32_t m_nHistoryChoice = 0;
    bool m_bLoaded = false;
    // What the time and period fields showed when loaded.
    QTime m_shownSyncTime;
    QString m_strShownPeriod;
    CHVLineEditNumericRangeValidator* m_pCountValidator;
    CHVLineEditNumericRangeValidator* m_pPortValidator;
    CHVLineEditNumericRangeValidator* m_pResyncValidator;
    CHVLineEditNumericRangeValidator* m_pPeriodValidator;
};

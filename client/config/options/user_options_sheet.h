#pragma once
// CUserOptionsSheet: Tools > User Options, the logged-on user's own
// settings in the open project: how new assignments are announced and how
// lists behave ("General"), which changes mail them ("Email"), their words
// ("Dictionary") and their spell checking ("Spell Check"). The sheet edits
// a copy of the user fetched with the user's edit lock and saves it as one
// record when it differs from what came; every other way out gives the
// lock back. While another client holds the user the sheet runs read-only
// and sends nothing.
//
//     CUserOptionsSheet sheet(&document, parent);
//     sheet.DoModal();   // kIdOk, kIdCancel or kConfigNotShown

#include <cstdint>
#include <memory>

#include "client/config/config_dialog.h"
#include "client/config/config_sheet.h"
#include "client/config/options/dictionary_pages.h"
#include "common/req_buffer.h"

class CDBDoc;
class CUser;
class CUserDisplaySettings;
class CNBWarnStatic;
class QCheckBox;
class QRadioButton;

// The rights the pages ask for: the general options, and changing one's
// own notification rules.
inline constexpr int32_t kUserOptionsGeneralRight = 111;
inline constexpr int32_t kUserOptionsNotifyRight = 81;

class CGeneralUserOptionsPage : public CNBConfigPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdPlaySound = 1501,
        kIdShowDialog,
        kIdOpensEdit,
        kIdOpensView,
        kIdFirstNameFirst,
        kIdLastNameFirst,
        kIdStateOnly,
        kIdStateAndAssignment,
        kIdGreyClosed,
        kIdWarnRelations,
        kIdAfterAddDefaults,
        kIdAfterAddKeepPopups,
        kIdAfterAddClose,
    };
    static constexpr char kHelpTopic[] = "set_general.html#wp130685";
    // The state field, whose assignment part may be hidden.
    static constexpr int32_t kStateFieldId = 101;

    CGeneralUserOptionsPage();

    void SetSettings(CDBDoc* document, CUserDisplaySettings* settings, int32_t mode);

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

    // Whether the state field's assignment is hidden from the user.
    bool IsStateAssignmentHidden() const;

private:
    QString StateText(const char* text) const;

    CUserDisplaySettings* m_pSettings = nullptr;
    QCheckBox* m_pPlaySound = nullptr;
    QCheckBox* m_pShowDialog = nullptr;
    QRadioButton* m_pOpensEdit = nullptr;
    QRadioButton* m_pOpensView = nullptr;
    QRadioButton* m_pNameOrder[2] = {};
    QRadioButton* m_pStateOption[2] = {};
    QCheckBox* m_pGreyClosed = nullptr;
    QCheckBox* m_pWarnRelations = nullptr;
    QRadioButton* m_pAfterAdd[3] = {};
};

class CUserOptionsEmailPage : public CNBConfigPage {
    Q_OBJECT

public:
    enum : int32_t { kIdPlaceholder = 1531, kIdMailWarning = 1532 };
    static constexpr char kHelpTopic[] = "delete_user_notify_rulea.html#wp146583";

    CUserOptionsEmailPage();

    void SetUser(CDBDoc* document, CUser* user, int32_t mode);

    void OnInitDialog() override;
    void OnSetActive() override;

    // The mode the trigger selection runs in: view without right 81.
    int32_t GetSelectorMode() const;
    QWidget* GetSelector() const { return m_pSelector; }
    CNBWarnStatic* GetMailWarning() const { return m_pMailWarning; }

private:
    CUser* m_pUser = nullptr;
    QWidget* m_pSelector = nullptr;
    CNBWarnStatic* m_pMailWarning = nullptr;
};

// The pages, built before the sheet and gone after it.
struct CUserOptionsSheetPages {
    CGeneralUserOptionsPage m_generalPage;
    CUserOptionsEmailPage m_emailPage;
    CDictionaryUserOptionsPage m_dictionaryPage;
    CSpellCheckUserOptionsPage m_spellCheckPage;
};

class CUserOptionsSheet : private CUserOptionsSheetPages, public CNBConfigSheet {
public:
    static constexpr char kCaption[] = "User Options";
    static constexpr char kHelpTopic[] = "set_general.html#wp130685";
    static constexpr char kNoUserText[] = "Server failed to return list of items to edit.";

    explicit CUserOptionsSheet(CDBDoc* document, QWidget* parent = nullptr);
    ~CUserOptionsSheet() override;

    // The whole run: fetch with the lock, lock dialog, sheet, then save or
    // unlock.
    int32_t DoModal() override;
    // The user the pages edit (not owned), without a server: screenshots
    // and tests. An edit-mode sheet takes its snapshot here.
    void SetUser(CUser* user, int32_t mode);
    bool IsChanged() const;
    int32_t GetMode() const { return m_nMode; }

    CGeneralUserOptionsPage& GetGeneralPage() { return m_generalPage; }
    CUserOptionsEmailPage& GetEmailPage() { return m_emailPage; }
    CDictionaryUserOptionsPage& GetDictionaryPage() { return m_dictionaryPage; }
    CSpellCheckUserOptionsPage& GetSpellCheckPage() { return m_spellCheckPage; }

protected:
    void OnInitDialog() override;
    void OnCancel() override;

private:
    CDBDoc* m_pDocument = nullptr;
    std::unique_ptr<CUser> m_pOwnedUser;
    CUser* m_pUser = nullptr;
    CNBReqBuffer m_snapshot;
    int32_t m_nMode = kConfigModeEdit;
};

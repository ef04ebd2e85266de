#pragma once
// CSCCICheckinDialog: the comment and options of a check-in, with "Check in
// && Fix" offered when the issue's fix event may be entered. Always shown.
// CSCCICheckinCommentPrompt asks for one file's comment when several files
// are checked in without one comment for all.
//
//     SCCICheckinFixEvent fix = NBSCCCheckinFixEvent(options, workflow, security, issue, user);
//     CSCCICheckinDialog dialog(fix.allowed, comment, fix.name, tab, controller,
//                               supportsOptions, parent);
//     dialog.SetCommentLength(controller->GetCheckinCommentLength());
//     dialog.SetPath(folder);
//     const int32_t code = dialog.DoModal();    // 1, 1019, or 2

#include <cstdint>

#include <QDialog>

#include "client/scc/scc_dialog_base.h"
#include "common/nb_string.h"

class CDefect;
class CHVLookup;
class CItemToZaziz;
class CNBDbOptions;
class CSecurity;
class CWorkflow;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

// What a check-in offers of the project's fix event.
struct SCCICheckinFixEvent {
    // "Fix", or the name of the project's fix-event definition.
    CNBString name;
    // The definition's id; 0 when the project names none.
    int32_t eventId = 0;
    // Whether "Check in && Fix" may be pressed.
    bool allowed = false;
};

// The fix event for the issue and user: named by the project's option when
// it is on and names a definition of the workflow, allowed only then and
// when the user's rights and the issue's state allow the event.
SCCICheckinFixEvent NBSCCCheckinFixEvent(const CNBDbOptions* options, const CWorkflow* workflow,
                                         const CSecurity* security, const CDefect* issue,
                                         int32_t userId);

// The configuration's check-in comment template expanded against the issue;
// empty for an empty template.
CNBString NBSCCExpandCheckinTemplate(const CNBString& templateText, const CItemToZaziz* issue,
                                     CHVLookup* lookup);

// Longest comment when the provider gives no limit.
inline constexpr int32_t kSCCDefaultCommentLength = 1024;

class CSCCICheckinDialog : public CSCCIDialogBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdPath = 1001;
    static constexpr int32_t kIdBrowse = 1002;
    static constexpr int32_t kIdAdvanced = 1003;
    static constexpr int32_t kIdKeepCheckedOut = 1004;
    static constexpr int32_t kIdRemoveLocal = 1005;
    static constexpr int32_t kIdComment = 1006;
    static constexpr int32_t kIdApplyToAll = 1007;
    static constexpr int32_t kIdCheckinFix = 1019;
    static constexpr int32_t kIdCheckin = 1;
    static constexpr int32_t kIdCancel = 2;
    // The run's answers.
    static constexpr int32_t kResultNotRun = 0;
    static constexpr int32_t kResultCheckin = 1;
    static constexpr int32_t kResultCheckinFix = 1019;
    static constexpr int32_t kResultCancel = 2;
    static constexpr char kHelpTopic[] = "SCC_checkin.html";

    // flag non-zero: the provider has options for checking in.
    CSCCICheckinDialog(bool fixAllowed, const CNBString& comment, const CNBString& fixEventName,
                       void* context, CSCCIControllerBase* controller, uint8_t flag,
                       QWidget* parent);
    ~CSCCICheckinDialog() override;

    // 0 means kSCCDefaultCommentLength.
    void SetCommentLength(int32_t length) { m_nCommentLength = length; }
    int32_t GetCommentLength() const { return m_nCommentLength; }
    void SetPath(const CNBString& path) { m_path = path; }
    const CNBString& GetPath() const { return m_path; }
    const CNBString& GetComment() const { return m_comment; }
    bool GetKeepCheckedOut() const { return m_bKeepCheckedOut; }
    bool GetRemoveLocalFile() const { return m_bRemoveLocalFile; }
    bool GetApplyCommentToAll() const { return m_bApplyToAll; }
    bool IsFixAllowed() const { return m_bFixAllowed; }
    const CNBString& GetFixEventName() const { return m_fixEventName; }
    int32_t GetResultCode() const { return m_nResultCode; }

    // kResultCheckin, kResultCheckinFix or kResultCancel.
    int32_t DoModal();
    static const char* CaptionForKind(int32_t kind);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void InitDialog();
    void OnCheckin(int32_t code);
    void OnBrowse();
    void OnAdvanced();

    bool m_bFixAllowed;
    int32_t m_nResultCode = kResultNotRun;
    int32_t m_nCommentLength = kSCCDefaultCommentLength;
    CNBString m_comment;
    CNBString m_path;
    CNBString m_fixEventName;
    bool m_bKeepCheckedOut = false;
    bool m_bRemoveLocalFile = false;
    bool m_bApplyToAll = false;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pAdvanced = nullptr;
    QCheckBox* m_pKeepCheckedOut = nullptr;
    QCheckBox* m_pRemoveLocal = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    QPushButton* m_pCheckinFix = nullptr;
    QCheckBox* m_pApplyToAll = nullptr;
    bool m_bInitialized = false;
};

class CSCCICheckinCommentPrompt : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdFile = 1001;
    static constexpr int32_t kIdComment = 1002;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;

    // limit 0 means kSCCDefaultCommentLength.
    CSCCICheckinCommentPrompt(int16_t commentLength, const CNBString& fileName,
                              const CNBString& comment, QWidget* parent);
    ~CSCCICheckinCommentPrompt() override;

    int32_t DoModal();
    // After OK the text typed; else the one given.
    const CNBString& GetComment() const { return m_comment; }

private:
    void OnOk();

    CNBString m_comment;
    QPlainTextEdit* m_pComment = nullptr;
};

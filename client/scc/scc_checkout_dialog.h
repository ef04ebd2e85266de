/*
 * Declares the check-out dialog and the choice values that callers pass in and read back. The
 * plain members hold the settings and the answers, while the widgets show them during the run.
 * Setters have to be called before the first DoModal or show, because the members are copied to
 * the widgets just once; OK copies the widgets back.
 */
#pragma once
// CSCCICheckoutDialog: the comment, folder and options of a check-out.
// Skipped unless Shift is held when its Shift-key option says so.
//
//     CSCCICheckoutDialog dialog(tab, controller, supportsOptions, parent);
//     dialog.SetCommentLength(controller->GetCheckoutCommentLength());
//     dialog.SetPath(folder);
//     if (!dialog.ShouldShow() || dialog.DoModal() == CSCCICheckoutDialog::kIdOk) {
//         ... dialog.GetComment(), GetPath(), GetReplaceWritable(), GetFileTime() ...
//     }

#include <cstdint>

#include "client/scc/scc_dialog_base.h"
#include "common/nb_string.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

// The replace-writable choices.
inline constexpr int32_t kSCCReplaceAsk = 0;
inline constexpr int32_t kSCCReplaceReplace = 1;
inline constexpr int32_t kSCCReplaceSkip = 2;
// The set-file-time choices.
inline constexpr int32_t kSCCFileTimeCurrent = 0;
inline constexpr int32_t kSCCFileTimeCheckin = 1;
inline constexpr int32_t kSCCFileTimeModified = 2;

class CSCCICheckoutDialog : public CSCCIDialogWithShiftKeySupport {
    Q_OBJECT

public:
    // The ids are attached to the widgets with NBSetControlId, so each control needs its own
    // number.
    static constexpr int32_t kIdComment = 1001;
    static constexpr int32_t kIdPath = 1002;
    static constexpr int32_t kIdBrowse = 1003;
    static constexpr int32_t kIdAdvanced = 1004;
    static constexpr int32_t kIdReplaceWritable = 1005;
    static constexpr int32_t kIdFileTimeLabel = 1006;
    static constexpr int32_t kIdFileTime = 1007;
    static constexpr int32_t kIdShiftKeyOnly = 1008;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    // Handed to the base class together with kSCCClientKeyPath as the name of the Shift-key
    // option.
    static constexpr char kValueName[] = "DisplayCheckoutDialogOnShiftKeyUp";
    static constexpr char kHelpTopic[] = "SCC_checkout.html";

    // flag non-zero: the provider has options for checking out.
    CSCCICheckoutDialog(void* context, CSCCIControllerBase* controller, uint8_t flag,
                        QWidget* parent);
    ~CSCCICheckoutDialog() override;

    // Below 1: no comment can be given.
    void SetCommentLength(int32_t length) { m_nCommentLength = length; }
    int32_t GetCommentLength() const { return m_nCommentLength; }
    void SetComment(const CNBString& comment) { m_comment = comment; }
    const CNBString& GetComment() const { return m_comment; }
    void SetPath(const CNBString& path) { m_path = path; }
    const CNBString& GetPath() const { return m_path; }
    // kSCCFileTime...
    void SetFileTime(int32_t choice) { m_nFileTime = choice; }
    int32_t GetFileTime() const { return m_nFileTime; }
    // kSCCReplace...
    void SetReplaceWritable(int32_t choice) { m_nReplaceWritable = choice; }
    int32_t GetReplaceWritable() const { return m_nReplaceWritable; }

    // Test the answer against kIdOk before using the getters as the user's choices; Cancel does
    // not update them from the widgets.
    int32_t DoModal();
    static const char* CaptionForKind(int32_t kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void InitDialog();
    void OnOk();
    void OnBrowse();
    void OnAdvanced();

    // Stays 0 unless SetCommentLength is called, and the comment field is then disabled.
    int32_t m_nCommentLength = 0;
    CNBString m_comment;
    CNBString m_path;
    int32_t m_nFileTime = kSCCFileTimeCurrent;
    // InitDialog replaces this with kSCCReplaceReplace for SourceOffSite, whatever the caller has
    // set.
    int32_t m_nReplaceWritable = kSCCReplaceAsk;
    // The widgets are children of the dialog, and Qt deletes them with it; these pointers do not
    // own them.
    QLineEdit* m_pComment = nullptr;
    QLineEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QPushButton* m_pAdvanced = nullptr;
    QComboBox* m_pReplaceWritable = nullptr;
    QLabel* m_pFileTimeLabel = nullptr;
    QComboBox* m_pFileTime = nullptr;
    QCheckBox* m_pShiftKeyOnly = nullptr;
    // Set at the start of InitDialog and never cleared, so a dialog that is run again keeps its
    // items and texts.
    bool m_bInitialized = false;
};

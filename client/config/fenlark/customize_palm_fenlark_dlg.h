#pragma once
// CCustomizePalmFenlarkDlg: "Customize Fenlark for Palm OS", which creates
// or edits the bug reporter's Palm OS configuration database
// (fenlark_config_db.h), starting from the project's settings. A database
// is written whole to a new file renamed over the old one, so a failed save
// leaves the old database as it was.
//
//     CCustomizePalmFenlarkDlg dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.DoModal();

#include <cstdint>

#include "client/config/fenlark/fenlark_dlg_base.h"
#include "client/config/files/fenlark_config_db.h"

class QRadioButton;

class CCustomizePalmFenlarkDlg : public CNBFenlarkDlgBase {
    Q_OBJECT

public:
    enum : int32_t { kModeCreate = 0, kModeEdit = 1 };

    static constexpr char kCaption[] = "Customize Fenlark for Palm OS";
    static constexpr char kHelpTopic[] = "Customize_FK_Palm.html";
    static constexpr char kPromptText[] = "Click Browse to select a Fenlark configuration...";
    static constexpr char kFilter[] = "Palm OS Organizer Databases (*.pdb);;All Files (*)";
    static constexpr char kOpenTitle[] = "Open Palm OS Fenlark Configuration Database";
    static constexpr char kSaveTitle[] = "Save Palm OS Fenlark Configuration Database";
    static constexpr char kProposedName[] = "Fenlark-Config.pdb";
    static constexpr char kOlderText[] =
        "The configuration database selected is older than the current version and will be "
        "converted when saved.";
    static constexpr char kNewerText[] =
        "This appears to be a Fenlark configuration database but it is newer than this version "
        "of Nimbra Pro supports. Please upgrade your copy of Nimbra Pro.";
    static constexpr char kInvalidText[] =
        "The file you selected is not a valid Fenlark configuration file.";
    static constexpr char kMissingNamesText[] =
        "The following field(s) need to have field names set:";
    static constexpr char kSaveFailedText[] =
        "An error occurred while trying to save the Fenlark configuration database.";
    static constexpr char kDeleteText[] =
        "Are you sure you want to delete the selected value? There is no undo available.";
    // Longest value of the version field.
    static constexpr int32_t kVersionValueMax = 32;
    static constexpr int32_t kNameMax = 32;

    explicit CCustomizePalmFenlarkDlg(QWidget* parent = nullptr);
    ~CCustomizePalmFenlarkDlg() override;

    // kConfigNotShown without a document or its lookup.
    int32_t DoModal();

    // What DoModal opens with: the project's settings, the title
    // "Fenlark", field 0 shown.
    void StartFromProject();
    void LoadProjectDefaults();
    void OnModeChanged();
    void OnBrowse();
    // Reads the database at the path into the dialog; says why when not.
    void LoadDatabase(const char* path);
    void OnFieldChanged(int32_t index);
    void OnUseProjectSettings();
    void accept() override;

    int32_t GetMode() const { return m_nMode; }
    const FenlarkConfigHeader& GetHeader() const { return m_header; }

private:
    CNBString ValueDialogName() const override;
    int32_t ValueMaxLength() const override;
    const char* DeleteQuestion() const override { return kDeleteText; }
    void EnableByMode();
    void EnableEditing(bool on);
    void StoreName();
    // The path chosen, empty when cancelled.
    QString ChooseDatabaseFile(bool open);
    bool SaveTo(const char* path);

    int32_t m_nMode = kModeCreate;
    FenlarkConfigHeader m_header;
    CNBString m_strLoadedPath;
    QRadioButton* m_pCreate = nullptr;
    QRadioButton* m_pEdit = nullptr;
    QLabel* m_pPrompt = nullptr;
    CNBButton* m_pBrowse = nullptr;
};

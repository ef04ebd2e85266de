#pragma once
// CCustomizeFenlarkDlg: "Customize Fenlark for Windows", which prepares a
// copy of the bug reporter's Windows program for the project by rewriting
// the settings block inside the program file (fenlark_settings_block.h).
// The project itself is only read. The program is never run.
//
//     CCustomizeFenlarkDlg dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.DoModal();

#include <cstdint>

#include "client/config/fenlark/fenlark_dlg_base.h"
#include "client/config/files/fenlark_settings_block.h"

class CCustomizeFenlarkDlg : public CNBFenlarkDlgBase {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Customize Fenlark for Windows";
    static constexpr char kHelpTopic[] = "Customize_FK_Win.html";
    static constexpr char kPromptText[] = "Click Browse to select a Fenlark application...";
    static constexpr char kBrowseTitle[] = "Open Fenlark Application";
    static constexpr char kBrowseFilter[] = "Executables (*.exe);;All Files (*)";
    static constexpr char kSearchText[] = "Looking for Fenlark settings...";
    static constexpr char kTooManyFilesText[] =
        "Too many open files. Close some open files and try again.";
    static constexpr char kInUseText[] =
        "The executable you selected is already in use and cannot be configured.";
    static constexpr char kNotFenlarkText[] =
        "The executable you selected is not a Fenlark application.";
    static constexpr char kMessageCaption[] = "Nimbra Pro";
    static constexpr char kOldVersionText[] =
        "The Fenlark file selected is an old version of Fenlark.  Nimbra Pro\nwill only allow "
        "those fields compatible with this version to be edited.\n\nContact Halvorn Software "
        "about obtaining the latest version of Fenlark.";
    static constexpr char kNewerVersionText[] =
        "The version of the Fenlark file selected is newer than the latest version\nsupported by "
        "this version of Nimbra Pro.  Please contact Halvorn Software about\nupgrading to the "
        "latest version of Nimbra Pro.";
    static constexpr char kUpdateQuestion[] =
        "These settings will now be copied to the Fenlark application. You may receive warning "
        "messages from any anti-virus software enabled on this computer.";
    static constexpr char kNewerBlockText[] =
        "The settings block of this Fenlark application is newer than this version of Nimbra "
        "Pro can change.";
    static constexpr char kDoesNotFitText[] =
        "The settings do not fit in the Fenlark application's settings block.";
    static constexpr char kUpdateFailedText[] =
        "An error occurred while trying to update the Fenlark application.";
    static constexpr char kDeleteText[] =
        "Are you sure you want to delete the selected item(s)? There is no undo available.";

    explicit CCustomizeFenlarkDlg(QWidget* parent = nullptr);
    ~CCustomizeFenlarkDlg() override;

    // kConfigNotShown without a document or its lookup.
    int32_t DoModal();

    void OnBrowse();
    // Takes the program up: finds its block and reads it; tells the person
    // why when it cannot.
    void SelectProgram(const char* path);
    void OnFieldChanged(int32_t index);
    void OnVisibleClicked();
    void OnUseProjectSettings();
    void accept() override;

    bool HasProgram() const { return m_place.m_bFound; }
    uint16_t GetBlockVersion() const { return m_nBlockVersion; }
    const NBFenlarkBlockPlace& GetPlace() const { return m_place; }
    // The message for a failure to open the program, by its errno.
    static const char* OpenFailureText(int error);

private:
    CNBString ValueDialogName() const override { return m_displayNames[m_nField]; }
    const char* DeleteQuestion() const override { return kDeleteText; }
    // The three boxes and the name into the shown field.
    void StoreFieldControls();
    bool AllowsFieldSettings() const { return m_nBlockVersion >= kFenlarkBlockNewestVersion; }
    void UpdateProgram();

    CNBString m_strPath;
    NBFenlarkBlockPlace m_place;
    uint16_t m_nBlockVersion = 0;
    CNBButton* m_pBrowse = nullptr;
};

#pragma once
// "Build Release Notes": the options of the release notes the server
// composes from events' notes, then a preview of them or a text file saved
// where the person chooses. The File menu's command runs BuildReleaseNotes
// through the dialog entry main() fills (NBRegisterReleaseNotesEntry).
//
//     ReleaseNotesSettings& settings = NBGetReleaseNotesSettings();
//     CCreateReleaseNotesDlg dialog(document, settings, parent);
//     if (NBRunModal(dialog) == CCreateReleaseNotesDlg::kResultPreview) {
//         ShowReleaseNotesPreview(document.GenerateReleaseNotes(settings));
//     }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/shell/release_notes_settings.h"

class CDBDoc;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBFile;
class QCheckBox;
class QLabel;

class CCreateReleaseNotesDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdIntro = 1000;
    static constexpr int32_t kIdVersionsGroup = 1001;
    static constexpr int32_t kIdFromVersion = 1002;
    static constexpr int32_t kIdThroughVersion = 1003;
    static constexpr int32_t kIdFilter = 1004;
    static constexpr int32_t kIdProductLabel = 1005;
    static constexpr int32_t kIdProduct = 1006;
    static constexpr int32_t kIdSelectedOnly = 1007;
    static constexpr int32_t kIdPresentationGroup = 1008;
    static constexpr int32_t kIdNewestFirst = 1009;
    static constexpr int32_t kIdBlankLine = 1010;
    static constexpr int32_t kIdPrefix = 1011;
    static constexpr int32_t kIdPreview = 1012;
    static constexpr int32_t kIdCreateAndSave = 1;
    static constexpr int32_t kIdCancel = 2;
    // The modal run's answers.
    static constexpr int32_t kResultCreateAndSave = 1;
    static constexpr int32_t kResultCancel = 2;
    static constexpr int32_t kResultPreview = 3;
    // Each text is read up to so many Windows-1252 bytes.
    static constexpr int32_t kMaxTextBytes = 31;
    static constexpr int32_t kProductField = 3;
    static constexpr char kHelpPage[] = "create_release.html";

    // The options are shown when the dialog opens and written back on
    // Preview and Create and Save only.
    CCreateReleaseNotesDlg(CDBDoc& document, ReleaseNotesSettings& settings, QWidget* parent);
    ~CCreateReleaseNotesDlg() override;

    void OnPreview();
    void OnCreateAndSave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    // The controls into the options.
    void StoreSettings();

    CDBDoc& m_document;
    ReleaseNotesSettings& m_settings;
    bool m_bInitialised = false;
    CNBEdit* m_pFromVersion = nullptr;
    CNBEdit* m_pThroughVersion = nullptr;
    CNBDropdownDataMenu* m_pFilter = nullptr;
    QLabel* m_pProductLabel = nullptr;
    CNBDropdownDataMenu* m_pProduct = nullptr;
    QCheckBox* m_pSelectedOnly = nullptr;
    QCheckBox* m_pNewestFirst = nullptr;
    QCheckBox* m_pBlankLine = nullptr;
    CNBEdit* m_pPrefix = nullptr;
};

// The options of this run of the client: the defaults at first, then what
// the person last confirmed.
ReleaseNotesSettings& NBGetReleaseNotesSettings();

// The dialog, then the preview or the save of what the server sent.
void BuildReleaseNotes(CDBDoc& document);
// The received notes in a text preview window; the file is deleted once
// read. Null: nothing.
void ShowReleaseNotesPreview(std::unique_ptr<CNBFile> file);
// The save dialog, then the received file moved to the chosen path; the
// file is deleted when it is not kept there. Null: nothing.
void SaveReleaseNotes(std::unique_ptr<CNBFile> file, QWidget* parent);

// Fills the dialog entry of the File menu's command.
void NBRegisterReleaseNotesEntry();

#pragma once
// What the two bug reporter customisation dialogs share: the general texts
// (title, file name prefix, instructions), the six fields of the
// configuration with their three flags, their name in the bug reporter and
// their values, and taking all of it from the project. Each dialog adds
// where the configuration comes from and goes to.

#include <cstdint>

#include <QDialog>

#include "client/config/files/fenlark_config.h"
#include "common/nb_string.h"

class CDBDoc;
class CDraggableStringTable;
class CNBButton;
class CNBEdit;
class CNBSpellEdit;
class CNBTemplatePlacer;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

class CNBFenlarkDlgBase : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdCreateMode = 1001,
        kIdEditMode = 1002,
        kIdPrompt = 1003,
        kIdBrowse = 1004,
        kIdTitle = 1005,
        kIdPrefix = 1006,
        kIdInstructions = 1007,
        kIdField = 1008,
        kIdUseProject = 1009,
        kIdVisible = 1010,
        kIdRequired = 1011,
        kIdFreeForm = 1012,
        kIdNameLabel = 1013,
        kIdName = 1014,
        kIdValuesLabel = 1015,
        kIdValues = 1016,
        kIdAdd = 1017,
        kIdEdit = 1018,
        kIdDelete = 1019,
    };

    static constexpr char kValuePrompt[] = "Enter a unique name for this item.";
    static constexpr char kDuplicateText[] =
        "An item with that name already exists, please enter a unique name.";
    static constexpr char kSyncQuestion[] =
        "The Fenlark executable will be synchronized with the Nimbra Pro project settings.\n"
        "The configuration information for each field in the 'Field to Customize' list will be "
        "modified.\nThe following values will be synchronized:\n\t- Required field check box\n"
        "\t- Field name\n\t- Field values\n\nThere is no undo available. Are you sure you want "
        "to synchronize the settings?";

    ~CNBFenlarkDlgBase() override;

    // The project, not owned; the six fields' project labels come from it.
    void SetDocument(CDBDoc* document);
    const NBFenlarkConfig& GetConfig() const { return m_config; }
    int32_t GetCurrentField() const { return m_nField; }
    const CNBString& GetDisplayName(int32_t field) const { return m_displayNames[field]; }
    CDraggableStringTable* GetValueTable() const { return m_pValues; }

    void OnAddValue();
    void OnEditValue();
    void OnDeleteValue();
    void OnValueSelected();

protected:
    CNBFenlarkDlgBase(QWidget* parent, const char* helpTopic);

    // The general and field groups from the top, then the two ending
    // buttons; the dialog's height follows.
    void BuildSharedControls(CNBTemplatePlacer& t, int32_t top, const char* okText,
                             int32_t okWidth);
    // The field's texts, flags, name and values into the controls, its first
    // value selected.
    void ShowField(int32_t field);
    void FillValueList();
    // The field controls the visible flag governs; settings: the visible,
    // required and name controls may be used at all.
    void EnableFieldControls(bool visible, bool settings);
    void EnableGeneralControls(bool on);
    // The three texts from and into their boxes.
    void PutTexts();
    void TakeTexts();
    // The project's settings of every field: free-form flags (only the
    // version field's, when the project lets versions take free text),
    // the required flags and, with values, the project's pop-up values.
    void TakeProjectFreeForm();
    bool IsRequiredInProject(int32_t field) const;
    void AppendProjectValues(int32_t field);
    int32_t FirstSelectedValue() const;
    void SelectValue(int32_t row);

    virtual CNBString ValueDialogName() const = 0;
    virtual int32_t ValueMaxLength() const { return kFenlarkMaxValueLength; }
    virtual const char* DeleteQuestion() const = 0;

    CDBDoc* m_pDocument = nullptr;
    NBFenlarkConfig m_config;
    int32_t m_nField = 0;
    CNBString m_displayNames[kFenlarkFieldCount];
    const char* m_pHelpTopic;

    QGroupBox* m_pGeneralGroup = nullptr;
    CNBEdit* m_pTitle = nullptr;
    CNBEdit* m_pPrefix = nullptr;
    CNBSpellEdit* m_pInstructions = nullptr;
    QComboBox* m_pField = nullptr;
    CNBButton* m_pUseProject = nullptr;
    QCheckBox* m_pVisible = nullptr;
    QCheckBox* m_pRequired = nullptr;
    QCheckBox* m_pFreeForm = nullptr;
    QLabel* m_pNameLabel = nullptr;
    CNBEdit* m_pName = nullptr;
    QLabel* m_pValuesLabel = nullptr;
    CDraggableStringTable* m_pValues = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};

/*
 * Declares five page classes of one shape: public constants for caption, help topic and control
 * ids, overrides that build the page and exchange its data, and private control pointers that stay
 * null until OnInitDialog. The options, and the relational flag where a page has one, must be set
 * before the page is built. Each class numbers its ids from its own hundred, 1001 to 1401, so ids
 * do not collide between pages. Two pages also override OnKillActive, because they can hold input
 * that has to be refused.
 */
#pragma once
// The project options pages that are not about mail: project data
// ("General"), the numbering of new issues and the version fields (the tab
// with the project's plural issue label), the field relationships, the
// reports and the compliance settings (audit trail, signatures). Each shows
// the sheet's copy of the options and writes it back when left, only in edit
// mode.
//
//     CDBOptionsCompliancePage compliance;
//     compliance.SetOptions(&options, lookup, &document, kConfigModeEdit);
//     compliance.SetRelationalDatabase(relational);

#include <cstdint>

#include "client/config/options/db_options_page.h"
#include "common/nb_string.h"

// The classes below hold only pointers to these types, so declarations are enough and the widget
// headers stay in the source file.
class CNBComboBox;
class CNBEdit;
class CNBGroupBox;
class CNBMultiSelectDropdownDataMenu;
class CNBSpellEdit;
class CNBStatic;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QRadioButton;

// Checks the attachment size limit when the page is left, after storing it in the options.
class CDBOptionsProjInfoPage : public CDBOptionsPage {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "General";
    static constexpr char kHelpTopic[] = "Setting_general_options.html";
    // Limits both the project name and the description.
    static constexpr int32_t kNameLimit = 255;
    // Two digits, so at most 99 can be typed for the size in MB.
    static constexpr int32_t kSizeLimitChars = 2;
    // The values run on from the first one, so an id inserted in the middle renumbers all that
    // follow.
    enum : int32_t {
        kIdName = 1001,
        kIdDescription,
        kIdCreationDate,
        kIdHideNavButtons,
        kIdReplaceGraphics,
        kIdWebSpellCheckOff,
        kIdShowInactive,
        kIdEnabledEventsOnly,
        kIdAttachmentGroup,
        kIdStoreAsFiles,
        kIdStoreInDatabase,
        kIdSizeLimit,
        kIdSizeUnit,
        kIdConvertAttachments,
        kIdAttachmentNote,
    };

    CDBOptionsProjInfoPage();

    // Attachments in the database exist only in relational projects.
    void SetRelationalDatabase(bool relational) { m_bRelationalDatabase = relational; }

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

private:
    // Read when the page is built and again on each exchange, so it should not change in between.
    bool m_bRelationalDatabase = false;
    CNBEdit* m_pName = nullptr;
    CNBSpellEdit* m_pDescription = nullptr;
    // Shows text only and is not stored.
    QLabel* m_pCreationDate = nullptr;
    QCheckBox* m_pHideNavButtons = nullptr;
    QCheckBox* m_pReplaceGraphics = nullptr;
    QCheckBox* m_pWebSpellCheckOff = nullptr;
    QCheckBox* m_pShowInactive = nullptr;
    QCheckBox* m_pEnabledEventsOnly = nullptr;
    QRadioButton* m_pStoreAsFiles = nullptr;
    QRadioButton* m_pStoreInDatabase = nullptr;
    CNBEdit* m_pSizeLimit = nullptr;
    QCheckBox* m_pConvert = nullptr;
};

// Refuses to be left while one of the two next numbers is invalid, and stores nothing in that
// case.
class CDBOptionsDefectsPage : public CDBOptionsPage {
    Q_OBJECT

public:
    // Holds a placeholder instead of the final text.
    static constexpr char kCaption[] = "%DFUP_L%";
    static constexpr char kHelpTopic[] = "Setting_defect_options.html";
    // Shown when the text is no whole number at all; kRangeText is for a number outside the
    // limits.
    static constexpr char kIntegerText[] = "Please enter an integer.";
    static constexpr char kRangeText[] = "Please enter an integer between 1 and 2147483647.";
    // The length of 2147483647, the largest number accepted.
    static constexpr int32_t kNumberChars = 10;
    enum : int32_t {
        // The first six ids must stay consecutive and in the order of the check boxes, since
        // OnInitDialog computes them as this id plus the index.
        kIdNumberAddedByUsers = 1101,
        kIdNumberFenlark,
        kIdNumberEmail,
        kIdNumberPostrill,
        kIdNumberTextImport,
        kIdNumberSoap,
        kIdNextDefectNumber,
        kIdNextSequenceNumber,
        kIdVersionFreeForm,
        kIdVersionPopup,
        kIdVersionSortAdvanced,
    };

    CDBOptionsDefectsPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;
    bool OnKillActive() override;

private:
    // The edit's number, or false when the page said why it is refused.
    bool ReadNumber(CNBEdit* edit, int32_t& value);

    // Indexed in parallel with the label and option tables in the source file.
    QCheckBox* m_pNumbering[6] = {};
    CNBEdit* m_pNextDefect = nullptr;
    CNBEdit* m_pNextSequence = nullptr;
    QRadioButton* m_pVersionFreeForm = nullptr;
    QRadioButton* m_pVersionPopup = nullptr;
    QCheckBox* m_pVersionSort = nullptr;
};

// Two independent flags, one for adding and one for editing, without any check on leaving.
class CDBOptionsWorkflowPage : public CDBOptionsPage {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Relationships";
    static constexpr char kHelpTopic[] = "Set_field_relationship.html";
    enum : int32_t { kIdAddForceNotSet = 1201, kIdEditForceNotSet };

    CDBOptionsWorkflowPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

private:
    QCheckBox* m_pAddForce = nullptr;
    QCheckBox* m_pEditForce = nullptr;
};

// The hours menus are filled when the page is built, the other controls by the exchange.
class CDBOptionsReportsPage : public CDBOptionsPage {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Reports";
    static constexpr char kHelpTopic[] = "Setting_report_options.html";
    enum : int32_t {
        kIdStyleSheetInterval = 1301,
        kIdServerTimeZone,
        kIdGmtTimeZone,
        kIdActualHours,
        kIdEstimatedHours,
    };

    CDBOptionsReportsPage();

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

private:
    // The option holds the selected index plus 1.
    CNBComboBox* m_pInterval = nullptr;
    QRadioButton* m_pServerZone = nullptr;
    QRadioButton* m_pGmtZone = nullptr;
    CNBMultiSelectDropdownDataMenu* m_pActualHours = nullptr;
    CNBMultiSelectDropdownDataMenu* m_pEstimatedHours = nullptr;
};

// The signature settings depend on the audit trail; UpdateEnabling keeps the controls in step.
class CDBOptionsCompliancePage : public CDBOptionsPage {
    Q_OBJECT

public:
    static constexpr char kCaption[] = "Compliance";
    static constexpr char kHelpTopic[] = "Setting_report_optionsa.html#wp96751";
    enum : int32_t {
        kIdLogHistory = 1401,
        kIdAuditTrail,
        kIdArchiveLabel,
        kIdArchiveRows,
        kIdArchiveUnit,
        kIdLogChangesOnly,
        kIdLogAllData,
        kIdSignaturesRequired,
        kIdOneComponent,
        kIdTwoComponents,
        kIdMeaningRequired,
        kIdMaxAttempts,
    };

    CDBOptionsCompliancePage();

    // The archive limit exists only in native projects.
    void SetRelationalDatabase(bool relational) { m_bRelationalDatabase = relational; }

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

private:
    // Follows the audit trail and the signature check box (edit mode).
    void UpdateEnabling();

    // Decides only whether the archive line is visible.
    bool m_bRelationalDatabase = false;
    QCheckBox* m_pLogHistory = nullptr;
    QCheckBox* m_pAuditTrail = nullptr;
    // Kept, like m_pArchiveUnit, so that the text can be hidden together with its combo.
    QLabel* m_pArchiveLabel = nullptr;
    CNBComboBox* m_pArchiveRows = nullptr;
    QLabel* m_pArchiveUnit = nullptr;
    QRadioButton* m_pLogChangesOnly = nullptr;
    QRadioButton* m_pLogAllData = nullptr;
    QCheckBox* m_pSignatures = nullptr;
    QRadioButton* m_pOneComponent = nullptr;
    QRadioButton* m_pTwoComponents = nullptr;
    QCheckBox* m_pMeaning = nullptr;
    // The option holds the selected index unchanged, with 0 for no limit.
    CNBComboBox* m_pMaxAttempts = nullptr;
};

#pragma once
// The bulk change of the issue list's selection: the sheet "Bulk Field
// Changes" fills a CBulkFieldChange page by page; on OK the document sends
// it for the selected issues and shows what did not go through. A page is
// built when its tab is first shown, and only pages that were built write
// into the change: every field starts unchanged.
//
//     if (NBRunBulkChange(document, selectedIds, this)) { ... refresh the list ... }

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <QDialog>
#include <QTabWidget>
#include <QWidget>

#include "common/nb_string.h"

class CAdvDynamicArray;
class CBulkFieldChange;
class CCustomFieldBulkChange;
class CCustomFieldEditViewTab;
class CDBDoc;
class CDefectEventBulkChange;
class CElectronicSignature;
class CEventDefinition;
class CHVDateTimeCtrl;
class CHVCustDateTimeCtrl;
class CMultiUserComboBox;
class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBFieldDefinitionList;
class CNBLookup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class BulkChangeSheet;

// What every page shares: the labels whose macros it expands, the
// apply-to-all box and the one text field (add, Prepend/Append, Replace,
// With).
class BulkChangePageBase : public QWidget {
    Q_OBJECT

public:
    BulkChangePageBase(BulkChangeSheet* sheet, int32_t templateId, const char* helpTopic);
    ~BulkChangePageBase() override;

    int32_t GetTemplateId() const { return m_nTemplateId; }
    const char* GetHelpTopic() const { return m_pszHelpTopic; }
    // Whether the page was shown, so its window exists.
    bool IsCreated() const { return m_bCreated; }
    // Builds the page the first time (under a busy cursor).
    void OnInitDialog();
    // The page's values into its part of the change.
    virtual void Collect(CBulkFieldChange& change) = 0;

    virtual void ExpandLabels();
    // The base checks "Prepend" and clears "Append".
    virtual void InitControls();

    // A ticked picker shows its date, a cleared one "<not set>".
    static void ShowDateOrNotSet(CHVDateTimeCtrl& picker);

protected:
    // The page's controls; called once.
    virtual void BuildControls() = 0;
    void showEvent(QShowEvent* event) override;

    CNBLookup* Lookup() const;
    CDBDoc* Document() const;
    // Geometry in dialog units.
    QLabel* AddLabel(const char* text, int32_t id, int x, int y, int w, int h = 8);
    CNBDropdownDataMenu* AddList(int32_t id, int x, int y, int w);
    CHVDateTimeCtrl* AddDate(int32_t id, int x, int y, int w);
    CNBButton* AddApplyAll(int32_t id, const char* text, int x, int y, int w);
    // The text field's label, edit, the two radios, the second label and
    // "Replace:"/"With:" edits; ids in that order (the second label's 0
    // when it has none).
    void AddTextField(const char* fieldLabel, int32_t editId, int32_t prependId, int32_t appendId,
                      int32_t textLabelId, int32_t replaceId, int32_t withId, int y);
    void Place(QWidget* control, int32_t id, int x, int y, int w, int h) const;
    // A label's text is kept with its macros; ExpandLabels shows it expanded.
    void SetLabelSource(QWidget* label, const char* text);
    void ExpandLabelsWith(const std::vector<std::pair<const char*, CNBString>>& macros);
    void FillValueList(CNBDropdownDataMenu& list, int32_t code) const;
    void FillUserList(CNBDropdownDataMenu& list) const;
    // Not set: the date left alone.
    static void ReadDate(const CHVDateTimeCtrl& picker, class CHVDate& date);
    // The three texts and the append flag.
    void ReadTextField(CNBString& add, bool& append, CNBString& find, CNBString& with) const;

    BulkChangeSheet* m_pSheet;
    CNBButton* m_pApplyAll = nullptr;
    CNBEdit* m_pText = nullptr;
    QRadioButton* m_pPrepend = nullptr;
    QRadioButton* m_pAppend = nullptr;
    CNBEdit* m_pReplace = nullptr;
    CNBEdit* m_pWith = nullptr;

private:
    int32_t m_nTemplateId;
    const char* m_pszHelpTopic;
    bool m_bCreated = false;
    std::vector<std::pair<QWidget*, CNBString>> m_labels;
};

class BulkChangeGeneralPage : public BulkChangePageBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdSummary = 2422;
    static constexpr int32_t kIdPrepend = 2424;
    static constexpr int32_t kIdAppend = 2425;
    static constexpr int32_t kIdReplace = 2427;
    static constexpr int32_t kIdWith = 2428;
    static constexpr int32_t kIdType = 2429;
    static constexpr int32_t kIdProduct = 2437;
    static constexpr int32_t kIdEnteredBy = 2350;
    static constexpr int32_t kIdDisposition = 2351;
    static constexpr int32_t kIdPriority = 2352;
    static constexpr int32_t kIdComponent = 2353;
    static constexpr int32_t kIdSeverity = 2354;
    static constexpr int32_t kIdDateEntered = 2438;

    explicit BulkChangeGeneralPage(BulkChangeSheet* sheet);
    void Collect(CBulkFieldChange& change) override;
    void InitControls() override;

protected:
    void BuildControls() override;

private:
    struct SList {
        int32_t id;
        int32_t code;
        CNBDropdownDataMenu* list;
    };
    std::vector<SList> m_lists;
    CHVDateTimeCtrl* m_pDateEntered = nullptr;
};

class BulkChangeReportedByPage : public BulkChangePageBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdApplyAll = 2440;
    static constexpr int32_t kIdFoundBy = 2442;
    static constexpr int32_t kIdVersion = 2349;
    static constexpr int32_t kIdDateFound = 2451;
    static constexpr int32_t kIdDescription = 2447;
    static constexpr int32_t kIdPrepend = 2445;
    static constexpr int32_t kIdAppend = 2446;
    static constexpr int32_t kIdReplace = 2449;
    static constexpr int32_t kIdWith = 2450;

    explicit BulkChangeReportedByPage(BulkChangeSheet* sheet);
    void Collect(CBulkFieldChange& change) override;
    void InitControls() override;

protected:
    void BuildControls() override;

private:
    CNBDropdownDataMenu* m_pFoundBy = nullptr;
    CNBDropdownDataMenu* m_pVersion = nullptr;
    CHVDateTimeCtrl* m_pDateFound = nullptr;
};

// The steps to reproduce and the test configuration: an apply-to-all box,
// one list and the text field.
class BulkChangeItemPage : public BulkChangePageBase {
    Q_OBJECT

public:
    struct SLayout {
        int32_t templateId;
        const char* helpTopic;
        int32_t applyAllId;
        const char* listLabel;
        int32_t listId;
        int32_t listCode;
        const char* textLabel;
        int32_t editId, prependId, appendId, textLabelId, replaceId, withId;
    };
    BulkChangeItemPage(BulkChangeSheet* sheet, const SLayout& layout);
    void InitControls() override;

protected:
    void BuildControls() override;
    // The page's values into the record change.
    void CollectInto(class CItemMultiBulkChange& change, bool steps) const;

    SLayout m_layout;
    CNBDropdownDataMenu* m_pList = nullptr;
};

class BulkChangeStepsToReproducePage : public BulkChangeItemPage {
    Q_OBJECT

public:
    static constexpr int32_t kIdApplyAll = 2452;
    static constexpr int32_t kIdReproduced = 2455;
    static constexpr int32_t kIdSteps = 2459;
    explicit BulkChangeStepsToReproducePage(BulkChangeSheet* sheet);
    void Collect(CBulkFieldChange& change) override;
};

class BulkChangeComputerConfigPage : public BulkChangeItemPage {
    Q_OBJECT

public:
    static constexpr int32_t kIdApplyAll = 2463;
    static constexpr int32_t kIdTestConfig = 2466;
    static constexpr int32_t kIdHwSw = 2470;
    explicit BulkChangeComputerConfigPage(BulkChangeSheet* sheet);
    void Collect(CBulkFieldChange& change) override;
};

// The events page's child sheet: one custom-fields page in bulk mode.
class CBulkCustomFieldsPropSheet : public QTabWidget {
    Q_OBJECT

public:
    CBulkCustomFieldsPropSheet(const CDBDoc* document, QWidget* parent);
    CCustomFieldEditViewTab* GetPage() const { return m_pPage; }

private:
    CCustomFieldEditViewTab* m_pPage;
};

class BulkChangeDefectActionsPage : public BulkChangePageBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdEvent = 2472;
    static constexpr int32_t kIdApplyAll = 2643;
    static constexpr int32_t kIdFieldsGroup = 2644;
    static constexpr int32_t kIdEventBy = 2495;
    static constexpr int32_t kIdDate = 2415;
    static constexpr int32_t kIdHours = 2676;
    static constexpr int32_t kIdResultingState = 2496;
    static constexpr int32_t kIdReleaseVersion = 2497;
    static constexpr int32_t kIdAssignedGroup = 2790;
    static constexpr int32_t kIdDoNotChange = 1018;
    static constexpr int32_t kIdFollowingUsers = 1019;
    static constexpr int32_t kIdAssignedUsers = 2784;
    static constexpr int32_t kIdNotes = 2652;
    static constexpr int32_t kIdPrepend = 2672;
    static constexpr int32_t kIdAppend = 2673;
    static constexpr int32_t kIdReplace = 2674;
    static constexpr int32_t kIdWith = 2675;
    static constexpr int32_t kIdCustomFrame = 2786;

    explicit BulkChangeDefectActionsPage(BulkChangeSheet* sheet);
    ~BulkChangeDefectActionsPage() override;
    void Collect(CBulkFieldChange& change) override;
    void ExpandLabels() override;
    void InitControls() override;

    // The kind's values come from its change (made on first use); the
    // page's values go into the previous kind's change first.
    void SelectEvent(int32_t eventId);
    int32_t GetCurrentEvent() const { return m_nCurrentEvent; }
    void StoreEventChange(CDefectEventBulkChange& change);
    void LoadEventChange(const CDefectEventBulkChange& change);
    CBulkCustomFieldsPropSheet* GetCustomSheet() const { return m_pCustomSheet; }

protected:
    void BuildControls() override;

private:
    const CEventDefinition* CurrentDefinition() const;
    void ShowControlsFor(const CEventDefinition* definition);
    void LoadResultingStates(const CEventDefinition* definition, int32_t selected);
    void LoadReleaseVersion(const CNBString& text);
    void ShowCustomFields(CDefectEventBulkChange& change);
    void UpdateAssignedEnabling();

    int32_t m_nCurrentEvent = -1;
    CNBDropdownDataMenu* m_pEvent = nullptr;
    QGroupBox* m_pFieldsGroup = nullptr;
    QLabel* m_pEventByLabel = nullptr;
    CNBDropdownDataMenu* m_pEventBy = nullptr;
    CHVDateTimeCtrl* m_pDate = nullptr;
    QLabel* m_pHoursLabel = nullptr;
    CNBEdit* m_pHours = nullptr;
    QLabel* m_pStateLabel = nullptr;
    CNBDropdownDataMenu* m_pResultingState = nullptr;
    QLabel* m_pVersionLabel = nullptr;
    QComboBox* m_pReleaseVersion = nullptr;
    QGroupBox* m_pAssignedGroup = nullptr;
    QRadioButton* m_pDoNotChange = nullptr;
    QRadioButton* m_pFollowingUsers = nullptr;
    CMultiUserComboBox* m_pAssignedUsers = nullptr;
    QLabel* m_pCustomLabel = nullptr;
    QWidget* m_pCustomFrame = nullptr;
    CBulkCustomFieldsPropSheet* m_pCustomSheet = nullptr;
    // Per event kind, its custom fields, built once.
    std::vector<std::pair<int32_t, std::unique_ptr<CNBFieldDefinitionList>>> m_customFields;
};

class BulkChangeCustomFieldPage : public BulkChangePageBase {
    Q_OBJECT

public:
    static constexpr int32_t kIdField = 1022;
    static constexpr int32_t kIdValueGroup = 2678;
    static constexpr int32_t kIdValueLabel = 2676;
    static constexpr int32_t kIdEdit = 1629;
    static constexpr int32_t kIdList = 1023;
    static constexpr int32_t kIdDate = 2416;
    static constexpr int32_t kIdDateTime = 2417;
    static constexpr char kNoFieldsText[] = "No %CFTB_L% defined.";

    explicit BulkChangeCustomFieldPage(BulkChangeSheet* sheet);
    void Collect(CBulkFieldChange& change) override;
    void InitControls() override;

    // The field's value shown by its kind; the shown value stored first.
    void ShowField(int32_t index);
    void StoreFieldValue();
    int32_t GetCurrentField() const { return m_nCurrent; }

protected:
    void BuildControls() override;

private:
    CCustomFieldBulkChange* ChangeAt(int32_t index) const;

    int32_t m_nCurrent = -1;
    std::vector<CCustomFieldBulkChange*> m_changes;
    CNBDropdownDataMenu* m_pField = nullptr;
    QLabel* m_pValueLabel = nullptr;
    CNBEdit* m_pEdit = nullptr;
    CNBDropdownDataMenu* m_pList = nullptr;
    CHVCustDateTimeCtrl* m_pDatePicker = nullptr;
    CHVCustDateTimeCtrl* m_pDateTimePicker = nullptr;
};

class BulkChangeSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "Bulk Field Changes";
    static constexpr char kConfirmText[] =
        "Are you sure you want to change the selected items? There is no undo available.";
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;

    explicit BulkChangeSheet(QWidget* parent);
    ~BulkChangeSheet() override;

    void SetDocument(CDBDoc* document) { m_pDocument = document; }
    CDBDoc* GetDocument() const { return m_pDocument; }
    // Builds the pages, then runs the sheet: 1 when confirmed.
    int32_t DoModal();
    // Any earlier pages go first.
    void CreatePages();

    CBulkFieldChange& GetBulkFieldChange() { return *m_pChange; }
    std::unique_ptr<CBulkFieldChange> TakeBulkFieldChange();
    const CElectronicSignature& GetSignature() const { return *m_pSignature; }

    int32_t GetPageCount() const { return static_cast<int32_t>(m_pages.size()); }
    BulkChangePageBase* GetPage(int32_t index) const { return m_pages[index]; }
    QTabWidget* GetTabs() const { return m_pTabs; }

    void OnOK();
    void OnCancel();

private:
    CDBDoc* m_pDocument = nullptr;
    std::unique_ptr<CBulkFieldChange> m_pChange;
    std::unique_ptr<CElectronicSignature> m_pSignature;
    std::vector<BulkChangePageBase*> m_pages;
    QTabWidget* m_pTabs;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
};

// Runs the sheet; true when the person confirmed and the change was sent
// (the caller refreshes). Nothing is sent without an id.
bool NBRunBulkChange(CDBDoc& document, const CAdvDynamicArray& ids, QWidget* parent);

// Fills the document's dialog entries of these dialogs (find, go to, the
// bulk change messages); once, at program start.
void NBRegisterBulkDialogEntries();

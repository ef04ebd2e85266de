#pragma once
// The "Setup" template both value editors share (the standard lists and a
// custom pop-up field's items): the list box of values, the buttons, the
// introduction, the relationship group and OK/Cancel, built in one place so
// the two dialogs look and number their controls alike.
//
//     CSetupValuesTemplate setup(*this);
//     setup.m_group.Arrange(CValueRelationshipGroup::FormFor(roles, mayConfigure),
//                           CValueRelationshipGroup::kBothNote, false);
//     setup.m_pList->Fill(values, 0);

#include <cstdint>
#include <functional>
#include <vector>

#include "client/widgets/lists/custom_list_ctrl.h"

class CFieldItemNameEditObj;
class CFieldItemNameEditObjList;
class CHVLookup;
class CNBButton;
class CNBGroupBox;
class CNBStatic;
class QDialog;
class QRadioButton;

// What both editors tell when memory runs out adding a value or sorting.
inline constexpr char kValuesNoMemoryText[] =
    "Out of memory. Please free up memory by shutting down other applications or try again.";
inline constexpr char kValuesSortMemoryText[] =
    "Insufficient memory to sort. Increase Nimbra Pro's memory.";

// Runs work; false, after showing text, when it ran out of memory.
bool NBRunValuesWork(const char* text, const std::function<void()>& work);

// One column without a header: every live value of the list in order, each
// row holding its value. Filled in one model reset, so a long list opens
// without a pause.
class CFieldValueListBox : public CCustomListCtrl {
    Q_OBJECT

public:
    explicit CFieldValueListBox(QWidget* parent = nullptr);

    // Sorts the list by order, shows its live values and selects the row
    // (none for -1; an index past the end selects the last row).
    void Fill(CFieldItemNameEditObjList& list, int32_t select);
    // Selects the row alone and makes it current; nothing for -1.
    void SelectRow(int32_t row);
    CFieldItemNameEditObj* GetValueAt(int32_t row) const;
    CFieldItemNameEditObj* GetSelectedValue() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The relationship note group: which note shows and whether the two radio
// buttons ("All of the parent menu items" 0, "None of the parent menu
// items" 1) ask how new child values are associated. Its form moves the
// controls below it and changes the dialog's height.
class CValueRelationshipGroup {
public:
    enum class EForm { kHidden, kParentOnly, kChildOnly, kParentAndChild };
    enum : int32_t { kChoiceAllParents = 0, kChoiceNoParents = 1 };

    static constexpr char kChildNote[] =
        "This is a child field in a field relationship.\r\nAssociate new child items being "
        "added with...";
    static constexpr char kParentNote[] =
        "This is a parent field in a field relationship.\r\nConfigure field relationships for "
        "any new items being added from the Setup Field Relationships window.";
    // The template's "&&" is one ampersand on the screen.
    static constexpr char kBothNote[] =
        "This is both a parent & child field in a field relationship.\r\nAssociate new child "
        "items being added with...";
    static constexpr char kAllParents[] = "All of the parent menu items";
    static constexpr char kNoParents[] = "None of the parent menu items";

    // A parent shows its note only to a person who may configure the
    // relationships.
    static EForm FormFor(int32_t roles, bool mayConfigureRelationships);
    // The field's roles in the lookup's relationships; 0 without any or
    // without a field.
    static int32_t RolesOf(const CHVLookup* lookup, int32_t fieldKey);

    // Built by CSetupValuesTemplate.
    CValueRelationshipGroup() = default;

    // Shows the form. bothNote is the note of a parent and child field;
    // bothKeepsSize leaves the geometry as the child form has it, else the
    // longer note pushes the radio buttons and what is below down. The
    // dialog's height and the controls below follow.
    void Arrange(EForm form, const char* bothNote, bool bothKeepsSize);
    EForm GetForm() const { return m_form; }
    int32_t GetChoice() const;
    void SetChoice(int32_t choice);
    void SetEnabled(bool enabled);

private:
    friend class CSetupValuesTemplate;

    QDialog* m_pDialog = nullptr;
    CNBGroupBox* m_pBox = nullptr;
    CNBStatic* m_pChildNote = nullptr;
    CNBStatic* m_pParentNote = nullptr;
    QRadioButton* m_pAllParents = nullptr;
    QRadioButton* m_pNoParents = nullptr;
    // What moves with the group's bottom edge.
    std::vector<QWidget*> m_below;
    EForm m_form = EForm::kChildOnly;
};

class CSetupValuesTemplate {
public:
    enum : int32_t {
        kIdList = 1001,
        kIdAdd = 1002,
        kIdEdit = 1003,
        kIdDelete = 1004,
        kIdUp = 1005,
        kIdDown = 1006,
        kIdSort = 1007,
        kIdIntro = 1008,
        kIdGroup = 1009,
        kIdChildNote = 1010,
        kIdParentNote = 1011,
        kIdAllParents = 1012,
        kIdNoParents = 1013,
    };

    // Builds the controls into the dialog at the child form's size.
    explicit CSetupValuesTemplate(QDialog& dialog);

    CFieldValueListBox* m_pList = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
    CNBButton* m_pUp = nullptr;
    CNBButton* m_pDown = nullptr;
    CNBButton* m_pSort = nullptr;
    CNBStatic* m_pIntro = nullptr;
    CValueRelationshipGroup m_group;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};

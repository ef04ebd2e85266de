#pragma once
// CAddEditNameDialog: "Add/Edit List Item", one unique, non-blank name for a
// value of a list. The name is trimmed; a blank one, or one another live
// value of the list has byte for byte, is refused and the dialog opens again
// with the text kept. Case counts: "High" and "high" may stand side by side.
//
//     CAddEditNameDialog dialog(this);
//     dialog.m_strCaption = "Add Priority";
//     dialog.m_pList = &values;
//     if (dialog.DoModal() == kIdOk) { value->SetName(dialog.m_strName.GetText()); }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CFieldItemNameEditObj;
class CFieldItemNameEditObjList;
class CNBEdit;
class CNBStatic;

class CAddEditNameDialog : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdPrompt = 1001, kIdName = 1002 };

    static constexpr char kDefaultPrompt[] = "Enter a unique name for this list item.";
    static constexpr char kBlankText[] =
        "Blank items and items that are all spaces are not permitted.";
    static constexpr char kNotUniqueText[] =
        "An item with that name already exists, please enter a unique name.";

    explicit CAddEditNameDialog(QWidget* parent = nullptr);

    // Runs the dialog again while it ends with OK and the name is refused;
    // the last result. After OK the trimmed name is in m_strName.
    int32_t DoModal();

    // The value being edited, whose own name is no clash; null when adding.
    CFieldItemNameEditObj* m_pItem = nullptr;
    // The list the name must be unique in; null for no test.
    const CFieldItemNameEditObjList* m_pList = nullptr;
    CNBString m_strCaption;
    // Windows-1252 bytes.
    int32_t m_nMaxLength = 255;
    CNBString m_strHelpTopic;
    CNBString m_strName;
    CNBString m_strPrompt{kDefaultPrompt};

private:
    // The text shown when the name is refused; null when it is taken.
    const char* Refusal() const;

    CNBStatic* m_pPrompt = nullptr;
    CNBEdit* m_pName = nullptr;
};

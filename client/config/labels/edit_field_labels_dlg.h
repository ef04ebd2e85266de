#pragma once
// CEditFieldLabelsDlg: "Rename Field Labels", the project's labels for the
// issue and its main fields, each under its built-in text. DoModal is the
// whole edit session: it fetches the labels with their lock, runs the
// dialog, and ends in one save (OK with a change) or one unlock.
//
//     CEditFieldLabelsDlg dialog(parent);
//     dialog.SetDocument(&document);
//     dialog.DoModal();

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/req_buffer.h"

class CCustomListCtrl;
class CDBDoc;
class CFieldDisplayName;
class CFieldDisplayNameList;
class CNBButton;
class CNBStatic;

class CEditFieldLabelsDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdList = 1001, kIdEdit = 1002, kIdRestore = 1003 };

    static constexpr char kCaption[] = "Rename Field Labels";
    static constexpr char kHelpTopic[] = "Rename_labels.html";
    static constexpr char kInstructions[] =
        "Please specify the field name for each term listed below. Be careful to use the proper "
        "capitalization.";
    static constexpr char kAsteriskNote[] =
        "* See the documentation for an explanation of fields marked with an asterisk.";
    static constexpr char kRestoreQuestion[] =
        "This action will overwrite any customized field labels by restoring the field labels "
        "to the original values.  Are you sure you want to continue?";
    static constexpr char kNoListText[] = "Server failed to return list of items to edit.";

    explicit CEditFieldLabelsDlg(QWidget* parent = nullptr);
    ~CEditFieldLabelsDlg() override;

    void SetDocument(CDBDoc* document) { m_pDocument = document; }
    // The session: kConfigNotShown without a document or its lookup, when
    // another user holds the labels, or when none came; else the dialog's
    // result.
    int32_t DoModal();
    // The labels the dialog shows and changes in place; what they are now
    // is what Cancel goes back to.
    void SetLabels(CFieldDisplayNameList& labels);
    // The dialog over the labels given, without a session: kIdOk or
    // kIdCancel; after Cancel the labels are as they were given.
    int32_t EditLabels(CFieldDisplayNameList& labels);

    // Labels whose description carries "*".
    static bool IsAsteriskField(int32_t labelId);

    void OnEditLabel();
    void OnRestoreOriginalValues();
    void UpdateEditButton();
    // Cancel, Esc and the close box: asks when anything changed.
    void reject() override;

    bool IsChanged() const;
    CCustomListCtrl* GetListCtrl() const { return m_pList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    CFieldDisplayName* LabelOfRow(int32_t row) const;
    void ShowLabelTexts();

    CDBDoc* m_pDocument = nullptr;
    CFieldDisplayNameList* m_pLabels = nullptr;
    CNBReqBuffer m_snapshot;
    bool m_bInitialised = false;

    CNBStatic* m_pInstructions = nullptr;
    CCustomListCtrl* m_pList = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pRestore = nullptr;
    CNBStatic* m_pNote = nullptr;
    CNBButton* m_pOk = nullptr;
    CNBButton* m_pCancel = nullptr;
};

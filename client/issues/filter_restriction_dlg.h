#pragma once
// The "Restriction" dialog: the issue field one filter row restricts and the
// condition on it, entered in the editor of the field's restriction kind.
// The dialog never changes the filter; on OK it holds the built restriction.
//
//     CDefectFilterRestrictionDlg dialog(document, row->GetRestriction(), false, parent, &filter);
//     if (dialog.DoModal() == CDefectFilterRestrictionDlg::kIdOk) {
//         std::unique_ptr<CRestriction> built = dialog.TakeRestriction();
//     }

#include <cstdint>
#include <memory>

#include <QDialog>

#include "common/dropdown_data.h"

class CDBDoc;
class CFieldRestriction;
class CFilter;
class CFilterSubView;
class CNBDropdownDataMenu;
class CRestriction;
class QGroupBox;

class CFilterRestrictionDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdField = 1129;
    static constexpr int32_t kIdFrame = 1130;
    // Dialog modes; kModeFromArguments takes view, edit or add from the
    // read-only flag and the initial restriction.
    static constexpr int16_t kModeInsert = 0;
    static constexpr int16_t kModeEdit = 1;
    static constexpr int16_t kModeView = 2;
    static constexpr int16_t kModeAdd = 3;
    static constexpr int16_t kModeFromArguments = -1;

    ~CFilterRestrictionDlg() override;

    // kIdOk or kIdCancel.
    int32_t DoModal();
    // The held restriction (after OK the built one); the caller owns it.
    std::unique_ptr<CRestriction> TakeRestriction();
    const CFieldRestriction* GetRestriction() const { return m_pRestriction.get(); }
    CFilterSubView* GetEditor() const { return m_pEditor.get(); }
    int16_t GetDialogMode() const { return m_nMode; }
    // F1's page for the mode.
    const char* GetHelpTopic() const;

    // View mode closes; otherwise the editor builds the restriction, and a
    // bad entry (or no editor) keeps the dialog open.
    void OnOK();

protected:
    CFilterRestrictionDlg(CDBDoc& document, const CRestriction* initial, bool readOnly,
                          QWidget* parent, const CFilter* filter, int16_t mode);

    // Fills the field pop-up and shows the first editor; the derived
    // constructor calls it once its own members exist.
    void OnInitDialog();
    virtual void ShowEditorForField(int32_t fieldKey, bool inactive) = 0;
    virtual std::unique_ptr<CFilterSubView> CreateEditor(int32_t kind) = 0;
    // The new editor inside the frame, under the field pop-up.
    void PlaceEditor(std::unique_ptr<CFilterSubView> editor, int32_t fieldKey, int32_t kind);
    void DestroyEditor();

    CDBDoc& m_document;
    const CFilter* m_pFilter;
    std::unique_ptr<CFieldRestriction> m_pRestriction;
    int16_t m_nMode;
    bool m_bInactive = false;
    CNBDropdownDataMenu* m_pField = nullptr;
    QGroupBox* m_pFrame = nullptr;
    std::unique_ptr<CFilterSubView> m_pEditor;
    int32_t m_nEditorField = -1;
    int32_t m_nEditorKind = 0;

private:
    void OnFieldChanged();
};

class CDefectFilterRestrictionDlg : public CFilterRestrictionDlg {
    Q_OBJECT

public:
    // filter: the filter the row belongs to (its used fields are offered
    // even when inactive); mode: the filter window's insert/edit/view/add.
    CDefectFilterRestrictionDlg(CDBDoc& document, const CRestriction* initial, bool readOnly,
                                QWidget* parent, const CFilter* filter = nullptr,
                                int16_t mode = kModeFromArguments);
    ~CDefectFilterRestrictionDlg() override;

    // The include and exclude captions of a yes/no field, labels expanded;
    // both empty for a field without them.
    static void GetChoiceTexts(CDBDoc& document, int32_t fieldKey, CNBString& include,
                               CNBString& exclude);

protected:
    void ShowEditorForField(int32_t fieldKey, bool inactive) override;
    std::unique_ptr<CFilterSubView> CreateEditor(int32_t kind) override;

private:
    // The kind-9 entries, kept while the editor shows them.
    CNBListboxData m_listData;
};

#pragma once
// CEditFieldLabelValueDlg: "Edit Field Label Value", one label of the
// project under its built-in description. OK refuses a blank label and the
// characters that would break the texts the label is put into.
//
//     CEditFieldLabelValueDlg dialog(this);
//     dialog.SetDescription("Version Found");
//     dialog.SetLabel(label.GetText().GetText());
//     if (dialog.DoModal() == kIdOk) { label.SetText(dialog.GetLabel().GetText()); }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CNBEdit;
class CNBStatic;

class CEditFieldLabelValueDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdDescription = 1001, kIdLabel = 1002 };
    // Bytes the label box takes.
    static constexpr int32_t kLabelLimit = 32;

    static constexpr char kCaption[] = "Edit Field Label Value";
    static constexpr char kHelpTopic[] = "Rename_labels.html";
    static constexpr char kBlankLabelText[] = "Please enter a field label value for \"%s\".";
    static constexpr char kBadCharactersText[] =
        "Field labels may not contain the '<', '>', '%', or '&' characters.";

    explicit CEditFieldLabelValueDlg(QWidget* parent = nullptr);
    ~CEditFieldLabelValueDlg() override;

    void SetDescription(const char* description) { m_strDescription = description; }
    void SetLabel(const char* label) { m_strLabel = label; }
    // After OK: the label as typed, without its outer blanks.
    const CNBString& GetLabel() const { return m_strLabel; }

    // kConfigNotShown without showing anything when the description or the
    // label is empty.
    int32_t DoModal();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The label without outer blanks; false, the reason shown, when it is
    // blank or holds a refused character.
    bool ValidateLabel(CNBString& label) const;

    CNBString m_strDescription;
    CNBString m_strLabel;
    bool m_bInitialised = false;
    CNBStatic* m_pDescription = nullptr;
    CNBEdit* m_pLabel = nullptr;
};

#pragma once
// The bases of the source-control operation dialogs. CSCCIDialogBase keeps
// the dialog's help topic, the controller it works with (not owned, may be
// null) and opens or closes the provider project through it.
// CSCCIDialogWithShiftKeySupport adds a per-dialog option in the user hive:
// whether the dialog shows for every operation (1, the default) or only
// while Shift is held as the operation starts.
//
//     CSCCIGetDialog dialog(nullptr, controller, 0, parent);
//     if (dialog.ShouldShow()) {                  // Shift held, or option 1
//         if (NBRunModal(dialog) != kIdOk) return;
//     }
//     ... work with the dialog's settings, as if OK was pressed ...

#include <cstdint>
#include <memory>

#include <QDialog>

#include "client/scc/scc_configuration.h"
#include "common/nb_string.h"

class CSCCIControllerBase;
class CSCCIResult;
class QKeyEvent;

// One dialog's Shift-key value; exists only with a key path and a value name.
class CSCCIShiftKeyOption {
public:
    // Reads the value at once.
    CSCCIShiftKeyOption(const CNBString& keyPath, const CNBString& valueName);

    // True when read: the flag is then whether the value is exactly 1. A
    // missing value, one of another type or a failed read keeps the flag.
    bool Read();
    // Sets the flag and writes 1 or 0; store failures are ignored.
    void Write(bool displayOnShiftKeyUp);
    bool GetFlag() const { return m_bDisplayOnShiftKeyUp; }

private:
    CNBString m_keyPath;
    CNBString m_valueName;
    bool m_bDisplayOnShiftKeyUp = true;
};

class CSCCIDialogBase : public QDialog {
    Q_OBJECT

public:
    CSCCIDialogBase(int32_t templateId, const char* helpTopic, void* context,
                    CSCCIControllerBase* controller, uint8_t flag, QWidget* parent);
    ~CSCCIDialogBase() override;

    // Through the controller with this dialog as parent; false without one.
    virtual bool OpenProject(CSCCIResult* result);
    virtual bool CloseProject();
    // Empty when the person cancels the folder browser.
    virtual void BrowseForFolder(CNBString* path);

    int32_t GetTemplateId() const { return m_nTemplateId; }
    const char* GetHelpTopic() const { return m_pHelpTopic; }
    void* GetContext() const { return m_pContext; }
    CSCCIControllerBase* GetController() const { return m_pController; }
    uint8_t GetFlag() const { return m_nFlag; }

protected:
    // F1 opens the help topic.
    void keyPressEvent(QKeyEvent* event) override;
    void ShowHelp();

private:
    int32_t m_nTemplateId;
    const char* m_pHelpTopic;
    void* m_pContext;
    CSCCIControllerBase* m_pController;
    uint8_t m_nFlag;
};

class CSCCIDialogWithShiftKeySupport : public CSCCIDialogBase {
    Q_OBJECT

public:
    // The option exists only when both texts are not empty.
    CSCCIDialogWithShiftKeySupport(const CNBString& keyPath, const CNBString& valueName,
                                   int32_t templateId, const char* helpTopic, void* context,
                                   CSCCIControllerBase* controller, uint8_t flag, QWidget* parent);
    ~CSCCIDialogWithShiftKeySupport() override;

    // True without an option.
    virtual bool GetDisplayOnShiftKeyUp() const;
    // Writes the option when there is one.
    virtual void SetDisplayOnShiftKeyUp(bool displayOnShiftKeyUp);

    // Whether the operation shows the dialog: Shift held now, or the option
    // says every time.
    bool ShouldShow() const;
    const CSCCIShiftKeyOption* GetShiftKeyOption() const { return m_pOption.get(); }

private:
    std::unique_ptr<CSCCIShiftKeyOption> m_pOption;
};

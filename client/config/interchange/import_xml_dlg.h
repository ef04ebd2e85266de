#pragma once
// CImportXMLDlg: "XML Import", an XML file of records sent whole to the
// server, which validates it and, unless only validating, imports it. The
// person chooses whether issue numbers come from the file (only when the
// project lets imports assign them) and what becomes of pop-up values the
// project lacks. An import is signed for; a validation never is.
// CImportXMLMessages: the server's warnings and errors of either.
//
//     CImportXMLDlg dialog(parent);
//     dialog.SetDocument(&document);
//     NBRunModal(dialog);

#include <cstdint>

#include <QDialog>
#include <QString>

#include "client/widgets/dialogs/saved_messages_dlg.h"

class CDBDoc;
class CNBButton;
class CNBStatic;
class QGroupBox;
class QPlainTextEdit;
class QRadioButton;

class CImportXMLDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdFileName = 1001,
        kIdBrowse = 1002,
        kIdAssignNumbers = 1003,
        kIdNumbersFromFile = 1004,
        kIdNumbersNote = 1005,
        kIdNumbersWarning = 1006,
        kIdAddPopupItem = 1007,
        kIdUseDefaultValue = 1008,
        kIdPopupNote = 1009,
        kIdValidate = 1010,
        kIdHelp = 9,
    };

    static constexpr char kCaption[] = "XML Import";
    static constexpr char kHelpTopic[] = "Import_XML.html";
    static constexpr char kNoFileText[] = "Click Browse to select a file to import...";
    static constexpr char kOpenTitle[] = "Open XML file";
    static constexpr char kOpenFilters[] = "XML Files (*.xml);;Text Files (*.txt);;All Files (*.*)";
    static constexpr char kNumbersGroup[] = "%DFUS_L% Number Import Options:";
    static constexpr char kAssignNumbers[] =
        "Assign the next available %DFLS_L% number to any imported %DFLP_L%";
    static constexpr char kNumbersFromFile[] =
        "Import %DFLS_L% number field information from the XML file *";
    static constexpr char kNumbersNote[] =
        "* If you import the %DFLS_L% number field information, and that %DFLS_L% number is "
        "already in use, an error is generated and the %DFLS_L% record is not imported.";
    static constexpr char kNumbersWarning[] =
        "The project option to assign %DFLS_L% numbers for text and XML import is not selected. "
        "You will not be able to import %DFLS_L% numbers or have %DFLS_L% numbers assigned for "
        "any %DFLP_L% imported.";
    static constexpr char kPopupGroup[] = "If Pop-up Menu Item Does Not Exist...";
    static constexpr char kAddPopupItem[] = "Add the pop-up menu item to the project";
    static constexpr char kUseDefaultValue[] =
        "Use the default value (ignoring the value in the XML file)";
    static constexpr char kPopupNote[] =
        "This applies to pop-up menu fields such as %DISP_L% and %PRIO_L%. This does not apply "
        "to user name fields such as Entered By.";
    // The path goes in place of "%s".
    static constexpr char kCannotOpen[] = "The file %s could not be opened for reading.";
    static constexpr char kEmptyFile[] = "The file %s is empty.";

    explicit CImportXMLDlg(QWidget* parent = nullptr);
    ~CImportXMLDlg() override;

    void SetDocument(CDBDoc* document) { m_pDocument = document; }

    void OnBrowse();
    // True when the dialog may close: no file chosen, or the file went to
    // the server (whatever it answered). False when the signature was
    // refused, or the attempts ran out (the dialog is then rejected).
    bool Run(bool validateOnly);
    void OnValidate();
    // "Import".
    void accept() override;

    const QString& GetPath() const { return m_strPath; }
    // 0 the next free numbers, 1 the file's numbers.
    int32_t GetNumberOption() const;
    // 0 a missing pop-up value is added, 1 the field's default stands.
    int32_t GetPopupOption() const;
    // Whether the project lets imports assign issue numbers, as shown.
    bool ShowsNumberOptions() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    CDBDoc* m_pDocument = nullptr;
    QString m_strPath;
    bool m_bInitialised = false;

    CNBStatic* m_pFileName = nullptr;
    CNBButton* m_pBrowse = nullptr;
    QGroupBox* m_pNumbersGroup = nullptr;
    QRadioButton* m_pAssignNumbers = nullptr;
    QRadioButton* m_pNumbersFromFile = nullptr;
    CNBStatic* m_pNumbersNote = nullptr;
    QPlainTextEdit* m_pNumbersWarning = nullptr;
    QGroupBox* m_pPopupGroup = nullptr;
    QRadioButton* m_pAddPopupItem = nullptr;
    QRadioButton* m_pUseDefaultValue = nullptr;
    CNBStatic* m_pPopupNote = nullptr;
    CNBButton* m_pImport = nullptr;
    CNBButton* m_pValidate = nullptr;
    CNBButton* m_pCancel = nullptr;
    CNBButton* m_pHelp = nullptr;
};

// No Q_OBJECT: it only names the texts.
class CImportXMLMessages : public CNBSavedMessagesDlg {
public:
    static constexpr char kTitle[] = "XML Import Warnings and Errors";
    static constexpr char kSaveTitle[] = "Save XML Import Error Messages";
    static constexpr char kSaveName[] = "XMLImportErrorMessages.txt";

    explicit CImportXMLMessages(QWidget* parent)
        : CNBSavedMessagesDlg(parent, kTitle, kSaveTitle, kSaveName) {}
};

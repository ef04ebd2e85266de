#pragma once
// CProjectInfoDialog: the open project's name, description and creation
// date, read-only (the "Project Info" command).
//
//     CProjectInfoDialog info(mainFrame);
//     info.SetDocument(&document);
//     info.DoModal();

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class QLineEdit;
class QPlainTextEdit;

class CProjectInfoDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdName = 1439;
    static constexpr int32_t kIdDescription = 1068;
    static constexpr int32_t kIdCreationDate = 1441;
    static constexpr int32_t kIdOk = 1;
    static constexpr char kHelpPage[] = "View_project.html";

    explicit CProjectInfoDialog(QWidget* parent = nullptr);

    void SetDocument(const CDBDoc* document) { m_pDocument = document; }
    // Fills the texts from the document's options, then runs the dialog.
    int32_t DoModal();
    // DoModal's first step: the texts and the fields showing them; empty
    // without a document or options.
    void FillFromDocument();

    CNBString m_strProjectName;
    CNBString m_strDescription;
    CNBString m_strCreationDate;

private:
    const CDBDoc* m_pDocument = nullptr;
    QLineEdit* m_pName;
    QPlainTextEdit* m_pDescription;
    QLineEdit* m_pCreationDate;
};

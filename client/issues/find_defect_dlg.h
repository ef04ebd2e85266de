#pragma once
// CFindDefectDlg: "Find %DFUP_L%", the text the project's Find command
// searches for in the summary, the description or the notes of the issues.
// The document (QuickFind) decides whether the search may be based on the
// issue list's filter and why not, and turns the answer into the filter.
//
//     NBFindDefectQuery query;                 // the document fills it
//     if (NBRunFindDefectDlg(document, query)) { ... query.nFieldChoice ... }

#include <cstdint>

#include <QDialog>

#include "common/nb_string.h"

class CDBDoc;
class CNBButton;
class CNBEdit;
class QComboBox;
class QLabel;
class QPushButton;
struct NBFindDefectQuery;

class CFindDefectDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdFieldList = 1124;
    static constexpr int32_t kIdSearchText = 1122;
    static constexpr int32_t kIdBasedOnFilter = 1019;
    static constexpr int32_t kIdNote = 2020;
    static constexpr int32_t kIdFind = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr char kHelpPage[] = "Find.html";

    // Field choices, the list's item data.
    static constexpr int32_t kChoiceSummary = 0;
    static constexpr int32_t kChoiceDescription = 1;
    static constexpr int32_t kChoiceNotes = 2;

    CFindDefectDlg(CDBDoc* document, QWidget* parent);
    ~CFindDefectDlg() override;

    // Before running it.
    void SetSearchText(const char* text) { m_strSearchText.Assign(text); }
    void SetBasedOnFilterEnabled(bool enabled) { m_bBasedOnFilterEnabled = enabled; }
    void SetNoteText(const char* text) { m_strNote.Assign(text); }

    // After OK.
    const CNBString& GetSearchText() const { return m_strSearchText; }
    int32_t GetFieldChoice() const { return m_nFieldChoice; }
    int32_t GetBasedOnFilter() const { return m_nBasedOnFilter; }

    // Find: nothing without a chosen field.
    void OnOK();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    void FillFieldList();

    CDBDoc* m_pDocument;
    CNBString m_strSearchText;
    CNBString m_strNote;
    int32_t m_nFieldChoice = kChoiceSummary;
    int32_t m_nBasedOnFilter = 0;
    bool m_bBasedOnFilterEnabled = false;
    bool m_bInitialised = false;

    QComboBox* m_pFields = nullptr;
    CNBEdit* m_pText = nullptr;
    CNBButton* m_pBasedOnFilter = nullptr;
    QLabel* m_pNote = nullptr;
};

// The document's find dialog over the query: true on Find, with the text,
// the field choice and "Based on Current Filter" in the query.
bool NBRunFindDefectDlg(CDBDoc& document, NBFindDefectQuery& query);

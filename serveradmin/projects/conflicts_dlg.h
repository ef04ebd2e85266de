#pragma once
// CConflictsDlg: "User Conflicts", the users of upgraded projects that look
// like global users of the account server. Each one needs a resolution
// (Resolve, or a double click) before Continue is offered; kinds 1 and 5
// need none and are not listed. The list belongs to the caller, which sends
// the resolutions back with the upgrade's continue request.
//
//     CConflictsDlg dlg(this);
//     dlg.SetConflicts(&conflicts);
//     if (dlg.DoModal() == kIdOk) { ... }   // 3 without a list

#include <cstdint>

#include <QDialog>

class CCustomListCtrl;
class CNBButton;
class CNBUserConflict;
class CNBUserConflictList;

class CConflictsDlg : public QDialog {
    Q_OBJECT

public:
    enum : int32_t {
        kIdHeading = 1001,
        kIdConflictList = 1286,
        kIdResolve = 1195,
        kIdContinue = 1,
        kIdCancelButton = 2,
    };

    static constexpr char kCaption[] = "User Conflicts";
    static constexpr char kHelpPage[] = "ResolveConflict.html";
    static constexpr char kHeading[] =
        "The following users conflict with previously defined users in the selected keyholm "
        "database.  You must resolve all conflicts before continuing.";

    explicit CConflictsDlg(QWidget* parent);
    ~CConflictsDlg() override;

    void SetConflicts(CNBUserConflictList* conflicts) { m_pConflicts = conflicts; }
    // 1 on Continue, 2 on Cancel; 3 without showing when no list was set.
    int32_t DoModal();

    // One row per conflict that needs a decision, in list order; the row's
    // data is the conflict's position in the list. Counts the unresolved.
    void FillConflictList();
    // The row's texts again from its conflict, after a resolution changed.
    void FillConflictRow(int32_t row);
    // The row's conflict was given a resolution; it was of the kind given
    // before. Keeps the count of unresolved conflicts and the row's
    // resolution text (nothing else of a row changes with it).
    void NoteResolutionChanged(int32_t row, int32_t previousKind);
    // Continue only while no listed conflict lacks a resolution.
    void UpdateContinueButton();
    // The resolution dialog for the selected row; nothing without one.
    void OnResolve();

    // Kinds 2, 3 and 4: those the administrator must decide.
    static bool NeedsDecision(const CNBUserConflict& conflict);
    static const char* GetConflictKindName(int32_t kind);
    static const char* GetResolutionKindName(int32_t kind);

    CCustomListCtrl& GetList() const { return *m_pList; }
    int32_t GetUnresolvedCount() const { return m_nUnresolved; }

private:
    CNBUserConflict* ConflictOfRow(int32_t row) const;

    CNBUserConflictList* m_pConflicts = nullptr;
    int32_t m_nUnresolved = 0;
    CCustomListCtrl* m_pList = nullptr;
    CNBButton* m_pContinue = nullptr;
    CNBButton* m_pResolve = nullptr;
    CNBButton* m_pCancel = nullptr;
};

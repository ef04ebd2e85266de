#pragma once
// CScrollableMessageDlg: the message box for texts too long for a standard
// one (validation results, reports of project and database operations). The
// text stands read-only in a scrollable area that grows with the dialog; up
// to four buttons play the roles OK, Cancel, Save As and Help, the shown ones
// always at the right end of the row.
//
//     CScrollableMessageDlg box(this);
//     box.SetMessage(report, true, false, true, false, "Conversion Report");
//     box.exec();                                       // kIdOk or kIdCancel
//
// CScrollableMessageEdit is its text area.

#include <cstdint>

#include <QDialog>
#include <QPlainTextEdit>
#include <QSize>

#include "common/nb_string.h"

class CNBButton;

class CScrollableMessageEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit CScrollableMessageEdit(bool horizontal = true, bool vertical = true,
                                    QWidget* parent = nullptr);

    // Without the horizontal bar, long lines wrap.
    void SetScrollBars(bool horizontal, bool vertical);
    // Takes the place, id and font of the parent's control with the id,
    // which it destroys. False when the parent has no such control.
    bool CreateFromPlaceholder(int32_t id, QWidget* parent);

private:
    bool m_bHorizontal;
    bool m_bVertical;
};

class CScrollableMessageDlg : public QDialog {
    Q_OBJECT

public:
    // The control ids of a template: the button positions left to right,
    // then the text area.
    struct Ids {
        int32_t m_nButtons[4];
        int32_t m_nText;
    };
    // The client's template, with a close box.
    static constexpr Ids kClientIds{{2731, 2728, 2727, 1435}, 2730};
    // The administration program's, without one.
    static constexpr Ids kAdminIds{{1258, 1256, 1255, 1254}, 1257};

    explicit CScrollableMessageDlg(QWidget* parent = nullptr, bool horizontal = true,
                                   bool vertical = true, bool adminTemplate = false);

    // Null text: empty. Null title or topic: none.
    void SetMessage(const char* text, bool showOk, bool showCancel, bool showSaveAs, bool showHelp,
                    const char* title = nullptr, const char* helpTopic = nullptr);
    // Null keeps a caption.
    void SetButtonTexts(const char* ok = nullptr, const char* cancel = nullptr,
                        const char* saveAs = nullptr, const char* help = nullptr);
    void SetSaveDefaults(const char* title = nullptr, const char* fileName = nullptr);

    // The id of the button that plays each role (set when the dialog opens).
    int32_t GetOkId() const { return m_nRoleIds[kRoleOk]; }
    int32_t GetCancelId() const { return m_nRoleIds[kRoleCancel]; }
    int32_t GetSaveAsId() const { return m_nRoleIds[kRoleSaveAs]; }
    int32_t GetHelpId() const { return m_nRoleIds[kRoleHelp]; }
    CScrollableMessageEdit* GetTextArea() const { return m_pText; }

    // The message's bytes, unchanged, to a file the person chooses; false
    // when cancelled or when the file could not be written (the person was
    // told).
    bool SaveAs();
    // The help topic, when there is one.
    void ShowHelp();
    // What a click on the button with the id does.
    void OnCommand(int32_t id);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum { kRoleOk, kRoleCancel, kRoleSaveAs, kRoleHelp, kRoleCount };

    void InitDialog();
    void Relayout();

    Ids m_ids;
    CNBString m_strMessage;
    CNBString m_strTitle;
    CNBString m_strHelpTopic;
    CNBString m_strSaveTitle;
    CNBString m_strFileName;
    CNBString m_strCaptions[kRoleCount];
    bool m_bShow[kRoleCount] = {false, false, false, false};
    int32_t m_nRoleIds[kRoleCount];
    CNBButton* m_pButtons[4];
    CScrollableMessageEdit* m_pText = nullptr;
    QSize m_initialSize;
    bool m_bInitialised = false;
};

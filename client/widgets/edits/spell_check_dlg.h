#pragma once
// CNBSpellCheckDlg: the interactive spell check of a text. It walks the
// words the session reports, shows each in its sentence with suggestions,
// and corrects a copy of the text. Ignore All and Change All hold for the
// rest of this check only (a temporary lexicon); Add puts the word into the
// user lexicon.
//
//     CNBSpellCheckDlg dialog(parent, session, userLexicon, text);
//     if (dialog.Check() >= 0) {
//         edit->SetCorrectedText(dialog.GetText());
//     }

#include <cstdint>
#include <memory>
#include <string>

#include <QDialog>

#include "common/nb_string.h"
#include "platform/spell/spell_engine.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

class CNBSpellCheckDlg : public QDialog {
    Q_OBJECT

public:
    // Control ids.
    static constexpr int32_t kIdProblem = 1301;  // "Not in dictionary:" / "Doubled word:"
    static constexpr int32_t kIdContext = 1302;
    static constexpr int32_t kIdChangeTo = 1303;
    static constexpr int32_t kIdSuggestions = 1304;
    static constexpr int32_t kIdIgnore = 1305;
    static constexpr int32_t kIdIgnoreAll = 1306;
    static constexpr int32_t kIdChange = 1307;
    static constexpr int32_t kIdChangeAll = 1308;
    static constexpr int32_t kIdAdd = 1309;
    static constexpr int32_t kIdCancel = 1310;

    // Answers of Check.
    static constexpr int32_t kFinished = 0;
    static constexpr int32_t kCanceled = -1;

    // The session is set up with its lexicons by the caller; the user
    // lexicon may be null (Add is then greyed). Text in Windows-1252.
    CNBSpellCheckDlg(QWidget* parent, nbspell::CNBSpellSession& session,
                     nbspell::CNBSpellLexicon* userLexicon, const CNBString& text);
    ~CNBSpellCheckDlg() override;

    // Runs the check: kFinished after the last word, kCanceled when the
    // person cancels. The dialog opens only when a word needs asking about.
    int32_t Check();
    // Moves to the first word to ask about without opening the dialog;
    // false when there is none (the check is finished).
    bool Start();

    // The text with the corrections made so far.
    CNBString GetText() const;
    // The word being asked about (empty when finished).
    const std::string& GetWord() const { return m_current.m_strWord; }

    void Ignore();
    void IgnoreAll();
    void Change();
    void ChangeAll();
    void Add();
    // Cancel, Escape and the close box: kCanceled.
    void reject() override;

private:
    void Replace(const std::string& replacement);
    // The next word to ask about, or the end of the check.
    bool Advance();
    void ShowWord();
    void Finish();

    nbspell::CNBSpellSession& m_session;
    nbspell::CNBSpellLexicon* m_pUserLexicon;
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pThisCheck;
    std::string m_text;
    nbspell::CNBSpellWordResult m_current;
    bool m_bFinished = false;

    QLabel* m_pProblem;
    QTextEdit* m_pContext;
    QLineEdit* m_pChangeTo;
    QListWidget* m_pSuggestions;
    QPushButton* m_pIgnore;
    QPushButton* m_pIgnoreAll;
    QPushButton* m_pChange;
    QPushButton* m_pChangeAll;
    QPushButton* m_pAdd;
    QPushButton* m_pCancel;
};

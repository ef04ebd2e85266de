/*
 * Steps through a text with a spelling session, stops at each word that needs an answer and
 * applies the answer to the dialog's own copy. Start opens the text, and Advance loops past words
 * that need no question. An answer changes the copy, notes a rule for later words, or both, and
 * then goes through Finish back to Advance. The current word's offsets refer to the copy as the
 * session last saw it, so every replacement must reopen the text and place the session's cursor
 * anew.
 */
#include "client/widgets/edits/spell_check_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <vector>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "model/spelling/spell_language.h"

namespace {

// How far the sentence shown around a word reaches at most, each side.
constexpr size_t kSpellContextReach = 120;
// The suggestion setting a user has unless they chose another.
constexpr int32_t kSpellDefaultSearch = 1;

// Judged by the single character, so the point in "3.5" ends a sentence too. This affects only how
// much context is shown.
bool EndsSpellSentence(char c) {
    return c == '.' || c == '!' || c == '?' || c == '\r' || c == '\n';
}

// Offsets count bytes of the Windows-1252 text, from inclusive and to exclusive. Each byte is one
// character there, so a cut cannot split one.
QString SpellBytesText(const std::string& text, size_t from, size_t to) {
    const std::string part = text.substr(from, to - from);
    return NBToQString(CNBString(part.data(), static_cast<int32_t>(part.size())));
}

}  // namespace

CNBSpellCheckDlg::CNBSpellCheckDlg(QWidget* parent, nbspell::CNBSpellSession& session,
                                   nbspell::CNBSpellLexicon* userLexicon, const CNBString& text)
    : QDialog(parent),
      m_session(session),
      m_pUserLexicon(userLexicon),
      m_text(text.GetText(), static_cast<size_t>(text.GetLength())) {
    // m_pThisCheck may stay null, and each later use tests for it. Ignore All then passes over the
    // present word only.
    nbspell::CNBSpellLexicon::CreateTemporary(16, nbspell::kLanguageAny, m_pThisCheck);
    setWindowTitle(QStringLiteral("Check Spelling"));
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(262), units.ToPixelsY(142));

    auto place = [&](QWidget* control, int32_t id, int x, int y, int w, int h) {
        // Plain labels pass 0 and get no control id.
        if (id != 0) {
            NBSetControlId(control, id);
        }
        control->setGeometry(units.ToPixels(QRect(x, y, w, h)));
    };
    m_pProblem = new QLabel(this);
    m_pProblem->setTextFormat(Qt::PlainText);
    place(m_pProblem, kIdProblem, 7, 7, 180, 8);
    m_pContext = new QTextEdit(this);
    m_pContext->setReadOnly(true);
    m_pContext->setFocusPolicy(Qt::NoFocus);
    m_pContext->setAcceptRichText(false);
    place(m_pContext, kIdContext, 7, 17, 180, 38);

    auto* changeLabel = new QLabel(QStringLiteral("Change &to:"), this);
    place(changeLabel, 0, 7, 60, 180, 8);
    m_pChangeTo = new QLineEdit(this);
    place(m_pChangeTo, kIdChangeTo, 7, 70, 180, 12);
    changeLabel->setBuddy(m_pChangeTo);
    auto* suggestLabel = new QLabel(QStringLiteral("&Suggestions:"), this);
    place(suggestLabel, 0, 7, 86, 180, 8);
    m_pSuggestions = new QListWidget(this);
    place(m_pSuggestions, kIdSuggestions, 7, 96, 180, 40);
    suggestLabel->setBuddy(m_pSuggestions);

    auto button = [&](const char* text, int32_t id, int y, void (CNBSpellCheckDlg::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        place(b, id, 196, y, 58, 14);
        // Push buttons in a dialog are auto-default in Qt. Turned off, a button that gets the
        // focus does not take the default over from Change.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    m_pIgnore = button("&Ignore", kIdIgnore, 17, &CNBSpellCheckDlg::Ignore);
    m_pIgnoreAll = button("I&gnore All", kIdIgnoreAll, 34, &CNBSpellCheckDlg::IgnoreAll);
    m_pChange = button("&Change", kIdChange, 51, &CNBSpellCheckDlg::Change);
    m_pChangeAll = button("Change A&ll", kIdChangeAll, 68, &CNBSpellCheckDlg::ChangeAll);
    m_pAdd = button("&Add", kIdAdd, 85, &CNBSpellCheckDlg::Add);
    m_pCancel = button("Cancel", kIdCancel, 122, &CNBSpellCheckDlg::reject);
    m_pChange->setDefault(true);

    setTabOrder(m_pChangeTo, m_pSuggestions);
    setTabOrder(m_pSuggestions, m_pIgnore);
    setTabOrder(m_pIgnore, m_pIgnoreAll);
    setTabOrder(m_pIgnoreAll, m_pChange);
    setTabOrder(m_pChange, m_pChangeAll);
    setTabOrder(m_pChangeAll, m_pAdd);
    setTabOrder(m_pAdd, m_pCancel);

    connect(m_pSuggestions, &QListWidget::currentTextChanged, m_pChangeTo,
            [this](const QString& word) {
                // The list reports an empty text when it loses its current row, as clear can
                // cause. The field must keep its content then.
                if (!word.isEmpty()) {
                    m_pChangeTo->setText(word);
                }
            });
    // Change reads the edit field and not the clicked item; selecting a row copies its word there.
    connect(m_pSuggestions, &QListWidget::itemDoubleClicked, this, &CNBSpellCheckDlg::Change);
}

CNBSpellCheckDlg::~CNBSpellCheckDlg() = default;

CNBString CNBSpellCheckDlg::GetText() const {
    return CNBString(m_text.data(), static_cast<int32_t>(m_text.size()));
}

// Automatic changes may have altered the text even when no dialog opened, so GetText matters after
// every kFinished.
int32_t CNBSpellCheckDlg::Check() {
    if (!Start()) {
        return kFinished;
    }
    return exec();
}

bool CNBSpellCheckDlg::Start() {
    m_bFinished = false;
    if (m_session.OpenBlock(m_text) < 0) {
        m_bFinished = true;
        return false;
    }
    return Advance();
}

// True means a word is in m_current and on display; false means the check is over. Answers given
// during this check are looked up before the session's automatic change, so Ignore All and Change
// All win over a lexicon's own rule.
bool CNBSpellCheckDlg::Advance() {
    for (;;) {
        nbspell::CNBSpellWordResult word;
        const int32_t result = m_session.CheckNextWord(word);
        if (result <= 0) {
            // The end of the text, or an error that ends the check.
            m_current = nbspell::CNBSpellWordResult();
            m_bFinished = true;
            return false;
        }
        // Must be set before the branches below, because Replace takes the range to change from
        // m_current.
        m_current = word;
        int16_t action = 0;
        std::string other;
        // A word found here is not asked about, whatever the session reported, so an ignored word
        // also passes when it is merely doubled.
        if (m_pThisCheck != nullptr &&
            m_pThisCheck->FindWord(word.m_strWord, action, other, 1,
                                   (m_session.GetOptions() & nbspell::kOptCaseSensitive) != 0) ==
                nbspell::kOk) {
            if (action == nbspell::kActionAutoChange) {
                Replace(other);
            }
            continue;
        }
        if ((result & nbspell::kResultAutoChange) != 0) {
            Replace(word.m_strOtherWord);
            continue;
        }
        ShowWord();
        return true;
    }
}

void CNBSpellCheckDlg::ShowWord() {
    // A word that is both misspelled and doubled counts as misspelled and gets suggestions.
    const bool doubled = (m_current.m_nResult & nbspell::kResultMisspelled) == 0 &&
                         (m_current.m_nResult & nbspell::kResultDoubled) != 0;
    m_pProblem->setText(doubled ? QStringLiteral("Doubled word:")
                                : QStringLiteral("Not in dictionary:"));

    // The word in its sentence, the word in bold.
    const size_t begin = m_current.m_nOffset;
    const size_t end = m_current.NextOffset();
    size_t from = begin;
    while (from > 0 && begin - from < kSpellContextReach && !EndsSpellSentence(m_text[from - 1])) {
        --from;
    }
    // The walk back halts right behind the previous full stop. In "Zorbl. It is is done." that is
    // the blank before "It", which is skipped here.
    while (from < begin && m_text[from] == ' ') {
        ++from;
    }
    size_t to = end;
    while (to < m_text.size() && to - end < kSpellContextReach) {
        const char c = m_text[to];
        if (c == '\r' || c == '\n') {
            break;
        }
        // Stepping on before the test keeps the closing mark in the sentence shown. Line ends
        // never get this far.
        ++to;
        if (EndsSpellSentence(c)) {
            break;
        }
    }
    m_pContext->clear();
    QTextCursor cursor(m_pContext->document());
    QTextCharFormat plain;
    QTextCharFormat marked;
    marked.setFontWeight(QFont::Bold);
    cursor.insertText(SpellBytesText(m_text, from, begin), plain);
    cursor.insertText(SpellBytesText(m_text, begin, end), marked);
    cursor.insertText(SpellBytesText(m_text, end, to), plain);

    m_pSuggestions->clear();
    QStringList words;
    // A change that needs consent brings its own word. It goes first in the list and so becomes
    // the proposal for a misspelled word.
    if ((m_current.m_nResult & nbspell::kResultConditionalChange) != 0 &&
        !m_current.m_strOtherWord.empty()) {
        words << NBToQString(m_current.m_strOtherWord.c_str());
    }
    if (!doubled) {
        int32_t depth = 0, count = 0;
        GetSpellSuggestionDepth(kSpellDefaultSearch, depth, count);
        std::vector<nbspell::CNBSpellSuggestion> suggestions;
        m_session.Suggest(m_current.m_strWord, depth, static_cast<size_t>(count), suggestions);
        for (const nbspell::CNBSpellSuggestion& s : suggestions) {
            const QString word = NBToQString(s.m_strWord.c_str());
            // The engine may suggest the word already taken from the lexicon; the first copy keeps
            // its place.
            if (!words.contains(word)) {
                words << word;
            }
        }
    }
    m_pSuggestions->addItems(words);
    // A doubled word is changed to nothing: the second one goes.
    m_pChangeTo->setText(doubled           ? QString()
                         : words.isEmpty() ? NBToQString(m_current.m_strWord.c_str())
                                           : words.front());
    // Selecting a row writes its word into the edit field. For a doubled word no row is selected,
    // or the field that has to stay empty would be filled.
    if (!words.isEmpty() && !doubled) {
        m_pSuggestions->setCurrentRow(0);
    }
    m_pAdd->setEnabled(m_pUserLexicon != nullptr && !doubled);
    m_pChangeTo->selectAll();
    m_pChangeTo->setFocus();
}

void CNBSpellCheckDlg::Replace(const std::string& replacement) {
    size_t begin = m_current.m_nOffset;
    const size_t end = m_current.NextOffset();
    // In "It is is done." the second "is" covers bytes 6 to 8. begin moves back to 5, bytes 5 to 8
    // go, and "It is done." is left with a single blank.
    if (replacement.empty()) {
        // A word removed takes the blanks before it along.
        while (begin > 0 && (m_text[begin - 1] == ' ' || m_text[begin - 1] == '\t')) {
            --begin;
        }
    }
    m_text.replace(begin, end - begin, replacement);
    // Offsets after the change move; checking goes on after the new word.
    m_session.OpenBlock(m_text);
    // Opening a block starts at its first word, so the cursor has to be set afterwards. It lands
    // behind the replacement, which is therefore not checked itself: changing a word into one that
    // contains it cannot loop.
    m_session.SetCursor(static_cast<uint32_t>(begin + replacement.size()));
}

// Called after each answer. Either the next word appears in the same dialog, or the dialog closes
// with kFinished.
void CNBSpellCheckDlg::Finish() {
    if (!Advance()) {
        done(kFinished);
    }
}

void CNBSpellCheckDlg::Ignore() {
    Finish();
}

void CNBSpellCheckDlg::IgnoreAll() {
    if (m_pThisCheck != nullptr) {
        m_pThisCheck->AddWord(m_current.m_strWord, nbspell::kActionIgnore, "");
    }
    Finish();
}

void CNBSpellCheckDlg::Change() {
    const CNBString wanted = NBFromQString(m_pChangeTo->text());
    const std::string replacement(wanted.GetText(), static_cast<size_t>(wanted.GetLength()));
    // Without suggestions the field holds the word itself, and Change then works like Ignore. An
    // empty field differs from the word and removes it.
    if (replacement != m_current.m_strWord) {
        Replace(replacement);
    }
    Finish();
}

void CNBSpellCheckDlg::ChangeAll() {
    const CNBString wanted = NBFromQString(m_pChangeTo->text());
    // An empty field makes no rule: the present word is removed, and later copies are asked about
    // again. The rule must be stored before Change runs, because Change moves m_current on to the
    // next word.
    if (m_pThisCheck != nullptr && wanted.GetLength() > 0) {
        m_pThisCheck->AddWord(m_current.m_strWord, nbspell::kActionAutoChange, wanted.GetText());
    }
    Change();
}

void CNBSpellCheckDlg::Add() {
    if (m_pUserLexicon == nullptr) {
        return;
    }
    const int32_t result = m_pUserLexicon->AddWord(m_current.m_strWord, nbspell::kActionIgnore, "");
    // On an error the dialog stays on the same word, so the person can give another answer.
    if (result < 0) {
        CNBString error;
        GetSpellEngineErrorText(result, error);
        NBMessageBox(error, kMbOk | kMbIconExclamation);
        return;
    }
    // Later copies in this text pass even when the session does not read
    // the user lexicon.
    if (m_pThisCheck != nullptr) {
        m_pThisCheck->AddWord(m_current.m_strWord, nbspell::kActionIgnore, "");
    }
    Finish();
}

void CNBSpellCheckDlg::reject() {
    // The base class would close with QDialog::Rejected, which is 0 and thus equal to kFinished.
    // The caller could not tell a cancel from a completed check.
    done(kCanceled);
}

// Screenshots of the edits and of the spell check.

#include <memory>

#include <QApplication>
#include <QFormLayout>
#include <QMouseEvent>

#include "client/gallery/shot_registry.h"
#include "client/widgets/control_context.h"
#include "client/widgets/edits/hyperlink_edit.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/edits/spell_check_dlg.h"
#include "client/widgets/edits/spell_edit.h"
#include "model/spelling/lexicon.h"
#include "platform/spell/spell_engine.h"

namespace nb_edits_shots {

NBShotWidget Edits() {
    auto* form = new QWidget;
    auto* layout = new QFormLayout(form);
    auto* title = new CNBEdit(form);
    title->SetText("Login fails after a password change");
    auto* estimate = new CNBEdit(form);
    estimate->SetInputFormat(CNBEdit::kInputDecimal, false, false);
    estimate->SetText("2.5");
    layout->addRow(QStringLiteral("Summary:"), title);
    layout->addRow(QStringLiteral("Hours:"), estimate);
    return NBShotPanel(form, QSize(340, 76));
}

NBShotWidget Hyperlink(bool pressed, bool enabled) {
    auto* link = new CNBHyperlinkEdit;
    link->SetText("https://intranet.example.com/specs/login.html");
    link->setEnabled(enabled);
    auto shot = NBShotPanel(link, QSize(340, 44));
    if (!pressed) {
        // Focus would select the whole link.
        shot.afterShow = [link](QWidget&) { link->clearFocus(); };
    } else {
        shot.afterShow = [link](QWidget&) {
            const QPoint at = link->GetButtonRect().center();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(link->mapToGlobal(at)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(link, &press);
        };
    }
    return shot;
}

NBShotWidget SpellEdit(bool singleLine, bool enabled) {
    auto* edit = new CNBSpellEdit(nullptr, singleLine);
    if (singleLine) {
        edit->SetText("Crash when printing the weekly report");
    } else {
        edit->SetText(
            "Steps to reproduce:\r\n1. Log in as Jane Miller.\r\n2. Open the issue and change "
            "the Priority to High.\r\n3. Save: the Assigned To field is emptied.");
    }
    edit->setEnabled(enabled);
    return singleLine ? NBShotPanel(edit, QSize(320, 44))
                      : NBShotPanel(edit, QSize(320, 110), false);
}

// The open project as the spell check sees it: a session over a user
// lexicon and the American dictionary; the words sent are counted only.
class CRecordingContext : public CNBControlContext {
public:
    CRecordingContext() {
        nbspell::CNBSpellLexicon::OpenDictionary("en_US", 'a' * 256 + 'm', m_pDictionary);
        nbspell::CNBSpellLexicon::CreateTemporary(8, nbspell::kLanguageAny, m_pUser);
        const nbspell::CNBSpellLexicon* lexicons[] = {m_pUser.get(), m_pDictionary.get()};
        m_session.SetLexicons(lexicons, m_pDictionary != nullptr ? 2 : 1);
    }

    const CNBLookup* GetLookup() const override { return nullptr; }
    nbspell::CNBSpellSession* GetSpellSession() override { return &m_session; }
    nbspell::CNBSpellLexicon* GetUserLexicon() override { return m_pUser.get(); }
    bool SendLexiconWords(const CLexiconWordList& words) override {
        m_nSent += words.GetEntryCount();
        return true;
    }

private:
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pDictionary;
    std::unique_ptr<nbspell::CNBSpellLexicon> m_pUser;
    nbspell::CNBSpellSession m_session;
    int32_t m_nSent = 0;
};

CRecordingContext& Context() {
    static CRecordingContext context;
    return context;
}

NBShotWidget SpellCheck(const char* text) {
    CRecordingContext& context = Context();
    auto dialog = std::make_unique<CNBSpellCheckDlg>(nullptr, *context.GetSpellSession(),
                                                     context.GetUserLexicon(), text);
    if (!dialog->Start()) {
        return NBShotWidget(nullptr);
    }
    return NBShotWidget(std::move(dialog));
}

const NBShotRegistrar kEdit("widgets", "CNBEdit", "normal", [] { return Edits(); });
const NBShotRegistrar kLink("widgets", "CNBHyperlinkEdit", "normal",
                            [] { return Hyperlink(false, true); });
const NBShotRegistrar kLinkPressed("widgets", "CNBHyperlinkEdit", "pressed",
                                   [] { return Hyperlink(true, true); });
const NBShotRegistrar kLinkOff("widgets", "CNBHyperlinkEdit", "disabled",
                               [] { return Hyperlink(false, false); });
const NBShotRegistrar kSpellMulti("widgets", "CNBSpellEdit", "multi-line",
                                  [] { return SpellEdit(false, true); });
const NBShotRegistrar kSpellOne("widgets", "CNBSpellEdit", "one-line",
                                [] { return SpellEdit(true, true); });
const NBShotRegistrar kSpellOff("widgets", "CNBSpellEdit", "disabled",
                                [] { return SpellEdit(false, false); });
const NBShotRegistrar kCheckWord("widgets", "CNBSpellCheckDlg", "misspelled", [] {
    return SpellCheck("The login screen does not recieve the new password.");
});
const NBShotRegistrar kCheckDoubled("widgets", "CNBSpellCheckDlg", "doubled-word", [] {
    return SpellCheck("The weekly report is is printed twice.");
});

}  // namespace nb_edits_shots

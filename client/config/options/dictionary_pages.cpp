/*
 * Edits a lexicon record in place through two configuration pages and a one-word dialog. A page
 * must first be pointed at its record with SetUser or SetProjectOptions, because OnInitDialog
 * reads the mode, the rights and the record while it builds the controls. The Dictionary page
 * writes a change to the record as soon as it is made and keeps its visible list in step; the
 * Spell Check page writes its choices later, in DoDataExchange. Both raise the user's changed flag
 * when they have a user. Add and Edit get their text from the dialog, which refuses spaces but
 * leaves the empty word to its caller.
 */
#include "client/config/options/dictionary_pages.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>

#include <string_view>
#include <vector>

#include "client/config/config_dialog.h"
#include "client/shell/db_doc.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "model/items/security.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/users/user.h"

namespace {

constexpr QSize kSpellPageSize(310, 300);

struct SpellOptionBox {
    int32_t bit;
    const char* text;
};

// The index ties together a box's text, its bit and its control id, and the order is that on
// screen, not that of the bits. Index 4, for instance, is control 1421 + 4 = 1425 and bit 0x40000.
constexpr SpellOptionBox kSpellOptionBoxes[CSpellCheckUserOptionsPage::kOptionCount] = {
    {0x1, "Ignore capitalized words (e.g., Canada)"},
    {0x8, "Ignore words in uppercase (e.g., ASAP)"},
    {0x4, "Ignore words with numbers (e.g., Win95)"},
    {0x2, "Ignore words with mixed case (e.g., Nimbra)"},
    {0x40000, "Ignore domain names (e.g., www.example.com)"},
    {0x200, "Ignore case sensitive words"},
    {0x100, "Report duplicated words (e.g., the the)"},
    {0x4000, "Suggest phonetic replacements (sounds like)"},
    {0x8000, "Suggest typographic replacements (looks like)"},
};

// The index is the search value stored in the lexicon record, so reordering these texts would
// change what a saved choice means.
constexpr const char* kSpellSuggestionTexts[3] = {
    "Fast but less accurate", "Moderately fast and accurate", "Slow but accurate"};

// A missing document or security object grants nothing, so the pages then come up disabled instead
// of failing.
bool SpellDocumentGrants(const CDBDoc* document, int32_t right) {
    const CSecurity* security = document != nullptr ? document->GetSecurity() : nullptr;
    return security != nullptr && security->IsCommandEnabled(right) != 0;
}

}  // namespace

// ---- Add Word ----------------------------------------------------------------

CDictionaryAddWordDialog::CDictionaryAddWordDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(200), units.ToPixelsY(62));
    CNBTemplatePlacer t(*this);
    m_pPrompt = t.Place(new CNBStatic(this), kIdPrompt, QRect(7, 7, 186, 8));
    m_pWord = t.NBEdit(kIdWord, QRect(7, 18, 186, 12));
    CNBButton* ok = t.Button(kIdOk, "OK", QRect(89, 41, 50, 14));
    ok->setDefault(true);
    CNBButton* cancel = t.Button(kIdCancel, "Cancel", QRect(143, 41, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CDictionaryAddWordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CDictionaryAddWordDialog::reject);
}

// The texts are set here and not in the constructor, because SetMode and SetWord are called
// between the two.
int32_t CDictionaryAddWordDialog::DoModal() {
    OnInitDialog();
    return NBRunModal(*this);
}

// A mode other than add or edit leaves both title and prompt empty.
void CDictionaryAddWordDialog::OnInitDialog() {
    QString title;
    QString prompt;
    if (m_nMode == kModeAdd) {
        title = "Add Word";
        prompt = "Add the following word to the dictionary:";
    } else if (m_nMode == kModeEdit) {
        title = "Edit Word";
        prompt = "Enter new spelling for: " + NBToQString(m_strWord);
    }
    setWindowTitle(title);
    m_pPrompt->setText(prompt);
    m_pWord->SetText(m_strWord);
    m_pWord->setFocus();
}

// The member word is replaced only when the dialog closes with OK. After a refusal or Cancel,
// GetWord still returns what SetWord gave. An empty entry is accepted here, so callers test for
// it.
void CDictionaryAddWordDialog::accept() {
    const CNBString word = m_pWord->GetText();
    // Only the space character is looked for; a tab passes.
    if (std::string_view(word.GetText()).find(' ') != std::string_view::npos) {
        NBMessageBox(kSpaceText, kMbOk | kMbIconExclamation);
        m_pWord->setFocus();
        m_pWord->selectAll();
        return;
    }
    m_strWord = word;
    QDialog::accept();
}

// ---- Dictionary --------------------------------------------------------------

CDictionaryUserOptionsPage::CDictionaryUserOptionsPage()
    : CNBConfigPage(1920, kCaption, kSpellPageSize, kUserHelpTopic) {}

// The page keeps a pointer into the options, so they must outlive it. Clearing the user makes
// MarkChanged do nothing in project mode.
void CDictionaryUserOptionsPage::SetProjectOptions(CDBDoc* document, CNBDbOptions* options,
                                                   int32_t mode) {
    SetConfigContext(document, mode);
    m_pOptions = options;
    m_pUser = nullptr;
    m_pLexicon = options != nullptr ? &options->GetLexiconInfo() : nullptr;
    m_bProjectMode = true;
    SetHelpTopic(kProjectHelpTopic);
}

// Counterpart of SetProjectOptions. A null user leaves no lexicon, and then the list stays empty
// and the change handlers return early.
void CDictionaryUserOptionsPage::SetUser(CDBDoc* document, CUser* user, int32_t mode) {
    SetConfigContext(document, mode);
    m_pOptions = nullptr;
    m_pUser = user;
    m_pLexicon = user != nullptr ? &user->GetLexiconInfo() : nullptr;
    m_bProjectMode = false;
    SetHelpTopic(kUserHelpTopic);
}

bool CDictionaryUserOptionsPage::HasRight(int32_t right) const {
    return SpellDocumentGrants(GetDocument(), right);
}

// The handlers ask this again instead of relying on disabled buttons, since they are public and
// can be called directly.
bool CDictionaryUserOptionsPage::MayChangeWords() const {
    // As the buttons' enabling: the words need both rights.
    return m_pLexicon != nullptr && IsEditMode() && HasRight(kSpellPagesCheckRight) &&
           HasRight(kSpellPagesWordsRight);
}

void CDictionaryUserOptionsPage::MarkChanged() {
    if (m_pUser != nullptr) {
        m_pUser->SetLexiconChanged(true);
    }
}

void CDictionaryUserOptionsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    t.Label(0, "Main Dictionary:", QRect(7, 9, 60, 8));
    m_pMainDictionary = t.Menu(kIdMainDictionary, QRect(70, 7, 150, 12));
    m_pWordsFrame = t.Place(new CNBGroupBox(this), kIdWordsFrame, QRect(7, 26, 391, 266));
    m_pWords = t.Place(new QListWidget(this), kIdWords, QRect(14, 38, 321, 246));
    m_pWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pWords->setSortingEnabled(true);
    m_pAdd = t.Button(kIdAdd, "Add", QRect(341, 38, 50, 14));
    m_pEdit = t.Button(kIdEdit, "Edit", QRect(341, 56, 50, 14));
    m_pDelete = t.Button(kIdDelete, "Delete", QRect(341, 74, 50, 14));
    m_pWordsFrame->setTitle(m_bProjectMode ? "Custom Dictionary Words" : "User Dictionary Words");

    // The words right counts only together with the check right: a user with right 135 but not 134
    // can change neither the main dictionary nor the words.
    const bool check = IsEditMode() && HasRight(kSpellPagesCheckRight);
    m_pMainDictionary->setEnabled(check);
    const bool words = check && HasRight(kSpellPagesWordsRight);
    for (QWidget* control : {static_cast<QWidget*>(m_pWords), static_cast<QWidget*>(m_pAdd),
                             static_cast<QWidget*>(m_pEdit), static_cast<QWidget*>(m_pDelete)}) {
        control->setEnabled(words);
    }
    CNBDropdownData languages;
    if (GetDocument() != nullptr) {
        GetDocument()->FillSpellLanguageDropdown(languages);
    }
    m_pMainDictionary->LoadDropdownData(&languages);
    if (m_pLexicon != nullptr) {
        m_pMainDictionary->SelectId(m_pLexicon->GetLanguageId());
        const CLexiconWordList& list = m_pLexicon->GetWords();
        // The record's word list is numbered from 1 to its count. The widget sorts what it is
        // given, so a row number says nothing about a word's place in the record.
        for (int32_t i = 1; i <= list.GetEntryCount(); ++i) {
            m_pWords->addItem(NBToQString(list.GetAt(i)->GetWordString()));
        }
    }
    if (m_pWords->count() > 0) {
        m_pWords->setCurrentRow(0);
    }
    // Must follow the enabling loop above, which would otherwise turn Edit and Delete back on for
    // an empty list.
    UpdateWordButtons();

    // The activated signal comes from a choice by the user, so the SelectId call above does not
    // reach the handler and mark a change.
    connect(m_pMainDictionary, &QComboBox::activated, this,
            &CDictionaryUserOptionsPage::OnMainDictionaryChanged);
    connect(m_pAdd, &QPushButton::clicked, this, &CDictionaryUserOptionsPage::OnAdd);
    connect(m_pEdit, &QPushButton::clicked, this, &CDictionaryUserOptionsPage::OnEdit);
    connect(m_pDelete, &QPushButton::clicked, this, &CDictionaryUserOptionsPage::OnDelete);
}

void CDictionaryUserOptionsPage::DoDataExchange(bool saveAndValidate) {
    // The handlers change the record as they go.
    (void)saveAndValidate;
}

// This only ever turns buttons off, so it cannot enable them for a user without the rights. OnAdd
// turns them on again once a word is there.
void CDictionaryUserOptionsPage::UpdateWordButtons() {
    if (m_pWords->count() == 0) {
        m_pEdit->setEnabled(false);
        m_pDelete->setEnabled(false);
    }
}

void CDictionaryUserOptionsPage::OnMainDictionaryChanged() {
    // The drop-down is the check right's, as its enabling is.
    if (m_pLexicon == nullptr || !IsEditMode() || !HasRight(kSpellPagesCheckRight)) {
        return;
    }
    const int32_t id = m_pMainDictionary->GetSelectedId();
    // An id of -1 stands for no selection. Choosing the current language again is not a change and
    // must not raise the flag.
    if (id != -1 && id != m_pLexicon->GetLanguageId()) {
        m_pLexicon->SetLanguageId(static_cast<int16_t>(id));
        MarkChanged();
    }
}

void CDictionaryUserOptionsPage::OnAdd() {
    if (!MayChangeWords()) {
        return;
    }
    CDictionaryAddWordDialog dialog(this);
    dialog.SetMode(CDictionaryAddWordDialog::kModeAdd);
    QPointer<CDictionaryUserOptionsPage> self(this);
    // The order of the tests matters: DoModal runs first, and the page pointer is tested before
    // the code below uses any member.
    if (dialog.DoModal() != kIdOk || self == nullptr || dialog.GetWord().IsEmpty()) {
        return;
    }
    // A word the list holds in any letter case is not added again.
    if (m_pLexicon->GetWords().AddWord(dialog.GetWord().GetText())) {
        MarkChanged();
        m_pWords->addItem(NBToQString(dialog.GetWord()));
        m_pEdit->setEnabled(true);
        m_pDelete->setEnabled(true);
    }
}

void CDictionaryUserOptionsPage::OnEdit() {
    if (!MayChangeWords()) {
        return;
    }
    // The items are collected before any dialog opens, because deleting and adding in a sorted
    // list moves the rows. Going by row number while editing could skip a word or ask about a new
    // one.
    std::vector<QListWidgetItem*> chosen;
    for (int32_t row = 0; row < m_pWords->count(); ++row) {
        QListWidgetItem* item = m_pWords->item(row);
        if (item->isSelected() && !item->text().isEmpty()) {
            chosen.push_back(item);
        }
    }
    QPointer<CDictionaryUserOptionsPage> self(this);
    for (QListWidgetItem* item : chosen) {
        const CNBString old = NBFromQString(item->text());
        CDictionaryAddWordDialog dialog(this);
        dialog.SetMode(CDictionaryAddWordDialog::kModeEdit);
        dialog.SetWord(old);
        const int32_t result = dialog.DoModal();
        if (self == nullptr) {
            return;
        }
        const CNBString& word = dialog.GetWord();
        // The comparison minds letter case, so "kernel" to "Kernel" is a change while "kernel" to
        // "kernel" is not. Cancel or an empty word skips this item and goes on with the next one.
        if (result != kIdOk || word.IsEmpty() || word.Compare(old.GetText(), false) == 0) {
            continue;
        }
        MarkChanged();
        // Deleting a QListWidgetItem also takes it out of its list. The old text was copied above,
        // so it is still there for the record.
        delete item;
        CLexiconWordList& list = m_pLexicon->GetWords();
        // The old spelling must go first. AddWord refuses a word held in any letter case, so
        // "Kernel" would be turned down while "kernel" was still in the list.
        list.RemoveWord(old.GetText());
        // A spelling the list already holds in another case stays listed once.
        if (list.AddWord(word.GetText())) {
            m_pWords->addItem(NBToQString(word));
        }
    }
    UpdateWordButtons();
}

void CDictionaryUserOptionsPage::OnDelete() {
    if (!MayChangeWords()) {
        return;
    }
    if (NBMessageBox(kDeleteQuestion, kMbYesNo | kMbIconQuestion) != kIdYes) {
        return;
    }
    MarkChanged();
    // Runs from the last row up, so that deleting a row does not shift those still to be visited.
    for (int32_t row = m_pWords->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = m_pWords->item(row);
        if (item->isSelected()) {
            // The text is read from the item, so the record is changed before the item is deleted.
            m_pLexicon->GetWords().RemoveWord(NBFromQString(item->text()).GetText());
            delete item;
        }
    }
    UpdateWordButtons();
}

// ---- Spell Check -------------------------------------------------------------

CSpellCheckUserOptionsPage::CSpellCheckUserOptionsPage()
    : CNBConfigPage(1921, kCaption, kSpellPageSize, kHelpTopic) {}

void CSpellCheckUserOptionsPage::SetUser(CDBDoc* document, CUser* user, int32_t mode) {
    SetConfigContext(document, mode);
    m_pUser = user;
    m_pLexicon = user != nullptr ? &user->GetLexiconInfo() : nullptr;
}

void CSpellCheckUserOptionsPage::OnInitDialog() {
    CNBTemplatePlacer t(*this);
    // Boxes are 14 units apart: the ninth starts at 7 + 14 * 8 = 119 and ends at 129, just above
    // the group box at 134. A tenth would overlap it.
    for (int32_t i = 0; i < kOptionCount; ++i) {
        m_pOptions[i] =
            t.Check(kIdFirstOption + i, kSpellOptionBoxes[i].text, QRect(7, 7 + 14 * i, 296, 10));
    }
    t.Place(new CNBGroupBox(this), 0, QRect(7, 134, 391, 52))->setTitle("Suggestions");
    for (int32_t i = 0; i < 3; ++i) {
        // The radios are children of the page, not of the group box. Sharing one parent makes Qt
        // treat them as one exclusive group.
        m_pSuggestions[i] = t.Place(new QRadioButton(kSpellSuggestionTexts[i], this),
                                    kIdFirstSuggestion + i, QRect(14, 146 + 12 * i, 282, 10));
    }
    if (!IsEditMode() || !SpellDocumentGrants(GetDocument(), kSpellPagesCheckRight)) {
        for (QWidget* control : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setEnabled(false);
        }
    }
}

void CSpellCheckUserOptionsPage::DoDataExchange(bool saveAndValidate) {
    if (m_pLexicon == nullptr) {
        return;
    }
    // The stored values serve both directions: they fill the controls on load and are the base for
    // comparing and merging on save.
    const int32_t bits = m_pLexicon->GetOptionBits();
    const int32_t search = m_pLexicon->GetLexiconSearch();
    if (!saveAndValidate) {
        for (int32_t i = 0; i < kOptionCount; ++i) {
            m_pOptions[i]->setChecked((bits & kSpellOptionBoxes[i].bit) != 0);
        }
        // A stored value outside 0 to 2 checks no radio and must not be used as an index. On save
        // it is kept unless the user picks a radio.
        if (search >= 0 && search < 3) {
            m_pSuggestions[search]->setChecked(true);
        }
        return;
    }
    if (!IsEditMode()) {
        return;
    }
    // Starts from the stored bits so that those without a box survive. With 0x4021 stored,
    // clearing 0x1 and ticking 0x40000 and 0x100 gives 0x44120; 0x20 has no box and stays.
    int32_t chosen = bits;
    for (int32_t i = 0; i < kOptionCount; ++i) {
        chosen = m_pOptions[i]->isChecked() ? chosen | kSpellOptionBoxes[i].bit
                                            : chosen & ~kSpellOptionBoxes[i].bit;
    }
    int32_t suggestion = search;
    for (int32_t i = 0; i < 3; ++i) {
        if (m_pSuggestions[i]->isChecked()) {
            suggestion = i;
        }
    }
    // Compared before the record is written, so saving an untouched page does not raise the flag.
    if ((chosen != bits || suggestion != search) && m_pUser != nullptr) {
        m_pUser->SetLexiconChanged(true);
    }
    m_pLexicon->SetOptionBits(chosen);
    m_pLexicon->SetLexiconSearch(suggestion);
}

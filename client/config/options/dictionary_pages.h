#pragma once
// The spelling pages: "Dictionary" (the main dictionary and the added
// words) for the project's options or for one user, "Spell Check" (the
// user's check options and suggestion mode) and the one-word dialog. They
// change the lexicon information the sheet holds in place; in user mode
// every change also marks the user's spelling settings as changed, which
// the user sheet reads to set up spell checking again after its save.
//
//     CDictionaryUserOptionsPage words;
//     words.SetProjectOptions(&document, &options, kConfigModeEdit);
//     sheet.AddPage(&words);

#include <cstdint>

#include <QDialog>

#include "client/config/config_sheet.h"
#include "common/nb_string.h"

class CNBButton;
class CNBDbOptions;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBGroupBox;
class CNBStatic;
class CUser;
class CUserLexiconInfo;
class QCheckBox;
class QListWidget;
class QRadioButton;

// The rights of the spelling pages: checking spelling (the main dictionary
// and the check options) and changing the dictionary's words.
inline constexpr int32_t kSpellPagesCheckRight = 134;
inline constexpr int32_t kSpellPagesWordsRight = 135;

class CDictionaryAddWordDialog : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kModeAdd = 0, kModeEdit = 1 };
    enum : int32_t { kIdPrompt = 1401, kIdWord = 1402 };
    static constexpr char kSpaceText[] = "Dictionary words cannot contain spaces.";

    explicit CDictionaryAddWordDialog(QWidget* parent = nullptr);

    void SetMode(int32_t mode) { m_nMode = mode; }
    void SetWord(const CNBString& word) { m_strWord = word; }
    const CNBString& GetWord() const { return m_strWord; }
    int32_t DoModal();

    // A word with a space is refused and the dialog stays.
    void accept() override;

private:
    void OnInitDialog();

    int32_t m_nMode = kModeAdd;
    CNBString m_strWord;
    CNBStatic* m_pPrompt = nullptr;
    CNBEdit* m_pWord = nullptr;
};

class CDictionaryUserOptionsPage : public CNBConfigPage {
    Q_OBJECT

public:
    enum : int32_t {
        kIdMainDictionary = 1411,
        kIdWordsFrame = 1412,
        kIdWords = 1413,
        kIdAdd = 1414,
        kIdEdit = 1415,
        kIdDelete = 1416,
    };
    static constexpr char kCaption[] = "Dictionary";
    static constexpr char kProjectHelpTopic[] = "Setting_report_optionsb.html#wp97025";
    static constexpr char kUserHelpTopic[] = "Set_dictionary.html#wp146748";
    static constexpr char kDeleteQuestion[] =
        "Are you sure you want to delete the selected item(s)?  There is no undo available.";

    CDictionaryUserOptionsPage();

    // The project's custom words, held in the options.
    void SetProjectOptions(CDBDoc* document, CNBDbOptions* options, int32_t mode);
    // The user's own words and dictionary.
    void SetUser(CDBDoc* document, CUser* user, int32_t mode);
    bool IsProjectMode() const { return m_bProjectMode; }

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

    void OnMainDictionaryChanged();
    void OnAdd();
    void OnEdit();
    void OnDelete();

private:
    bool HasRight(int32_t right) const;
    bool MayChangeWords() const;
    void MarkChanged();
    void UpdateWordButtons();

    CUser* m_pUser = nullptr;
    CNBDbOptions* m_pOptions = nullptr;
    CUserLexiconInfo* m_pLexicon = nullptr;
    bool m_bProjectMode = false;

    CNBDropdownDataMenu* m_pMainDictionary = nullptr;
    CNBGroupBox* m_pWordsFrame = nullptr;
    QListWidget* m_pWords = nullptr;
    CNBButton* m_pAdd = nullptr;
    CNBButton* m_pEdit = nullptr;
    CNBButton* m_pDelete = nullptr;
};

class CSpellCheckUserOptionsPage : public CNBConfigPage {
    Q_OBJECT

public:
    // The nine check boxes from kIdFirstOption (bits 0x1, 0x8, 0x4, 0x2,
    // 0x40000, 0x200, 0x100, 0x4000, 0x8000), the three suggestion radios
    // from kIdFirstSuggestion.
    enum : int32_t { kIdFirstOption = 1421, kIdFirstSuggestion = 1431 };
    static constexpr int32_t kOptionCount = 9;
    static constexpr char kCaption[] = "Spell Check";
    static constexpr char kHelpTopic[] = "Set_spell.html";

    CSpellCheckUserOptionsPage();

    void SetUser(CDBDoc* document, CUser* user, int32_t mode);

    void OnInitDialog() override;
    void DoDataExchange(bool saveAndValidate) override;

private:
    CUser* m_pUser = nullptr;
    CUserLexiconInfo* m_pLexicon = nullptr;
    QCheckBox* m_pOptions[kOptionCount] = {};
    QRadioButton* m_pSuggestions[3] = {};
};

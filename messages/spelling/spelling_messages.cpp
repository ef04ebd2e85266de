#include "messages/spelling/spelling_messages.h"

bool CNBRequestUserChangePasswordResp::Init() {
    m_nLogonFlags = 0;
    m_nClientLevel = 4;
    m_strProjectName.Empty();
    m_strUserDisplayName.Empty();
    return true;
}

bool CNBRequestLoadAddEditLexiconWordsResp::Init() {
    m_nFeatureFlags = 0;
    m_fieldDisplayNames.EmptyListAndDeleteContents();
    m_words.EmptyListAndDeleteContents();
    m_nRecordKind = 0;
    return true;
}

bool CNBRequestUpdateLexiconWords::Init() {
    m_nCommand = kLexiconAddWord;
    m_places.RemoveAllItems();
    m_word = CLexiconWord();
    return true;
}

#pragma once
// Changing the global account's password (262), checking a text's spelling
// on the server (267), and the lexicons: adding words to the user's own
// (268) and editing the word list of the user or project options being
// edited (269 opens the session's working list, 270 changes it, 271 drops
// it, 272 keeps it). Every message owns its word lists and results.

#include <cstdint>

#include "common/adv_dynamic_array.h"
#include "common/nb_string.h"
#include "common/wire/connect_messages.h"
#include "common/wire/message.h"
#include "messages/lists/record_list_messages.h"
#include "model/fields/field_display_name.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/spell_results.h"

enum : int16_t {
    kMsgTypeUserChangePassword = 262,
    kMsgTypeCheckSpelling = 267,
    kMsgTypeAddWordsToUserLexicon = 268,
    kMsgTypeLoadAddEditLexiconWords = 269,
    kMsgTypeUpdateLexiconWords = 270,
    kMsgTypeCancelEditLexiconWords = 271,
    kMsgTypeSaveEditLexiconWords = 272,
};

// 270's commands.
enum : int32_t {
    kLexiconAddWord = 0,
    kLexiconSetWordText = 1,
    kLexiconDeleteWords = 2,
};

class CNBRequestUserChangePassword : public CNBRequest {
public:
    CNBRequestUserChangePassword() : CNBRequest(kMsgTypeUserChangePassword) {}

    bool Init() override {
        m_strNewPassword.Empty();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Secret(m_strNewPassword);
    }

    // As the user typed it.
    CNBString m_strNewPassword;
};

// The values the session kept from the user's logon, so that a client that
// changes an expired password while logging on can finish its logon.
class CNBRequestUserChangePasswordResp : public CNBRequestResponse {
public:
    CNBRequestUserChangePasswordResp() : CNBRequestResponse(kMsgTypeUserChangePassword) {}
    explicit CNBRequestUserChangePasswordResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nLogonFlags);
        ar.Short(m_nClientLevel);
        ar.Text(m_strProjectName);
        ar.Text(m_strUserDisplayName);
    }

    int16_t m_nLogonFlags = 0;
    int16_t m_nClientLevel = 4;
    CNBString m_strProjectName;
    CNBString m_strUserDisplayName;
};

using CNBRequestCheckSpelling = CNBRequestWithText<kMsgTypeCheckSpelling>;

class CNBRequestCheckSpellingResp : public CNBRequestResponse {
public:
    CNBRequestCheckSpellingResp() : CNBRequestResponse(kMsgTypeCheckSpelling) {}
    explicit CNBRequestCheckSpellingResp(const CNBRequest& request) : CNBRequestResponse(request) {}

    bool Init() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Record(m_results);
    }

    CMisspelledWordResults m_results;
};

class CNBRequestAddWordsToUserLexicon : public CNBRequest {
public:
    CNBRequestAddWordsToUserLexicon() : CNBRequest(kMsgTypeAddWordsToUserLexicon) {}

    bool Init() override {
        m_words.EmptyListAndDeleteContents();
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.List(&m_words);
    }

    CLexiconWordList m_words;
};

using CNBRequestAddWordsToUserLexiconResp =
    CNBResponseWithoutMembers<kMsgTypeAddWordsToUserLexicon>;

using CNBRequestLoadAddEditLexiconWords = CNBRequestWithoutMembers<kMsgTypeLoadAddEditLexiconWords>;

class CNBRequestLoadAddEditLexiconWordsResp : public CNBRequestResponse {
public:
    CNBRequestLoadAddEditLexiconWordsResp() : CNBRequestResponse(kMsgTypeLoadAddEditLexiconWords) {}
    explicit CNBRequestLoadAddEditLexiconWordsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override;
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.Short(m_nFeatureFlags);
        nb_lists::FreshList(ar, m_fieldDisplayNames);
        ar.List(&m_words);
        ar.Long(m_nRecordKind);
    }

    int16_t m_nFeatureFlags = 0;
    CFieldDisplayNameLookupList m_fieldDisplayNames;
    CLexiconWordList m_words;
    // 'user' or 'dbop': whose words these are.
    int32_t m_nRecordKind = 0;
};

class CNBRequestUpdateLexiconWords : public CNBRequest {
public:
    CNBRequestUpdateLexiconWords() : CNBRequest(kMsgTypeUpdateLexiconWords) {}

    bool Init() override;
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nCommand);
        ar.List(&m_places);
        ar.Record(m_word);
    }

    int32_t m_nCommand = kLexiconAddWord;
    // 1-based places in the working list, each as it was before a deletion.
    CAdvDynamicArray m_places{4};
    CLexiconWord m_word;
};

// The working list after the change.
class CNBRequestUpdateLexiconWordsResp : public CNBRequestResponse {
public:
    CNBRequestUpdateLexiconWordsResp() : CNBRequestResponse(kMsgTypeUpdateLexiconWords) {}
    explicit CNBRequestUpdateLexiconWordsResp(const CNBRequest& request)
        : CNBRequestResponse(request) {}

    bool Init() override {
        m_words.EmptyListAndDeleteContents();
        return true;
    }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequestResponse::Members(ar);
        ar.List(&m_words);
    }

    CLexiconWordList m_words;
};

using CNBRequestCancelEditLexiconWords = CNBRequestWithoutMembers<kMsgTypeCancelEditLexiconWords>;
using CNBRequestCancelEditLexiconWordsResp =
    CNBResponseWithoutMembers<kMsgTypeCancelEditLexiconWords>;
using CNBRequestSaveEditLexiconWords = CNBRequestWithoutMembers<kMsgTypeSaveEditLexiconWords>;
using CNBRequestSaveEditLexiconWordsResp = CNBResponseWithoutMembers<kMsgTypeSaveEditLexiconWords>;

// The server's spelling check for clients without an engine of their own
// (267), words added to the user's own dictionary (268), the word-list
// editing of the user record or project options being edited (269 opens the
// working list, 270 changes it, 271 drops it, 272 hands it to the edit), and
// the choice of installed language lexicons.

#include <memory>
#include <string>

#include "common/dropdown_data.h"
#include "messages/spelling/spelling_messages.h"
#include "model/options/db_options.h"
#include "model/spelling/lexicon.h"
#include "model/spelling/lexicon_list.h"
#include "model/spelling/spell_check.h"
#include "model/spelling/spell_language.h"
#include "model/users/user.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"

using namespace nb_user_session;

namespace {

// 134 allows a check of a text. 135 allows changes to word lists, both the user's own dictionary
// and the list of a record being edited; neither right stands in for the other.
constexpr int32_t kLexiconRightCheck = 134;
constexpr int32_t kLexiconRightEdit = 135;
// The editing kind under which the session holds project options. GetEditedLexiconInfo relies on
// it to choose the right cast.
constexpr int32_t kKindDbOptions = NBKindCode("dbop");

}  // namespace

// ------------------------------------------------------------ 267

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCheckSpelling(CNBRequest& request) {
    auto& check = static_cast<CNBRequestCheckSpelling&>(request);
    auto response = StartResponse<CNBRequestCheckSpellingResp>(request);
    try {
        // Set ahead of the refusals below, so a refused answer also carries the text it was asked
        // about.
        response->m_results.SetCheckedText(check.m_strText.GetText());
        if (!HasSecurityRight(kLexiconRightCheck)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // This takes the session's read lock. The options and lexicons used below are references
        // into the cache, so the lock must stay held until CheckSpelling has returned.
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        const CNBDbOptions& options = cache->GetDbOptions();
        if (options.GetFlag(kOptWebSpellCheckOff)) {
            Refuse(*response, 171);
            return response;
        }
        const CUser* user = GetCurrentUser();
        if (user == nullptr) {
            Refuse(*response, 12);
            return response;
        }
        // A check the engine cannot run (no lexicon of the language) finds
        // nothing and is answered so.
        ESpellListFailure failure = ESpellListFailure::kNone;
        // The user's and the project's lexicon settings are both passed, so words of either list
        // count as known. Findings go straight into the answer.
        CheckSpelling(check.m_strText.GetText(), user->GetLexiconInfo(), options.GetLexiconInfo(),
                      cache->GetLexicons(), response->m_results, &failure);
        // 181 when a lexicon could not be opened, 182 for any other failure, such as a personal
        // word with a tab in it that the engine refuses.
        if (failure != ESpellListFailure::kNone) {
            Refuse(*response, failure == ESpellListFailure::kNotOpened ? 181 : 182);
        }
    } catch (...) {
        LogHandlerException("HandleCheckSpelling");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 268

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleAddUserLexiconWords(CNBRequest& request) {
    auto& add = static_cast<CNBRequestAddWordsToUserLexicon&>(request);
    auto response = StartResponse<CNBRequestAddWordsToUserLexiconResp>(request);
    try {
        if (!HasSecurityRight(kLexiconRightEdit)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // The cache's save takes the write lock itself.
        UnlockDbCache();
        // GetNimbraDbCache would take the read lock back here, and the save's write lock could
        // then wait for this same session.
        CNimbraDbCache* cache = GetNimbraDbCacheWithoutLock();
        if (cache == nullptr) {
            Refuse(*response, 106);
            return response;
        }
        // Nothing to add counts as success and saves nothing. It comes after the checks for the
        // right and the project, so those still refuse an empty list.
        if (add.m_words.GetEntryCount() == 0) {
            return response;
        }
        const int32_t result = cache->AddUserLexiconWords(add.m_words, GetUserRecordID());
        // A result other than 0 also comes back when no word of the request was new, as with
        // "blorbify" when "Blorbify" is held.
        if (result != 0) {
            CNBString text;
            const uint8_t status = GetRecordErrorText(result, text);
            Refuse(*response, status, text.GetText());
        }
    } catch (...) {
        LogHandlerException("HandleAddUserLexiconWords");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 269 to 272

CUserLexiconInfo* CNBUserSession::GetEditedLexiconInfo() {
    // Returns a pointer into the object being edited, or null when that object has no word list to
    // offer. The session's edit can change between requests, so each request must ask again
    // instead of keeping the pointer.
    if (GetEditingKind() == kKindDbOptions) {
        // The kind was compared just above, which is what makes the unchecked cast valid.
        auto* options = static_cast<CNBDbOptions*>(GetEditingObject());
        return options != nullptr ? &options->GetLexiconInfo() : nullptr;
    }
    // A user record, never a customer's.
    auto* user = dynamic_cast<CUser*>(GetEditedRecordOfKind(kItemKindUser));
    return user != nullptr ? &user->GetLexiconInfo() : nullptr;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadAddEditLexiconWords(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestLoadAddEditLexiconWordsResp>(request);
    try {
        if (!HasSecurityRight(kLexiconRightEdit)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        // A list already open is sent again with the changes made so far; the edited record is
        // looked up only when a new list is opened.
        if (m_pLexiconWorkingList == nullptr) {
            const CUserLexiconInfo* edited = GetEditedLexiconInfo();
            if (edited == nullptr) {
                Refuse(*response, 7);
                return response;
            }
            // A copy, so updates do not touch the edited record before request 272 hands them over
            // and request 271 can simply drop them.
            m_pLexiconWorkingList = std::make_unique<CLexiconWordList>(edited->GetWords());
        }
        response->m_words = *m_pLexiconWorkingList;
        response->m_nRecordKind = GetEditingKind();
        if (GetNimbraDbCache() == nullptr || !SetUpLookup()) {
            // Caught below as NBRaisedStatus, which must stand ahead of the catch-all, or the
            // client would get 16 instead of 106. The working list opened above stays open.
            throw NBRaisedStatus{106};
        }
        BuildFieldLabelTokens(m_lookup.GetLabels(), response->m_fieldDisplayNames);
    } catch (const NBRaisedStatus& raised) {
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadAddEditLexiconWords");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// Changes the working list and returns 0, or the status to refuse with: 2 for no place given, 11
// for a place the list does not have, 15 for an unknown command. The caller must have made sure
// that a working list is open. Places count from 1.
uint8_t CNBUserSession::ApplyLexiconUpdate(const CNBRequestUpdateLexiconWords& update) {
    CLexiconWordList& words = *m_pLexiconWorkingList;
    const CAdvDynamicArray& places = update.m_places;
    switch (update.m_nCommand) {
        case kLexiconAddWord:
            // A word already held in any case is not added twice, and that is still answered 0:
            // "ALPHA" leaves a list with "alpha" as it was.
            words.AddWord(update.m_word);
            return 0;
        case kLexiconSetWordText: {
            if (places.GetCount() == 0) {
                return 2;
            }
            // The first place alone counts: places 2 and 1 change the word at 2. A place of 0 or
            // past the end gives null.
            CLexiconWord* word = words.GetAt(places.GetValue(1));
            if (word == nullptr) {
                return 11;
            }
            word->SetWord(update.m_word.GetWord());
            return 0;
        }
        case kLexiconDeleteWords:
            // From the last place to the first, so each is the place it had
            // when the client listed it.
            for (ArrayIndexT i = places.GetCount(); i >= 1; --i) {
                words.DeleteAt(places.GetValue(i));
            }
            return 0;
        default:
            return 15;
    }
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateLexiconWords(CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateLexiconWords&>(request);
    auto response = StartResponse<CNBRequestUpdateLexiconWordsResp>(request);
    try {
        if (!HasSecurityRight(kLexiconRightEdit)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (m_pLexiconWorkingList == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        const uint8_t status = ApplyLexiconUpdate(update);
        if (status != 0) {
            // An unknown command is refused without a text of its own; a bad place carries the
            // text about invalid parameters.
            Refuse(*response, status, status == 15 ? "" : kInvalidParametersText);
        }
        // Sent after a refusal too, so the client gets the list as the server holds it, unchanged
        // in that case.
        response->m_words = *m_pLexiconWorkingList;
    } catch (...) {
        LogHandlerException("HandleUpdateLexiconWords");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditLexiconWords(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestCancelEditLexiconWordsResp>(request);
    try {
        if (!HasSecurityRight(kLexiconRightEdit)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Cancelling with no list open does nothing and is answered 0. The record being edited is
        // not looked at, so a list can be dropped after the edit has moved on to something else.
        m_pLexiconWorkingList.reset();
    } catch (...) {
        LogHandlerException("HandleCancelEditLexiconWords");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditLexiconWords(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestSaveEditLexiconWordsResp>(request);
    try {
        if (!HasSecurityRight(kLexiconRightEdit)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CUserLexiconInfo* edited = GetEditedLexiconInfo();
        // Both are needed: a list opened for a user has nowhere to go once a customer is edited
        // instead. It is then refused with 7 and stays open until it is cancelled.
        if (m_pLexiconWorkingList == nullptr || edited == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // Stored with the user record or the options when they are saved.
        edited->GetWords() = *m_pLexiconWorkingList;
        // Only a user record carries the mark that its words changed; when options are being
        // edited this gives null and the mark is skipped.
        if (auto* user = dynamic_cast<CUser*>(GetEditedRecordOfKind(kItemKindUser))) {
            user->SetLexiconChanged(true);
        }
        // Dropped only after the words were handed over, so a second save without a new load is
        // answered 7.
        m_pLexiconWorkingList.reset();
    } catch (...) {
        LogHandlerException("HandleSaveEditLexiconWords");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ installed lexicons

namespace {

// Calls each installed language lexicon's table entry under the session's
// read lock, taken here when the request did not hold it already.
template <class Visit>
void ForEachInstalledLanguage(CNBUserSession& session, Visit visit) {
    // Must be read before GetNimbraDbCache, which takes the lock itself; asked afterwards, it
    // would no longer tell who took it.
    const bool held = session.GetCacheReadLock() != nullptr;
    if (CNimbraDbCache* cache = session.GetNimbraDbCache()) {
        const CLexiconList& lexicons = cache->GetLexicons();
        for (ArrayIndexT i = 1; i <= lexicons.GetCount(); ++i) {
            const CSpellLexicon* lexicon = lexicons.GetAt(i);
            if (lexicon == nullptr || lexicon->GetKind() != kLexiconKindCompressed) {
                continue;
            }
            // The table names the main lexicon by file name; the list holds paths.
            const std::string& path = lexicon->GetFileName();
            // "/lex/ssceam2.clx" has its last slash at 4, so the name starts at 5: "ssceam2.clx".
            // A path without a slash is used whole.
            const size_t slash = path.find_last_of('/');
            const char* name = path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
            // A file whose name is not in the table is passed over. A visitor that returns false
            // ends the walk.
            if (const CSpellLanguage* language = FindSpellLexiconEntry(name)) {
                if (!visit(*language)) {
                    break;
                }
            }
        }
    }
    // A lock the request already held is left alone, since its caller may still be using
    // references into the cache.
    if (!held) {
        session.UnlockDbCache();
    }
}

}  // namespace

bool CNBUserSession::FillLexiconDropdown(CNBDropdownData& dropdown) {
    dropdown.RemoveAll();
    dropdown.InsertItem(-1, 0, "<not set>");
    ForEachInstalledLanguage(*this, [&dropdown](const CSpellLanguage& language) {
        // Index 0 means not found, so two installed lexicons of one language give a single entry.
        if (dropdown.FindIndexById(language.m_nLanguageId) == 0) {
            dropdown.AddItemSorted(language.m_nLanguageId, language.m_szName);
        }
        return true;
    });
    // True without an open project as well; the dropdown then holds just the entry put in above.
    return true;
}

bool CNBUserSession::IsLexiconAvailable(int32_t lexiconId) {
    // Answered before the walk, so no lock is taken for it.
    if (lexiconId == -1) {
        return false;
    }
    bool found = false;
    ForEachInstalledLanguage(*this, [&found, lexiconId](const CSpellLanguage& language) {
        // Plain assignment is enough because the walk stops at the first match; if it went on, the
        // next lexicon would overwrite the result.
        found = language.m_nLanguageId == lexiconId;
        return !found;
    });
    return found;
}

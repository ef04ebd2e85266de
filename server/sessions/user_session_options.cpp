// The project options: the Windows client's whole-object fetch and store
// (69, 70) and the web gateway's options sheet on the session's editing copy
// (170 load, 171 one page, 172 save, 173 cancel). Clients only ever see the
// options in their client form; what comes back keeps the stored secrets
// where it carries placeholders.

#include <memory>

#include "common/req_buffer.h"
#include "messages/message_texts.h"
#include "messages/options/option_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/record_lock.h"
#include "model/lookup/lookup_filler_support.h"
#include "model/mail/email_template.h"
#include "model/options/db_options.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "serverbase/tables/connection_types.h"

using namespace nb_user_session;

namespace {

// Asked for by all the handlers here, though the fetch (69) needs it only when the client also
// wants the lock.
constexpr int32_t kOptionsRight = 28;
// Names the options in two places: the record lock uses this kind with id 1, the session's editing
// copy uses it with id 0.
constexpr int32_t kOptionsKind = NBKindCode("dbop");
constexpr int32_t kDictionaryPage = 10;
constexpr uint8_t kOptionsLockedElsewhere = 'Y';

// A validation text as the options page shows it: encoded first, so the
// line breaks and blanks put in afterwards stay markup.
CNBString OptionProblemsAsHtml(CNBString text) {
    text.EncodeHtmlChars();
    // The pair goes before the lone line feed, or a carriage return would stay in front of the
    // break. "a b\r\nc" ends as "a&nbsp;b<br>c".
    text.Replace("\r\n", "<br>");
    text.Replace("\n", "<br>");
    text.Replace(" ", "&nbsp;");
    return text;
}

// One option page's checks, in their order; false with the first failure's
// text (empty for the dictionary).
bool CheckOptionPage(CNBUserSession& session, const CNBDbOptions& options, int32_t page,
                     const CItemWithDBRecordIdList* templates, CNBString& message) {
    // Each chain stops at its first failure, so the message holds one problem at a time. The
    // templates pointer is null when the session got no cache and is passed on as it is.
    switch (page) {
        case 3:
            return options.ValidateCloseNotificationTemplate(message, templates) &&
                   options.ValidateNotificationTemplate(message, templates) &&
                   options.ValidateHyperlinkOptions(message);
        case 5:
            return options.ValidateMailImportWaitTimes(message) &&
                   options.ValidateMailImportAckTemplate(message, templates);
        case 6:
            return options.ValidateFenlarkAckTemplate(message, templates);
        case 7:
            return options.ValidatePostrillAckTemplate(message, templates);
        case kDictionaryPage:
            return session.IsLexiconAvailable(options.GetLexiconInfo().GetLanguageId());
        // A page without checks of its own passes here. The save (172) still validates the whole
        // copy before anything is stored.
        default:
            return true;
    }
}

// The issue fields as a list box, those in the options' list marked.
void FillMarkedIssueFields(const CNBLookup& lookup, const CAdvDynamicArray* marked,
                           CNBListboxData& listbox) {
    CNBDropdownData fields;
    lookup.FillFieldsOfKindDropdown(kItemKindDefect, fields, false, false);
    // Dropdown positions count from 1 up to and including GetCount().
    for (int32_t i = 1; i <= fields.GetCount(); ++i) {
        int32_t key = 0;
        CNBString name;
        if (fields.GetItem(i, &key, &name)) {
            listbox.InsertItem(-1, key, nb_lookup_fill::SelectionKind(marked, key), name.GetText());
        }
    }
}

// "<not set>" (0), then the hours fields; the option's first field chosen.
void FillHoursFieldChoice(const CNBLookup& lookup, const CAdvDynamicArray* chosen,
                          CNBDropdownData& dropdown) {
    dropdown.InsertItem(-1, 0, "<not set>");
    lookup.FillEventHoursFieldDropdown(dropdown);
    // A missing or empty list gives 0 and so selects "<not set>". A list of 12 and 15 selects 12,
    // since GetValue counts from 1.
    const int32_t first = chosen != nullptr && chosen->GetCount() > 0 ? chosen->GetValue(1) : 0;
    nb_lookup_fill::SelectId(dropdown, first);
}

}  // namespace

// Finds the copy that the load (170) opened under the same kind and id. It is null once a save or
// cancel has ended the editing, so each caller has to test it before use.
CNBDbOptions* CNBUserSession::GetEditedOptions() const {
    return static_cast<CNBDbOptions*>(GetCachedListFor(kOptionsKind, 0));
}

// ------------------------------------------------------------ 69 and 70

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleGetNBDbOptionsRequest(
    CNBRequest& request) {
    // A plain read needs no right. A lock held by somebody else does not refuse the request
    // either: the options still go out, with the holder in m_recordLock.
    auto& get = static_cast<CNBRequestGetNBDbOptions&>(request);
    auto response = StartResponse<CNBRequestGetNBDbOptionsResp>(request);
    CNimbraDbCache* unlocked = nullptr;
    bool tookLock = false;
    // Without the options the client never saves or cancels: a lock this
    // request took goes back.
    const auto giveBack = [&] {
        // tookLock is set only after the cache pointer was found to be non-null, so the pointer
        // needs no test here. The session's hold on the cache is dropped before the record lock is
        // released.
        if (tookLock) {
            UnlockDbCache();
            unlocked->ReleaseRecordLock(1, kOptionsKind, GetSessionID());
        }
    };
    try {
        if (get.m_bLock && !HasSecurityRight(kOptionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        if (get.m_bLock) {
            // The record lock is taken under the cache's own locks.
            unlocked = GetNimbraDbCacheWithoutLockOrRefuse(*response);
            if (unlocked == nullptr) {
                return response;
            }
            // Asked before the lock is taken, because taking it again also succeeds for a session
            // that already has it. If such a client fetches a second time and that fetch fails,
            // tookLock is still false and the earlier lock stays.
            const bool held = unlocked->IsRecordLockedBy(1, kOptionsKind, GetSessionID());
            std::unique_ptr<CRecordLock> holder;
            if (unlocked->GetRecordLockForUserSession(1, kOptionsKind, GetUserRecordID(),
                                                      GetSessionID(), &holder)) {
                tookLock = !held;
            } else if (holder != nullptr) {
                response->m_recordLock.Own(std::move(holder));
            }
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        CNBDbOptions* options = GetProjectOptions();
        if (cache == nullptr || options == nullptr) {
            giveBack();
            Refuse(*response, 12, kDatabaseErrorText);
            return response;
        }
        response->m_bRelationalDatabase = IsRDBMSConnectionType(cache->GetConnectionType());
        // The options remain the cache's property and are only lent to the response, so the cache
        // must not be unlocked between this line and FinishLentResponse.
        response->m_options.Lend(options);
        FinishLentResponse(*response, "HandleGetNBDbOptionsRequest");
    } catch (...) {
        giveBack();
        LogHandlerException("HandleGetNBDbOptionsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveNBDbOptionsRequest(
    CNBRequest& request) {
    auto& save = static_cast<CNBRequestSaveNBDbOptions&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(kOptionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        // Starts as a failure: no cache, no options in the request or a failed copy all end in a
        // record error. Only SaveProjectOptions can turn it into 0.
        int32_t result = 1;
        CNimbraDbCache* cache = GetNimbraDbCache();
        CNBDbOptions* stored = GetProjectOptions();
        if (cache != nullptr && stored != nullptr && save.m_options) {
            // The client's copy read over the stored one, so a placeholder
            // keeps the stored secret.
            CNBDbOptions adopted;
            // The client's members are written to a buffer, rewound and read into the copy of the
            // stored options. With "pop-secret" stored, a client that sends the placeholder and a
            // new description leaves the copy with "pop-secret" and the new description.
            CNBReqBuffer sent;
            bool read = stored->Clone(adopted) && save.m_options->WriteMembersToReqBuffer(sent);
            if (read) {
                sent.RewindToBody();
                read = adopted.ReadMembersFromClient(sent);
            }
            // The adopted copy stands on its own from here, so the cache can be let go before the
            // save. The stored pointer must not be used after this line.
            UnlockDbCache();
            if (read) {
                // The session id ties the save to the record lock taken by the fetch (69). A
                // successful save gives that lock back, so sending the same request again is
                // refused with 12.
                result = cache->SaveProjectOptions(adopted, GetSessionID());
            }
        }
        // Covers the paths that skipped the block above, so that notifications are processed
        // without the cache being held, after a failed save too.
        UnlockDbCache();
        ProcessChangeNotificationsForNonWebSession();
        if (result != 0) {
            RefuseWithRecordError(*response, result);
        }
    } catch (...) {
        LogHandlerException("HandleSaveNBDbOptionsRequest");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 170 and 171

void CNBUserSession::FillOptionsSheetChoices(CNimbraDbCache& cache, const CNBDbOptions& options,
                                             CNBRequestLoadEditNBDbOptionsResp& response) {
    using namespace nb_option_texts;
    // The first five lists are fixed texts; what follows depends on the project and reads
    // m_lookup. The caller must therefore have had success from SetUpLookup and still hold the
    // cache.
    NBAddChoices(response.m_personKinds, kPersonKinds);
    NBAddChoices(response.m_mailImportIntervals, kMailImportIntervals);
    NBAddChoices(response.m_fenlarkImportIntervals, kFenlarkImportIntervals);
    NBAddChoices(response.m_fenlarkAfterImport, kFenlarkAfterImport);
    NBAddChoices(response.m_styleSheetIntervals, kStyleSheetIntervals);
    FillMarkedIssueFields(m_lookup, options.GetHidePostrillFieldReltnList(),
                          response.m_hiddenFieldRelationFields);
    FillHoursFieldChoice(m_lookup, options.GetActualHoursFieldsList(),
                         response.m_actualHoursFields);
    FillHoursFieldChoice(m_lookup, options.GetEstimatedHoursFieldsList(),
                         response.m_estimatedHoursFields);
    // Pairs each dropdown with the option that stores its template, so another template choice
    // needs one more row and no further code.
    const struct {
        CNBDropdownData* dropdown;
        NBDbOptionMember member;
    } templates[] = {{&response.m_fenlarkAckTemplates, kOptFenlarkAckTemplate},
                     {&response.m_postrillAckTemplates, kOptPostrillAckTemplate},
                     {&response.m_mailImportAckTemplates, kOptMailImportAckTemplate},
                     {&response.m_closeTemplates, kOptCloseTemplate},
                     {&response.m_changeTemplates, kOptChangeTemplate}};
    for (const auto& choice : templates) {
        m_lookup.FillEmailTemplateDropdown(*choice.dropdown, 0, options.GetNumber(choice.member),
                                           true);
    }
    BuildFieldLabelTokens(m_lookup.GetLabels(), response.m_fieldDisplayNames);
    // The current dictionary travels separately as a language id, because the dropdown is filled
    // without being told the selection.
    response.m_nDictionary = options.GetLexiconInfo().GetLanguageId();
    FillLexiconDropdown(response.m_dictionaries);
    response.m_bRelationalDatabase = IsRDBMSConnectionType(cache.GetConnectionType());
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleLoadEditNBDBOptions(CNBRequest& request) {
    auto& load = static_cast<CNBRequestLoadEditNBDbOptions&>(request);
    auto response = StartResponse<CNBRequestLoadEditNBDbOptionsResp>(request);
    try {
        // Set before the first check, so that refusals carry the echoed value too.
        response->m_nEchoed = load.m_nEchoed;
        if (!HasSecurityRight(kOptionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        uint8_t status = 0;
        auto* options =
            static_cast<CNBDbOptions*>(SetEditingObject(kOptionsKind, 0, true, &status));
        if (options == nullptr) {
            // A status of 0 would read as success, so a failure that reported none is sent as 12;
            // a status of 7 would go out as 7.
            throw NBRaisedStatus{status != 0 ? status : uint8_t{12}};
        }
        CNBString holder;
        CHVDateTime since;
        // An editing object can be had even while another session holds the record lock, so the
        // lock is checked separately afterwards.
        if (!HoldsEditRecordLock() && GetEditRecordLockInfo(holder, since)) {
            // Drops the copy just opened, so a page sent after this refusal finds nothing in edit
            // and is answered with 7.
            SetEditingObject(0, 0, false);
            // Encoded once, ahead of both uses: the separate holder field and the message text.
            holder.EncodeHtmlChars();
            response->m_nLocked = kOptionsLockedElsewhere;
            response->m_strLockHolder = holder;
            CNBString text(nb_option_texts::kRecordLockedBy);
            text += holder;
            Refuse(*response, 22, text.GetText());
            return response;
        }
        CNimbraDbCache* cache = GetNimbraDbCache();
        if (cache == nullptr || !SetUpLookup()) {
            throw NBRaisedStatus{106};
        }
        response->m_nFeatureFlags = GetWebNavigationFlags();
        response->m_nOptionEditFlags = static_cast<int32_t>(GetConfigurationMask(options));
        FillOptionsSheetChoices(*cache, *options, *response);
        // The session's copy, sent while the read lock is held.
        response->m_options.Lend(options);
        FinishLentResponse(*response, "HandleLoadEditNBDBOptions");
    } catch (const NBRaisedStatus& raised) {
        LogBusyServer("Unable to edit db options because the server was busy.");
        Refuse(*response, raised.status);
    } catch (...) {
        LogHandlerException("HandleLoadEditNBDBOptions");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleUpdateEditNBDbOptions(
    CNBRequest& request) {
    auto& update = static_cast<CNBRequestUpdateEditNBDbOptions&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(kOptionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        CNBDbOptions* options = GetEditedOptions();
        if (options == nullptr) {
            Refuse(*response, 7);
            return response;
        }
        // Only the low 16 bits choose the page, so 0x10005 would reset and check page 5.
        const int32_t page = update.m_nOptionGroup & 0xFFFF;
        // Boxes the page leaves unchecked are not sent: they become off.
        options->ResetOptionGroup(page);
        // Has to follow the reset, which would otherwise wipe the values just sent. Each item
        // pairs a four-letter code with its text, such as IMWI with "7".
        for (int32_t i = 1; i <= update.m_values.GetCount(); ++i) {
            CNBString value;
            update.m_values.GetItem(i, nullptr, &value);
            options->SetOptionFromCode(update.GetOptionCode(i), value.GetText());
        }
        // Needed only for the template checks; the values above go into the session's own copy
        // without it.
        CNimbraDbCache* cache = GetNimbraDbCache();
        const CItemWithDBRecordIdList* templates =
            cache != nullptr ? &cache->GetEmailTemplates() : nullptr;
        CNBString message;
        // The copy keeps what was applied: the client corrects the page.
        if (!CheckOptionPage(*this, *options, page, templates, message)) {
            Refuse(*response, 11, page == kDictionaryPage ? "" : message.GetText());
        }
    } catch (...) {
        LogHandlerException("HandleUpdateEditNBDbOptions");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

// ------------------------------------------------------------ 172 and 173

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleSaveEditNBDbOptions(CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        // Filled in by the findEdited callback, so it may be used only after BeginEditedSave has
        // returned a cache. When that returns null, the response already holds the refusal.
        CNBDbOptions* options = nullptr;
        SEditedSave kind;
        kind.refusedWithoutRight = RightCheck(kOptionsRight);
        kind.findEdited = [&](CNBRequestResponse& refused) {
            options = GetEditedOptions();
            if (options != nullptr) {
                return true;
            }
            Refuse(refused, 7, kObjectNotFoundText);
            return false;
        };
        kind.bNeedsEditLock = false;  // the options sheet saves without a record lock
        // Validation reads the cache's email templates, so the cache has to come back held; it is
        // let go again just before the save.
        kind.bLockedCache = true;
        kind.nNoCacheStatus = 106;
        if (CNimbraDbCache* cache = BeginEditedSave(*response, kind); cache != nullptr) {
            CNBString problems;
            // Checks the whole copy, not one page. If page 5 was refused for an initial wait of 0
            // and never corrected, that value is still in the copy and stops the save here with
            // 11.
            if (!options->Validate(problems, &cache->GetEmailTemplates())) {
                // Nothing saved; the sheet stays open for the correction.
                Refuse(*response, 11, OptionProblemsAsHtml(problems).GetText());
                return response;
            }
            UnlockDbCache();
            // The options belong to the session, so they outlive the unlock above. The editing may
            // end only after this call, as that drops the copy being saved. It ends whatever the
            // result, so after a failed save the client has to load the sheet again.
            const int32_t result = cache->SaveProjectOptions(*options, GetSessionID());
            SetEditingObject(0, 0, false);
            if (result != 0) {
                RefuseSaveResult(*response, result);
            }
        }
        UnlockDbCache();
        ProcessChangeNotifications();
    } catch (...) {
        LogHandlerException("HandleSaveEditNBDbOptions");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleCancelEditNBDbOptions(
    CNBRequest& request) {
    auto response = StartResponse<CNBRequestResponse>(request);
    try {
        if (!HasSecurityRight(kOptionsRight)) {
            Refuse(*response, 5, kInsufficientRightsText);
            return response;
        }
        UnlockDbCache();
        // SetEditingObject with zeros ends whatever is being edited, so it is called only when
        // that is the options. A cancel with no sheet open changes nothing and still succeeds.
        if (GetEditedOptions() != nullptr) {
            SetEditingObject(0, 0, false);
        }
    } catch (...) {
        LogHandlerException("HandleCancelEditNBDbOptions");
        Refuse(*response, 16, kProcessingErrorText);
    }
    return response;
}

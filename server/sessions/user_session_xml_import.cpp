// The XML interchange import of a client (120): the uploaded file checked
// against the server's own DTD, then validated or imported into the
// session's project under the eleven list locks.

#include <algorithm>
#include <memory>
#include <vector>

#include "common/files/fs_helpers.h"
#include "common/files/nb_file.h"
#include "common/log_hook.h"
#include "common/wire/connect_messages.h"
#include "messages/mail/mail_messages.h"
#include "model/fields/field_display_name.h"
#include "model/items/electronic_signature.h"
#include "model/items/tracked_item.h"
#include "model/options/db_options.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/sessions/user_session.h"
#include "server/sessions/user_session_support.h"
#include "server/sessions/xml/xml_import_handlers.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/database/server_db_host.h"

using namespace nb_user_session;

namespace nb_user_session_xml_import {

// Turns one request into one or two parser passes over the uploaded file. The early checks each
// refuse with their own text and return at once; after them the cache's read lock is dropped, the
// list locks are taken and NBRunImportPasses runs the passes. A real import is parsed by a
// validating handler first and by the importing handler second, while a validate-only request uses
// just the latter. What the passes report gathers in one string, which becomes the answer's text
// at the common ending, where the list locks are given back.
constexpr int32_t kXmlImportRight = 106;
constexpr char kNotInitialized[] =
    "XML Import library failed initialization. Please contact your administrator.";
constexpr char kGeneralDatabaseError[] = "General database error.";
constexpr char kInvalidSignatureLog[] =
    "User %s tried to import XML with an invalid electronic signature.";
constexpr char kLookupFailed[] = "Failed to prepare lookup object";

// Taken in this order, released in the other.
constexpr int32_t kTakeOrder[] = {NBKindCode("sevr"), NBKindCode("reso"), NBKindCode("fres"),
                                  NBKindCode("comp"), NBKindCode("rpro"), NBKindCode("usta"),
                                  NBKindCode("prio"), NBKindCode("type"), NBKindCode("prod"),
                                  NBKindCode("fdef"), NBKindCode("vrsn")};
constexpr int32_t kReleaseOrder[] = {NBKindCode("prod"), NBKindCode("type"), NBKindCode("prio"),
                                     NBKindCode("usta"), NBKindCode("rpro"), NBKindCode("comp"),
                                     NBKindCode("reso"), NBKindCode("fres"), NBKindCode("sevr"),
                                     NBKindCode("vrsn"), NBKindCode("fdef")};

// Leaves the text in the message string and not in the response, because the common ending
// overwrites the response's text with that string.
void FailWith(CNBRequestResponse& response, CNBString& message, const char* text) {
    response.SetStatus(16);
    message = text;
}

}  // namespace nb_user_session_xml_import

using namespace nb_user_session_xml_import;

std::unique_ptr<CNBRequestResponse> CNBUserSession::HandleImportXMLFileRequest(
    CNBRequest& request) {
    auto& import = static_cast<CNBRequestImportXMLFile&>(request);
    auto response = StartResponse<CNBRequestResponse>(request);
    CNBFileTransferData& transfer = import.GetTransfer();
    // The received file goes on every path; a path the peer named is never read.
    NBReceivedFileGuard guard(transfer);
    CNBString message;
    CNimbraDbCache* cache = nullptr;
    std::vector<int32_t> taken;
    try {
        CNBString dtdPath = GetProgramDirectory();
        dtdPath.Append(kInterchangeDtdName);
        if (!NBIsXmlPlatformInitialized()) {
            Refuse(*response, 16, kNotInitialized);
            return response;
        }
        if (!CanOpenFile(dtdPath.GetText())) {
            CNBString text("The Nimbra Pro DTD definition file, ");
            text.AppendString(dtdPath);
            text.Append(" was not found.  Please contact your Nimbra Pro Administrator.");
            Refuse(*response, 16, text.GetText());
            return response;
        }
        if (!HasSecurityRight(kXmlImportRight)) {
            Refuse(*response, 5);
            return response;
        }
        CNBFile* received = ReceivedFile(transfer);
        // This call also takes the cache's read lock, which covers the signature check and the
        // option read below until UnlockDbCache.
        cache = GetNimbraDbCache();
        if (cache == nullptr || received == nullptr) {
            Refuse(*response, 16, kGeneralDatabaseError);
            return response;
        }
        const bool validateOnly = import.GetValidateOnly();
        std::unique_ptr<CElectronicSignature> signature;
        // A validate-only run asks for no signature; the pointer then stays null and is handed to
        // the handler as such.
        if (!validateOnly) {
            uint8_t status = 0;
            signature =
                ValidateElectronicSignature(import.GetSignature(), kInvalidSignatureLog, status);
            if (status != 0) {
                LogHandlerException("HandleImportXMLFileRequest");
                Refuse(*response, 16);
                return response;
            }
        }
        // The client's wish counts only where the project allows it: a first option of 1 with the
        // project's flag off still ends as false.
        bool importNumbers = import.GetFirstOption() != 0;
        if (!cache->GetDbOptions().GetFlag(kOptNumberTextImport)) {
            importNumbers = false;
        }
        // The record locks and the saves take the cache's write lock.
        UnlockDbCache();
        bool locked = true;
        for (const int32_t type : kTakeOrder) {
            if (cache->GetRecordLockForUserSession(1, type, GetUserRecordID(), GetSessionID(),
                                                   nullptr)) {
                taken.push_back(type);
            } else {
                // The loop goes on after a refused lock, so taken lists just the locks obtained.
                // If another session holds 'comp', the other ten can still be taken, nothing is
                // parsed, and the ending frees those ten alone.
                locked = false;
            }
        }
        if (!locked) {
            FailWith(*response, message, kGeneralDatabaseError);
        } else {
            SXmlImportContext context;
            context.cache = cache;
            context.session = this;
            context.rights = &GetSecurity();
            context.userId = GetUserRecordID();
            context.sessionId = GetSessionID();
            context.dtdPath = dtdPath;
            context.path = received->GetPathText();
            // The caption is the path on the client's machine. Without its folders,
            // C:\Exports\data.xml appears in messages as data.xml.
            context.displayName = transfer.GetCaption();
            StripFolderPart(context.displayName);
            const bool parserFailed = NBRunImportPasses(message, context.displayName, [&] {
                if (!validateOnly) {
                    xercesc::SAXParser parser;
                    xercesc::SecurityManager security;
                    NBConfigureImportParser(parser, security);
                    // This pass reads the file against the DTD before any record is built, so an
                    // error near the end also keeps out the records ahead of it.
                    CNimbraValidationHandler validation(&parser, message, context);
                    RunXmlImportPass(parser, validation, context);
                    // Clears what the validating pass wrote before the real import starts. A DTD
                    // error must leave the lambda before this line, or its text would be lost to
                    // the client.
                    message.Empty();
                }
                if (!SetUpLookup()) {
                    message = kLookupFailed;
                    return;
                }
                CFieldDisplayNameLookupList labels;
                m_lookup.BuildFieldLabelTokens(labels);
                // The lookup and the labels are complete by now. Any read lock taken for them has
                // to go, because the handler's saves need the write side.
                UnlockDbCache();
                context.lookup = &m_lookup;
                context.labels = &labels;
                xercesc::SAXParser parser;
                xercesc::SecurityManager security;
                NBConfigureImportParser(parser, security);
                CNimbraBaseHandler handler(context, &parser, importNumbers,
                                           import.GetSecondOption() != 0, validateOnly, message);
                handler.SetElectronicSignature(signature.get());
                if (validateOnly) {
                    handler.AllocateValidationLists();
                }
                RunXmlImportPass(parser, handler, context);
            });
            if (parserFailed) {
                response->SetStatus(16);
            }
        }
    } catch (...) {
        LogHandlerException("HandleImportXMLFileRequest");
        response->SetStatus(16);
    }
    // Reached after an exception too, when a read lock may still be held; releasing the record
    // locks needs the write side of the cache.
    UnlockDbCache();
    if (cache != nullptr) {
        for (const int32_t type : kReleaseOrder) {
            if (std::find(taken.begin(), taken.end(), type) != taken.end()) {
                cache->ReleaseRecordLock(1, type, GetSessionID());
            }
        }
    }
    // Text with status 0 is an ordinary outcome: records that were left out are named here
    // although the request itself succeeded.
    response->SetMessageText(message.GetText());
    if (!response->HasFlag(kMsgFlagError)) {
        SetFlag(kFlagNotificationsWaiting, true);
        AddResponseNotificationFlags(*response);
    }
    return response;
}

/*
 * Turns a bug file into one issue with one reported-by record and saves it in a project's
 * database. ImportFenlarkFileForSession prepares the mail domains and the importer,
 * ImportBugReport finds the project's cache and catches exceptions, and ImportIntoCache does the
 * work. The file and the lists are read under the cache's read lock; after its release come the
 * attachment, the sender, the mail body and, last, the issue. Trouble with an attachment is
 * reported and the import goes on, while a failed load or a failed save of the sender or the issue
 * ends it. List names without a match are kept as lines in the description.
 */
#include "server/upgrade/fenlark_importer.h"

#include <memory>
#include <string>
#include <utility>

#include "common/files/nb_file.h"
#include "common/registry/nb_registry.h"
#include "common/registry/program_keys.h"
#include "messages/message_texts.h"
#include "model/defects/defect.h"
#include "model/items/electronic_signature.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/lookup/nb_lookup.h"
#include "model/options/db_options.h"
#include "model/users/system.h"
#include "model/users/user.h"
#include "server/cache/cache_read_lock.h"
#include "server/cache/nimbra_db_cache.h"
#include "server/serverdb/nimbra_server_db.h"

using namespace nb_bug_file_texts;

namespace {

// The pop-up item of the list whose name is exactly the text; 0 with a line
// for the description when there is none and the text is not empty.
int32_t MatchListItem(const CNBLookup& lookup, int32_t code, const CNBString& name,
                      const char* label, CNBString& extraLines) {
    // An empty name skips the search and gives 0 without a line, so a field the reporter left
    // blank adds nothing to the description.
    const int32_t id = name.IsEmpty() ? 0 : lookup.FindItemIdByName(code, name.GetText());
    if (id > 0) {
        return id;
    }
    // For a type "Crash" that the list lacks, the result is 0 and extraLines grows by the label,
    // "Crash" and a line end. Successive calls append to the same text, so the lines stand in the
    // order of the calls.
    if (!name.IsEmpty()) {
        extraLines += label;
        extraLines += name;
        extraLines += "\r\n";
    }
    return 0;
}

// One line per filled-in computer field, then the other hardware as it is.
CNBString DescribeComputer(const CComputerInfo& computer) {
    // The order of this table is the order of the lines in the text. Only the names count here;
    // the flags for modem, scanner and the like are not consulted.
    const std::pair<const char*, const CNBString*> lines[] = {
        {kComputerModelLine, &computer.m_strModel},
        {kComputerBrandLine, &computer.m_strBrand},
        {kOperatingSystemLine, &computer.m_strOsName},
        {kOsVersionLine, &computer.m_strOsVersion},
        {kCpuTypeLine, &computer.m_strCpuType},
        {kCpuSpeedLine, &computer.m_strCpuSpeed},
        {kRamLine, &computer.m_strRam},
        {kVideoLine, &computer.m_strVideo},
        {kHardDiskTypeLine, &computer.m_strHardDiskType},
        {kHardDiskSizeLine, &computer.m_strHardDiskSize},
        {kCdRomLine, &computer.m_strCdRom},
        {kModemLine, &computer.m_strModem},
        {kPrinterLine, &computer.m_strPrinter},
        {kScannerLine, &computer.m_strScanner},
    };
    CNBString text;
    for (const auto& [label, value] : lines) {
        if (!value->IsEmpty()) {
            text += label;
            text += *value;
            text += "\r\n";
        }
    }
    text += computer.m_strOtherHardware;
    // The other hardware arrives with the line ends of the file, so the conversion comes after it
    // has been appended.
    text.ToCRLF();
    return text;
}

// The customer a sender not yet known becomes.
std::unique_ptr<CUser> MakeCustomer(const CPersonalInfo& person, const CComputerInfo& computer) {
    auto customer = std::make_unique<CUser>();
    customer->SetRecordID(-1);
    customer->SetCustomer(true);
    // With neither name given, the mail address serves as the first name. A last name alone is
    // enough to count as named, and the first name then stays empty. The caller skips anonymous
    // senders, so at least one of the three is filled.
    const bool named = !person.m_strFirstName.IsEmpty() || !person.m_strLastName.IsEmpty();
    customer->SetFirstName(named ? person.m_strFirstName.GetText() : person.m_strEmail.GetText());
    customer->SetLastName(person.m_strLastName.GetText());
    customer->SetCompany(person.m_strCompany.GetText());
    customer->SetAddress(person.m_strCompanyAddress.GetText());
    customer->SetPhoneNumber(1, person.m_strPhone1.GetText());
    customer->SetPhoneType(1, person.m_nPhoneType1);
    customer->SetPhoneNumber(2, person.m_strPhone2.GetText());
    customer->SetPhoneType(2, person.m_nPhoneType2);
    // Reading the personal block has already normalised both, so the address may carry an added
    // domain and the type is 1, 2 or 3.
    customer->SetEmailAddress(person.m_strEmail.GetText());
    customer->SetEmailType(person.m_nEmailType);
    // Without a system record the computer details are left off the customer; the issue still gets
    // them as text from DescribeComputer.
    if (CSystem* system = customer->GetSystem()) {
        // Pairs a field number of the system record with its source. GetFieldText hands out the
        // record's own text, which the loop overwrites in place; a number that yields null is
        // passed over.
        const std::pair<int32_t, const CNBString*> fields[] = {
            {2, &computer.m_strBrand},         {3, &computer.m_strModel},
            {4, &computer.m_strCpuType},       {5, &computer.m_strCpuSpeed},
            {6, &computer.m_strOsName},        {7, &computer.m_strOsVersion},
            {8, &computer.m_strRam},           {10, &computer.m_strHardDiskType},
            {11, &computer.m_strHardDiskSize}, {12, &computer.m_strVideo},
        };
        for (const auto& [field, value] : fields) {
            if (CNBString* text = system->GetFieldText(field)) {
                *text = *value;
            }
        }
        // Flag and model are stored separately, so a model name is kept even when the file's flag
        // for that device is off.
        const std::pair<CSystem::Device, std::pair<bool, const CNBString*>> devices[] = {
            {CSystem::kCdRom, {computer.m_bHasCdRom, &computer.m_strCdRom}},
            {CSystem::kScanner, {computer.m_bHasScanner, &computer.m_strScanner}},
            {CSystem::kModem, {computer.m_bHasModem, &computer.m_strModem}},
            {CSystem::kPrinter, {computer.m_bHasPrinter, &computer.m_strPrinter}},
        };
        for (const auto& [device, present] : devices) {
            system->SetHasDevice(device, present.first);
            system->SetDeviceModel(device, present.second->GetText());
        }
        system->SetOtherHardware(computer.m_strOtherHardware.GetText());
        system->SetMultipleMonitors(computer.m_bMultipleMonitors);
    }
    return customer;
}

}  // namespace

bool CFenlarkImporter::ImportBugReport(int32_t projectId, const char* path, const char* mailBody,
                                       const CFileAttachment* extraAttachment,
                                       const CElectronicSignature* signature) {
    // Whatever is thrown below this point becomes a reported error and false; no exception reaches
    // the caller.
    try {
        CNimbraServerDB* serverDb = GetProcessServerDB();
        // A missing server database and a missing project cache both end in the null check below.
        CNimbraDbCache* cache = serverDb != nullptr ? serverDb->GetDbCache(projectId) : nullptr;
        if (cache == nullptr) {
            ReportError(kNoCache, 0, false);
            return false;
        }
        // Has to be set before the import runs, because the temporary file for the mail body is
        // created in this directory.
        m_strDbDirectory = cache->GetDatabaseDirectory();
        return ImportIntoCache(*cache, path, mailBody, extraAttachment, signature);
    } catch (...) {
        ReportError(kUnexpectedInImport, 0, false);
        return false;
    }
}

// Returns false without a read lock, when the file cannot be loaded, or when the sender or the
// issue cannot be saved. Problems with the file's attachment or the mail body are reported and
// leave the result unaffected.
bool CFenlarkImporter::ImportIntoCache(CNimbraDbCache& cache, const char* path,
                                       const char* mailBody, const CFileAttachment* extraAttachment,
                                       const CElectronicSignature* signature) {
    SFenlarkBugFile file;
    auto issue = std::make_unique<CDefect>();
    auto record = std::make_unique<CReportedByRecord>();
    // Collects the names that match no list item until the description is put together near the
    // end.
    CNBString extraLines;
    bool numberInReference = false;
    {
        // The lists are read under the read lock; the saves below take
        // their own locks.
        CNBCacheReadLockInd lock(&cache);
        if (!lock.ReadLock()) {
            ReportError(kNoReadLock, 0, false);
            return false;
        }
        // The load has dealt with its own error reporting, so nothing is added here; leaving the
        // scope ends the lock. A file that merely lacks a block loads, with the fields of that
        // block empty.
        if (!LoadBugInfo(path, file)) {
            return false;
        }
        const CBugInfo& bug = file.bug;
        if (signature != nullptr) {
            // The issue gets a copy because the signature remains the caller's.
            issue->SetElectronicSignature(signature->CreateCopy(false));
        }
        std::string summary(bug.m_strSummary.GetText());
        // A longer summary is cut at the limit; one of exactly kSummaryMaxChars stays whole.
        if (summary.size() > static_cast<size_t>(kSummaryMaxChars)) {
            summary.resize(kSummaryMaxChars);
        }
        issue->SetSummary(summary.c_str());
        // The entry date is the day of the import; the date in the file goes to the record as the
        // date found.
        issue->SetDateEntered(CHVDate(CHVBaseDateTime::kKindToday));
        issue->SetEnteredByID(m_nUserId);
        issue->SetCreationMethod(kDefectAddedByFileImport);
        const CNBLookup& lookup = cache.GetLookup();
        // This call and those for severity, product, component and reproducible share extraLines,
        // so unmatched names appear in the description in that order.
        issue->SetTypeID(
            MatchListItem(lookup, NBKindCode("type"), bug.m_strType, kTypeLine, extraLines));
        issue->SetSeverityID(MatchListItem(lookup, NBKindCode("sevr"), bug.m_strSeverity,
                                           kSeverityLine, extraLines));
        issue->SetProductID(
            MatchListItem(lookup, NBKindCode("prod"), bug.m_strProduct, kProductLine, extraLines));
        issue->SetComponentID(MatchListItem(lookup, NBKindCode("comp"), bug.m_strComponent,
                                            kComponentLine, extraLines));
        record->SetVersionFound(bug.m_strVersionFound.GetText());
        record->SetContact(file.personal.m_strEmail.GetText());
        record->SetDateFound(bug.m_dateFound);
        record->SetReproducedID(MatchListItem(lookup, NBKindCode("rpro"), bug.m_strReproducible,
                                              kReproducibleLine, extraLines));
        if (extraAttachment != nullptr) {
            record->AddFileAttachment(extraAttachment->CreateCopy());
        }
        // Fetched while the lock is held and used after its release, when the number is drawn.
        numberInReference = cache.GetDbOptions().GetFlag(kOptFenlarkSeqInRef);
    }

    CFenlarkAttachment& attached = file.attachment;
    // Empty when the file had no attachment or its data was refused, for example for its size; the
    // issue is then imported without it.
    if (!attached.m_data.empty()) {
        CNBString archiveName;
        CNBString archivePath;
        // The order matters: the path is built from the name obtained just before. The path serves
        // to write the file, while the attachment stores only the name.
        if (!cache.GetNextAttachmentArchiveFilename(archiveName) ||
            !cache.BuildAttachmentArchivePath(archivePath, archiveName.GetText()) ||
            archivePath.IsEmpty()) {
            ReportError(kNoArchiveName, 0, true);
        } else {
            CNBFile archive(archivePath.GetText());
            const auto length = static_cast<int32_t>(attached.m_data.size());
            // A short write counts as a failure as well. The partial file is deleted and no
            // attachment is added, so the record never points to incomplete data.
            if (!archive.OpenCreate() || archive.Write(attached.m_data.data(), length) != length) {
                archive.Delete();
                ReportError(kArchiveNotWritten, 0, true);
            } else {
                archive.Close();
                auto attachment = std::make_unique<CFileAttachment>();
                attachment->SetArchiveFile(archiveName.GetText());
                attachment->SetFileName(attached.m_strFileName.GetText());
                attachment->SetType(attached.m_nKind);
                attachment->SetMacType(attached.m_nTypeCode);
                attachment->SetMacCreator(attached.m_nCreatorCode);
                attachment->SetDateCreated(attached.m_created);
                attachment->SetDateModified(attached.m_modified);
                attachment->SetFileSize(static_cast<uint32_t>(attached.m_nSize));
                record->AddFileAttachment(std::move(attachment));
            }
        }
        attached.m_data.clear();
        // Clearing alone keeps the vector's memory; this asks for it to be given back before the
        // saves, as the data is now on disk or given up.
        attached.m_data.shrink_to_fit();
    }

    // The number is asked for only when the option is on and after the file has loaded, so a
    // refused file does not use one up.
    if (numberInReference) {
        issue->SetReference(std::to_string(cache.GetNextSequenceNumber()).c_str());
    }

    const CPersonalInfo& person = file.personal;
    // Stays 0 for an anonymous sender, for whom no user is searched or created.
    int32_t foundBy = 0;
    if (!person.IsAnonymous()) {
        cache.AttemptToFindUserIdByNameOrEmail(person.m_strFirstName.GetText(),
                                               person.m_strLastName.GetText(),
                                               person.m_strEmail.GetText(), foundBy);
        // An unknown sender is saved as a customer first, because the record needs the user's ID.
        // The save returns 0 on success and delivers the ID through foundBy; both are checked, so
        // the issue is never saved with a failed ID.
        if (foundBy <= 0) {
            std::unique_ptr<CUser> customer = MakeCustomer(person, file.computer);
            if (cache.SaveUserRecord(*customer, 0, &foundBy, false) != 0 || foundBy <= 0) {
                m_strMessage = kUserNotSaved;
                return false;
            }
        }
    }
    record->SetFoundByID(foundBy);
    record->SetOtherHwSw(DescribeComputer(file.computer).GetText());
    // A copy, because ToCRLF changes the string it is called on.
    CNBString steps(file.bug.m_strSteps);
    record->SetStepsToReproduce(steps.ToCRLF().GetText());
    // The unmatched names come first, each on its own line, followed by the reporter's text. With
    // an unknown type "Crash" and the description "It fails.", the result is the type line and
    // then "It fails." on the next.
    CNBString description(extraLines);
    description += file.bug.m_strDescription;
    record->SetDescription(description.ToCRLF().GetText());

    if (mailBody != nullptr && *mailBody != '\0') {
        CNBFile body;
        if (!body.MakeTempPath(m_strDbDirectory.GetText())) {
            ReportError(kMailBodyNotWritten, 0, false);
        } else {
            // Counts up to the terminating NUL, which is not written to the file.
            const auto length = static_cast<int32_t>(CNBString(mailBody).GetLength());
            const bool written = body.OpenCreate() && body.Write(mailBody, length) == length;
            // Closed before the attachment is saved from this path, and also when creating or
            // writing it failed.
            body.Close();
            auto attachment = std::make_unique<CFileAttachment>(body.GetPathText());
            // Only a body written in full is saved to the database. SaveAttachmentFileToDatabase
            // answers true when it fails, so the last branch is the successful one; there the
            // attachment gets its fixed display name and passes to the record.
            if (!written) {
                ReportError(kMailBodyNotWritten, 0, false);
            } else if (cache.SaveAttachmentFileToDatabase(*attachment)) {
                ReportError(kMailBodyNoLock, 0, false);
            } else {
                attachment->SetFileName(kMailBodyFileName);
                record->AddFileAttachment(std::move(attachment));
            }
            // Runs after success and failure alike, so the temporary file does not stay in the
            // database directory.
            body.Delete();
        }
    }

    // Hands the record over and leaves the local pointer null, so every change to the record has
    // to come before this. The copying of its fields to the issue needs the record in place.
    issue->AddReportedByRecord(std::move(record), true);
    issue->CopyFirstReportedByFields();
    // Zero means saved, as with the user record.
    if (cache.SaveDefectRecord(*issue, m_nUserId, 0, nullptr) != 0) {
        m_strMessage = kIssueNotSaved;
        return false;
    }
    return true;
}

bool ImportFenlarkFileForSession(int32_t projectId, const char* path, int32_t userId,
                                 CNBString& message, const char* fileName,
                                 const CElectronicSignature* signature,
                                 int64_t maxAttachmentBytes) {
    CNBRegistry settings(NBProgram::kIssueServer);
    CNBString domain6;
    CNBString domain7;
    // Here a non-zero result means success, unlike the cache's saves. If loading fails, both
    // domains are passed on empty.
    if (settings.Load() != 0) {
        settings.GetValue(CPersonalInfo::kServiceDomain6Setting, domain6, 0);
        settings.GetValue(CPersonalInfo::kServiceDomain7Setting, domain7, 0);
    }
    // Must come before the import, as the domains are appended while the personal block is read.
    // They are static and so apply to later reads in the process too; reading the settings on each
    // call lets a changed domain take effect with the next import.
    CPersonalInfo::SetServiceDomains(domain6.GetText(), domain7.GetText());
    CFenlarkImporter importer;
    importer.SetSource(userId, CFenlarkImporter::kModeSession, fileName);
    importer.SetMaxAttachmentBytes(maxAttachmentBytes);
    // A session import has neither a mail body nor an extra attachment, hence the two nulls.
    if (importer.ImportBugReport(projectId, path, nullptr, nullptr, signature)) {
        return true;
    }
    // Assigned only on failure; after a successful import the caller's string is left as it was.
    message = importer.GetMessage();
    return false;
}

#pragma once
// The XML import's SAX handlers. The validation pass (CNimbraValidationHandler)
// only checks the file against the DTD; the import pass (CNimbraBaseHandler)
// hands each record under the root to its record handler, which fills the
// record and gives it back to the base handler to be checked (validate-only)
// or saved. A handler that wants an element handled elsewhere names itself
// the other's parent and makes it the parser's document handler; the other
// gives the parser back when its scope ends.
//
//     CNimbraBaseHandler handler(context, &parser, numbers, addItems, false, message);
//     parser.setDocumentHandler(&handler);
//     parser.setErrorHandler(&handler);
//     parser.setEntityResolver(&handler);
//     parser.parse(source);   // XMLImportErrors and XMLException end the pass
//
// The handlers take the cache's read lock only around a lookup of their own
// and never hold it across a save or a call to the account server.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "serverbase/app/xml_import_support.h"
#include "serverbase/locks/db_cache_lock.h"

class CCustomValueList;
class CDefect;
class CDefectEvent;
class CElectronicSignature;
class CFieldDisplayNameLookupList;
class CNBLookup;
class CNBSession;
class CNimbraDbCache;
class CNotifyRule;
class CNotifyRulesManager;
class CReportedByRecord;
class CSecurity;
class CSystem;
class CUser;
class CUserDisplaySettings;
class CWorkflow;
class SCCFileRecord;

// The session and project the import works for.
struct SXmlImportContext {
    CNimbraDbCache* cache = nullptr;
    CNBSession* session = nullptr;
    const CSecurity* rights = nullptr;
    int32_t userId = 0;
    int32_t sessionId = 0;
    // The session's lookup (field defaults) and its label tokens.
    const CNBLookup* lookup = nullptr;
    const CFieldDisplayNameLookupList* labels = nullptr;
    CNBString dtdPath;
    CNBString displayName;
    CNBString path;
};

// The right each kind of record needs to be added, and the refusal's text.
inline constexpr int32_t kXmlImportIssueRight = 1;
inline constexpr int32_t kXmlImportUserRight = 5;
inline constexpr int32_t kXmlImportTestConfigRight = 14;
inline constexpr int32_t kXmlImportCustomerRight = 56;
inline constexpr char kXmlImportNoClearance[] =
    "You do not have sufficient security clearance to perform this function.";

// The DTD's name as files give it in their DOCTYPE.
inline constexpr char kInterchangeDtdName[] = "NimbraData.dtd";

// The parse-problem line: kind, the file (its display name) or the entity,
// line and column, the parser's message.
void AppendXmlParseProblem(CNBString& message, const char* kind,
                           const xercesc::SAXParseException& problem,
                           const SXmlImportContext& context);

// Runs one pass over the uploaded file with the handler as document
// handler, error handler and entity resolver.
void RunXmlImportPass(xercesc::SAXParser& parser, xercesc::HandlerBase& handler,
                      const SXmlImportContext& context);

class CNimbraValidationHandler : public xercesc::HandlerBase {
public:
    CNimbraValidationHandler(xercesc::SAXParser* parser, CNBString& message,
                             const SXmlImportContext& context);

    xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void warning(const xercesc::SAXParseException& problem) override;
    void error(const xercesc::SAXParseException& problem) override;
    void fatalError(const xercesc::SAXParseException& problem) override;

private:
    xercesc::SAXParser* m_pParser;
    CNBString& m_message;
    const SXmlImportContext& m_context;
    bool m_bElementSeen = false;
};

class CNimbraBaseHandler;

class CTestConfigHandler : public CNBXmlElementHandler {
public:
    CTestConfigHandler(xercesc::SAXParser* parser, CStringHandler& text, CNimbraBaseHandler& base);
    ~CTestConfigHandler() override;

    // A new configuration of its own (not embedded), handed the parser.
    void StartTestConfig();
    // The user's own configuration, filled in place until "base-test-config" ends.
    void StartEmbedded(CSystem* config, xercesc::DocumentHandler* parent);

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    xercesc::SAXParser* m_pParser;
    CStringHandler& m_text;
    CNimbraBaseHandler& m_base;
    xercesc::DocumentHandler* m_pParent = nullptr;
    std::unique_ptr<CSystem> m_pOwned;
    CSystem* m_pConfig = nullptr;
    bool m_bEmbedded = false;
    uint32_t m_nNumber = 1;
    CNBString m_strRefusal;
};

class CUserHandler;

class CUserNotifyRulesMgrHandler : public CNBXmlElementHandler {
public:
    CUserNotifyRulesMgrHandler(xercesc::SAXParser* parser, CStringHandler& text,
                               CNimbraBaseHandler& base);
    ~CUserNotifyRulesMgrHandler() override;

    void Start(CNotifyRulesManager* rules, CUserHandler* parent);

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    xercesc::SAXParser* m_pParser;
    CStringHandler& m_text;
    CNimbraBaseHandler& m_base;
    CUserHandler* m_pParent = nullptr;
    CNotifyRulesManager* m_pRules = nullptr;
    std::unique_ptr<CNotifyRule> m_pRule;
    int32_t m_nTriggerKind = 0;
    int32_t m_nOption = 0;
    bool m_bListUsable = false;
};

class CUserHandler : public CNBXmlElementHandler {
public:
    CUserHandler(xercesc::SAXParser* parser, CStringHandler& text, CUserNameHandler& names,
                 CTestConfigHandler& configs, CNimbraBaseHandler& base);
    ~CUserHandler() override;

    void StartUser(bool customer);
    // The first "customer" numbers its records from 1 again.
    void RestartNumbering() { m_nNumber = 1; }
    CUser* GetUser() const { return m_pUser.get(); }
    bool IsCustomerElement() const { return m_bCustomer; }
    // A record that cannot be imported whole: its error text (the first wins).
    void Refuse(const char* text);

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    void ReadDisplaySettings(xercesc::AttributeList& attributes);
    const char* Kind() const { return m_bCustomer ? "Customer" : "User"; }

    xercesc::SAXParser* m_pParser;
    CStringHandler& m_text;
    CUserNameHandler& m_names;
    CTestConfigHandler& m_configs;
    CNimbraBaseHandler& m_base;
    CUserNotifyRulesMgrHandler m_rules;
    std::unique_ptr<CUser> m_pUser;
    std::unique_ptr<CUserDisplaySettings> m_pSettings;
    bool m_bCustomer = false;
    bool m_bScrambled = false;
    int32_t m_nPhoneEntry = 0;
    uint32_t m_nNumber = 1;
    CNBString m_strRefusal;
};

class CDefectHandler : public CNBXmlElementHandler {
public:
    CDefectHandler(xercesc::SAXParser* parser, CStringHandler& text, CUserNameHandler& names,
                   CNimbraBaseHandler& base);
    ~CDefectHandler() override;

    void StartDefect();
    uint32_t GetIssueNumber() const { return m_nIssueNumber; }
    uint32_t GetRecordNumber() const { return m_nRecordNumber; }

    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;

private:
    void EndEventElement(int32_t element, const std::string& text);
    void EndRecordElement(int32_t element, const std::string& text);
    void EndDefectEvent();
    void DiscardEvent();

    xercesc::SAXParser* m_pParser;
    CStringHandler& m_text;
    CUserNameHandler& m_names;
    CNimbraBaseHandler& m_base;
    std::unique_ptr<CDefect> m_pDefect;
    std::unique_ptr<CReportedByRecord> m_pRecord;
    std::unique_ptr<CDefectEvent> m_pEvent;
    std::unique_ptr<SCCFileRecord> m_pSccFile;
    CHVDateTime m_now;
    CHVDate m_today;
    uint32_t m_nIssueNumber = 1;
    uint32_t m_nEventNumber = 1;
    uint32_t m_nRecordNumber = 1;
    uint32_t m_nNotifyNumber = 1;
    bool m_bInEvent = false;
    CNBString m_strRefusal;
};

class CNimbraBaseHandler : public xercesc::HandlerBase {
public:
    // Pop-up kinds: type, close and fix resolution, priority, severity,
    // product, component, reproduced, disposition, version found.
    static constexpr int32_t kPopupKindCount = 10;
    static constexpr int32_t kPopupVersion = 9;
    static constexpr int32_t kPopupReproduced = 7;

    CNimbraBaseHandler(const SXmlImportContext& context, xercesc::SAXParser* parser,
                       bool importNumbers, bool addMissingItems, bool validateOnly,
                       CNBString& message);
    ~CNimbraBaseHandler() override;
    CNimbraBaseHandler(const CNimbraBaseHandler&) = delete;
    CNimbraBaseHandler& operator=(const CNimbraBaseHandler&) = delete;

    // Keeps a copy, replacing an earlier one.
    void SetElectronicSignature(const CElectronicSignature* signature);
    void AllocateValidationLists();

    xercesc::InputSource* resolveEntity(const XMLCh* publicId, const XMLCh* systemId) override;
    void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
    void endElement(const XMLCh* name) override;
    void warning(const xercesc::SAXParseException& problem) override;
    void error(const xercesc::SAXParseException& problem) override;
    void fatalError(const xercesc::SAXParseException& problem) override;

    // ---- services of the record handlers
    // Throws kXmlImportReadLock (with its line) when refused.
    void ReadLock();
    void ReleaseLock();
    void AppendLine(const char* text) { m_message.Append(text); }
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SendProgress(const char* text);
    CNBString GetErrorText(int32_t code) const;
    bool HasRight(int32_t right) const;
    bool IsValidateOnly() const { return m_bValidateOnly; }
    bool ImportsNumbers() const { return m_bImportNumbers; }
    bool AddsMissingItems() const { return m_bAddMissingItems; }
    CNimbraDbCache& GetCache() const { return *m_context.cache; }
    const SXmlImportContext& GetContext() const { return m_context; }
    // The project's workflow; read under the read lock.
    const CWorkflow& GetWorkflow() const;

    void ImportTestConfig(CSystem& config, uint32_t number, const CNBString& refusal);
    void ImportUser(CUser& user, const CUserDisplaySettings* settings, uint32_t number,
                    const CNBString& refusal);
    int32_t FindSecurityGroup(const CNBString& name, const char* kind, uint32_t number);
    int32_t FindRuleFilter(const CNBString& name, const CNBString& first, const CNBString& last,
                           bool customer);
    int32_t FindEmailTemplate(const CNBString& name);

    // The issue handler's: whether the issue in hand may be imported at all
    // (else nothing it names is created), then the issue at its end.
    void BeginDefect(uint32_t issueNumber);
    void ImportDefect(CDefect& issue, uint32_t issueNumber, const CNBString& refusal);
    int32_t ResolveUserByName(const CNBString& first, const CNBString& last);
    int32_t ResolvePopupValue(int32_t kind, const CNBString& text, uint32_t issueNumber,
                              uint32_t recordNumber);
    void SetDefectCustomValue(CDefect& issue, const CNBString& name, const CNBString& value,
                              uint32_t issueNumber);
    void SetEventCustomValue(CDefectEvent& event, const CNBString& name, const CNBString& value,
                             uint32_t issueNumber);
    int32_t ResolveReportedByTestConfig(const CNBString& name, uint32_t recordNumber,
                                        uint32_t issueNumber);
    const CElectronicSignature* GetSignature() const { return m_pSignature.get(); }

private:
    struct SPendingItems {
        std::vector<std::string> names;
        std::unordered_set<std::string> index;
        bool Add(const std::string& name);
    };
    struct SPendingCustomField {
        int32_t owner = 0;
        std::string name;
        SPendingItems items;
    };
    void ImportValidatedUser(CUser& user, const char* kind, uint32_t number);
    void SaveImportedUser(CUser& user, const char* kind, uint32_t number);
    void SetCustomValue(int32_t owner, const CNBString& name, const CNBString& value,
                        uint32_t issueNumber, const CNBString& eventName, CCustomValueList& values);
    void AppendPendingReport();
    void AppendPendingList(const char* heading, const SPendingItems& items);

    SXmlImportContext m_context;
    xercesc::SAXParser* m_pParser;
    bool m_bImportNumbers;
    bool m_bAddMissingItems;
    bool m_bValidateOnly;
    CNBString& m_message;
    std::unique_ptr<CElectronicSignature> m_pSignature;
    CHVDbCacheLock m_lock;
    int32_t m_nProgress = 0;
    bool m_bElementSeen = false;
    bool m_bCustomerNumberingPending = true;
    bool m_bDefectRefused = false;
    // The project's users found by name (first, NUL, last) in this pass,
    // and the pop-up items found, by kind.
    std::unordered_map<std::string, int32_t> m_knownUsers;
    std::unordered_map<std::string, int32_t> m_knownItems[kPopupKindCount];
    std::string m_strKey;

    CStringHandler m_text;
    CUserNameHandler m_names;
    CTestConfigHandler m_configs;
    CUserHandler m_users;
    CDefectHandler m_defects;

    // Validate-only: what the file holds and what an import would add.
    bool m_bListsAllocated = false;
    std::set<int32_t> m_fileNumbers;
    std::set<std::string> m_fileTestConfigs;
    CUserNameAndLoginNameList m_fileUsers;
    std::vector<SPendingItems> m_pendingItems;
    std::vector<SPendingCustomField> m_pendingCustomFields;
};

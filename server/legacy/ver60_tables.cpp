/*
 * Copies rows of the 6.0 tables into model objects. A constructor hands its table name, column
 * layout, tags and the one tag to seek by to CCbDb6TblBase; Initialize passes the first three on,
 * and BindFields makes the field objects that later lookups by name depend on. The read methods
 * work on the row where the table stands, mostly in one order: null check, length check of id
 * lists, then ReadThrough into the object. Filter rows, charts and column formats are gathered by
 * the tables themselves through the owner's record id, so the owner must be read first.
 */
#include "server/legacy/ver60_tables.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "common/adv_dynamic_array.h"
#include "common/log_hook.h"
#include "common/req_buffer.h"
#include "model/defects/defect.h"
#include "model/events/defect_event.h"
#include "model/fields/column_attribute.h"
#include "model/filters/defect_filter.h"
#include "model/filters/field_restrictions.h"
#include "model/items/audit_event.h"
#include "model/items/custom_value.h"
#include "model/items/defect_history_event.h"
#include "model/items/defect_hyperlink.h"
#include "model/items/file_attachment.h"
#include "model/items/reported_by.h"
#include "model/items/scc_file_record.h"
#include "model/reports/report.h"
#include "model/reports/report_chart.h"
#include "model/reports/report_column_format.h"
#include "model/users/display_settings.h"
#include "server/legacy/ver60_layouts.h"
#include "serverbase/tables/comma_text.h"
#include "serverbase/tables/field_columns.h"
#include "serverbase/tables/filter_columns.h"
#include "serverbase/tables/issue_columns.h"
#include "serverbase/tables/issue_item_columns.h"
#include "serverbase/tables/report_columns.h"
#include "serverbase/tables/rule_columns.h"
#include "serverbase/tables/user_columns.h"
#include "serverbase/tables/workflow_columns.h"

namespace nb_ver60_tables {

// The messages speak of 4K, but the limit is 4000 characters and not 4096. Both checks compare
// with >, so a text of exactly 4000 passes and one of 4001 does not.
constexpr int32_t kMaxTextLength = 4000;
// The highest id that is still accepted: 1000 passes, 1001 stops the event definition from being
// read.
constexpr int32_t kMaxEventDefinitionId = 1000;

// The sentence goes in as an argument of %s, so a percent sign in it can't be taken for a format.
// The 16 characters added to its length leave room for the id, as the longest int32_t,
// -2147483648, takes 11.
void LogWithId(int32_t kind, const char* sentence, int32_t id) {
    CNBString text(sentence);
    text.Format(static_cast<int32_t>(std::strlen(sentence)) + 16, "%s%d", sentence, id);
    LogServerMessage(kind, text.GetText(), 0, nullptr, nullptr);
}

// A blank date (an open end) counts as present.
void ReadRestrictionDate(const char* text, int32_t& position, bool& found, CHVDate& date) {
    // Counted from position, which must therefore lie within the text or at its terminating zero.
    const size_t left = std::strlen(text + position);
    if (left >= 16 &&
        std::string(text + position, 16).find_first_not_of(' ') == std::string::npos) {
        // Steps over the sixteen blanks and, if more text follows, over the delimiter behind them.
        // With position 10 and further values to come the next read starts at 27; if the blanks
        // end the text it stops at 26, on the terminating zero. The date itself is not touched and
        // keeps the caller's initial value.
        position += static_cast<int32_t>(left > 16 ? 17 : 16);
        found = true;
        return;
    }
    ReadCommaDelimitedDate(text, position, found, date);
}

// Returns a copy, because the CNBString that receives the value dies with this call. The caller
// learns from found whether a value was there, and position moves on for the next read.
std::string ReadDelimitedText(const char* text, int32_t& position, bool& found) {
    CNBString target;
    ReadCommaDelimitedString(text, position, &found, target);
    return target.GetText();
}

// The values of the restriction's kind after its header; false when one is
// missing or the class is not the kind's.
bool ReadRestrictionValues(CFieldRestriction& restriction, int32_t kind, const char* text,
                           int32_t& position) {
    // Reading starts where ParseRestriction left position, just behind the four header values. The
    // kind comes from the text while the object was made by the filter, so each case confirms the
    // class with dynamic_cast before setting anything. On false the caller throws the whole
    // restriction away.
    bool found = false;
    switch (kind) {
        case 4: {
            auto* r = dynamic_cast<CStringContainsRestriction*>(&restriction);
            const std::string value = ReadDelimitedText(text, position, found);
            if (r == nullptr || !found) {
                return false;
            }
            r->SetSearchText(CNBString(value.c_str()));
            return true;
        }
        // Each end of the range has its own flag. With a shared one, the second read could hide
        // that the first value was missing.
        case 5: {
            auto* r = dynamic_cast<CStringRangeRestriction*>(&restriction);
            const std::string from = ReadDelimitedText(text, position, found);
            bool foundTo = false;
            const std::string to = ReadDelimitedText(text, position, foundTo);
            if (r == nullptr || !found || !foundTo) {
                return false;
            }
            r->SetRange(CNBString(from.c_str()), CNBString(to.c_str()));
            return true;
        }
        // The longest form: two dates, then four numbers for the named period, the count and unit
        // of a last period, and the mode. All six must be present, even those that the mode leaves
        // unused, and they must be read in this order because position only moves forward.
        case 6: {
            auto* r = dynamic_cast<CDateRangeRestriction*>(&restriction);
            CHVDate from;
            CHVDate to;
            bool foundTo = false;
            ReadRestrictionDate(text, position, found, from);
            ReadRestrictionDate(text, position, foundTo, to);
            if (r == nullptr || !found || !foundTo) {
                return false;
            }
            bool f1 = false, f2 = false, f3 = false, f4 = false;
            const int32_t period = ReadCommaDelimitedLong(text, position, &f1);
            const int32_t count = ReadCommaDelimitedLong(text, position, &f2);
            const int32_t unit = ReadCommaDelimitedLong(text, position, &f3);
            const int32_t mode = ReadCommaDelimitedLong(text, position, &f4);
            if (!f1 || !f2 || !f3 || !f4) {
                return false;
            }
            // Nothing is set until every value has been found. The three setters come before the
            // mode on purpose, as each of them may choose a mode of its own.
            r->SetRange(from, to);
            r->SetNamedPeriod(static_cast<int16_t>(period));
            r->SetLastPeriod(static_cast<int16_t>(count), static_cast<int16_t>(unit));
            // The mode is stored last and wins over what the setters chose.
            r->SetAttribute(kRestrictionCodeButton, CNBString(std::to_string(mode).c_str()));
            return true;
        }
        // Both ends are narrowed to 16 bits and are not put in order. The text 7,1,12,0,70000,-5,
        // gives a minimum of 70000 - 65536 = 4464 and a maximum of -5.
        case 7: {
            auto* r = dynamic_cast<CIntRangeRestriction*>(&restriction);
            bool foundTo = false;
            const int32_t from = ReadCommaDelimitedLong(text, position, &found);
            const int32_t to = ReadCommaDelimitedLong(text, position, &foundTo);
            if (r == nullptr || !found || !foundTo) {
                return false;
            }
            r->SetRange(static_cast<int16_t>(from), static_cast<int16_t>(to));
            return true;
        }
        // Unlike the integer range, the ends are passed on at full width.
        case 8: {
            auto* r = dynamic_cast<CDoubleRangeRestriction*>(&restriction);
            bool foundTo = false;
            const double from = ReadCommaDelimitedDouble(text, position, &found);
            const double to = ReadCommaDelimitedDouble(text, position, &foundTo);
            if (r == nullptr || !found || !foundTo) {
                return false;
            }
            r->SetRange(from, to);
            return true;
        }
        // The whole id list is one value between two commas: in 9,0,6,1,3 4, it is the text 3 4.
        // NewIDArrayFromText then splits it into ids.
        case 9: {
            auto* r = dynamic_cast<CItemsRestriction*>(&restriction);
            const std::string ids = ReadDelimitedText(text, position, found);
            if (r == nullptr || !found) {
                return false;
            }
            r->SetItemList(CTblGeneric::NewIDArrayFromText(ids.c_str()));
            return true;
        }
        case 10: {
            auto* r = dynamic_cast<CBistateRestriction*>(&restriction);
            // The result is dropped, yet the read is needed: a text that ends after the header has
            // no value and must be refused.
            ReadCommaDelimitedBool(text, position, &found);
            // The value shares its member with the header's exclude flag,
            // which is set afterwards.
            return r != nullptr && found;
        }
        // Kinds outside 4 to 10 are refused here, even if the filter was able to make an object
        // for them.
        default:
            return false;
    }
}

// Parses one stored restriction: kind, not flag, field key and exclude flag, then the values of
// that kind. In 7,1,12,0,70000,-5, the header says kind 7, not flag set, field 12, exclude flag
// clear. Returns null for a short or unsuitable text. The filter only serves to create the object
// and is not changed.
std::unique_ptr<CFieldRestriction> ParseRestriction(const CDefectFilter& filter, const char* text) {
    int32_t position = 0;
    bool found[4] = {false, false, false, false};
    const int32_t kind = ReadCommaDelimitedLong(text, position, &found[0]);
    const bool notFlag = ReadCommaDelimitedBool(text, position, &found[1]);
    const int32_t fieldKey = ReadCommaDelimitedLong(text, position, &found[2]);
    const bool exclude = ReadCommaDelimitedBool(text, position, &found[3]);
    if (!found[0] || !found[1] || !found[2] || !found[3]) {
        return nullptr;
    }
    // The filter gets the kind cut to 16 bits, while ReadRestrictionValues switches on the full
    // number. A stored 65540 would thus be created as kind 4 and then refused by the default case.
    std::unique_ptr<CRestriction> made = filter.CreateRestriction(static_cast<int16_t>(kind), 0);
    auto* field = dynamic_cast<CFieldRestriction*>(made.get());
    // On failure made still owns the object and frees it on return.
    if (field == nullptr || !ReadRestrictionValues(*field, kind, text, position)) {
        return nullptr;
    }
    // Ownership moves from the base-class pointer to one of the derived type. Both point at the
    // same object, so made has to let go of it or the object would be deleted twice.
    made.release();
    std::unique_ptr<CFieldRestriction> restriction(field);
    // The not flag and the negate flag are separate: 9,0,6,1,3 4, clears the first and sets the
    // second. SetNegateFlag has to follow ReadRestrictionValues, or a two-state value could
    // overwrite it.
    restriction->SetNotFlag(notFlag);
    restriction->SetFieldKey(fieldKey);
    restriction->SetNegateFlag(exclude);
    return restriction;
}

}  // namespace nb_ver60_tables

namespace {
using namespace nb_ver60_tables;
}  // namespace

// ---- The base ----

CCbDb6TblBase::CCbDb6TblBase(const char* tableName, const nbcb::FIELD4INFO* fields,
                             const nbcb::TAG4INFO* tags, const char* tagName)
    : m_pszTableName(tableName), m_pFields(fields), m_pTags(tags), m_pszTagName(tagName) {}

// The constructor stored the name and the layout pointers without copying what they point at, so
// the arrays must outlive the table object.
bool CCbDb6TblBase::Initialize(CCurrentDBConnectionMgr* manager) {
    return CCbDbTblGeneric::Initialize(manager, m_pszTableName, m_pFields, m_pTags);
}

// Makes a field object for each column of the layout and binds it to the open table. It can run
// again, since the lists are rebuilt from nothing; pointers obtained earlier from FindField or
// FindMemo are dead after that.
bool CCbDb6TblBase::BindFields() {
    try {
        m_fields.clear();
        m_memos.clear();
        bool ok = true;
        // The layout array carries no count; an entry with a null name ends it.
        for (const nbcb::FIELD4INFO* f = m_pFields; f->name != nullptr; ++f) {
            // The record id gets no field object here and is read through GetRecordID instead. A
            // lookup by name doesn't find it, so LongOf("idRecord") would give 0.
            if (std::strcmp(f->name, "idRecord") == 0) {
                continue;
            }
            // Type M marks a memo column, which needs its own field class and goes into its own
            // list. The objects are held by pointer, so their addresses stay the same while the
            // vectors grow.
            if (f->type == 'M') {
                m_memos.push_back(std::make_unique<CNBField4Memo>());
                ok = BindMemoField(*m_memos.back(), f->name) && ok;
            } else {
                m_fields.push_back(std::make_unique<CNBField4>());
                // The bind call stands to the left of && so that it runs even after an earlier
                // failure. One column that won't bind makes the result false but doesn't keep the
                // others from being bound.
                ok = BindField(*m_fields.back(), f->name) && ok;
            }
        }
        // Tables built with a null tag name are not sought by key here; their rows are taken in a
        // walk or from the current position.
        if (m_pszTagName != nullptr) {
            ok = BindTag(m_pTag, m_pszTagName) && ok;
        }
        return ok;
    } catch (...) {
        // An exception, for instance from a failed allocation, becomes a false result. The lists
        // may then be only partly filled.
        return false;
    }
}

// Compares names without regard to case and looks only at columns that are not memos. The table
// keeps ownership of the result; null means that the layout has no such column or that BindFields
// has not run.
CNBField4* CCbDb6TblBase::FindField(const char* name) {
    for (auto& field : m_fields) {
        if (strcasecmp(field->GetColumnName().GetText(), name) == 0) {
            return field.get();
        }
    }
    return nullptr;
}

// The counterpart for memo columns. A column is in one of the two lists only, so asking the wrong
// function for it gives null.
CNBField4Memo* CCbDb6TblBase::FindMemo(const char* name) {
    for (auto& memo : m_memos) {
        if (strcasecmp(memo->GetColumnName().GetText(), name) == 0) {
            return memo.get();
        }
    }
    return nullptr;
}

// An unknown name reads as 0, which can't be told apart from a stored 0. A misspelt column name
// therefore shows up as a wrong value and not as an error.
int32_t CCbDb6TblBase::LongOf(const char* name) {
    CNBField4* field = FindField(name);
    return field != nullptr ? field->GetLong() : 0;
}

// Finds the column in either list, memos first. The caller must keep target alive for as long as
// it uses the returned pointer, since the text may lie in it. Emptying target first means that an
// unknown column gives an empty text and not what was there before.
const char* CCbDb6TblBase::TextOf(const char* name, CNBString& target) {
    target.Empty();
    if (CNBField4Memo* memo = FindMemo(name)) {
        return ReadMemo(*memo, target);
    }
    if (CNBField4* field = FindField(name)) {
        return ReadText(*field, target);
    }
    return target.GetText();
}

// The strict check: a text over the limit is logged as an error with the record id, and the caller
// gives up the row. An absent or empty column passes, as its length is 0.
bool CCbDb6TblBase::CheckIdListLength(const char* memo, const char* sentence) {
    CNBString text;
    if (TextOf(memo, text) != nullptr && text.GetLength() > kMaxTextLength) {
        LogWithId(kLogError, sentence, GetRecordID());
        return false;
    }
    return true;
}

// The mild check: it only logs a warning and returns nothing, so the caller reads the row all the
// same.
void CCbDb6TblBase::WarnLongText(const char* memo, const char* sentence) {
    CNBString text;
    if (TextOf(memo, text) != nullptr && text.GetLength() > kMaxTextLength) {
        LogWithId(kLogWarning, sentence, GetRecordID());
    }
}

// ---- Issues and their children ----

CCbDb6TblDefect::CCbDb6TblDefect()
    : CCbDb6TblBase("DEFECTS", nb_ver60_layouts::kDefectFields, nb_ver60_layouts::kDefectTags,
                    "tDefNum") {}

// The null test and the length check are joined by ||, so a null issue skips the check and causes
// no message. When false comes back, the issue has not been changed.
bool CCbDb6TblDefect::ReadDefect(CDefect* issue) {
    if (issue == nullptr ||
        !CheckIdListLength("Notify",
                           "The project can not be upgraded because the following record ID in "
                           "the Defects table has a Notify field with more than 4K of data: ")) {
        return false;
    }
    ReadThrough<CDefectsDesc, CDefectColumns>(*issue);
    return true;
}

// The tag named last is the one BindFields binds for seeking by key. This table is indexed by
// tDefRecId, whereas the issue table uses tDefNum.
CCbDb6TblDefectEvent::CCbDb6TblDefectEvent()
    : CCbDb6TblBase("DEFECTEVTS", nb_ver60_layouts::kDefectEventFields,
                    nb_ver60_layouts::kDefectEventTags, "tDefRecId") {}

// The length check looks at the assigned users alone. Other long texts in the row go through to
// ReadThrough unremarked.
bool CCbDb6TblDefectEvent::ReadDefectEvent(CDefectEvent* event) {
    if (event == nullptr ||
        !CheckIdListLength("AsgndUsers",
                           "The project can not be upgraded because the following record in the "
                           "Defect Events table has an Assigned Users field with more than 4K of "
                           "data: ")) {
        return false;
    }
    ReadThrough<CDefectEventsDesc, CDefectEventColumns>(*event);
    return true;
}

// Shared by the values of issues and those of events. The two derived classes differ only in table
// name, layout, tags and seek tag.
bool CbDb6TblCustomFieldValueBase::ReadCustomValue(CCustomValue* value) {
    if (value == nullptr) {
        return false;
    }
    // Both tables keep their columns at the same places.
    ReadThrough<CCustomFieldValuesDesc, CustomFieldValueBaseColumns<CCustomFieldValuesDesc>>(
        *value);
    return true;
}

CCbDb6TblCustomFieldValue::CCbDb6TblCustomFieldValue()
    : CbDb6TblCustomFieldValueBase("CUSTMVAL", nb_ver60_layouts::kCustomValueFields,
                                   nb_ver60_layouts::kCustomValueTags, "tDefRecId") {}

// Its seek tag is tDEvtRecId and not tDefRecId: a key passed to this table is matched against
// another index than in the issue's value table.
CbDb6TblCustomDefectEventFields::CbDb6TblCustomDefectEventFields()
    : CbDb6TblCustomFieldValueBase("CSTDEVTVAL", nb_ver60_layouts::kEventValueFields,
                                   nb_ver60_layouts::kEventValueTags, "tDEvtRecId") {}

CCbDb6TblReportedBy::CCbDb6TblReportedBy()
    : CCbDb6TblBase("REPORTBY", nb_ver60_layouts::kReportedByFields,
                    nb_ver60_layouts::kReportedByTags, "tDefRecId") {}

bool CCbDb6TblReportedBy::ReadReportedBy(CReportedByRecord* record) {
    if (record == nullptr) {
        return false;
    }
    ReadThrough<CReportedByDesc, CReportedByColumns>(*record);
    // Only kind 2 names a configuration of its own.
    if (record->GetConfigType() != 2) {
        // Has to run after ReadThrough, because the test needs the type from this row. For any
        // type but 2, the stored configuration id is replaced by -3.
        record->SetConfigID(-3);
    }
    return true;
}

CCbDb6TblDefectLog::CCbDb6TblDefectLog()
    : CCbDb6TblBase("DEFLOG", nb_ver60_layouts::kDefectLogFields, nb_ver60_layouts::kDefectLogTags,
                    "tDefRecId") {}

// A note over the limit does not fail the read: the warning is logged and the event is still
// filled, with true as the result.
bool CCbDb6TblDefectLog::ReadDefectHistoryEvent(CDefectHistoryEvent* event) {
    if (event == nullptr) {
        return false;
    }
    WarnLongText("Notes",
                 "Data is being truncated in the output database.  The following record ID in "
                 "the Defect Log table had a Notes field with more than 4K of data: ");
    ReadThrough<CDefectLogDesc, CDefectLogColumns>(*event);
    return true;
}

CCbDb6TblSCCFile::CCbDb6TblSCCFile()
    : CCbDb6TblBase("SCCFILE", nb_ver60_layouts::kSccFileFields, nb_ver60_layouts::kSccFileTags,
                    "tDefRecId") {}

bool CCbDb6TblSCCFile::ReadSCCFile(SCCFileRecord* record) {
    if (record == nullptr) {
        return false;
    }
    ReadThrough<CSCCFileDesc, CSCCFileColumns>(*record);
    return true;
}

CCbDb6TblFileAttachment::CCbDb6TblFileAttachment()
    : CCbDb6TblBase("ATTACHMT", nb_ver60_layouts::kAttachmentFields,
                    nb_ver60_layouts::kAttachmentTags, "tEntIDRec") {}

bool CCbDb6TblFileAttachment::ReadFileAttachment(CFileAttachment* attachment) {
    if (attachment == nullptr) {
        return false;
    }
    ReadThrough<CFileAttachmentDesc, CFileAttachmentColumns<false>>(*attachment);
    return true;
}

// ---- Fields ----

CCbDb6TblFieldItem::CCbDb6TblFieldItem(const char* tableName)
    : CCbDb6TblBase(tableName, nb_ver60_layouts::kFieldItemFields, nb_ver60_layouts::kFieldItemTags,
                    "tOrder") {}

// The table name is a constructor argument, so one layout and this one method serve several pop-up
// tables.
bool CCbDb6TblFieldItem::ReadFieldItem(CFieldItemName* item) {
    if (item == nullptr) {
        return false;
    }
    ReadThrough<CFieldItemDesc, CFieldItemColumns>(*item);
    return true;
}

CCbDb6TblCustomFieldItem::CCbDb6TblCustomFieldItem()
    : CCbDb6TblBase("FLDCUSTM", nb_ver60_layouts::kCustomFieldItemFields,
                    nb_ver60_layouts::kCustomFieldItemTags, "tOrder") {}

// Takes whatever row the table stands on and doesn't check which field definition owns it.
// Matching idCustRec to a definition is the caller's part.
bool CCbDb6TblCustomFieldItem::ReadCustomFieldItem(CFieldItemName* item) {
    if (item == nullptr) {
        return false;
    }
    ReadThrough<CCustomFieldItemDesc, CCustomFieldItemColumns>(*item);
    return true;
}

CCbDb6TblFieldDefinitions::CCbDb6TblFieldDefinitions()
    : CCbDb6TblBase("FLDDFNTN", nb_ver60_layouts::kFieldDefinitionFields,
                    nb_ver60_layouts::kFieldDefinitionTags, "tEntType") {}

bool CCbDb6TblFieldDefinitions::ReadFieldDefinition(CNBFieldDefinition* definition) {
    if (definition == nullptr) {
        return false;
    }
    ReadThrough<CFieldDefinitionsDesc, CFieldDefinitionsColumns>(*definition);
    return true;
}

CCbDb6TblFieldDisplayName::CCbDb6TblFieldDisplayName()
    : CCbDb6TblBase("DISPNAME", nb_ver60_layouts::kDisplayNameFields,
                    nb_ver60_layouts::kDisplayNameTags, nullptr) {}

bool CCbDb6TblFieldDisplayName::ReadFieldDisplayName(CFieldDisplayName* name) {
    if (name == nullptr) {
        return false;
    }
    ReadThrough<CFieldNameDesc, CFieldNameColumns>(*name);
    return true;
}

CCbDb6TblFieldRelationship::CCbDb6TblFieldRelationship()
    : CCbDb6TblBase("FIELDREL", nb_ver60_layouts::kFieldRelationshipFields,
                    nb_ver60_layouts::kFieldRelationshipTags, nullptr) {}

// Reads the plain columns first and then parses the rule text. From 5(1 2) 6(3) come two rules:
// parent item 5 with children 1 and 2, and parent item 6 with child 3. An unclosed text such as
// 5(1 2 gives false, when the record has already been partly filled, so the caller must drop it.
bool CCbDb6TblFieldRelationship::ReadFieldRelationship(CRelationalFieldRecord* record) {
    if (record == nullptr) {
        return false;
    }
    ReadThrough<CFieldRelationshipDesc, CFieldRelationshipColumns>(*record);
    CNBString rules;
    return AppendFieldRulesFromText(TextOf("Rules", rules), *record);
}

// ---- Workflow and rules ----

CbDb6TblEventDefinitions::CbDb6TblEventDefinitions()
    : CCbDb6TblBase("EVENTS", nb_ver60_layouts::kEventDefinitionFields,
                    nb_ver60_layouts::kEventDefinitionTags, "tEntityType") {}

// Two conditions can refuse a row, and both are tested before anything is copied. The id comes
// first, so a row that breaks both rules logs one message only.
bool CbDb6TblEventDefinitions::ReadEventDefinition(CEventDefinition* definition) {
    if (definition == nullptr) {
        return false;
    }
    if (GetRecordID() > kMaxEventDefinitionId) {
        LogServerMessage(kLogError,
                         "The project can not be upgraded because an event definition was "
                         "encountered with a record id over 1000. Please contact Halvorn support.",
                         0, nullptr, nullptr);
        return false;
    }
    if (!CheckIdListLength("RsltStates",
                           "The project can not be upgraded because the following record ID in "
                           "the Events table has a Resulting States field with more than 4K of "
                           "data: ")) {
        return false;
    }
    ReadThrough<CEventDefinitionsDesc, CEventDefinitionsColumns>(*definition);
    return true;
}

CbDb6TblStateDefinitions::CbDb6TblStateDefinitions()
    : CCbDb6TblBase("STATES", nb_ver60_layouts::kStateFields, nb_ver60_layouts::kStateTags,
                    "tEntityType") {}

// Does not look at the row's entity type, so selecting the states of one kind of record is up to
// the caller.
bool CbDb6TblStateDefinitions::ReadStateDefinition(CStateDefinition* definition) {
    if (definition == nullptr) {
        return false;
    }
    ReadThrough<CStateDefinitionsDesc, CStateDefinitionsColumns>(*definition);
    return true;
}

CbDb6TblTransitions::CbDb6TblTransitions()
    : CCbDb6TblBase("TRANSITION", nb_ver60_layouts::kTransitionFields,
                    nb_ver60_layouts::kTransitionTags, "tEntityType") {}

// Both id lists must keep to the limit. The checks are joined by ||, so if both are too long only
// the one on EventIDs is logged.
bool CbDb6TblTransitions::ReadTransition(CTransition* transition) {
    if (transition == nullptr ||
        !CheckIdListLength("EventIDs",
                           "The project can not be upgraded because the following record ID in "
                           "the Transitions table has a Event ID List field with more than 4K of "
                           "data: ") ||
        !CheckIdListLength("RsltStPrty",
                           "The project can not be upgraded because the following record ID in "
                           "the Transitions table has a Resulting States List field with more "
                           "than 4K of data: ")) {
        return false;
    }
    ReadThrough<CTransitionsDesc, CTransitionsColumns>(*transition);
    return true;
}

CCbDb6TblNotifyRules::CCbDb6TblNotifyRules()
    : CCbDb6TblBase("NTFYRULE", nb_ver60_layouts::kNotifyRuleFields,
                    nb_ver60_layouts::kNotifyRuleTags, "tOwnerID") {}

bool CCbDb6TblNotifyRules::ReadNotifyRule(CNotifyRule* rule, int32_t* ownerId) {
    if (rule == nullptr) {
        return false;
    }
    ReadThrough<CNotifyRulesDesc, CNotifyRulesColumns>(*rule);
    // The owner is handed back separately from the rule. A caller that doesn't need it passes
    // null.
    if (ownerId != nullptr) {
        *ownerId = LongOf("OwnerID");
    }
    return true;
}

CCbDb6TblAutoAssignRules::CCbDb6TblAutoAssignRules()
    : CCbDb6TblBase("AASGNRULE", nb_ver60_layouts::kAutoAssignRuleFields,
                    nb_ver60_layouts::kAutoAssignRuleTags, nullptr) {}

// Rules of every order are read alike; that order 0 means a default rule is decided by the reader
// which builds the lists.
bool CCbDb6TblAutoAssignRules::ReadAutoAssignRule(CAutoAssignRule* rule) {
    if (rule == nullptr) {
        return false;
    }
    ReadThrough<CAutoAssignRulesDesc, CAutoAssignRulesColumns>(*rule);
    return true;
}

CCbDb6TblRuleActions::CCbDb6TblRuleActions()
    : CCbDb6TblBase("RULEACTN", nb_ver60_layouts::kRuleActionFields,
                    nb_ver60_layouts::kRuleActionTags, "tRuleRecID") {}

// ActOpStr is checked because it can hold a list of user ids, such as 4,6. Which rule the action
// belongs to is not tested here.
bool CCbDb6TblRuleActions::ReadRuleAction(CRuleAction* action) {
    if (action == nullptr ||
        !CheckIdListLength("ActOpStr",
                           "The project can not be upgraded because the following record ID in "
                           "the Rule Action table has a User ID list field with more than 4K of "
                           "data: ")) {
        return false;
    }
    ReadThrough<CRuleActionsDesc, CRuleActionsColumns>(*action);
    return true;
}

CCbDb6TblEmailTemplate::CCbDb6TblEmailTemplate()
    : CCbDb6TblBase("EMAILTMP", nb_ver60_layouts::kEmailTemplateFields,
                    nb_ver60_layouts::kEmailTemplateTags, nullptr) {}

// Only the list of groups can stop a template. The length of its subject or body is not checked
// here.
bool CCbDb6TblEmailTemplate::ReadEmailTemplate(CEmailTemplate* emailTemplate) {
    if (emailTemplate == nullptr ||
        !CheckIdListLength("Groups",
                           "The project can not be upgraded because the following record ID in "
                           "the Email Template table has a Groups field with more than 4K of "
                           "data: ")) {
        return false;
    }
    ReadThrough<CEmailTemplateDesc, CEmailTemplateColumns>(*emailTemplate);
    return true;
}

// ---- Filters and list windows ----

CCbDb6TblFilter::CCbDb6TblFilter()
    : CCbDb6TblBase("FILTER", nb_ver60_layouts::kFilterFields, nb_ver60_layouts::kFilterTags,
                    nullptr) {}

// Fills the filter's own columns but none of its rows. ReadFilterRows adds those later, using the
// filter's record id as the key.
bool CCbDb6TblFilter::ReadFilter(CDefectFilter* filter) {
    if (filter == nullptr) {
        return false;
    }
    ReadThrough<CFilterDesc, CFilterColumns>(*filter);
    return true;
}

CCbDb6TblFilterDisplayLine::CCbDb6TblFilterDisplayLine()
    : CCbDb6TblBase("FILTDISP", nb_ver60_layouts::kFilterLineFields,
                    nb_ver60_layouts::kFilterLineTags, "tFiltID") {}

// Collects the rows first and inserts them only once all have been parsed, so one bad restriction
// gives false and leaves the filter as it was. Only a refused InsertRow can stop halfway. A filter
// without stored rows is no error: the seek succeeds, found is false and the result is true.
bool CCbDb6TblFilterDisplayLine::ReadFilterRows(CDefectFilter* filter) {
    if (filter == nullptr) {
        return false;
    }
    const int32_t filterId = filter->GetRecordID();
    bool found = false;
    if (!SeekByKey(GetSecondaryTag(), filterId, found)) {
        return false;
    }
    // Sorts by the stored order while the table is walked by key. A multimap keeps rows with equal
    // orders, in the sequence in which they were read; a plain map would drop all but one.
    std::multimap<int16_t, std::unique_ptr<CFilterRow>> sorted;
    while (found) {
        auto row = std::make_unique<CFilterRow>();
        // A layout without this column counts as false, in line with LongOf, which gives 0 for a
        // missing column.
        row->m_bNot = FindField("Not") != nullptr && FindField("Not")->GetLogical();
        row->m_nOpenParen = static_cast<int16_t>(LongOf("OpenParen"));
        row->m_nCloseParen = static_cast<int16_t>(LongOf("CloseParen"));
        row->m_nConnector = static_cast<int16_t>(LongOf("Type"));
        CNBString text;
        row->m_pRestriction = ParseRestriction(*filter, TextOf("Restrict", text));
        if (row->m_pRestriction == nullptr) {
            return false;
        }
        // Rows stored with the orders 3, 1, 2 end up in the filter as the second, the third and
        // then the first.
        sorted.emplace(static_cast<int16_t>(LongOf("Order")), std::move(row));
        // Moves on within the same key and clears found once the filter's rows are used up, which
        // ends the loop. A failing seek is something else and gives false.
        if (!SeekToNextRecord(filterId, found)) {
            return false;
        }
    }
    // In Order order; a gap in the stored orders closes up.
    for (auto& [order, row] : sorted) {
        // Row positions start at 1, so the count plus 1 is the place behind the last row. Rows
        // that the filter held before the call stay in front.
        if (!filter->InsertRow(filter->GetRowCount() + 1, std::move(row))) {
            return false;
        }
    }
    return true;
}

CCbDb6TblListWinAttribute::CCbDb6TblListWinAttribute()
    : CCbDb6TblBase("WININFO", nb_ver60_layouts::kListWindowFields,
                    nb_ver60_layouts::kListWindowTags, "tUser") {}

// Takes one window's settings from the current row. displayKey is used for the log message only
// and does not select a row, so the caller must have found the right one.
bool CCbDb6TblListWinAttribute::ReadListWindowSettings(CDisplaySettings* settings,
                                                       int32_t displayKey) {
    if (settings == nullptr) {
        return false;
    }
    CNBString events;
    if (TextOf("Events", events) != nullptr && events.GetLength() > kMaxTextLength) {
        LogWithId(kLogError,
                  "The project can not be upgraded because the following record ID in the List "
                  "Windows Attribute table has an Events field with more than 4K of data: ",
                  displayKey);
        return false;
    }
    const int32_t list = LongOf("idList");
    // A list id for which the settings have no window gives false before anything has been set.
    if (settings->GetListWindowAttribute(list) == nullptr) {
        return false;
    }
    settings->SetPrimarySortField(list, static_cast<int16_t>(LongOf("PriSort")));
    settings->SetSecondarySortField(list, static_cast<int16_t>(LongOf("SecSort")));
    settings->SetSortOrder(list, static_cast<int16_t>(LongOf("SortOrder")));
    settings->SetFilterID(list, LongOf("Filter"));
    settings->SetQuickLinks(list, LongOf("QuickLinks"));
    CAdvDynamicArray* eventList = settings->GetEventList(list);
    // Without an event list the ids are skipped and the row still counts as read. With one, the
    // ids are added behind those already present, so reading a row twice into the same settings
    // would add them twice.
    if (eventList != nullptr) {
        CAdvDynamicArray ids(4);
        CTblGeneric::TextToIDList(events.GetText(), &ids);
        // The array counts from 1, hence the <= in the condition. An empty event text leaves a
        // count of 0 and the loop does not run.
        for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
            const int32_t id = ids.GetValue(i);
            eventList->InsertItems(1, eventList->GetCount() + 1, &id);
        }
    }
    return true;
}

CCbDb6TblListWinColAttribute::CCbDb6TblListWinColAttribute()
    : CCbDb6TblBase("COLINFO", nb_ver60_layouts::kListColumnFields,
                    nb_ver60_layouts::kListColumnTags, "tUser") {}

// List id and position come back beside the column, so that the caller can assign it to a window
// and sort the columns. Either pointer may be null. The owner in idUser is not compared here.
bool CCbDb6TblListWinColAttribute::ReadColumnAttribute(CColumnAttribute* column, int32_t* listId,
                                                       int16_t* order) {
    if (column == nullptr) {
        return false;
    }
    column->SetColumnId(LongOf("idItem"));
    column->SetWidth(static_cast<int16_t>(LongOf("Width")));
    if (listId != nullptr) {
        *listId = LongOf("idList");
    }
    if (order != nullptr) {
        *order = static_cast<int16_t>(LongOf("ColOrder"));
    }
    return true;
}

// ---- Reports ----

CCbDb6TblDetailReport::CCbDb6TblDetailReport()
    : CCbDb6TblReport("RPDETL", nb_ver60_layouts::kDetailReportFields,
                      nb_ver60_layouts::kDetailReportTags, nullptr) {}

// A too long ShowList is refused before the report is touched. The read goes no further than this
// row.
bool CCbDb6TblDetailReport::ReadDetailReport(CDetailReport* report) {
    if (report == nullptr ||
        !CheckIdListLength("ShowList",
                           "The project can not be upgraded because the following record ID in "
                           "the Detail Report table has an Items To Show field with more than 4K "
                           "of data: ")) {
        return false;
    }
    ReadThrough<CDetailReportDesc, CDetailReportColumns>(*report);
    return true;
}

CCbDb6TblDistributionReport::CCbDb6TblDistributionReport()
    : CCbDb6TblReport("RPDIST", nb_ver60_layouts::kDistribReportFields,
                      nb_ver60_layouts::kDistribReportTags, nullptr) {}

// Fills the report without its charts. Those come from ReadChartsForReport, which needs the
// report's record id.
bool CCbDb6TblDistributionReport::ReadDistribReport(CDistribReport* report) {
    if (report == nullptr ||
        !CheckIdListLength("ExclCols",
                           "The project can not be upgraded because the following record ID in "
                           "the Distribution Report table has an Excluded Columns field with more "
                           "than 4K of data: ")) {
        return false;
    }
    ReadThrough<CDistributionReportDesc, CDistributionReportColumns>(*report);
    return true;
}

CCbDb6TblListReport::CCbDb6TblListReport()
    : CCbDb6TblReport("RPLIST", nb_ver60_layouts::kListReportFields,
                      nb_ver60_layouts::kListReportTags, nullptr) {}

// Column formats are not part of this row; ReadFormatsForReport fetches them afterwards by the
// report's record id.
bool CCbDb6TblListReport::ReadListReport(CListReport* report) {
    if (report == nullptr ||
        !CheckIdListLength("ShowList",
                           "The project can not be upgraded because the following record ID in "
                           "the Report List table has a Items to Show field with more than 4K of "
                           "data: ")) {
        return false;
    }
    ReadThrough<CListReportDesc, CListReportColumns>(*report);
    return true;
}

CCbDb6TblTrendReport::CCbDb6TblTrendReport()
    : CCbDb6TblReport("RPTREND", nb_ver60_layouts::kTrendReportFields,
                      nb_ver60_layouts::kTrendReportTags, nullptr) {}

// Checks ExclCols, as the distribution report does, and likewise leaves the charts to a separate
// call.
bool CCbDb6TblTrendReport::ReadTrendReport(CTrendReport* report) {
    if (report == nullptr ||
        !CheckIdListLength("ExclCols",
                           "The project can not be upgraded because the following record ID in "
                           "the Trend Report table has a Excluded Columns field with more than 4K "
                           "of data: ")) {
        return false;
    }
    ReadThrough<CTrendReportDesc, CTrendReportColumns>(*report);
    return true;
}

CCbDb6TblReportIdTbl::CCbDb6TblReportIdTbl()
    : CCbDb6TblBase("RPIDS", nb_ver60_layouts::kReportIdFields, nb_ver60_layouts::kReportIdTags,
                    nullptr) {}

CCbDb6TblReportChart::CCbDb6TblReportChart()
    : CCbDb6TblBase("RPCHRT", nb_ver60_layouts::kReportChartFields,
                    nb_ver60_layouts::kReportChartTags, nullptr) {}

// The data provider list is checked first, so a chart that fails is still empty.
bool CCbDb6TblReportChart::ReadReportChart(CReportChart* chart) {
    if (chart == nullptr ||
        !CheckIdListLength("DatPrvLst",
                           "The project can not be upgraded because the following record ID in "
                           "the Report Chart table has a Data Provider List field with more than "
                           "4K of data: ")) {
        return false;
    }
    ReadThrough<CReportChartDesc, CReportChartColumns>(*chart);
    return true;
}

// The chart belongs to the unique_ptr until it has been read, so a failed read frees it and the
// report's list is not touched. Only a complete chart is released to the list.
bool CCbDb6TblReportChart::AppendCurrentRecord(CGraphingReport* report) {
    if (report == nullptr) {
        return false;
    }
    auto chart = std::make_unique<CReportChart>();
    if (!ReadReportChart(chart.get())) {
        return false;
    }
    return report->GetChartList().AddItem(chart.release());
}

// Requires an empty chart list, so charts can't be added twice. If a chart fails midway, those
// before it stay in the list, and a second try on the same report is then refused.
bool CCbDb6TblReportChart::ReadChartsForReport(CGraphingReport* report) {
    if (report == nullptr || report->GetChartList().GetCount() != 0) {
        return false;
    }
    const int32_t reportId = report->GetRecordID();
    // The table has no seek tag, so each call walks all its rows. For report 30, a chart whose
    // ChrtRptID is 30 is taken and one with 31 is passed over, as are deleted rows. ChrtPos is not
    // used for sorting here.
    for (Top(); !Eof(); Skip(1)) {
        if (!IsDeleted() && LongOf("ChrtRptID") == reportId && !AppendCurrentRecord(report)) {
            return false;
        }
    }
    return true;
}

CCbDb6TblReportFormat::CCbDb6TblReportFormat()
    : CCbDb6TblBase("RPFRMT", nb_ver60_layouts::kReportFormatFields,
                    nb_ver60_layouts::kReportFormatTags, nullptr) {}

bool CCbDb6TblReportFormat::ReadColumnFormat(CReportColumnFormat* format) {
    if (format == nullptr) {
        return false;
    }
    ReadThrough<CReportFormatDesc, CReportFormatColumns>(*format);
    return true;
}

// A report without a format list is a failure here, although ReadFormatsForReport treats it as
// nothing to do and returns before it gets this far.
bool CCbDb6TblReportFormat::AppendCurrentRecord(CListReport* report) {
    if (report == nullptr || report->GetColumnFormatList() == nullptr) {
        return false;
    }
    auto format = std::make_unique<CReportColumnFormat>();
    if (!ReadColumnFormat(format.get())) {
        return false;
    }
    return report->GetColumnFormatList()->AddItem(format.release());
}

// Replaces the formats where the chart reader refuses a filled list, so it can be called again on
// the same report. After a failure the list holds the formats read up to that row.
bool CCbDb6TblReportFormat::ReadFormatsForReport(CListReport* report) {
    if (report == nullptr) {
        return false;
    }
    if (report->GetColumnFormatList() == nullptr) {
        return true;
    }
    report->GetColumnFormatList()->EmptyListAndDeleteContents();
    const int32_t reportId = report->GetRecordID();
    for (Top(); !Eof(); Skip(1)) {
        // The conditions run from left to right: a format is built only for a live row of this
        // report, and only a failure to append ends the walk with false.
        if (!IsDeleted() && LongOf("ChrtRptID") == reportId && !AppendCurrentRecord(report)) {
            return false;
        }
    }
    return true;
}

// ---- People ----

CCbDb6TblSystemConfiguration::CCbDb6TblSystemConfiguration()
    : CCbDb6TblBase("SYSCONF", nb_ver60_layouts::kSystemConfigFields,
                    nb_ver60_layouts::kSystemConfigTags, nullptr) {}

// The kind is returned beside the configuration because it decides whose it is: ConfType 1 marks a
// user's own, and the user reader takes no other.
bool CCbDb6TblSystemConfiguration::ReadSystemConfiguration(CSystem* configuration, int32_t* kind) {
    if (configuration == nullptr) {
        return false;
    }
    ReadThrough<CSystemConfigurationDesc, CSystemConfigurationColumns>(*configuration);
    if (kind != nullptr) {
        *kind = LongOf("ConfType");
    }
    return true;
}

CCbDb6TblTask::CCbDb6TblTask()
    : CCbDb6TblBase("TASK", nb_ver60_layouts::kTaskFields, nb_ver60_layouts::kTaskTags, nullptr) {}

bool CCbDb6TblTask::ReadTask(CTask* task) {
    if (task == nullptr) {
        return false;
    }
    ReadThrough<CTaskDesc, CTaskColumns>(*task);
    return true;
}

CCbDb6TblUser::CCbDb6TblUser()
    : CCbDb6TblBase("USERS", nb_ver60_layouts::kUserFields, nb_ver60_layouts::kUserTags, nullptr) {}

// Hands back the id of the test configuration without resolving it, since that row lies in another
// table and its kind must be checked first. Notes over the limit cause a warning, but the user is
// read.
bool CCbDb6TblUser::ReadUser(CUser* user, int32_t* testConfigId) {
    if (user == nullptr) {
        return false;
    }
    WarnLongText("Notes",
                 "Data is being truncated in the output database.  The following record ID in "
                 "the Users table had a Notes field with more than 4K of data: ");
    ReadThrough<CUserDesc, CUserColumns>(*user);
    if (testConfigId != nullptr) {
        *testConfigId = LongOf("idTestConf");
    }
    return true;
}

CCbDb6TblUserSettings::CCbDb6TblUserSettings()
    : CCbDb6TblBase("USERSET", nb_ver60_layouts::kUserSettingsFields,
                    nb_ver60_layouts::kUserSettingsTags, nullptr) {}

// Covers the settings kept in this table. Sort fields, filters and columns of the list windows
// come from two other tables.
bool CCbDb6TblUserSettings::ReadUserSettings(CUserDisplaySettings* settings) {
    if (settings == nullptr) {
        return false;
    }
    ReadThrough<CUserSettingsDesc, CUserSettingsColumns>(*settings);
    return true;
}

CCbDb6TblUserGroup::CCbDb6TblUserGroup()
    : CCbDb6TblBase("USERGRP", nb_ver60_layouts::kUserGroupFields, nb_ver60_layouts::kUserGroupTags,
                    nullptr) {}

// Both lists of denied ids must keep to the limit, and the first that is too long ends the checks.
// The field security text has no such check.
bool CCbDb6TblUserGroup::ReadUserGroup(CUserGroup* group) {
    if (group == nullptr ||
        !CheckIdListLength("CommDenied",
                           "The project can not be upgraded because the following record ID in "
                           "the User Group table has a Commands Denied List field with more than "
                           "4K of data: ") ||
        !CheckIdListLength("EvtDenied",
                           "The project can not be upgraded because the following record ID in "
                           "the User Group table has a Event Denied List field with more than 4K "
                           "of data: ")) {
        return false;
    }
    ReadThrough<CUserGroupDesc, CUserGroupColumns>(*group);
    return true;
}

CCbDb6TblSCCIProjects::CCbDb6TblSCCIProjects()
    : CCbDb6TblBase("SCCPROJ", nb_ver60_layouts::kSccProjectFields,
                    nb_ver60_layouts::kSccProjectTags, nullptr) {}

// A long path is logged and then read like any other, unlike an id list, which would stop the row.
bool CCbDb6TblSCCIProjects::ReadSCCIProjectPath(SCCIProjectPathRecord* record) {
    if (record == nullptr) {
        return false;
    }
    WarnLongText("ProjPath",
                 "Data is being truncated in the output database.  The following record ID in "
                 "the SCC Projects table had a Project Path field with more than 4K of data: ");
    ReadThrough<CSCCIProjectsDesc, CSCCIProjectsColumns>(*record);
    return true;
}

CCbDb6TblAuditLog::CCbDb6TblAuditLog()
    : CCbDb6TblBase("AUDITLOG", nb_ver60_layouts::kAuditLogFields, nb_ver60_layouts::kAuditLogTags,
                    nullptr) {}

// No column of this table is checked for length, so a long text causes no message here.
bool CCbDb6TblAuditLog::ReadAuditEvent(CAuditEvent* event) {
    if (event == nullptr) {
        return false;
    }
    ReadThrough<CAuditLogDesc, CAuditLogColumns<false>>(*event);
    return true;
}

CCbDb6TblHyperlink::CCbDb6TblHyperlink()
    : CCbDb6TblBase("HYPRLNK", nb_ver60_layouts::kHyperlinkFields, nb_ver60_layouts::kHyperlinkTags,
                    nullptr) {}

bool CCbDb6TblHyperlink::ReadHyperlink(CDefectHyperlink* link) {
    if (link == nullptr) {
        return false;
    }
    ReadThrough<CHyperlinkDesc, CHyperlinkColumns>(*link);
    return true;
}

CCbDb6TblSpellChk::CCbDb6TblSpellChk()
    : CCbDb6TblBase("SPELLCHK", nb_ver60_layouts::kSpellCheckFields,
                    nb_ver60_layouts::kSpellCheckTags, nullptr) {}

// Fills the options and then the word list, which is stored as raw bytes in the dmtlex memo. It
// fails at once if that memo was not bound. When the bytes can't be read as a list the result is
// false, but the options have already been set in lexicon.
bool CCbDb6TblSpellChk::ReadSpellCheckOptions(CUserLexiconInfo* lexicon) {
    CNBField4Memo* memo = FindMemo("dmtlex");
    if (lexicon == nullptr || memo == nullptr) {
        return false;
    }
    ReadThrough<CSpellChkDesc, CSpellChkColumns>(*lexicon);
    CNBString bytes;
    // Fetched as bytes and used together with their length, since the list is binary and may
    // contain zero bytes. TextOf is meant for text columns.
    memo->GetBytes(bytes);
    // A count of -1 stores no list: that is an empty one, not a damaged row.
    CNBReqBuffer probe;
    // The probe works on its own copy and only looks at the leading count. WordListFromBytes
    // afterwards gets all the bytes from the start.
    probe.AppendBytes(bytes.GetText(), bytes.GetLength());
    probe.RewindToBody();
    // The length is tested first, so a memo with fewer than four bytes is not read as a number but
    // goes on to WordListFromBytes. For a count of -1, words already in the lexicon are deleted,
    // which makes the result an empty list whatever it held before.
    if (bytes.GetLength() >= 4 && probe.ReadLong() == -1) {
        lexicon->GetWords().EmptyListAndDeleteContents();
        return true;
    }
    return CSpellChkColumns::WordListFromBytes(bytes, lexicon->GetWords());
}

/*
 * Turns a grid of filter rows into a tree of restrictions, tests records against that tree, and
 * moves filters to and from request buffers. The rows are the editable source; BuildTree rewrites
 * them as tokens and reduces these to one root made of cloned restrictions. Matches and BeginScan
 * both get the tree from CurrentTree, which builds or renews it under m_treeGuard and hands out a
 * shared pointer, so records are evaluated after the guard is released. Row edits do not mark a
 * built tree as stale, so BuildRestrictionTree(true) has to follow them. The two list classes at
 * the end order filters by field and share one comparison.
 */
#include "model/filters/filter.h"

#include <chrono>
#include <utility>

#include "common/adv_dynamic_array.h"
#include "common/compare.h"
#include "common/req_buffer.h"
#include "model/fields/hv_lookup.h"
#include "model/fields/value_kinds.h"
#include "model/users/list_helpers.h"

namespace {

constexpr int32_t kValueKindAccess = 8;
constexpr int32_t kMaxNameLength = 32;
constexpr int32_t kMaxDescriptionLength = 255;
// Building a tree takes microseconds; a guard held longer means a fault.
constexpr auto kTreeGuardWait = std::chrono::seconds(10);

// Not flag, open parentheses, the smallest restriction, close, connector.
constexpr int32_t kMinRowWireBytes = 1 + 2 + CFieldRestriction::kMinWireBytes + 2 + 2;

// The tree is built by rewriting the row expression: innermost parentheses
// first, and inside each piece NOT, then runs of AND, then runs of OR.
enum class TokenKind { kNot, kOpen, kClose, kAnd, kOr, kRow, kNode };

// One symbol of the expression. A kRow token uses m_pRow, a kNode token uses m_pNode, and the
// other kinds use neither. Owning m_pNode makes a token move-only, so the steps below move tokens
// from vector to vector.
struct Token {
    explicit Token(TokenKind kind, const CFilterRow* row = nullptr) : m_kind(kind), m_pRow(row) {}

    TokenKind m_kind;
    // Borrowed from the filter's rows, which must stay unchanged while the tree is being built.
    const CFilterRow* m_pRow = nullptr;
    // A node built so far; null for a row without a usable restriction.
    std::unique_ptr<CRestriction> m_pNode;
};

// What NOT, AND and OR can apply to. A row without a restriction still counts, so the expression
// keeps its shape around it.
bool IsOperand(const Token& token) {
    return token.m_kind == TokenKind::kRow || token.m_kind == TokenKind::kNode;
}

// The tree gets its own copy, because Prepare works on the tree while the row stays with the grid.
std::unique_ptr<CRestriction> CloneOf(const CFilterRow* row) {
    if (!row || !row->m_pRestriction) {
        return nullptr;
    }
    return row->m_pRestriction->Clone();
}

// The operand's restriction: a clone of the row's, or the node itself.
std::unique_ptr<CRestriction> TakeOperand(Token& token) {
    // A node is moved out and leaves its token empty, so an operand can be taken only once.
    return token.m_kind == TokenKind::kRow ? CloneOf(token.m_pRow) : std::move(token.m_pNode);
}

Token NodeToken(std::unique_ptr<CRestriction> node) {
    Token token(TokenKind::kNode);
    token.m_pNode = std::move(node);
    return token;
}

// Runs before the join steps, which makes NOT bind tightest: in ![1]&[2] only [1] is negated, and
// the piece becomes node, AND, row.
void ApplyNotStep(std::vector<Token>& piece) {
    std::vector<Token> out;
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i].m_kind != TokenKind::kNot) {
            out.push_back(std::move(piece[i]));
            continue;
        }
        if (i + 1 >= piece.size() || !IsOperand(piece[i + 1])) {
            continue;  // a stray NOT of a malformed grid
        }
        // The operand is consumed together with its NOT, hence the extra step of i.
        Token& operand = piece[++i];
        if (operand.m_kind == TokenKind::kRow) {
            // A bare row is wrapped in a one-child node that carries the flag.
            auto node = std::make_unique<CComplexRestriction>();
            node->SetNotFlag(true);
            node->AddChild(CloneOf(operand.m_pRow));
            out.push_back(NodeToken(std::move(node)));
        } else {
            // A node takes the flag itself, without another level: !([1]&[2]) stays a single
            // CAndRestriction.
            if (operand.m_pNode) {
                operand.m_pNode->SetNotFlag(true);
            }
            out.push_back(std::move(operand));
        }
    }
    piece = std::move(out);
}

// Every run of two or more operands joined by the operator becomes one node.
template <class Node>
void ApplyJoinStep(std::vector<Token>& piece, TokenKind op) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < piece.size()) {
        // A run needs an operand, the wanted operator and another operand. Anything else passes
        // through untouched, so the operators of the other kind survive for the next step.
        if (!IsOperand(piece[i]) || i + 2 >= piece.size() || piece[i + 1].m_kind != op ||
            !IsOperand(piece[i + 2])) {
            out.push_back(std::move(piece[i]));
            ++i;
            continue;
        }
        auto node = std::make_unique<Node>();
        node->AddChild(TakeOperand(piece[i]));
        // All operands of a run go into one flat node. For [1]&[2]&[3]|[4] with kAnd, i moves from
        // 0 to 2 to 4 and stops at the OR; what remains is node, OR, [4].
        while (i + 2 < piece.size() && piece[i + 1].m_kind == op && IsOperand(piece[i + 2])) {
            node->AddChild(TakeOperand(piece[i + 2]));
            i += 2;
        }
        ++i;
        out.push_back(NodeToken(std::move(node)));
    }
    piece = std::move(out);
}

// The order of the steps is the operator precedence. [1]|[2]&[3] first becomes [1]|node, then one
// COrRestriction over [1] and the AND node.
void ReducePiece(std::vector<Token>& piece) {
    ApplyNotStep(piece);
    ApplyJoinStep<CAndRestriction>(piece, TokenKind::kAnd);
    ApplyJoinStep<COrRestriction>(piece, TokenKind::kOr);
}

std::vector<Token> Tokenize(const std::vector<std::unique_ptr<CFilterRow>>& rows) {
    std::vector<Token> tokens;
    for (size_t i = 0; i < rows.size(); ++i) {
        const CFilterRow& row = *rows[i];
        // NOT goes in front of the row's open parentheses, so on a row that opens a group it
        // negates the whole group: !([1]&[2]), not (![1]&[2]).
        if (row.m_bNot) {
            tokens.push_back(Token(TokenKind::kNot));
        }
        for (int16_t k = 0; k < row.m_nOpenParen; ++k) {
            tokens.push_back(Token(TokenKind::kOpen));
        }
        tokens.push_back(Token(TokenKind::kRow, &row));
        for (int16_t k = 0; k < row.m_nCloseParen; ++k) {
            tokens.push_back(Token(TokenKind::kClose));
        }
        // The last row's connector joins nothing and is ignored.
        if (i + 1 < rows.size()) {
            // Any connector other than OR, 0 included, is read as AND.
            tokens.push_back(
                Token(row.m_nConnector == kFilterConnectorOr ? TokenKind::kOr : TokenKind::kAnd));
        }
    }
    return tokens;
}

// Each pass removes one ")", so the loop ends. For ([1]|[2])&[3] the first pass leaves node, AND,
// [3], and the final reduction turns that into one CAndRestriction.
std::unique_ptr<CRestriction> BuildTree(const std::vector<std::unique_ptr<CFilterRow>>& rows) {
    std::vector<Token> text = Tokenize(rows);
    for (;;) {
        // The first ")" closes an innermost group, because no other ")" comes before it.
        size_t close = 0;
        while (close < text.size() && text[close].m_kind != TokenKind::kClose) {
            ++close;
        }
        if (close == text.size()) {
            break;
        }
        size_t open = close;
        // Stops one past the nearest "(", so open is the first token inside the group and the "("
        // itself stands at open - 1. An open of 0 means that no "(" was found.
        while (open > 0 && text[open - 1].m_kind != TokenKind::kOpen) {
            --open;
        }
        if (open == 0) {
            // An unopened ")" of a malformed grid: dropped.
            text.erase(text.begin() + static_cast<std::ptrdiff_t>(close));
            continue;
        }
        std::vector<Token> piece;
        for (size_t i = open; i < close; ++i) {
            piece.push_back(std::move(text[i]));
        }
        ReducePiece(piece);
        std::vector<Token> rebuilt;
        // Copies what precedes the "(". Together with the copy that starts at close + 1 this drops
        // both parentheses and leaves the reduced piece in their place.
        for (size_t i = 0; i + 1 < open; ++i) {
            rebuilt.push_back(std::move(text[i]));
        }
        for (Token& token : piece) {
            rebuilt.push_back(std::move(token));
        }
        for (size_t i = close + 1; i < text.size(); ++i) {
            rebuilt.push_back(std::move(text[i]));
        }
        text = std::move(rebuilt);
    }
    // Unclosed "(" of a malformed grid are dropped.
    std::vector<Token> whole;
    for (Token& token : text) {
        if (token.m_kind != TokenKind::kOpen) {
            whole.push_back(std::move(token));
        }
    }
    // No parentheses are left by now, so one flat reduction finishes the expression.
    ReducePiece(whole);
    // A grid without rows leaves no token and so has no tree. Callers take a null tree as no
    // restriction at all.
    if (whole.size() != 1 || !IsOperand(whole.front())) {
        return nullptr;
    }
    return TakeOperand(whole.front());
}

const CNBString kEmptyText;

// Local midnight of the moment's day and of the next day; an empty span when
// the local time cannot be read, so that every moment lies outside it.
void LocalDaySpan(time_t now, time_t& start, time_t& next) {
    struct tm parts {};
    start = next = 0;
    if (!localtime_r(&now, &parts)) {
        return;
    }
    parts.tm_hour = parts.tm_min = parts.tm_sec = 0;
    // Lets mktime work out whether daylight saving applies at midnight, which may differ from the
    // moment passed in.
    parts.tm_isdst = -1;
    struct tm following = parts;
    // The next day is found by calendar rather than by adding 24 hours, since a day with a clock
    // change is shorter or longer. mktime carries an overflowing day: January 32 becomes February
    // 1.
    ++following.tm_mday;
    start = mktime(&parts);
    next = mktime(&following);
    // mktime answers -1 when it fails. Both ends are then set to the same value, which makes the
    // span empty.
    if (start == -1 || next == -1 || next <= start) {
        start = next = 0;
    }
}

}  // namespace

// ---- the header

bool CFilterBase::Differs(const CFilterBase& other) const {
    return m_nRecordId != other.m_nRecordId || !m_strName.Equals(other.m_strName) ||
           m_nFilterType != other.m_nFilterType || m_idOwner != other.m_idOwner ||
           m_nAccessStat != other.m_nAccessStat;
}

// Copies through the wire form. The write is virtual, so a CFilter writes its description and rows
// too; the header part comes first and the read takes only that, leaving the rest in the buffer.
std::unique_ptr<CFilterBase> CFilterBase::CreateHeaderCopy() const {
    auto copy = std::make_unique<CFilterBase>();
    CNBReqBuffer buffer;
    WriteMembersToReqBuffer(buffer);
    buffer.RewindToBody();
    if (!copy->CFilterBase::ReadMembersFromReqBuffer(buffer)) {
        return nullptr;
    }
    return copy;
}

// The answer points into the caller's text and lasts no longer than that text does.
const char* CFilterBase::GetDisplayName(CNBString& text) const {
    text.AssignString(m_strName);
    return text.GetText();
}

// Texts go to m_strText and numbers to m_nValue; valueKind tells the caller how to read the
// result. The owner is given as an id, not as a name. For an unknown field both outputs are left
// as they were.
bool CFilterBase::GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                                CHVLookup*) const {
    switch (field) {
        case kFilterFieldName:
            value.m_strText.AssignString(m_strName);
            valueKind = kValueKindText;
            return true;
        case kFilterFieldDescription: {
            const CNBString* description = GetDescriptionText();
            value.m_strText.AssignString(description ? *description : kEmptyText);
            valueKind = kValueKindText;
            return true;
        }
        case kFilterFieldOwner:
            value.m_nValue = m_idOwner;
            valueKind = kItemKindUser;
            return true;
        case kFilterFieldAccess:
            value.m_nValue = m_nAccessStat;
            valueKind = kValueKindAccess;
            return true;
        default:
            return false;
    }
}

bool CFilterBase::GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const {
    return NBFieldTextThroughLookup(*this, field, text, lookup);
}

// The forms differ by field: a text is led by a byte 1, owner and access are a bare long, and an
// unknown field is a single byte 0 with valueKind left unset.
bool CFilterBase::WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer,
                                             int32_t& valueKind, CHVLookup*,
                                             int32_t maxLength) const {
    switch (field) {
        case kFilterFieldName:
        case kFilterFieldDescription: {
            // Null for a plain header, whose description is then sent as an empty text.
            const CNBString* description = GetDescriptionText();
            valueKind = kValueKindText;
            buffer.WriteByte(1);
            NBWriteListText(
                buffer,
                field == kFilterFieldName ? m_strName : (description ? *description : kEmptyText),
                maxLength);
            return true;
        }
        case kFilterFieldOwner:
            valueKind = kItemKindUser;
            buffer.WriteLong(m_idOwner);
            return true;
        case kFilterFieldAccess:
            valueKind = kValueKindAccess;
            buffer.WriteLong(m_nAccessStat);
            return true;
        default:
            buffer.WriteByte(0);
            return false;
    }
}

// The group number is ignored; whichever group is cleared, only the access state changes.
void CFilterBase::ClearFieldGroup(int32_t) {
    m_nAccessStat = kFilterPrivate;
}

// ---- the filter

CFilter::~CFilter() = default;

bool CFilter::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    if (!CFilterBase::WriteMembersToReqBuffer(buffer)) {
        return false;
    }
    buffer.WriteNBString(m_strFilterDesc);
    // A row without a restriction has no wire form; it is not sent.
    int32_t count = 0;
    // Counts by the same test that the write loop uses to skip rows. The two must agree, or the
    // reader would take the wrong number of rows.
    for (const auto& row : m_rows) {
        count += row->m_pRestriction ? 1 : 0;
    }
    buffer.WriteLong(count);
    bool ok = true;
    for (const auto& row : m_rows) {
        if (!row->m_pRestriction) {
            continue;
        }
        // Changes the row itself, which a const method can do because the rows are held by
        // pointer. A connector of 0 becomes 2 (AND), so ValidateRows can report a missing
        // connector only before a write.
        if (row->m_nConnector != kFilterConnectorOr) {
            row->m_nConnector = kFilterConnectorAnd;
        }
        buffer.WriteByte(row->m_bNot ? 1 : 0);
        buffer.WriteShort(row->m_nOpenParen);
        // The write stands left of && so that it runs even after an earlier row failed; otherwise
        // the message would hold fewer rows than its count says.
        ok = row->m_pRestriction->WriteMembersToReqBuffer(buffer) && ok;
        buffer.WriteShort(row->m_nCloseParen);
        buffer.WriteShort(row->m_nConnector);
    }
    return ok;
}

bool CFilter::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    RemoveAllRows();
    m_strFilterDesc.Empty();
    auto fail = [this] {
        RemoveAllRows();
        m_strFilterDesc.Empty();
        m_strName.Empty();
        return false;
    };
    if (!CFilterBase::ReadMembersFromReqBuffer(buffer)) {
        return fail();
    }
    buffer.ReadString(m_strFilterDesc);
    const int32_t count = buffer.ReadLong();
    // Checked before the loop, so a count that the remaining bytes cannot hold at kMinRowWireBytes
    // per row is refused before any row is created.
    if (count < 0 || !buffer.CanHold(count, kMinRowWireBytes)) {
        return fail();
    }
    for (int32_t i = 0; i < count; ++i) {
        auto row = std::make_unique<CFilterRow>();
        row->m_bNot = buffer.ReadByte() != 0;
        row->m_nOpenParen = buffer.ReadShort();
        // Kind and item type lead the restriction and are consumed here to choose its class; the
        // restriction's own read continues after them.
        const int16_t kind = buffer.ReadShort();
        const int32_t itemType = buffer.ReadLong();
        // Virtual: the base version makes only tree nodes, so a concrete filter has to supply the
        // field restrictions that rows need.
        std::unique_ptr<CRestriction> created = CreateRestriction(kind, itemType);
        // Only field restrictions stand in rows, and an unknown kind's members
        // cannot be skipped: either way the rest cannot be read.
        auto* field = dynamic_cast<CFieldRestriction*>(created.get());
        if (!field || !field->ReadMembersFromReqBuffer(buffer)) {
            return fail();
        }
        // Ownership passes to the row through the narrower pointer. Without the release both
        // pointers would delete the same object.
        created.release();
        row->m_pRestriction.reset(field);
        // The two shorts that end a row take four bytes.
        if (buffer.GetRemaining() < 4) {
            return fail();
        }
        row->m_nCloseParen = buffer.ReadShort();
        row->m_nConnector = buffer.ReadShort();
        m_rows.push_back(std::move(row));
    }
    return true;
}

void CFilter::CopyInto(CFilter&) const {}

std::unique_ptr<CFilter> CFilter::CloneFilter() const {
    return nullptr;
}

// A class that overrides CloneFilter gets the right Clone with it.
std::unique_ptr<CItemToZaziz> CFilter::Clone() const {
    return CloneFilter();
}

std::unique_ptr<CRestriction> CFilter::CreateRestriction(int16_t kind, int32_t) const {
    switch (kind) {
        case kRestrictionNot:
            return std::make_unique<CComplexRestriction>();
        case kRestrictionAnd:
            return std::make_unique<CAndRestriction>();
        case kRestrictionOr:
            return std::make_unique<COrRestriction>();
        default:
            return nullptr;
    }
}

bool CFilter::RefusesRestriction(const CFieldRestriction&) const {
    return false;
}

int32_t CFilter::GetFieldMaxLength(int32_t field, bool asText) const {
    switch (field) {
        case kFilterFieldName:
            return kMaxNameLength;
        case kFilterFieldDescription:
            return kMaxDescriptionLength;
        case kFilterFieldOwner:
        case kFilterFieldAccess:
            return asText ? 32 : 4;
        default:
            return 0;
    }
}

int32_t CFilter::GetFieldValueKind(int32_t field) const {
    switch (field) {
        case kFilterFieldOwner:
            return kItemKindUser;
        case kFilterFieldAccess:
            return kValueKindAccess;
        // Name and description land here, and so does an unknown field number, which GetFieldValue
        // would refuse.
        default:
            return kValueKindText;
    }
}

// ---- rows

CFilterRow* CFilter::GetRow(int32_t position) const {
    if (position < 1 || position > GetRowCount()) {
        return nullptr;
    }
    // Position 3 is index 2. The row still belongs to the filter, and the pointer ends with the
    // row's removal.
    return m_rows[static_cast<size_t>(position - 1)].get();
}

bool CFilter::InsertRow(int32_t position, std::unique_ptr<CFilterRow> row) {
    // The row comes in by value, so a refused row is destroyed along with the parameter.
    if (!row || position < 1 || position > GetRowCount() + 1) {
        return false;
    }
    // With position equal to the row count plus one this is end(), which appends.
    m_rows.insert(m_rows.begin() + (position - 1), std::move(row));
    return true;
}

void CFilter::RemoveRow(int32_t position) {
    if (GetRow(position)) {
        m_rows.erase(m_rows.begin() + (position - 1));
    }
}

bool CFilter::ReplaceRow(int32_t position, std::unique_ptr<CFilterRow> row) {
    // Both conditions are checked before anything is removed, so a refused call leaves the old row
    // in place. After the removal the insert cannot fail: replacing row 5 of 5 leaves four rows,
    // and position 5 then appends.
    if (!row || !GetRow(position)) {
        return false;
    }
    RemoveRow(position);
    return InsertRow(position, std::move(row));
}

void CFilter::RemoveAllRows() {
    m_rows.clear();
}

// Answers the first problem met in row order; within a row a missing restriction comes before a
// missing connector.
int32_t CFilter::ValidateRows() const {
    int32_t depth = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CFilterRow& row = *m_rows[i];
        if (!row.m_pRestriction) {
            return kFilterRowsMissingRestriction;
        }
        if (i + 1 < m_rows.size() && row.m_nConnector == 0) {
            return kFilterRowsMissingConnector;
        }
        depth += row.m_nOpenParen - row.m_nCloseParen;
        // Checked after each row, because the totals alone can balance: [1])|([2] ends at depth 0
        // but is at -1 after its first row.
        if (depth < 0) {
            return kFilterRowsUnopenedParenthesis;
        }
    }
    return depth != 0 ? kFilterRowsUnclosedParenthesis : kFilterRowsValid;
}

// Decides whether a condition can be put in front and whether the old rows then need parentheses.
// Nothing is changed; the caller hands wrap on to PrependRestriction. The code stays 0 when the
// answer is true.
bool CFilter::CheckPrependRestriction(const CFieldRestriction& restriction, int32_t& code,
                                      bool& wrap) const {
    code = 0;
    wrap = false;
    if (RefusesRestriction(restriction)) {
        code = kPrependRefused;
        return false;
    }
    const int32_t n = GetRowCount();
    if (n >= kFilterMaxRows) {
        code = kPrependFilterFull;
        return false;
    }
    // With AND alone, one more AND in front already restricts every row, so no parentheses are
    // needed.
    if (!HasOrConnector()) {
        return true;
    }
    // An OR connector was found, so there is at least one row here.
    const CFilterRow& first = *m_rows.front();
    const CFilterRow& last = *m_rows.back();
    // The shape [1]&([2]|[3]), which an earlier wrapped prepend leaves behind; it can take another
    // condition without a second wrap. The parentheses looked at need not belong together, which
    // is why the depth is also followed below.
    const bool grouped = first.m_nConnector == kFilterConnectorAnd && n > 1 &&
                         m_rows[1]->m_nOpenParen >= 1 && last.m_nCloseParen >= 1;
    // An OR outside every parenthesis would otherwise bind looser than the new
    // AND, and the new condition would not restrict the whole filter.
    bool topLevelOr = false;
    int32_t depth = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const CFilterRow& row = *m_rows[static_cast<size_t>(i)];
        depth += row.m_nOpenParen - row.m_nCloseParen;
        // In [1]&([2])|([3]) the rows look grouped, but the depth is 0 at the OR after row 2, so
        // the rows are wrapped after all.
        topLevelOr = topLevelOr || (depth <= 0 && row.m_nConnector == kFilterConnectorOr);
    }
    // [1]|[2] has only two rows but an OR at depth 0, so it is wrapped. A single row never is,
    // even if its unused connector says OR.
    wrap = (n > 2 && !grouped) || (n > 1 && topLevelOr);
    // Wrapping adds one parenthesis to each of these rows, so a row that already has 4 is refused.
    if (first.m_nOpenParen >= kFilterMaxParentheses ||
        last.m_nCloseParen >= kFilterMaxParentheses) {
        code = kPrependTooDeep;
        return false;
    }
    return true;
}

// Makes no checks of its own: CheckPrependRestriction must have agreed first, and wrap must be its
// answer for the same rows.
void CFilter::PrependRestriction(std::unique_ptr<CFieldRestriction> restriction, bool wrap) {
    auto row = std::make_unique<CFilterRow>();
    row->m_pRestriction = std::move(restriction);
    row->m_nConnector = kFilterConnectorAnd;
    InsertRow(1, std::move(row));
    // The count includes the new row, so more than 2 means at least two old ones. [1]|[2] becomes
    // [1]&([2]|[3]), with the new condition as row 1 and the old first row now at index 1.
    if (wrap && GetRowCount() > 2) {
        ++m_rows[1]->m_nOpenParen;
        ++m_rows.back()->m_nCloseParen;
    }
}

// Looks at the last row's connector too, although that one joins nothing.
bool CFilter::HasOrConnector() const {
    for (const auto& row : m_rows) {
        if (row->m_nConnector == kFilterConnectorOr) {
            return true;
        }
    }
    return false;
}

void CFilter::CollectFieldKeys(CAdvDynamicArray& keys) const {
    for (const auto& row : m_rows) {
        if (row->m_pRestriction) {
            keys.AddUnique(row->m_pRestriction->GetFieldKey());
        }
    }
}

void CFilter::BuildExpression(CNBString& text) const {
    text.Empty();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CFilterRow& row = *m_rows[i];
        // NOT is printed before the parentheses, in the order Tokenize uses, so the text shows the
        // expression as the tree reads it.
        if (row.m_bNot) {
            text.AppendChar('!');
        }
        text.AppendChars('(', row.m_nOpenParen);
        text.AppendChar('[');
        text.AppendInt(static_cast<int32_t>(i + 1));
        text.AppendChar(']');
        text.AppendChars(')', row.m_nCloseParen);
        if (i + 1 < m_rows.size()) {
            text.AppendChar(row.m_nConnector == kFilterConnectorOr ? '|' : '&');
        }
    }
}

void CFilter::BuildDescription(CNBString& text, CHVLookup* lookup) const {
    text.Empty();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CFilterRow& row = *m_rows[i];
        if (row.m_bNot) {
            text.Append("NOT ");
        }
        text.AppendChars('(', row.m_nOpenParen);
        text.AppendChar(' ');
        // An incomplete row shows as a gap between the two spaces.
        if (row.m_pRestriction) {
            AppendFieldName(text, row.m_pRestriction->GetFieldKey(), lookup);
        }
        text.AppendChar(' ');
        text.AppendChars(')', row.m_nCloseParen);
        if (i + 1 < m_rows.size()) {
            // A connector that is neither AND nor OR prints nothing here, whereas BuildExpression
            // shows it as "&".
            if (row.m_nConnector == kFilterConnectorAnd) {
                text.Append(" AND ");
            } else if (row.m_nConnector == kFilterConnectorOr) {
                text.Append(" OR ");
            }
        }
    }
}

// ---- the tree

std::shared_ptr<const CRestriction> CFilter::MakeTree(time_t now, bool& ok) const {
    std::unique_ptr<CRestriction> root = BuildTree(m_rows);
    // Prepare has to run before the tree is shared, since from then on it is const and other
    // threads may be reading it. No tree counts as prepared.
    ok = !root || root->Prepare(now);
    return std::shared_ptr<const CRestriction>(std::move(root));
}

// The caller must hold m_treeGuard. The same moment serves Prepare and the day span, so the span
// always describes the day the tree was prepared for.
void CFilter::RebuildLocked(time_t now) {
    bool ok = true;
    m_pTree = MakeTree(now, ok);
    m_bPrepareOk = ok;
    m_bTreeBuilt = true;
    m_bTreeDependsOnToday = m_pTree && m_pTree->DependsOnToday();
    LocalDaySpan(now, m_preparedDayStart, m_nextDayStart);
}

// False means either that the guard was not had in time or that the last Prepare failed. Without
// force an existing tree is kept even when its day has passed; that renewal is left to
// CurrentTree.
bool CFilter::BuildRestrictionTree(bool force) {
    std::unique_lock<std::timed_mutex> lock(m_treeGuard, std::defer_lock);
    if (!lock.try_lock_for(kTreeGuardWait)) {
        return false;
    }
    if (!m_bTreeBuilt || force) {
        RebuildLocked(NBFilterNow());
    }
    return m_bPrepareOk;
}

bool CFilter::CurrentTree(std::shared_ptr<const CRestriction>& tree) {
    std::unique_lock<std::timed_mutex> lock(m_treeGuard, std::defer_lock);
    if (!lock.try_lock_for(kTreeGuardWait)) {
        return false;
    }
    if (!m_bTreeBuilt) {
        RebuildLocked(NBFilterNow());
    } else if (m_bTreeDependsOnToday) {
        // The clock is read only for trees with relative dates; other trees stay good on any day.
        const time_t now = NBFilterNow();
        // The next midnight itself already counts as outside. An empty span, left when local time
        // could not be read, puts every moment outside, so the tree is then rebuilt on each call.
        if (now < m_preparedDayStart || now >= m_nextDayStart) {
            RebuildLocked(now);
        }
    }
    // The pointer is copied under the guard; the caller's share keeps this tree alive through a
    // later rebuild.
    tree = m_pTree;
    return true;
}

bool CFilter::Matches(const CItemToZaziz& record, int32_t currentUserId, CHVLookup* lookup) {
    std::shared_ptr<const CRestriction> tree;
    if (!CurrentTree(tree)) {
        // A guard that was not had in time counts as no match, as it does in a scan that is not
        // ready.
        return false;
    }
    return !tree || tree->Evaluate(record, currentUserId, lookup);
}

CFilterScan CFilter::BeginScan(int32_t currentUserId, CHVLookup* lookup) {
    CFilterScan scan;
    scan.m_bReady = CurrentTree(scan.m_pTree);
    // Without a tree the scan keeps its default prefetch size.
    if (scan.m_pTree) {
        scan.m_nPrefetchBytes = scan.m_pTree->GetRecordReadBytes();
    }
    scan.m_nCurrentUserId = currentUserId;
    scan.m_pLookup = lookup;
    return scan;
}

int32_t CFilterScan::SelectFrom(const CItemToZazizList& records, LList& matching) const {
    return ForEachMatch(records, [&matching](const CItemToZaziz& record) {
        const uint32_t count = matching.GetCount();
        // Makes room only when one more item would not fit, rather than on every match.
        if (matching.GetStorageSize() < (count + 1) * matching.GetItemSize()) {
            matching.Reserve(count < 16 ? 16 : count);
        }
        // Only the record's address is stored, so the records must outlive the matching list.
        matching.AppendItem(reinterpret_cast<ListValue>(&record));
    });
}

// Never builds or renews: it hands out the last tree built, and also answers null when the guard
// was not had in time.
std::shared_ptr<const CRestriction> CFilter::GetRestrictionTree() const {
    std::unique_lock<std::timed_mutex> lock(m_treeGuard, std::defer_lock);
    if (!lock.try_lock_for(kTreeGuardWait)) {
        return nullptr;
    }
    return m_pTree;
}

// ---- lists

namespace {

// Negative, zero or positive, as for a sort. A field it does not know compares equal, so it leaves
// such items unordered.
int32_t CompareFilters(int32_t field, const CFilterBase* a, const CFilterBase* b,
                       CHVLookup* lookup) {
    switch (field) {
        case kFilterFieldName:
            return CompareStringsNoCase(&a->GetName(), &b->GetName());
        case kFilterFieldOwner: {
            // Owners are ordered by name, and without a lookup there are no names to compare.
            if (!lookup) {
                return 0;
            }
            CNBString nameA;
            CNBString nameB;
            CNBFieldValue value;
            value.m_nValue = a->GetOwnerId();
            lookup->GetItemText(nameA, value, kItemKindUser, false);
            value.m_nValue = b->GetOwnerId();
            lookup->GetItemText(nameB, value, kItemKindUser, false);
            return CompareStringsNoCase(&nameA, &nameB);
        }
        case kFilterFieldAccess:
            return a->GetAccessStat() < b->GetAccessStat()   ? -1
                   : a->GetAccessStat() > b->GetAccessStat() ? 1
                                                             : 0;
        case kSortByRecordId: {
            // Ids compare as unsigned, which places negative ones after all positive ones: -1
            // counts as 4294967295.
            const auto idA = static_cast<uint32_t>(a->GetRecordID());
            const auto idB = static_cast<uint32_t>(b->GetRecordID());
            return idA < idB ? -1 : idA > idB ? 1 : 0;
        }
        default:
            return 0;
    }
}

}  // namespace

CFilterBaseList::CFilterBaseList(int32_t itemKind, int32_t ownerValue)
    : CNBItemToZazizList(itemKind, ownerValue) {
    m_nPrimarySortField = kFilterFieldName;
}

CFilterBaseList::~CFilterBaseList() = default;

CItemToZaziz* CFilterBaseList::CreateItem() const {
    return new CFilterBase;
}

std::unique_ptr<CItemToZazizList> CFilterBaseList::CreateEmptyList() const {
    return std::make_unique<CFilterBaseList>(GetItemKind(), GetOwnerValue());
}

int32_t CFilterBaseList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                             const CItemToZaziz* b) const {
    // The casts are unchecked, so the list must hold nothing but CFilterBase items.
    return CompareFilters(field, static_cast<const CFilterBase*>(a),
                          static_cast<const CFilterBase*>(b), m_pLookup);
}

CFilterList::CFilterList(int32_t itemKind, int32_t ownerValue)
    : CNBItemToZazizList(itemKind, ownerValue) {
    m_nPrimarySortField = kFilterFieldName;
}

CFilterList::~CFilterList() = default;

CItemToZaziz* CFilterList::CreateItem() const {
    return nullptr;
}

std::unique_ptr<CItemToZazizList> CFilterList::CreateEmptyList() const {
    return std::make_unique<CFilterList>(GetItemKind(), GetOwnerValue());
}

int32_t CFilterList::CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                         const CItemToZaziz* b) const {
    const auto* filterA = static_cast<const CFilter*>(a);
    const auto* filterB = static_cast<const CFilter*>(b);
    // Handled here because CompareFilters sees only headers, which offer no description, and would
    // call the two equal.
    if (field == kFilterFieldDescription) {
        return CompareStringsNoCase(&filterA->GetDescription(), &filterB->GetDescription());
    }
    return CompareFilters(field, filterA, filterB, m_pLookup);
}

bool CFilterList::WriteAsBaseList(const CFilterList* list, CNBReqBuffer& buffer) {
    // Built with its defaults, so it supplies the item kind of a header list whatever kind the
    // source list has.
    CFilterBaseList header;
    return NBWriteAsBaseList<CFilter>(list, header, buffer,
                                      [](const CFilter& filter, CNBReqBuffer& out) {
                                          // The qualified name bypasses the virtual call; a plain
                                          // call would write the description and rows as well.
                                          filter.CFilterBase::WriteMembersToReqBuffer(out);
                                      });
}

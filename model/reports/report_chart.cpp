/*
 * Moves a report chart between three forms: its members, the wire buffer and the text codes of an
 * import. Reading, writing, cloning and resetting all go through the one member sequence in
 * Members, so they stay in step with each other. Import codes arrive one at a time through
 * ApplyImportCode; the check-box codes can only switch a setting on, so ClearCheckFlags has to run
 * before them. The list half owns its charts, hands out clones and reorders charts by exchanging
 * their stored positions, not their places in the list.
 */
#include "model/reports/report_chart.h"

#include <new>
#include <type_traits>

#include "common/nb_util.h"
#include "common/req_buffer.h"
#include "model/items/tracked_item.h"
#include "model/items/wire_copy.h"

namespace {

// The codes that only switch a setting on, and only for a text beginning "1".
bool SwitchOn(bool& member, const CNBString& text) {
    // Only the first character counts: "0" or an empty text leaves the member as it was, it does
    // not switch it off.
    if (text.GetLength() > 0 && text.GetText()[0] == '1') {
        member = true;
    }
    return true;
}

}  // namespace

CReportChart::CReportChart() : m_pDatPrvLst(std::make_unique<CAdvDynamicArray>(4)) {}

bool CReportChart::WriteMembersToReqBuffer(CNBReqBuffer& buffer) const {
    return NBWriteMembers(*this, buffer);
}

bool CReportChart::ReadMembersFromReqBuffer(CNBReqBuffer& buffer) {
    // Members hands the bare list pointer to the reader, so a list has to exist before the read
    // starts.
    if (!m_pDatPrvLst) {
        m_pDatPrvLst = std::make_unique<CAdvDynamicArray>(4);
    }
    // Members can only raise this flag, so one left from an earlier read would refuse a good
    // message.
    m_bReadRefused = false;
    // The length test comes first, so a message below the minimum is turned down before any member
    // is read. The flag is tested last because Members returns nothing and can report a refused
    // data list only through it.
    if (buffer.CanHold(1, kMinWireBytes) && NBReadMembers(*this, buffer) && !m_bReadRefused) {
        return true;
    }
    ResetToNew();
    return false;
}

void CReportChart::ResetToNew() {
    // A refused chart is left as a new one, not half-read.
    CReportChart fresh;
    // Sending a fresh chart's members through a buffer resets the record part too, and a member
    // added to Members later is covered without a change here.
    CNBReqBuffer defaults;
    fresh.WriteMembersToReqBuffer(defaults);
    defaults.RewindToBody();
    NBReadMembers(*this, defaults);
    // Neither flag is part of Members, so the read above cannot restore them.
    m_bTypeChanged = false;
    m_bReadRefused = false;
}

std::unique_ptr<CReportChart> CReportChart::Clone() const {
    // The type-changed flag is not in the wire form, so it does not carry over to the copy.
    return NBCopyThroughWire(*this);
}

// If only GRID then arrives with "1", the grid is on and the other five settings stay off.
bool CReportChart::ClearCheckFlags(int32_t) {
    m_bPieLbls = false;
    m_bPieShwPcts = false;
    m_bBarShwGrd = false;
    m_bBarShowX = false;
    m_bBarShowY = false;
    m_bBarAxsLbls = false;
    return false;
}

int32_t CReportChart::SetFieldFromImportCode(int32_t, const CNBString& text) {
    return text.GetLength() == 0 ? 3 : 0;
}

// Must name the same codes as the switch in ApplyImportCode: one missing here is answered with 1
// before that switch is reached.
bool CReportChart::IsChartImportCode(int32_t code) {
    switch (code) {
        case NBKindCode("TYPE"):
        case NBKindCode("CTLE"):
        case NBKindCode("TSZE"):
        case NBKindCode("TCLR"):
        case NBKindCode("WDTH"):
        case NBKindCode("HGHT"):
        case NBKindCode("BCLR"):
        case NBKindCode("DATA"):
        case NBKindCode("LABL"):
        case NBKindCode("LSZE"):
        case NBKindCode("PCTS"):
        case NBKindCode("LPOS"):
        case NBKindCode("LCLR"):
        case NBKindCode("GRID"):
        case NBKindCode("XAXS"):
        case NBKindCode("YAXS"):
        case NBKindCode("XTLE"):
        case NBKindCode("YTLE"):
        case NBKindCode("XSZE"):
        case NBKindCode("YSZE"):
        case NBKindCode("AXIS"):
        case NBKindCode("XLSE"):
        case NBKindCode("XLCR"):
        case NBKindCode("YLSE"):
        case NBKindCode("YLCR"):
        case NBKindCode("XLSP"):
        case NBKindCode("YLDE"):
        case NBKindCode("XCLR"):
        case NBKindCode("YCLR"):
        case NBKindCode("GCLR"):
        case NBKindCode("XAXC"):
        case NBKindCode("YAXC"):
            return true;
        default:
            return false;
    }
}

int32_t CReportChart::ApplyImportCode(int32_t code, const CNBString& text) {
    if (!IsChartImportCode(code)) {
        return 1;
    }
    const bool empty = text.GetLength() == 0;
    const int32_t number = TextToInt32(text.GetText());
    const int32_t answer = empty ? 3 : 0;
    // Casts to the member's own type, so the same lambda serves int32 and int16 members. An empty
    // text keeps the old value and answers 3.
    auto setNumber = [&](auto& member) {
        if (!empty) {
            member = static_cast<std::remove_reference_t<decltype(member)>>(number);
        }
        return answer;
    };
    switch (code) {
        case NBKindCode("TYPE"):
            // Sending the current type again keeps the data ids. For a bar chart (3), "3" changes
            // nothing, while "1" makes it a pie, raises the flag and drops the ids; DATA therefore
            // has to come after a TYPE that changes the type.
            if (!empty && number != m_nChrtTyp) {
                m_nChrtTyp = number;
                m_bTypeChanged = true;
                EmptyDataProviderList();
            }
            return answer;
        case NBKindCode("DATA"): {
            // Emptied for an empty text as well: the form sends the whole list.
            CAdvDynamicArray ids(4);
            ids.ParseCommaList(text.GetText());
            EmptyDataProviderList();
            for (ArrayIndexT i = 1; i <= ids.GetCount(); ++i) {
                // Zero ids are dropped: parsed values 12, 0, 15 leave 12 and 15 in the list.
                if (ids.GetValue(i) != 0) {
                    m_pDatPrvLst->AppendItem(static_cast<uint32_t>(ids.GetValue(i)));
                }
            }
            return answer;
        }
        // Unlike the numbers, the three titles take an empty text as well: it clears the title and
        // still answers 3.
        case NBKindCode("CTLE"):
            m_strTitle = text;
            return answer;
        case NBKindCode("XTLE"):
            m_strBarXTtle = text;
            return answer;
        case NBKindCode("YTLE"):
            m_strBarYTtle = text;
            return answer;
        case NBKindCode("LABL"):
            SwitchOn(m_bPieLbls, text);
            return answer;
        case NBKindCode("PCTS"):
            SwitchOn(m_bPieShwPcts, text);
            return answer;
        case NBKindCode("GRID"):
            SwitchOn(m_bBarShwGrd, text);
            return answer;
        case NBKindCode("XAXS"):
            SwitchOn(m_bBarShowX, text);
            return answer;
        case NBKindCode("YAXS"):
            SwitchOn(m_bBarShowY, text);
            return answer;
        case NBKindCode("AXIS"):
            SwitchOn(m_bBarAxsLbls, text);
            return answer;
        case NBKindCode("TSZE"):
            return setNumber(m_nTitleSz);
        case NBKindCode("TCLR"):
            return setNumber(m_nTitleClr);
        case NBKindCode("WDTH"):
            return setNumber(m_nWidth);
        case NBKindCode("HGHT"):
            return setNumber(m_nHeight);
        case NBKindCode("BCLR"):
            return setNumber(m_nBkgClr);
        case NBKindCode("LSZE"):
            return setNumber(m_nPieLblSz);
        case NBKindCode("LPOS"):
            return setNumber(m_nPieLblPos);
        case NBKindCode("LCLR"):
            return setNumber(m_nPieLblClr);
        case NBKindCode("XSZE"):
            return setNumber(m_nBarXTtleSz);
        case NBKindCode("YSZE"):
            return setNumber(m_nBarYTtleSz);
        case NBKindCode("XLSE"):
            return setNumber(m_nBarXLblSz);
        case NBKindCode("XLCR"):
            return setNumber(m_nBarXLblClr);
        case NBKindCode("YLSE"):
            return setNumber(m_nBarYLblSz);
        case NBKindCode("YLCR"):
            return setNumber(m_nBarYLblClr);
        case NBKindCode("XLSP"):
            return setNumber(m_nBarLblSpc);
        case NBKindCode("YLDE"):
            return setNumber(m_nBarDnsty);
        case NBKindCode("XCLR"):
            return setNumber(m_nBarXTtlClr);
        case NBKindCode("YCLR"):
            return setNumber(m_nBarYTtlClr);
        case NBKindCode("GCLR"):
            return setNumber(m_nBarGrdClr);
        case NBKindCode("XAXC"):
            return setNumber(m_nBarXClr);
        case NBKindCode("YAXC"):
            return setNumber(m_nBarYClr);
        default:
            return 1;
    }
}

void CReportChart::SetDataProviderList(std::unique_ptr<CAdvDynamicArray> list) {
    // Handed the list it already holds, the chart gives up the second claim to it; otherwise the
    // assignment below would destroy the list and keep a dangling pointer.
    if (list.get() == m_pDatPrvLst.get()) {
        list.release();
        return;
    }
    // The wire form has no place for a missing list.
    m_pDatPrvLst = list ? std::move(list) : std::make_unique<CAdvDynamicArray>(4);
}

// Relies on the list never being null, which the constructor, the setter and the read each see to.
void CReportChart::EmptyDataProviderList() {
    m_pDatPrvLst->RemoveAllItems();
    if (m_pDatPrvLst->GetItemSize() != 4) {
        // A list read as an empty block has no item size and would refuse ids.
        m_pDatPrvLst = std::make_unique<CAdvDynamicArray>(4);
    }
}

// ---------------------------------------------------------------- chart list

void CReportChartList::CopyTo(CReportChartList& other) const {
    // Without this, RemoveAll would destroy the very charts about to be cloned.
    if (&other == this) {
        return;
    }
    other.RemoveAll();
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // AddChart refuses a null clone, so a chart that cannot be copied is left out. Charts
        // marked deleted are cloned too.
        other.AddChart(GetAt(i)->Clone());
    }
}

bool CReportChartList::Contains(const CReportChart* chart) const {
    // Indexes start at 1, so 0 means not found.
    return chart && IndexOfItem(chart) != 0;
}

void CReportChartList::ClearAllCheckFlags(int32_t group) {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        GetAt(i)->ClearCheckFlags(group);
    }
}

CReportChart* CReportChartList::FindChartAtPosition(int32_t position) const {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        CReportChart* chart = GetAt(i);
        // Compares the stored position, not the list index; a deleted chart may still hold the
        // same position as a live one.
        if (!chart->IsDeleted() && chart->GetPosition() == position) {
            return chart;
        }
    }
    return nullptr;
}

bool CReportChartList::AddChart(std::unique_ptr<CReportChart> chart) {
    // Until AddItem succeeds the pointer still owns the chart, so a refused one is destroyed on
    // return.
    if (!chart || !AddItem(chart.get())) {
        return false;
    }
    chart.release();
    return true;
}

bool CReportChartList::DeleteChart(CReportChart* chart) {
    // DeleteItem wants the address of a base-class pointer, so it gets a local one and the
    // caller's pointer is not changed.
    CItemWithDBRecordId* item = chart;
    return DeleteItem(&item);
}

void CReportChartList::MakeNewChartTitle(CNBString& text) const {
    // Among count + 1 numbers one is always free.
    for (uint32_t n = 1; n <= GetCount() + 1; ++n) {
        text.Format(16, "Chart_%u", n);
        bool taken = false;
        for (ArrayIndexT i = 1; i <= GetCount() && !taken; ++i) {
            taken = GetAt(i)->GetTitle().Equals(text);
        }
        if (!taken) {
            return;
        }
    }
}

int32_t CReportChartList::MoveChart(int32_t& selectedPosition, int32_t step) {
    if (step == 0) {
        return 0;
    }
    // Added in 64 bits so that a large step cannot overflow before the range check.
    const int64_t target = static_cast<int64_t>(selectedPosition) + step;
    if (target <= 0 || target > static_cast<int64_t>(GetCount())) {
        return selectedPosition;
    }
    CReportChart* selected = FindChartAtPosition(selectedPosition);
    if (!selected) {
        return selectedPosition;
    }
    // Looked up before the selected chart moves, or the search could find that chart itself at the
    // target. With charts at 1, 2, 3, selection 2 and step 1, the selected chart goes to 3, the
    // one at 3 goes to 2, and the selection becomes 3.
    CReportChart* other = FindChartAtPosition(static_cast<int32_t>(target));
    selected->SetPosition(static_cast<int32_t>(target));
    selected->SetModified();
    // The target position may be vacant, for instance when its chart is marked deleted; then only
    // the selected chart moves.
    if (other) {
        other->SetPosition(selectedPosition);
        other->SetModified();
    }
    selectedPosition = static_cast<int32_t>(target);
    return selectedPosition;
}

void CReportChartList::EmptyAllDataProviderLists() {
    for (ArrayIndexT i = 1; i <= GetCount(); ++i) {
        // Leaves each chart's type and type-changed flag alone, unlike a TYPE code that changes
        // the type.
        GetAt(i)->EmptyDataProviderList();
    }
}

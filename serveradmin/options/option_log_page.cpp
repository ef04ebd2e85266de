/*
 * Fills the log page's controls from the sheet's options record and writes them back when the page
 * is saved. Stored levels and address types pass through LevelIndex and AddressTypeIndex to become
 * list positions. SaveControls works out the same positions again to see whether a list was moved,
 * and leaves the stored value alone if not. The mail level decides whether the address controls
 * are enabled, and the sheet's event log kind decides what is offered for the operating system's
 * log. CreateControls must run first, because the control pointers are null until then, and both
 * need a sheet with an options record.
 */
#include "serveradmin/options/option_log_page.h"

#include <QCheckBox>
#include <QLabel>

#include <algorithm>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "messages/message_texts.h"
#include "model/serverdb/server_db_options.h"

namespace {

// The mail level's list stops before "Information".
constexpr int32_t kOptLogMailLevelCount = 5;

// Levels are put in from 0 upwards, so an item's position equals its level and OptLogStoreChoice
// can store the index directly. The count must not exceed the size of kLogLevels.
void OptLogFillLevels(CNBDropdownDataMenu& menu, int32_t count) {
    CNBDropdownData levels;
    for (int32_t level = 0; level < count; ++level) {
        levels.InsertItem(-1, level, nb_server_admin_texts::kLogLevels[level]);
    }
    menu.LoadDropdownData(&levels);
}

// A list whose current item is still the one opened with keeps the stored
// value, so a value outside the list survives a visit to the page.
void OptLogStoreChoice(const CNBDropdownDataMenu& menu, int32_t shownIndex, int16_t& stored) {
    // An index of -1 means that nothing is selected and stores nothing. Example: a stored mail
    // level of 7 shows as index 4; if the list is still at 4 on saving, the record keeps 7, while
    // a move to 2 stores 2.
    const int32_t index = menu.currentIndex();
    if (index >= 0 && index != shownIndex) {
        stored = static_cast<int16_t>(index);
    }
}

}  // namespace

COptionLog::COptionLog(COptionDlg& sheet) : COptionDlgPropertyPage(sheet, kTitle, kHelpPage) {}

// The size is given in dialog units and converted with the page's own font, so it grows and
// shrinks with that font.
QSize COptionLog::sizeHint() const {
    const CNBDialogUnits units(font());
    return QSize(units.ToPixelsX(COptionDlg::kPageWidth), units.ToPixelsY(COptionDlg::kPageHeight));
}

int32_t COptionLog::LevelIndex(int16_t stored, int32_t lastIndex) {
    // With a last index of 4, a stored -1 gives 0, 3 stays 3 and 7 gives 4. The last index must
    // not be negative, since std::clamp needs its lower bound to be no greater than its upper one.
    return std::clamp<int32_t>(stored, 0, lastIndex);
}

int32_t COptionLog::AddressTypeIndex(int16_t stored) {
    // 0 is no recipient kind; this page once stored MAPI as 0.
    if (stored == CServerDbOptions::kMAPIAddress || stored == 0) {
        return kAddressTypeMAPI;
    }
    // Kinds other than MAPI and 0 show as Internet, including ones this page does not know.
    // SaveControls keeps such a value unless the user picks the other item.
    return kAddressTypeInternet;
}

int16_t COptionLog::AddressKind(int32_t index) {
    // An index of -1 would also give the Internet kind, so SaveControls tests for a selection
    // before calling this.
    return index == kAddressTypeMAPI ? CServerDbOptions::kMAPIAddress
                                     : CServerDbOptions::kInternetAddress;
}

void COptionLog::CreateControls() {
    CNBTemplatePlacer t(*this);
    t.Place(new CNBGroupBox(this), 0, QRect(4, 4, 254, 176))->setTitle("Log Options");

    t.Label(kIdDbLevelLabel, "Write to server database:", QRect(11, 24, 92, 8));
    m_pDbLevel = t.Menu(kIdDbLevel, QRect(105, 22, 84, 12));
    t.Label(kIdDbLevelTail, " level and more.", QRect(193, 24, 60, 8));
    QLabel* systemLabel = t.Label(kIdSystemLevelLabel, kNTEventLogLabel, QRect(11, 42, 92, 8));
    m_pSystemLevel = t.Menu(kIdSystemLevel, QRect(105, 40, 84, 12));
    QLabel* systemTail = t.Label(kIdSystemLevelTail, " level and more.", QRect(193, 42, 60, 8));
    t.Label(kIdMailLevelLabel, "Send Email notification:", QRect(11, 60, 92, 8));
    m_pMailLevel = t.Menu(kIdMailLevel, QRect(105, 58, 84, 12));
    t.Label(kIdMailLevelTail, " level and more.", QRect(193, 60, 60, 8));

    m_pAddressLabel = t.Label(kIdAddressLabel, "Email send to address:", QRect(11, 82, 92, 8));
    m_pAddress = t.NBEdit(kIdAddress, QRect(105, 80, 146, 12));
    m_pAddressTypeLabel =
        t.Label(kIdAddressTypeLabel, "Email address type:", QRect(11, 100, 92, 8));
    m_pAddressType = t.Menu(kIdAddressType, QRect(105, 98, 84, 12));
    m_pReturnAddressLabel =
        t.Label(kIdReturnAddressLabel, "Email return address:", QRect(11, 118, 92, 8));
    m_pReturnAddress = t.NBEdit(kIdReturnAddress, QRect(105, 116, 146, 12));

    m_pStartupLog =
        t.Check(kIdStartupLog, "Write all log messages to Startup.log", QRect(11, 140, 240, 10));
    m_pServiceWarning = t.Check(kIdServiceWarning,
                                "Log warning if Nimbra Pro server is not started as an NT service",
                                QRect(11, 156, 240, 10));

    // 1. Limits, lists and the stored choices.
    NBLimitTextBytes(m_pAddress, kAddressBytes);
    NBLimitTextBytes(m_pReturnAddress, kAddressBytes);
    const CServerDbOptions& options = *m_sheet.m_pOptions;
    const int32_t allLevels = static_cast<int32_t>(nb_server_admin_texts::kLogLevels.size());
    OptLogFillLevels(*m_pDbLevel, allLevels);
    OptLogFillLevels(*m_pSystemLevel, allLevels);
    OptLogFillLevels(*m_pMailLevel, kOptLogMailLevelCount);
    CNBDropdownData types;
    // The items go in the order of the kAddressType values, because AddressTypeIndex returns those
    // values as list positions.
    types.InsertItem(-1, kAddressTypeMAPI, "MAPI");
    types.InsertItem(-1, kAddressTypeInternet, "Internet");
    m_pAddressType->LoadDropdownData(&types);
    // The lists must be loaded before this point: a combo box without items ignores the index and
    // stays at no selection.
    m_pDbLevel->setCurrentIndex(LevelIndex(options.m_nServerDbLogLevel, allLevels - 1));
    m_pSystemLevel->setCurrentIndex(LevelIndex(options.m_nSystemLogLevel, allLevels - 1));
    // The shorter mail list needs its own last index. SaveControls has to clamp with the same one,
    // or an untouched list would look changed.
    m_pMailLevel->setCurrentIndex(LevelIndex(options.m_nEmailLogLevel, kOptLogMailLevelCount - 1));
    m_pAddressType->setCurrentIndex(AddressTypeIndex(options.m_nEmailAddressType));

    // 2. and 3. The operating system's log as the server has one.
    m_pStartupLog->setChecked(options.m_bWriteAllToStartupLog);
    const int16_t kind = m_sheet.m_nEventLogKind;
    if (kind != 0) {
        m_pServiceWarning->setChecked(options.m_bWarnIfNotService);
    }
    if (kind == 0) {
        for (QWidget* control :
             {static_cast<QWidget*>(systemLabel), static_cast<QWidget*>(m_pSystemLevel),
              static_cast<QWidget*>(systemTail), static_cast<QWidget*>(m_pServiceWarning)}) {
            control->setEnabled(false);
        }
    } else if (kind == 2) {
        systemLabel->setText(kUnixSystemLogLabel);
        // The hidden box was still filled above, so a save with kind 2 writes the loaded setting
        // back unchanged.
        m_pServiceWarning->hide();
    }

    // 4. and 5.
    EnableAddresses(m_pMailLevel->currentIndex() != 0);
    // The addresses are filled in even while their controls are disabled, because SaveControls
    // writes both fields back whatever the mail level is.
    m_pAddress->SetText(options.m_strLogEmailAddress);
    m_pReturnAddress->SetText(options.m_strReturnEmailAddress);

    // Connected after the initial selection, so setting the stored level above does not run the
    // handler.
    connect(m_pMailLevel, &QComboBox::currentIndexChanged, this,
            &COptionLog::OnNotificationLevelChange);
}

void COptionLog::EnableAddresses(bool enable) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_pAddressLabel), static_cast<QWidget*>(m_pAddress),
          static_cast<QWidget*>(m_pAddressTypeLabel), static_cast<QWidget*>(m_pAddressType),
          static_cast<QWidget*>(m_pReturnAddressLabel), static_cast<QWidget*>(m_pReturnAddress)}) {
        control->setEnabled(enable);
    }
}

void COptionLog::OnNotificationLevelChange() {
    const bool logging = m_pMailLevel->currentIndex() != 0;
    EnableAddresses(logging);
    if (logging) {
        // Moving between two logging levels comes through here too, so text typed since the last
        // save gives way to the stored address. Choosing index 0 only disables the controls and
        // leaves their text in place.
        m_pAddress->SetText(m_sheet.m_pOptions->m_strLogEmailAddress);
        m_pReturnAddress->SetText(m_sheet.m_pOptions->m_strReturnEmailAddress);
    }
}

void COptionLog::SaveControls() {
    CServerDbOptions& options = *m_sheet.m_pOptions;
    const int32_t allLevels = static_cast<int32_t>(nb_server_admin_texts::kLogLevels.size());
    // The server mails the address as the recipient kind stored; a 0 it
    // cannot use becomes the MAPI it shows.
    const int32_t typeIndex = m_pAddressType->currentIndex();
    // A changed item is stored, and so is an untouched one over a stored 0: that shows as MAPI and
    // is saved as kMAPIAddress. An unknown kind shown as Internet and left there keeps its stored
    // value.
    if (typeIndex >= 0 && (typeIndex != AddressTypeIndex(options.m_nEmailAddressType) ||
                           options.m_nEmailAddressType == 0)) {
        options.m_nEmailAddressType = AddressKind(typeIndex);
    }
    // The position shown at opening is worked out again from the stored level, so the record's
    // level must still be the one the list was opened with.
    OptLogStoreChoice(*m_pDbLevel, LevelIndex(options.m_nServerDbLogLevel, allLevels - 1),
                      options.m_nServerDbLogLevel);
    OptLogStoreChoice(*m_pSystemLevel, LevelIndex(options.m_nSystemLogLevel, allLevels - 1),
                      options.m_nSystemLogLevel);
    // A stored level of 5 shows as 4 here. Clamping it with the longer lists' last index would
    // give 5, and the untouched list would then overwrite the stored level with 4.
    OptLogStoreChoice(*m_pMailLevel,
                      LevelIndex(options.m_nEmailLogLevel, kOptLogMailLevelCount - 1),
                      options.m_nEmailLogLevel);
    options.m_strLogEmailAddress = m_pAddress->GetText();
    options.m_strReturnEmailAddress = m_pReturnAddress->GetText();
    options.m_bWriteAllToStartupLog = m_pStartupLog->isChecked();
    // Without an operating-system log the box was never filled.
    if (m_sheet.m_nEventLogKind != 0) {
        options.m_bWarnIfNotService = m_pServiceWarning->isChecked();
    }
}

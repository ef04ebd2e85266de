/*
 * Edits the account server's address, port and password and a cache refresh interval, all held by
 * the options sheet. CreateControls fills the fields from the sheet; on OK the sheet calls
 * DataExchange, which insists on a usable port, and then SaveControls, which writes the fields
 * back. The two buttons work on the fields alone: testing sends what is typed without storing it,
 * and searching only replaces the typed address and port. ParsePort is the single rule for what
 * counts as a port, with 0 meaning none.
 */
#include "serveradmin/options/option_keyholm_page.h"

#include <algorithm>
#include <memory>

#include "client/widgets/control_text.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "common/dropdown_data.h"
#include "messages/admin/server_options_messages.h"
#include "serveradmin/options/kh_find_dlg.h"
#include "serveradmin/shell/admin_app.h"

namespace nb_option_keyholm_page {

// The cast is unchecked and relies on Label returning a CNBStatic. Top alignment makes wrapped
// text start at the upper edge of its rectangle.
CNBStatic* KeyholmWrappedText(CNBTemplatePlacer& t, int32_t id, const char* text, QRect rect) {
    auto* label = static_cast<CNBStatic*>(t.Label(id, text, rect));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The group is a frame only: its fields are placed in page coordinates, not relative to it. It is
// created before them so that it lies beneath them.
CNBGroupBox* KeyholmGroup(QWidget& page, CNBTemplatePlacer& t, const char* title, QRect rect) {
    CNBGroupBox* group = t.Place(new CNBGroupBox(&page), 0, rect);
    group->setTitle(QString::fromLatin1(title));
    return group;
}

}  // namespace nb_option_keyholm_page

using namespace nb_option_keyholm_page;

COptionKeyholm::COptionKeyholm(COptionDlg& sheet)
    : COptionDlgPropertyPage(sheet, kTitle, kHelpPage) {}

void COptionKeyholm::CreateControls() {
    CNBTemplatePlacer t(*this);
    // In the template's order, which is the tab order.
    KeyholmGroup(*this, t, "Communication Settings", QRect(7, 7, 246, 92));
    t.Label(0, "Keyholm address:", QRect(14, 22, 70, 8));
    m_pAddress = t.NBEdit(kIdAddress, QRect(88, 20, 158, 12));
    // This limit counts bytes, while the port's setMaxLength counts characters; the two differ as
    // soon as an address holds non-ASCII text.
    NBLimitTextBytes(m_pAddress, kMaxAddressBytes);
    t.Label(0, "Keyholm port:", QRect(14, 39, 70, 8));
    m_pPort = t.NBEdit(kIdPort, QRect(88, 37, 40, 12));
    m_pPort->setMaxLength(kMaxPortChars);
    m_pTestConnection = t.Button(kIdTestConnection, "Test Connection", QRect(134, 36, 56, 14));
    CNBButton* find = t.Button(kIdFindKeyholms, "Find Keyholms", QRect(194, 36, 52, 14));
    auto* note = t.Place(new CNBWarnStatic(this), kIdNote, QRect(14, 58, 232, 34));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setText(QString::fromLatin1(kNote));

    KeyholmGroup(*this, t, "Keyholm Password Settings", QRect(7, 104, 246, 64));
    t.Label(0, "Keyholm communications password:", QRect(14, 119, 122, 8));
    m_pPassword = t.NBEdit(kIdPassword, QRect(138, 117, 108, 12));
    m_pPassword->setEchoMode(QLineEdit::Password);
    NBLimitTextBytes(m_pPassword, kMaxPasswordBytes);
    KeyholmWrappedText(t, 0,
                       "If a communications password is entered on the keyholm, the Nimbra Pro "
                       "server must use the same password to communicate with the keyholm.",
                       QRect(14, 136, 232, 26));

    KeyholmGroup(*this, t, "Cache Refresh Rate", QRect(7, 173, 246, 32));
    t.Label(0, "Refresh global user cache every:", QRect(14, 188, 122, 8));
    m_pRefresh = t.Menu(kIdRefresh, QRect(138, 186, 70, 60));

    connect(m_pTestConnection, &QPushButton::clicked, this, &COptionKeyholm::OnTestConnection);
    connect(find, &QPushButton::clicked, this, &COptionKeyholm::OnFindKeyholms);

    m_pAddress->SetText(m_sheet.m_strAccountServerAddress);
    // The sheet keeps the port as an int16_t in the form the requests carry, so it is converted
    // for display here and back with NBPortOnWire in SaveControls.
    m_pPort->SetText(CNBString().SetUnsigned(NBPortFromWire(m_sheet.m_nAccountServerPort)));
    CNBDropdownData intervals;
    FillServerIntervals(intervals);
    // The list has to be loaded before the selection is set below, which takes its upper bound
    // from the number of entries.
    m_pRefresh->LoadDropdownData(&intervals);
    const CServerDbOptions* options = m_sheet.m_pOptions.get();
    if (options != nullptr) {
        m_pPassword->SetText(options->m_strAccountServerPassword);
        // Choices are counted from 1; one past the list shows the last, one
        // below it none (and saves 0, which the server reads as its default).
        const int32_t last = m_pRefresh->count() - 1;
        // With five entries, a stored 3 selects index 2, a stored 9 selects index 4 and is then
        // saved as 5, and a stored 0 selects nothing and is saved as 0 again.
        m_pRefresh->setCurrentIndex(
            std::clamp<int32_t>(options->m_nUserCacheRefresh - 1, -1, last));
    }
    // Without an options record there is nothing for these two to edit.
    m_pPassword->setEnabled(options != nullptr);
    m_pRefresh->setEnabled(options != nullptr);
}

// The lowest group ends at 173 + 32 = 205 and the groups' right edge is 7 + 246 = 253, so 260 by
// 212 leaves 7 units on both sides. A control added below or beside them needs a larger size here.
QSize COptionKeyholm::sizeHint() const {
    const CNBDialogUnits units(font());
    return QSize(units.ToPixelsX(260), units.ToPixelsY(212));
}

// Surrounding blanks are dropped, then each character has to be an ASCII digit, so a sign or an
// inner blank gives 0. "443" builds up as 4, 44, 443, while "70000" is read in full and rejected
// by the range. The length check comes before the loop and keeps the sum at 999999 or less, well
// inside int32_t.
int32_t COptionKeyholm::ParsePort(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxPortChars) {
        return 0;
    }
    int32_t port = 0;
    for (const QChar c : trimmed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return 0;
        }
        port = port * 10 + (c.unicode() - '0');
    }
    return port >= 1 && port <= 65535 ? port : 0;
}

// Shared by the leave check and the connection test, so both refuse the same input with the same
// message. Selecting the text lets the next keystroke replace it.
int32_t COptionKeyholm::TakePort() {
    const int32_t port = ParsePort(m_pPort->text());
    if (port == 0) {
        NBMessageBox(kPortText, kMbOk | kMbIconExclamation);
        m_pPort->setFocus(Qt::OtherFocusReason);
        m_pPort->selectAll();
    }
    return port;
}

bool COptionKeyholm::DataExchange() {
    // The IsCreated test has to come first, because m_pPort is null until the controls are built.
    return !IsCreated() || TakePort() != 0;
}

void COptionKeyholm::SaveControls() {
    if (!IsCreated()) {
        return;
    }
    m_sheet.m_strAccountServerAddress = m_pAddress->GetText();
    // DataExchange passed before a save, so the port reads.
    const int32_t port = ParsePort(m_pPort->text());
    // Text that does not read as a port leaves the loaded one in place instead of storing 0.
    if (port != 0) {
        m_sheet.m_nAccountServerPort = NBPortOnWire(port);
    }
    CServerDbOptions* options = m_sheet.m_pOptions.get();
    if (options != nullptr) {
        options->m_strAccountServerPassword = m_pPassword->GetText();
        // Undoes the offset applied on loading: index 0 is saved as 1, and no selection, index -1,
        // as 0.
        options->m_nUserCacheRefresh = static_cast<int16_t>(m_pRefresh->currentIndex() + 1);
    }
}

// Uses the fields as they stand, so unsaved edits are what gets tested. A bad port ends it before
// any request is made.
void COptionKeyholm::OnTestConnection() {
    const int32_t port = TakePort();
    if (port == 0) {
        return;
    }
    CNBRequestAdminTestConnection test;
    test.m_strAddress = m_pAddress->GetText();
    test.m_nPort = NBPortOnWire(port);
    test.m_strConnectionPassword = m_pPassword->GetText();
    std::unique_ptr<CNBRequest> answer;
    if (NBAdminApp().Transact(&test, answer)) {
        NBMessageBox(kTestSucceeded, kMbOk | kMbIconExclamation);
        return;
    }
    NBAdminApp().ShowRequestFailure(answer.get());
    m_pTestConnection->setFocus(Qt::OtherFocusReason);
}

// Anything but Select leaves the typed values alone. A chosen port arrives as text and still has
// to pass TakePort when the page is left, tested or saved.
void COptionKeyholm::OnFindKeyholms() {
    CKHFindDlg find(this);
    if (find.DoModal() == kIdOk) {
        m_pAddress->SetText(find.m_strAddress);
        m_pPort->SetText(find.m_strPort);
    }
}

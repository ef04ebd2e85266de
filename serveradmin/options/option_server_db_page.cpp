/*
 * Shows the server database location configured for the next start, and changes, tests or converts
 * it. The page keeps no location of its own: it reads and writes the sheet's next location, and
 * compares that with the current one to decide whether changes are pending. After every change the
 * texts and the note have to be refreshed, which the handlers do through ShowLocation and
 * ShowPendingNote. A conversion differs from a change in that it works on the server at once,
 * under a lock that must be released if the wizard is left early.
 */
#include "serveradmin/options/option_server_db_page.h"

#include <memory>

#include <QFontMetrics>
#include <QLabel>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/message_box.h"
#include "client/widgets/template_placer.h"
#include "messages/admin/server_location_messages.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/conv_serv_db_dest_dlg.h"
#include "serveradmin/storage/conv_serv_db_end.h"
#include "serveradmin/storage/specify_db_location_dlg.h"
#include "serveradmin/storage/test_connection_dlg.h"

namespace nb_option_server_db_page {

constexpr char kServerDbTestCaption[] = "Test Connection";

QLabel* ServerDbWrappedText(CNBTemplatePlacer& t, int32_t id, const char* text, QRect rect) {
    QLabel* label = t.Label(id, text, rect);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

CNBGroupBox* ServerDbGroup(QWidget& page, CNBTemplatePlacer& t, const char* title, QRect rect) {
    CNBGroupBox* group = t.Place(new CNBGroupBox(&page), 0, rect);
    group->setTitle(QString::fromLatin1(title));
    return group;
}

}  // namespace nb_option_server_db_page

using namespace nb_option_server_db_page;

// Finds the label by its id and does nothing if there is no such label. A null text counts as
// empty.
void SetLocationText(QWidget& dialog, int32_t controlId, const char* text) {
    auto* label = qobject_cast<QLabel*>(NBFindControl(&dialog, controlId));
    if (label == nullptr) {
        return;
    }
    const QString whole = QString::fromLatin1(text != nullptr ? text : "");
    const QFontMetrics metrics(label->font());
    // Cutting in the middle keeps both the prefix and the last folder of a long path readable. The
    // width is the label's at the time of this call.
    label->setText(metrics.elidedText(whole, Qt::ElideMiddle, label->width()));
    // The tip is set only if the text was shortened, and cleared otherwise, so a short location
    // does not keep the tip of a longer one shown before.
    label->setToolTip(label->text() == whole ? QString() : whole);
}

COptionServerDB::COptionServerDB(COptionDlg& sheet)
    : COptionDlgPropertyPage(sheet, kTitle, kHelpPage) {}

COptionServerDB::~COptionServerDB() = default;

void COptionServerDB::CreateControls() {
    CNBTemplatePlacer t(*this);
    ServerDbGroup(*this, t, "Nimbra Pro Server Database", QRect(7, 7, 248, 56));
    ServerDbWrappedText(t, kIdIntro, kIntro, QRect(14, 20, 234, 38));
    t.Label(0, "Database Type:", QRect(14, 72, 56, 8));
    m_pTypeName = t.Label(kIdTypeName, "", QRect(72, 72, 176, 8));
    ServerDbGroup(*this, t, "Location", QRect(7, 86, 248, 40));
    m_pLocation = t.Label(kIdLocation, "", QRect(14, 98, 234, 8));
    m_pUserLabel = t.Label(kIdUserLabel, kUserLabel, QRect(14, 110, 98, 8));
    m_pUserName = t.Label(kIdUserName, "", QRect(112, 110, 136, 8));
    m_pTest = t.Button(kIdTest, "Test", QRect(95, 134, 50, 14));
    CNBButton* change = t.Button(kIdChange, "Change", QRect(150, 134, 50, 14));
    CNBButton* convert = t.Button(kIdConvert, "Convert", QRect(205, 134, 50, 14));
    m_pNote = t.Place(new CNBWarnStatic(this), kIdNote, QRect(7, 158, 248, 34));
    m_pNote->setWordWrap(true);
    m_pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    connect(m_pTest, &QPushButton::clicked, this, &COptionServerDB::OnTest);
    connect(change, &QPushButton::clicked, this, &COptionServerDB::OnChange);
    connect(convert, &QPushButton::clicked, this, &COptionServerDB::OnConvert);

    // These two fill the labels and the note, so they must follow the creation of all the
    // controls.
    ShowLocation();
    ShowPendingNote();
}

// Brings the labels in line with the type of the configured location. Since the same controls are
// used again after each change, every case sets the visibility of all three location labels and
// leaves nothing over from the previous type.
void COptionServerDB::ShowLocation() {
    const CServerDbLocation& location = m_sheet.m_nextLocation;
    const int16_t type = location.m_nType;
    m_pTypeName->setText(QString::fromLatin1(GetServerDbTypeName(type)));
    CNBString line;
    switch (type) {
        case CServerDbLocation::kNative:
            line.Assign(kDirectoryPrefix);
            line.Append(location.m_strDirectory);
            m_pLocation->setVisible(true);
            m_pUserLabel->setVisible(false);
            m_pUserName->setVisible(true);
            // For a native location the user name label stays visible but empty, so a name left
            // from an RDBMS location disappears.
            m_pUserName->clear();
            break;
        case CServerDbLocation::kODBC:
        case CServerDbLocation::kOracle:
            // ODBC and Oracle share one layout. A data source named Sales gives the line "Data
            // Source/Service Name:  Sales", with the user name beneath it.
            line.Assign(kDataSourcePrefix);
            line.Append(location.m_strDataSource);
            m_pLocation->setVisible(true);
            m_pUserLabel->setVisible(true);
            m_pUserLabel->setText(QString::fromLatin1(kUserLabel));
            m_pUserName->setVisible(true);
            m_pUserName->setText(NBToQString(location.m_strUserName));
            break;
        default:
            m_pLocation->setVisible(false);
            m_pUserLabel->setVisible(false);
            m_pUserName->setVisible(false);
            break;
    }
    // In the default case the line is still empty, which also wipes the text of the hidden label.
    SetLocationText(*this, kIdLocation, line.GetText());
    // The test is offered for ODBC alone; an Oracle location has the same fields on the page but
    // no button.
    m_pTest->setVisible(type == CServerDbLocation::kODBC);
}

void COptionServerDB::ShowPendingNote() {
    // Worked out anew each time instead of being remembered, so a location changed back to the one
    // in use is no longer pending.
    const bool pending = m_sheet.m_nextLocation.DiffersFrom(m_sheet.m_currentLocation, false);
    CNBString note;
    m_pNote->setText(NBToQString(BuildPendingChangesNote(pending, note)));
}

void COptionServerDB::TakeChangedLocation() {
    ShowLocation();
    CServerDbLocation& location = m_sheet.m_nextLocation;
    // The entries are cleared before the note is refreshed, so the comparison with the current
    // location sees what will really be kept.
    location.ClearRDBMSEntries(location.m_nType);
    ShowPendingNote();
}

// Tests the configured location, even if the server is not using it yet. The connection is a
// temporary one and does not join the sheet's list.
void COptionServerDB::OnTest() {
    CNBDbRDBMSConnection connection;
    m_sheet.m_nextLocation.CopyToRDBMSConnection(connection);
    NBShowTestConnection(this, connection, kTestedServerDbLocation);
}

void COptionServerDB::OnChange() {
    CSpecifyDbLocationDlg dialog(this);
    // The dialog is given the sheet's own location, and nothing is copied back after OK:
    // TakeChangedLocation reads the result from the same object.
    dialog.SetLocation(&m_sheet.m_nextLocation);
    dialog.SetDataSources(&m_sheet.m_dataSources);
    dialog.SetServerOSType(m_sheet.m_nServerPlatform);
    dialog.SetOpenedAtLogon(false);
    if (dialog.DoModal() == kIdOk) {
        TakeChangedLocation();
    }
}

// Asks the server to begin, runs the wizard, and then makes the wizard's destination the
// configured location. If the server does not accept the first request, the failure is shown and
// no wizard opens, so there is nothing to end.
void COptionServerDB::OnConvert() {
    CNimbraAdminApp& app = NBAdminApp();
    {
        CNBReqAdminBeginServDbConvDestConfig begin;
        std::unique_ptr<CNBRequest> answer;
        if (!app.Transact(&begin, answer)) {
            app.ShowRequestFailure(answer.get());
            return;
        }
    }
    // The destination starts as the configured location's type with its
    // connection options; the wizard asks for the rest.
    CServerDbLocation destination;
    // Only the type and the options are carried over; the directory, data source and user name
    // start empty, as the destination has to be a new place.
    destination.m_nType = m_sheet.m_nextLocation.m_nType;
    destination.m_strOptions = m_sheet.m_nextLocation.m_strOptions;
    CConvServDbDestDlg wizard(&m_sheet);
    wizard.SetLocation(destination);
    wizard.SetDataSources(&m_sheet.m_dataSources);
    wizard.SetProjectConnections(&m_sheet.m_connections);
    wizard.SetServerOSType(m_sheet.m_nServerPlatform);
    if (wizard.DoModal() != kIdOk) {
        // 318's lock keeps every user out; a wizard that ended without its
        // own 321 must let it go, unless a conversion may still be running.
        if (!wizard.EndRequestSent() && !wizard.PollingAborted()) {
            NBEndServerDbConversion(false);
        }
        return;
    }
    // Cleared first so that no entry of the old location, such as a directory, remains beside the
    // converted one.
    m_sheet.m_nextLocation.Clear();
    wizard.GetDestination().CopyTo(m_sheet.m_nextLocation);
    ShowLocation();
    ShowPendingNote();
    // If the server was switched to the converted database, the sheet closes with its own result
    // code. Otherwise it stays open with the destination shown as the configured location.
    if (wizard.GetUsedConverted() != 0) {
        // Set before done(), which closes the sheet, so the flag is in place when the sheet's
        // result is looked at.
        m_sheet.m_bUsedConverted = true;
        m_sheet.done(COptionDlg::kResultConverted);
    }
}

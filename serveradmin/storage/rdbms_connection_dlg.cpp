/*
 * Builds and runs the dialog that enters or edits one RDBMS connection record. The constructor
 * creates the controls in their Oracle layout and saves those rectangles, and the type handler
 * later moves controls between them. A caller hands in the record, the data-source names and the
 * server platform first, because Prepare reads them when it fills the controls. On OK the controls
 * are read back into the dialog's own record and validated, and a failure keeps the dialog open.
 * Cancel compares the controls with that record and asks before dropping changes.
 */
#include "serveradmin/storage/rdbms_connection_dlg.h"

#include <cstdlib>

#include <QKeyEvent>
#include <QLineEdit>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dialogs/modal_run.h"
#include "client/widgets/edits/nb_edit.h"
#include "client/widgets/message_box.h"
#include "common/string_list.h"
#include "serveradmin/shell/admin_app.h"
#include "serveradmin/storage/test_connection_dlg.h"
#include "serveradmin/storage/trimmed_text.h"

namespace {

// Indexes into m_rects. The order must match the initializer of m_rects in the constructor, or
// controls land on each other's places.
enum : size_t {
    kRectHost,
    kRectPort,
    kRectUser,
    kRectPassword,
    kRectHostLabel,
    kRectPortLabel,
    kRectUserLabel,
    kRectPasswordLabel,
    kRectTest,
};

// The decimal value of a pool-size text; a text that is no number gives 0.
int32_t PoolSize(const CNBString& text) {
    // strtol stops at the first character that is no digit, so "20" gives 20, "12ab" gives 12 and
    // an empty text gives 0.
    return static_cast<int32_t>(std::strtol(text.GetText(), nullptr, 10));
}

}  // namespace

CAddRDBMSConnection::CAddRDBMSConnection(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromLatin1(kAddCaption));
    // Positions below are in dialog units, which scale with the font; ToPixels turns them into
    // pixels, so the layout follows the font in use.
    const CNBDialogUnits units(font());
    setFixedSize(units.ToPixelsX(240), units.ToPixelsY(182));
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    auto label = [&](int32_t id, const char* text, const QRect& rect) {
        auto* shown = new CNBStatic(this);
        shown->setText(QString::fromLatin1(text));
        place(shown, id, rect);
        return shown;
    };
    // The limit counts bytes, not characters, so a text with multi-byte characters reaches it
    // sooner.
    auto edit = [&](int32_t id, int32_t limit, const QRect& rect) {
        auto* typed = new CNBEdit(this);
        NBLimitTextBytes(typed, limit);
        place(typed, id, rect);
        return typed;
    };
    auto* group = new CNBGroupBox(this);
    group->setTitle(QStringLiteral("Connection Information"));
    place(group, kIdGroup, QRect(7, 7, 226, 146));
    label(kIdTypeLabel, "Connection Type:", QRect(14, 22, 84, 8));
    m_pType = new CNBComboBox(this);
    place(m_pType, kIdType, QRect(100, 20, 126, 12));
    m_pNameLabel = label(kIdNameLabel, "Data Source Name:", QRect(14, 38, 84, 8));
    m_pDataSource = new CNBComboBox(this);
    m_pDataSource->setEditable(true);
    // The box is editable so that a name outside the list can be typed; NoInsert stops Enter from
    // adding such a name to the list.
    m_pDataSource->setInsertPolicy(QComboBox::NoInsert);
    place(m_pDataSource, kIdDataSource, QRect(100, 36, 126, 12));
    // Shares the rectangle of the data-source box. OnTypeChanged shows one of the two and hides
    // the other, so they never overlap on screen.
    m_pServiceName = edit(kIdServiceName, 128, QRect(100, 36, 126, 12));
    m_pHostLabel = label(kIdHostLabel, "Host Name:", QRect(14, 54, 84, 8));
    m_pHost = edit(kIdHost, 128, QRect(100, 52, 126, 12));
    m_pPortLabel = label(kIdPortLabel, "Port:", QRect(14, 70, 84, 8));
    m_pPort = edit(kIdPort, 5, QRect(100, 68, 70, 12));
    m_pPort->SetInputFormat(CNBEdit::kInputWhole, false, false);
    m_pUserLabel = label(kIdUserLabel, "User Name:", QRect(14, 86, 84, 8));
    m_pUser = edit(kIdUser, 128, QRect(100, 84, 126, 12));
    m_pPasswordLabel = label(kIdPasswordLabel, "Password:", QRect(14, 102, 84, 8));
    m_pPassword = edit(kIdPassword, 64, QRect(100, 100, 70, 12));
    m_pPassword->setEchoMode(QLineEdit::Password);
    label(kIdMinimumLabel, "Minimum Connections:", QRect(14, 120, 84, 8));
    m_pMinimum = edit(kIdMinimum, 3, QRect(100, 118, 30, 12));
    m_pMinimum->SetInputFormat(CNBEdit::kInputWhole, false, false);
    label(kIdMaximumLabel, "Maximum Connections:", QRect(14, 136, 84, 8));
    m_pMaximum = edit(kIdMaximum, 3, QRect(100, 134, 30, 12));
    m_pMaximum->SetInputFormat(CNBEdit::kInputWhole, false, false);
    m_pTest = new CNBButton(this);
    m_pTest->setText(QStringLiteral("Test"));
    // Push buttons in a QDialog are auto-default, so a focused one would take Enter. Turning that
    // off here and on Cancel and Help leaves Enter to OK.
    m_pTest->setAutoDefault(false);
    place(m_pTest, kIdTest, QRect(176, 99, 50, 14));
    auto* ok = new CNBButton(this);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    place(ok, kIdOk, QRect(73, 161, 50, 14));
    auto* cancel = new CNBButton(this);
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setAutoDefault(false);
    place(cancel, kIdCancel, QRect(128, 161, 50, 14));
    auto* help = new CNBButton(this);
    help->setText(QStringLiteral("Help"));
    help->setAutoDefault(false);
    place(help, kIdHelp, QRect(183, 161, 50, 14));

    // Taken before OnTypeChanged can move anything, so these are the Oracle positions. The order
    // follows the kRect enum: entry 2, kRectUser, is the user edit.
    m_rects = {m_pHost->geometry(),      m_pPort->geometry(),          m_pUser->geometry(),
               m_pPassword->geometry(),  m_pHostLabel->geometry(),     m_pPortLabel->geometry(),
               m_pUserLabel->geometry(), m_pPasswordLabel->geometry(), m_pTest->geometry()};

    connect(m_pType, &QComboBox::currentIndexChanged, this, [this] { OnTypeChanged(); });
    connect(m_pTest, &QPushButton::clicked, this, [this] { OnTest(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    // Goes through the override of reject, which Escape and the window's close button also reach
    // in a QDialog, so each way out asks the same question.
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this, [] { NBAdminApp().WinHelp(kHelpPage); });
    // The chain includes both name controls and the Oracle rows; Qt skips hidden widgets when
    // tabbing, so one order serves both layouts.
    setTabOrder(m_pType, m_pDataSource);
    setTabOrder(m_pDataSource, m_pServiceName);
    setTabOrder(m_pServiceName, m_pHost);
    setTabOrder(m_pHost, m_pPort);
    setTabOrder(m_pPort, m_pUser);
    setTabOrder(m_pUser, m_pPassword);
    setTabOrder(m_pPassword, m_pTest);
    setTabOrder(m_pTest, m_pMinimum);
    setTabOrder(m_pMinimum, m_pMaximum);
    setTabOrder(m_pMaximum, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, help);
}

CAddRDBMSConnection::~CAddRDBMSConnection() = default;

// The dialog edits its own copy. The controls don't show the new values until Prepare runs.
void CAddRDBMSConnection::SetConnection(const CNBDbRDBMSConnection& connection) {
    m_connection.CopyFrom(connection);
}

void CAddRDBMSConnection::Prepare() {
    {
        // Clearing, adding and selecting would each emit currentIndexChanged and run OnTypeChanged
        // on a half-filled dialog. The blocker ends with this scope, and Prepare calls
        // OnTypeChanged once at its end.
        const QSignalBlocker quiet(m_pType);
        m_pType->clear();
        // A row's index doubles as the stored type number, which GetSelectedType relies on. ODBC
        // must stay at row 0 and Oracle at row 1.
        m_pType->addItem(QString::fromLatin1(GetRDBMSConnectionTypeName(0)));
        if (m_nServerOSType == 1) {
            m_pType->addItem(QString::fromLatin1(GetRDBMSConnectionTypeName(1)));
        }
        // A type the list does not offer shows no selection.
        m_pType->setCurrentIndex(m_connection.m_nType >= 0 &&
                                         m_connection.m_nType < m_pType->count()
                                     ? m_connection.m_nType
                                     : -1);
    }
    m_pDataSource->clear();
    if (m_pDataSources != nullptr) {
        // The list is indexed from 1 up to and including GetCount.
        for (ArrayIndexT i = 1; i <= m_pDataSources->GetCount(); ++i) {
            const CNBString* name = m_pDataSources->GetAt(i);
            if (name != nullptr) {
                m_pDataSource->addItem(NBToQString(*name));
            }
        }
    }
    // Must follow the loop: adding the first item to an empty combo box selects it and puts its
    // name in the edit line. The same stored name also goes into the service-name edit, so it is
    // still there after the type is switched.
    m_pDataSource->setEditText(NBToQString(m_connection.m_strDataSource));
    m_pServiceName->SetText(m_connection.m_strDataSource);
    m_pHost->SetText(m_connection.m_strHostName);
    m_pPort->SetText(m_connection.m_strPort);
    m_pUser->SetText(m_connection.m_strUserName);
    m_pPassword->SetText(m_connection.m_strPassword);
    CNBString number;
    number.SetInt(m_connection.m_nMinConnections);
    m_pMinimum->SetText(number);
    number.SetInt(m_connection.m_nMaxConnections);
    m_pMaximum->SetText(number);
    // The Test button is left out of this list, so a connection can still be tested when its
    // identity is locked.
    const bool identity = !m_bPoolSizesOnly;
    for (QWidget* control : {static_cast<QWidget*>(m_pHost), static_cast<QWidget*>(m_pServiceName),
                             static_cast<QWidget*>(m_pPort), static_cast<QWidget*>(m_pType),
                             static_cast<QWidget*>(m_pDataSource), static_cast<QWidget*>(m_pUser),
                             static_cast<QWidget*>(m_pPassword)}) {
        control->setEnabled(identity);
    }
    // Needed even when the type did not change, because the signal was blocked above and the
    // layout must match the selection.
    OnTypeChanged();
}

int32_t CAddRDBMSConnection::DoModal() {
    Prepare();
    return NBRunModal(*this);
}

// Gives -1 when nothing is selected, which matches neither stored type.
int16_t CAddRDBMSConnection::GetSelectedType() const {
    return static_cast<int16_t>(m_pType->currentIndex());
}

// A type of -1 falls to the data-source box, the one OnTypeChanged shows in that case.
CNBString CAddRDBMSConnection::GetNameText(int16_t type) const {
    return type == CNBDbRDBMSConnection::kStoredOracle
               ? m_pServiceName->GetText()
               : NBFromQString(m_pDataSource->currentText());
}

void CAddRDBMSConnection::OnTypeChanged() {
    const bool oracle = GetSelectedType() == CNBDbRDBMSConnection::kStoredOracle;
    m_pNameLabel->setText(oracle ? QStringLiteral("Service Name:")
                                 : QStringLiteral("Data Source Name:"));
    m_pDataSource->setVisible(!oracle);
    m_pServiceName->setVisible(oracle);
    m_pHostLabel->setVisible(oracle);
    m_pHost->setVisible(oracle);
    m_pPortLabel->setVisible(oracle);
    m_pPort->setVisible(oracle);
    // Puts back what the ODBC branch moved. Starting from the saved rectangles, not the current
    // ones, keeps repeated switching from drifting.
    if (oracle) {
        m_pHost->setGeometry(m_rects[kRectHost]);
        m_pPort->setGeometry(m_rects[kRectPort]);
        m_pUser->setGeometry(m_rects[kRectUser]);
        m_pPassword->setGeometry(m_rects[kRectPassword]);
        m_pHostLabel->setGeometry(m_rects[kRectHostLabel]);
        m_pPortLabel->setGeometry(m_rects[kRectPortLabel]);
        m_pUserLabel->setGeometry(m_rects[kRectUserLabel]);
        m_pPasswordLabel->setGeometry(m_rects[kRectPasswordLabel]);
        m_pTest->setGeometry(m_rects[kRectTest]);
        return;
    }
    // ODBC needs no host or port: the user and password rows take their
    // places and Test follows the password up.
    m_pUserLabel->setGeometry(m_rects[kRectHostLabel]);
    m_pUser->setGeometry(m_rects[kRectHost]);
    m_pPasswordLabel->setGeometry(m_rects[kRectPortLabel]);
    m_pPassword->setGeometry(m_rects[kRectPort]);
    // Moves a copy, so the saved rectangle stays intact. In dialog units Test goes from top 99 to
    // top 68, level with the password edit in the port row, and keeps its left edge and size.
    QRect test = m_rects[kRectTest];
    test.moveTop(m_rects[kRectPort].top());
    m_pTest->setGeometry(test);
}

void CAddRDBMSConnection::GetEntries(CNBDbRDBMSConnection& record) const {
    const int16_t type = GetSelectedType();
    record.m_nType = type;
    // With no type selected the record keeps the name it had.
    if (type == CNBDbRDBMSConnection::kStoredODBC || type == CNBDbRDBMSConnection::kStoredOracle) {
        record.m_strDataSource = NBTrimmedText(GetNameText(type));
    }
    // Host and port are read even while hidden under ODBC, so switching types does not lose them.
    record.m_strHostName = NBTrimmedText(m_pHost->GetText());
    record.m_strPort = NBTrimmedText(m_pPort->GetText());
    record.m_strUserName = NBTrimmedText(m_pUser->GetText());
    // As typed: blanks in a password are part of the secret.
    record.m_strPassword = m_pPassword->GetText();
    record.m_nMinConnections = PoolSize(m_pMinimum->GetText());
    record.m_nMaxConnections = PoolSize(m_pMaximum->GetText());
}

bool CAddRDBMSConnection::IsModified() const {
    const int16_t type = GetSelectedType();
    if (type != m_connection.m_nType) {
        return true;
    }
    // Compares untrimmed text, so an added trailing blank counts as a change even though OK would
    // trim it.
    auto differs = [](const CNBString& shown, const CNBString& stored) {
        return shown.CompareString(stored, false) != 0;
    };
    return differs(GetNameText(type), m_connection.m_strDataSource) ||
           differs(m_pHost->GetText(), m_connection.m_strHostName) ||
           differs(m_pPort->GetText(), m_connection.m_strPort) ||
           differs(m_pUser->GetText(), m_connection.m_strUserName) ||
           differs(m_pPassword->GetText(), m_connection.m_strPassword) ||
           PoolSize(m_pMinimum->GetText()) != m_connection.m_nMinConnections ||
           PoolSize(m_pMaximum->GetText()) != m_connection.m_nMaxConnections;
}

// Reached from the OK button and from a Yes in reject. Closing with done bypasses reject, so no
// question follows.
void CAddRDBMSConnection::OnOk() {
    GetEntries(m_connection);
    CNBString error;
    if (!m_connection.Validate(error)) {
        NBMessageBox(error, kMbOk | kMbIconExclamation);
        return;
    }
    done(kIdOk);
}

void CAddRDBMSConnection::reject() {
    if (!IsModified()) {
        // The qualified call reaches the base class; a plain reject() would call this override
        // again.
        QDialog::reject();
        return;
    }
    switch (NBMessageBox(kChangesQuestion, kMbYesNoCancel | kMbIconExclamation | kMbDefButton3)) {
        // Yes is a normal OK, so an invalid entry shows its message and the dialog stays open.
        case kIdYes:
            OnOk();
            break;
        case kIdNo:
            QDialog::reject();
            break;
        // Cancel leaves the dialog open with the entries untouched.
        default:
            break;
    }
}

// Reads into a separate record, so a test neither changes m_connection nor affects what IsModified
// reports.
void CAddRDBMSConnection::OnTest() {
    CNBDbRDBMSConnection entered;
    GetEntries(entered);
    NBShowTestConnection(this, entered);
}

void CAddRDBMSConnection::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        NBAdminApp().WinHelp(kHelpPage);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The base constructor has already set the "Add Connection" caption; this replaces it and
// everything else is inherited.
CEditRDBMSConnection::CEditRDBMSConnection(QWidget* parent) : CAddRDBMSConnection(parent) {
    setWindowTitle(QString::fromLatin1(kEditCaption));
}

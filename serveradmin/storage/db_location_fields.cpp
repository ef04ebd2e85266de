#include "serveradmin/storage/db_location_fields.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLineEdit>

#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/anchored_controls.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/controls/warn_static.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/dropdowns/dropdown_data_menu.h"
#include "client/widgets/edits/nb_edit.h"
#include "common/dropdown_data.h"
#include "common/string_list.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_db_location.h"
#include "model/serverdb/server_db_location_texts.h"
#include "serveradmin/storage/test_connection_dlg.h"
#include "serveradmin/storage/trimmed_text.h"

CServerDbLocationFields::CServerDbLocationFields(QDialog& dialog, int32_t directoryId)
    : m_dialog(dialog), m_nDirectoryId(directoryId) {}

void CServerDbLocationFields::CreateControls() {
    const CNBDialogUnits units(m_dialog.font());
    auto place = [&](QWidget* control, int32_t id, const QRect& rect) {
        NBSetControlId(control, id);
        control->setGeometry(units.ToPixels(rect));
    };
    auto label = [&](int32_t id, const char* text, const QRect& rect) {
        auto* control = new CNBStatic(&m_dialog);
        control->setText(QString::fromLatin1(text));
        place(control, id, rect);
        return control;
    };
    auto edit = [&](int32_t id, const QRect& rect, int32_t maxBytes) {
        auto* control = new CNBEdit(&m_dialog);
        place(control, id, rect);
        NBLimitTextBytes(control, maxBytes);
        return control;
    };

    m_pTypeLabel = label(kIdTypeLabel, "Database Type:", QRect(7, 31, 60, 8));
    m_pTypeList = new CNBDropdownDataMenu(&m_dialog);
    place(m_pTypeList, kIdTypeList, QRect(70, 29, 120, 12));
    m_pTypeList->resize(m_pTypeList->width(), m_pTypeList->sizeHint().height());

    m_pGroup = new CNBGroupBox(&m_dialog);
    place(m_pGroup, kIdGroup, QRect(7, 48, 246, 114));
    m_pNameLabel = label(kIdNameLabel, "Data Source Name:", QRect(14, 64, 72, 8));
    m_pDataSource = new QComboBox(&m_dialog);
    m_pDataSource->setEditable(true);
    place(m_pDataSource, kIdDataSource, QRect(88, 62, 158, 12));
    NBLimitTextBytes(m_pDataSource->lineEdit(), kMaxName);
    m_pServiceName = edit(kIdServiceName, QRect(88, 62, 158, 12), kMaxName);
    auto* directory = new CNBStatic(&m_dialog);
    m_pDirectory = directory;
    place(directory, m_nDirectoryId, QRect(88, 64, 158, 8));

    m_pHostLabel = label(kIdHostLabel, "Host Name:", QRect(14, 81, 72, 8));
    m_pHost = edit(kIdHost, QRect(88, 79, 158, 12), kMaxHost);
    m_pPortLabel = label(kIdPortLabel, "Port:", QRect(14, 98, 72, 8));
    m_pPort = edit(kIdPort, QRect(88, 96, 90, 12), kMaxPort);
    m_pUserLabel = label(kIdUserLabel, "Username:", QRect(14, 115, 72, 8));
    m_pUser = edit(kIdUser, QRect(88, 113, 158, 12), kMaxUser);
    m_pPasswordLabel = label(kIdPasswordLabel, "Password:", QRect(14, 132, 72, 8));
    m_pPassword = edit(kIdPassword, QRect(88, 130, 90, 12), kMaxPassword);
    m_pPassword->setEchoMode(QLineEdit::Password);
    m_pTest = new CNBButton(&m_dialog);
    m_pTest->setText(QStringLiteral("Test"));
    m_pTest->setAutoDefault(false);
    place(m_pTest, kIdTest, QRect(196, 145, 50, 14));

    m_pNote = new CNBWarnStatic(&m_dialog);
    m_pNote->setWordWrap(true);
    m_pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_pNote, kIdNote, QRect(7, 165, 246, 24));

    m_rects[kRectHost] = m_pHost->geometry();
    m_rects[kRectPort] = m_pPort->geometry();
    m_rects[kRectUser] = m_pUser->geometry();
    m_rects[kRectPassword] = m_pPassword->geometry();
    m_rects[kRectHostLabel] = m_pHostLabel->geometry();
    m_rects[kRectPortLabel] = m_pPortLabel->geometry();
    m_rects[kRectUserLabel] = m_pUserLabel->geometry();
    m_rects[kRectPasswordLabel] = m_pPasswordLabel->geometry();
    m_rects[kRectTest] = m_pTest->geometry();

    QObject::connect(m_pTypeList, &QComboBox::currentIndexChanged, &m_dialog,
                     [this] { ApplyType(GetSelectedType()); });
    QObject::connect(m_pTest, &QPushButton::clicked, &m_dialog, [this] { OnTest(); });
}

void CServerDbLocationFields::Fill(const CServerDbLocation& location,
                                   const CNBStringList* dataSources, bool oracleAllowed,
                                   bool nativeAllowed) {
    CNBDropdownData types;
    FillServerDbTypeList(types, location.m_nType, oracleAllowed, nativeAllowed);
    {
        const QSignalBlocker quiet(m_pTypeList);
        m_pTypeList->LoadDropdownData(&types);
        if (!m_pTypeList->SelectId(location.m_nType) && m_pTypeList->count() > 0) {
            m_pTypeList->setCurrentIndex(0);
        }
    }
    m_pDataSource->clear();
    if (dataSources != nullptr) {
        for (ArrayIndexT i = 1; i <= dataSources->GetCount(); ++i) {
            if (const CNBString* name = dataSources->GetAt(i); name != nullptr) {
                m_pDataSource->addItem(NBToQString(*name));
            }
        }
    }
    m_pDataSource->setEditText(NBToQString(location.m_strDataSource));
    m_pServiceName->SetText(location.m_strDataSource);
    m_pHost->SetText(location.m_strHostName);
    m_pPort->SetText(location.m_strPort);
    m_pUser->SetText(location.m_strUserName);
    m_pPassword->SetText(location.m_strPassword);
    SetDirectoryText(location.m_strDirectory);
    // The controls show the type the list shows, also when the location's
    // own type is not offered.
    ApplyType(GetSelectedType());
    m_pNote->clear();
}

void CServerDbLocationFields::SetDirectoryText(const CNBString& directory) {
    const QString full = NBToQString(directory);
    const QFontMetrics metrics(m_pDirectory->font());
    const int32_t width = m_pDirectory->width();
    if (metrics.horizontalAdvance(full) <= width) {
        m_pDirectory->setText(full);
        return;
    }
    const QString ellipsis = QStringLiteral("...");
    QString cut = full;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut + ellipsis) > width) {
        cut.chop(1);
    }
    m_pDirectory->setText(cut + ellipsis);
}

void CServerDbLocationFields::ApplyType(int16_t type) {
    const bool native = type == CServerDbLocation::kNative;
    const bool odbc = type == CServerDbLocation::kODBC;
    const bool oracle = type == CServerDbLocation::kOracle;
    m_pGroup->setTitle(native ? QStringLiteral("Database Location")
                              : QStringLiteral("Connection Information"));
    m_pNameLabel->setText(native   ? QStringLiteral("Database Directory:")
                          : odbc   ? QStringLiteral("Data Source Name:")
                          : oracle ? QStringLiteral("Service Name:")
                                   : QString());
    m_pDataSource->setVisible(odbc);
    m_pServiceName->setVisible(oracle);
    for (QWidget* control : {static_cast<QWidget*>(m_pUserLabel), static_cast<QWidget*>(m_pUser),
                             static_cast<QWidget*>(m_pPasswordLabel),
                             static_cast<QWidget*>(m_pPassword), static_cast<QWidget*>(m_pTest)}) {
        control->setVisible(odbc || oracle);
    }
    for (QWidget* control : {static_cast<QWidget*>(m_pHostLabel), static_cast<QWidget*>(m_pHost),
                             static_cast<QWidget*>(m_pPortLabel), static_cast<QWidget*>(m_pPort)}) {
        control->setVisible(oracle);
    }
    m_pDirectory->setVisible(native);

    if (odbc) {
        m_pUserLabel->setGeometry(m_rects[kRectHostLabel]);
        m_pUser->setGeometry(m_rects[kRectHost]);
        m_pPasswordLabel->setGeometry(m_rects[kRectPortLabel]);
        m_pPassword->setGeometry(m_rects[kRectPort]);
        const int32_t belowPassword = m_rects[kRectTest].top() - m_rects[kRectPassword].top();
        m_pTest->move(m_rects[kRectTest].left(), m_rects[kRectPort].top() + belowPassword);
    } else {
        m_pHost->setGeometry(m_rects[kRectHost]);
        m_pPort->setGeometry(m_rects[kRectPort]);
        m_pUser->setGeometry(m_rects[kRectUser]);
        m_pPassword->setGeometry(m_rects[kRectPassword]);
        m_pHostLabel->setGeometry(m_rects[kRectHostLabel]);
        m_pPortLabel->setGeometry(m_rects[kRectPortLabel]);
        m_pUserLabel->setGeometry(m_rects[kRectUserLabel]);
        m_pPasswordLabel->setGeometry(m_rects[kRectPasswordLabel]);
        m_pTest->setGeometry(m_rects[kRectTest]);
    }
}

int16_t CServerDbLocationFields::GetSelectedType() const {
    const int32_t id = m_pTypeList->GetSelectedId();
    return id < 0 ? static_cast<int16_t>(CServerDbLocation::kNoType) : static_cast<int16_t>(id);
}

void CServerDbLocationFields::ReadControls(CServerDbLocation& location) const {
    location.m_nType = GetSelectedType();
    if (location.m_nType == CServerDbLocation::kODBC) {
        location.m_strDataSource = NBTrimmedText(NBFromQString(m_pDataSource->lineEdit()->text()));
    } else if (location.m_nType == CServerDbLocation::kOracle) {
        location.m_strDataSource = NBTrimmedText(NBFromQString(m_pServiceName->text()));
    }
    location.m_strHostName = NBTrimmedText(NBFromQString(m_pHost->text()));
    location.m_strPort = NBTrimmedText(NBFromQString(m_pPort->text()));
    location.m_strUserName = NBTrimmedText(NBFromQString(m_pUser->text()));
    location.m_strPassword = NBFromQString(m_pPassword->text());
}

void CServerDbLocationFields::OnTest() {
    CServerDbLocation entered;
    ReadControls(entered);
    if (!entered.IsRDBMS()) {
        return;
    }
    CNBDbRDBMSConnection connection;
    entered.CopyToRDBMSConnection(connection);
    NBShowTestConnection(&m_dialog, connection, kTestedServerDbLocation);
}

void CServerDbLocationFields::SetNote(const CNBString& text) {
    m_pNote->setText(NBToQString(text));
}

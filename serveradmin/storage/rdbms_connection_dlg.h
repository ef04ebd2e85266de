#pragma once
// CAddRDBMSConnection: one RDBMS connection entered or edited: its type
// (ODBC, or Oracle only for a Windows server), data source or service name,
// host and port (Oracle only), user, password and the pool sizes. OK checks
// the entries (CNBDbRDBMSConnection::Validate) and keeps the dialog open on
// a failure; the caller reads the record after OK. Texts are trimmed, the
// password is kept exactly as typed: it is the secret the RDBMS checks.
// CEditRDBMSConnection is the same dialog captioned "Edit Connection".
//
//     CAddRDBMSConnection add(this);
//     add.SetConnection(fresh);
//     add.SetDataSources(&m_dataSources);
//     add.SetServerOSType(osType);
//     if (add.DoModal() == 1) { list.Add(add.GetConnection().Clone().release()); }

#include <array>
#include <cstdint>

#include <QDialog>
#include <QRect>

#include "model/serverdb/rdbms_connection.h"

class CNBButton;
class CNBComboBox;
class CNBEdit;
class CNBStatic;
class CNBStringList;

class CAddRDBMSConnection : public QDialog {
    Q_OBJECT

public:
    static constexpr int32_t kIdGroup = 1211;
    static constexpr int32_t kIdTypeLabel = 1212;
    static constexpr int32_t kIdType = 1213;
    static constexpr int32_t kIdNameLabel = 1214;
    static constexpr int32_t kIdDataSource = 1215;
    static constexpr int32_t kIdUserLabel = 1216;
    static constexpr int32_t kIdUser = 1217;
    static constexpr int32_t kIdPasswordLabel = 1218;
    static constexpr int32_t kIdPassword = 1219;
    static constexpr int32_t kIdMinimumLabel = 1220;
    static constexpr int32_t kIdMinimum = 1180;
    static constexpr int32_t kIdMaximumLabel = 1221;
    static constexpr int32_t kIdMaximum = 1222;
    static constexpr int32_t kIdTest = 1198;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdHelp = 9;
    static constexpr int32_t kIdHostLabel = 1322;
    static constexpr int32_t kIdHost = 1323;
    static constexpr int32_t kIdPortLabel = 1324;
    static constexpr int32_t kIdPort = 1325;
    static constexpr int32_t kIdServiceName = 1332;

    static constexpr char kAddCaption[] = "Add Connection";
    static constexpr char kEditCaption[] = "Edit Connection";
    static constexpr char kHelpPage[] = "ConfigureRDBMS.html";
    static constexpr char kChangesQuestion[] =
        "Changes have been made.\r\nDo you want the changes to be saved?";

    explicit CAddRDBMSConnection(QWidget* parent);
    ~CAddRDBMSConnection() override;

    // Copied in; shown at DoModal.
    void SetConnection(const CNBDbRDBMSConnection& connection);
    // After OK: the entries as checked.
    const CNBDbRDBMSConnection& GetConnection() const { return m_connection; }
    // The data-source names offered; the caller keeps the list.
    void SetDataSources(const CNBStringList* dataSources) { m_pDataSources = dataSources; }
    // Only the two pool sizes can change (a connection active projects use).
    void SetPoolSizesOnly(bool on) { m_bPoolSizesOnly = on; }
    // Oracle is offered only for 1 (Windows).
    void SetServerOSType(int16_t osType) { m_nServerOSType = osType; }

    // Fills the controls from the record and the values set (DoModal does
    // it first).
    void Prepare();
    // 1 after OK, 2 after Cancel.
    int32_t DoModal();

    // The controls into the record: texts trimmed except the password, the
    // pool sizes as decimal numbers (non-numbers give 0).
    void GetEntries(CNBDbRDBMSConnection& record) const;
    // Whether the controls differ from the record, texts compared as typed.
    bool IsModified() const;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnTypeChanged();
    void OnOk();
    void OnTest();
    int16_t GetSelectedType() const;
    CNBString GetNameText(int16_t type) const;

    CNBDbRDBMSConnection m_connection;
    const CNBStringList* m_pDataSources = nullptr;
    bool m_bPoolSizesOnly = false;
    int16_t m_nServerOSType = 0;

    CNBComboBox* m_pType;
    CNBStatic* m_pNameLabel;
    CNBComboBox* m_pDataSource;
    CNBStatic* m_pUserLabel;
    CNBEdit* m_pUser;
    CNBStatic* m_pPasswordLabel;
    CNBEdit* m_pPassword;
    CNBEdit* m_pMinimum;
    CNBEdit* m_pMaximum;
    CNBButton* m_pTest;
    CNBStatic* m_pHostLabel;
    CNBEdit* m_pHost;
    CNBStatic* m_pPortLabel;
    CNBEdit* m_pPort;
    CNBEdit* m_pServiceName;
    // Host edit, port edit, user edit, password edit, host label, port
    // label, user label, password label and Test, as first laid out.
    std::array<QRect, 9> m_rects;
};

class CEditRDBMSConnection : public CAddRDBMSConnection {
    Q_OBJECT

public:
    explicit CEditRDBMSConnection(QWidget* parent);
};

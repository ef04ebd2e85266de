#pragma once
// CServerDbLocationFields: the controls the two server-database location
// dialogs share (the location dialog and the conversion destination): the
// type list, the data source or service name, host, port, user, password,
// the directory text, the Test button and the note. The dialog owns the
// widgets (they are its children); this object places, fills and reads them.
//
//     CServerDbLocationFields fields(*this, CServerDbLocationFields::kIdDirectory);
//     fields.CreateControls();
//     fields.Fill(location, dataSources, osType == 1, true);
//     ...
//     fields.ReadControls(location);

#include <cstdint>

#include <QRect>

class CNBButton;
class CNBDropdownDataMenu;
class CNBEdit;
class CNBGroupBox;
class CNBStatic;
class CNBString;
class CNBStringList;
class CNBWarnStatic;
class CServerDbLocation;
class QComboBox;
class QDialog;
class QLabel;

class CServerDbLocationFields {
public:
    static constexpr int32_t kIdTypeLabel = 1225;
    static constexpr int32_t kIdTypeList = 1226;
    static constexpr int32_t kIdGroup = 1227;
    static constexpr int32_t kIdNameLabel = 1214;
    static constexpr int32_t kIdDataSource = 1215;
    static constexpr int32_t kIdServiceName = 1333;
    static constexpr int32_t kIdHostLabel = 1320;
    static constexpr int32_t kIdHost = 1321;
    static constexpr int32_t kIdPortLabel = 1324;
    static constexpr int32_t kIdPort = 1325;
    static constexpr int32_t kIdUserLabel = 1216;
    static constexpr int32_t kIdUser = 1217;
    static constexpr int32_t kIdPasswordLabel = 1218;
    static constexpr int32_t kIdPassword = 1219;
    static constexpr int32_t kIdTest = 1198;
    static constexpr int32_t kIdNote = 1249;
    // The directory text: the location dialog's and the conversion's.
    static constexpr int32_t kIdDirectory = 1228;
    static constexpr int32_t kIdConvDirectory = 1319;

    static constexpr int32_t kMaxName = 32;
    static constexpr int32_t kMaxHost = 128;
    static constexpr int32_t kMaxPort = 5;
    static constexpr int32_t kMaxUser = 128;
    static constexpr int32_t kMaxPassword = 64;

    // The area the fields take in the dialog, in dialog units: the type row
    // at the top, the note at the bottom.
    static constexpr int32_t kTop = 29;
    static constexpr int32_t kBottom = 188;
    static constexpr int32_t kWidth = 260;

    CServerDbLocationFields(QDialog& dialog, int32_t directoryId);

    // Makes the controls at their template rectangles and remembers the
    // nine rectangles the ODBC layout moves; a change of the type list
    // applies the new type, and Test runs the connection test.
    void CreateControls();
    // The location into the controls: the type list (Oracle and native as
    // allowed), the data-source names, the texts, the directory (cut with
    // "..." when too wide); then the selected type applied and the note
    // emptied.
    void Fill(const CServerDbLocation& location, const CNBStringList* dataSources,
              bool oracleAllowed, bool nativeAllowed);
    // Captions, labels and visibility for the type; ODBC moves the user and
    // password rows into the host and port rows, and the Test button with
    // them; Oracle puts everything back at its template rectangle.
    void ApplyType(int16_t type);
    int16_t GetSelectedType() const;
    // The selected type, the name of that type's field, host, port, user and
    // password. Every text is trimmed except the password, which reaches the
    // RDBMS as typed. The directory is not edited here.
    void ReadControls(CServerDbLocation& location) const;
    // The entered location as an RDBMS connection in the Test Connection
    // dialog; a native type has nothing to test.
    void OnTest();
    void SetNote(const CNBString& text);

    CNBDropdownDataMenu* GetTypeList() const { return m_pTypeList; }
    QComboBox* GetDataSource() const { return m_pDataSource; }
    CNBEdit* GetServiceName() const { return m_pServiceName; }
    CNBEdit* GetHost() const { return m_pHost; }
    CNBEdit* GetPort() const { return m_pPort; }
    CNBEdit* GetUser() const { return m_pUser; }
    CNBEdit* GetPassword() const { return m_pPassword; }
    CNBButton* GetTestButton() const { return m_pTest; }
    QLabel* GetDirectory() const { return m_pDirectory; }
    CNBWarnStatic* GetNote() const { return m_pNote; }

private:
    enum ERect {
        kRectHost,
        kRectPort,
        kRectUser,
        kRectPassword,
        kRectHostLabel,
        kRectPortLabel,
        kRectUserLabel,
        kRectPasswordLabel,
        kRectTest,
        kRectCount
    };

    void SetDirectoryText(const CNBString& directory);

    QDialog& m_dialog;
    int32_t m_nDirectoryId;
    CNBStatic* m_pTypeLabel = nullptr;
    CNBDropdownDataMenu* m_pTypeList = nullptr;
    CNBGroupBox* m_pGroup = nullptr;
    CNBStatic* m_pNameLabel = nullptr;
    QComboBox* m_pDataSource = nullptr;
    CNBEdit* m_pServiceName = nullptr;
    CNBStatic* m_pHostLabel = nullptr;
    CNBEdit* m_pHost = nullptr;
    CNBStatic* m_pPortLabel = nullptr;
    CNBEdit* m_pPort = nullptr;
    CNBStatic* m_pUserLabel = nullptr;
    CNBEdit* m_pUser = nullptr;
    CNBStatic* m_pPasswordLabel = nullptr;
    CNBEdit* m_pPassword = nullptr;
    CNBButton* m_pTest = nullptr;
    QLabel* m_pDirectory = nullptr;
    CNBWarnStatic* m_pNote = nullptr;
    // In pixels, as created.
    QRect m_rects[kRectCount];
};

#pragma once
// CProDbConverter: turns one project kept in an older native format into a
// current project. It reads the generation from the old OWNERLCK row, makes
// the reader of that generation, builds the destination project with the old
// options, lets the reader's driver copy every record kind into it and, for
// an upgrade in the project's own directory, moves the old table files into
// a backup folder ("old", else old1 to old99) and the new ones into place.
//
//     CProDbConverter converter(&serverDb);
//     CNBProjCreateParam source(kConnectionTypeNative, "/srv/NBDbs/P/", nullptr, &info);
//     CNBProjCreateParam destination(kConnectionTypeNative, "/srv/NBDbs/P/", nullptr, &info);
//     if (!converter.PerformUpgrade(&source, &destination, nullptr, false, 0)) { ... }
//
// A failed in-place native upgrade leaves the old files where they were and
// the partly built project in the temporary folder; a failed upgrade into a
// relational database removes the project's rows again.

#include <cstdint>
#include <memory>

#include "common/nb_string.h"
#include "server/legacy/pro_db_reader.h"
#include "serverbase/serverdb/db_converter.h"

class CHVUserList;
class CHalvornServerDB;
class CNBDbOptions;
class CNBProjCreateParam;
class CNimbraDatabase;
class CUserList;

// The table files of a current project, in the order they are moved.
extern const char* const kProjectTableFiles[];
inline constexpr int32_t kProjectTableFileCount = 130;
// The files only older generations have, moved the same way, failures ignored.
extern const char* const kOldProjectTableFiles[];
inline constexpr int32_t kOldProjectTableFileCount = 38;

class CProDbConverter : public CDbConverter, public CProDbUpgradeProgress {
public:
    // serverDb: where the step texts go as load status texts; null: nowhere.
    explicit CProDbConverter(CHalvornServerDB* serverDb = nullptr);
    ~CProDbConverter() override;

    // Creates the reader of the generation the directory holds; true for a
    // readable generation even when no reader could be made (GetReader null).
    bool DetermineVersionOfDatabaseFormat(const char* directory);
    // Appends one CUser per user of the old project.
    bool GetUserList(const char* directory, CUserList* users);
    // resolvedUsers: the project users of this project's conflicts as
    // resolved (not owned), or none.
    bool PerformUpgrade(CNBProjCreateParam* source, CNBProjCreateParam* destination,
                        CHVUserList* resolvedUsers, bool attachmentsInDatabase,
                        int32_t attachmentSizeLimit);
    bool CreateNBProDatabase(CNBProjCreateParam* destination, int32_t generation,
                             CNBDbOptions* options);
    // The file moves of an in-place upgrade; backupPath gets the backup folder.
    bool MoveFilesFromTempToFinalDir(CNBString& backupPath);
    void SetStatusText(const char* text) override;

    CVerIndependentNimbraProDB* GetReader() const { return m_pReader.get(); }
    const CNBString& GetWorkDirectory() const { return m_strWorkDirectory; }

private:
    bool OpenReader(const char* directory);
    void CloseReader();
    bool UpgradeIntoOutput(CNBProjCreateParam* destination, CHVUserList* resolvedUsers,
                           bool attachmentsInDatabase, int32_t attachmentSizeLimit, bool inPlace);

    CHalvornServerDB* m_pServerDb;
    std::unique_ptr<CVerIndependentNimbraProDB> m_pReader;
    std::unique_ptr<CNimbraDatabase> m_pOutput;
    CNBProjCreateParam* m_pCurrentParams = nullptr;
    CNBString m_strSourceDirectory;
    CNBString m_strWorkDirectory;
    bool m_bOutputNative = true;
};

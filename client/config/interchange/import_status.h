#pragma once
// CImportStatus: "Importing %DFUP_L%", the text import run. It sends the
// records of the file to the server one request at a time (102 for issues,
// 105 for users and customers), waits for each answer, names the record
// under way and lists the records the server did not take, which the
// person can save as a text file. The client never cuts a record into
// fields: each request carries the raw record, the column map, the
// delimiter and the quote option.
//
//     CImportStatus status(this);
//     status.m_defectRequest.m_fieldIds = ...;           // the column map
//     status.SetRecords(count, reader);
//     status.SetConnection(document.GetServer(), document.GetLookup());
//     status.DoModal();

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include "common/nb_string.h"
#include "messages/numbering/numbering_messages.h"

class CElectronicSignature;
class CNBBackendServer;
class CNBButton;
class CNBLookup;
class QLabel;
class QListWidget;

// What reading one record of the index came to.
enum class NBImportRecordRead {
    kRead,
    // Longer than a record may be: not sent.
    kTooLong,
    // The file could not be read there (or changed since it was indexed):
    // not sent.
    kFailed,
};

// Record number (1-based, in index order) into text.
using NBImportRecordReader = std::function<NBImportRecordRead(uint32_t number, CNBString& text)>;

class CImportStatus : public QDialog {
    Q_OBJECT

public:
    enum : int32_t { kIdStatus = 1001, kIdNotes = 1002, kIdSaveAs = 1003, kIdClose = 1 };
    enum : int32_t { kKindUsers = 0, kKindCustomers = 1, kKindIssues = 2 };

    static constexpr char kCaption[] = "Importing %DFUP_L%";
    static constexpr char kImportingIssue[] = "Importing %DFLS_L% %lu of %lu";
    static constexpr char kImportingUser[] = "Importing user %lu of %lu";
    static constexpr char kImportingCustomer[] = "Importing customer %lu of %lu";
    static constexpr char kComplete[] = "Import complete.";
    static constexpr char kNoIssues[] = "No %DFLP_L% to import.";
    static constexpr char kNoUsers[] = "No users to import.";
    static constexpr char kNoCustomers[] = "No customers to import.";
    // The notes number, then the server's or the connection's text.
    static constexpr char kNoteLine[] = "Record %lu: %s";
    static constexpr char kTooLongLine[] =
        "Record %lu: The record is longer than 32767 characters and was not imported.";
    static constexpr char kUnreadableLine[] =
        "Record %lu: The record could not be read from the import file and was not imported.";
    static constexpr char kNotSetRefusal[] =
        "An error occurred processing this action.  Summary or description not set";
    static constexpr char kSaveTitle[] = "Save Text Import Error Messages";
    static constexpr char kSaveName[] = "TextImportErrorMessages.txt";
    static constexpr int32_t kStartDelayMs = 250;
    static constexpr int32_t kRepaintMs = 100;

    explicit CImportStatus(QWidget* parent = nullptr);
    ~CImportStatus() override;

    // The parameters the import dialog sets.
    void SetRecords(uint32_t count, NBImportRecordReader reader) {
        m_nRecordCount = count;
        m_reader = std::move(reader);
    }
    void SetConnection(CNBBackendServer* backend, CNBLookup* lookup) {
        m_pBackend = backend;
        m_pLookup = lookup;
    }
    void SetIgnoreFirstRecord(bool ignore) { m_bIgnoreFirst = ignore; }
    // Both left out after the person accepted the question: the server's
    // refusal for them is no failure worth a note.
    void SetSummaryAndDescriptionWaived(bool waived) { m_bWaived = waived; }
    void SetRecordKind(int32_t kind) { m_nKind = kind; }
    // Issues only: a copy goes with every request.
    void SetSignature(const CElectronicSignature* signature);
    void SetReadOptions(uint8_t delimiter, bool quoting);

    // kConfigNotShown without a reader, a connection or the lookup, for an
    // unknown kind, or when there is nothing to import (after saying so);
    // else the dialog's result.
    int32_t DoModal();
    // The whole run, once: the start timer's handler.
    void RunImport();
    // True when the file was written; nothing without notes.
    bool OnSaveAs();

    const std::vector<CNBString>& GetNotes() const { return m_notes; }
    uint32_t GetSentCount() const { return m_nSent; }

    CNBRequestImportDefect m_defectRequest;
    CNBRequestImportUserOrCustomer m_personRequest;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void OnInitDialog();
    void ShowStatus(uint32_t number);
    void AddNote(const char* format, uint32_t number, const char* text);
    bool IsNotSetRefusal(const CNBString& text) const;

    CNBBackendServer* m_pBackend = nullptr;
    CNBLookup* m_pLookup = nullptr;
    NBImportRecordReader m_reader;
    uint32_t m_nRecordCount = 0;
    bool m_bIgnoreFirst = false;
    bool m_bWaived = false;
    int32_t m_nKind = kKindIssues;
    std::unique_ptr<CElectronicSignature> m_pSignature;
    std::vector<CNBString> m_notes;
    uint32_t m_nSent = 0;
    bool m_bInitialised = false;
    bool m_bRan = false;
    bool m_bRunning = false;
    QTimer m_timer;
    QElapsedTimer m_sinceRepaint;
    CNBString m_strStatusFormat;

    QLabel* m_pStatus = nullptr;
    QListWidget* m_pNotes = nullptr;
    CNBButton* m_pSaveAs = nullptr;
    CNBButton* m_pClose = nullptr;
};

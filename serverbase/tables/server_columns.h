/*
 * Pairs the columns of the server tables with the members of their records, once for both
 * directions, so that a read and a write cannot disagree about a column. The archive passed in
 * decides the direction: with kReading it fills the values, otherwise it takes them, and the
 * method called on it names the column's kind. Records with public members are walked directly,
 * while the mail records go through local copies that are handed to the setters after a read. A
 * helper at the end fills a log record from loose values.
 */
#pragma once
// The member lists of the server database's tables (server_tables.h), one
// per table and shared by both back ends: each walks its record over the
// description's columns with the archive kinds of the row walkers
// (serverbase/codebase/cb_row_archive.h, serverbase/rdbms/qt_row_archive.h). The
// RDBMS passwords and the server users' login names and password copies are
// sealed.

#include <cstdint>

#include "common/nb_string.h"
#include "common/time/date_time.h"
#include "model/mail/mail_message.h"
#include "model/serverdb/db_project.h"
#include "model/serverdb/log_message.h"
#include "model/serverdb/rdbms_connection.h"
#include "model/serverdb/server_user.h"
#include "serverbase/tables/server_tables.h"

struct CNBDatabaseColumns {
    using D = CNBDatabaseDesc;

    template <class Ar>
    static void Columns(Ar& ar, CNBDbProject& r) {
        ar.Text(D::DbDesc, r.m_strDescription);
        ar.Text(D::DbPath, r.m_strDirectory);
        // After a read the path also goes through the record's own setter; a write leaves the
        // record as it is. The local copy matters because the setter may change m_strDirectory,
        // and a pointer into that same member might not outlast the change.
        if constexpr (Ar::kReading) {
            const CNBString stored(r.m_strDirectory);
            r.SetDbPath(stored.GetText());
        }
        ar.Short(D::ListOrder, r.m_nListOrder);
        // The flags are bool in the record and go through the archive's Byte kind.
        ar.Byte(D::Active, r.m_bActive);
        ar.Byte(D::WebUser, r.m_bWebLogin);
        ar.Byte(D::NativeUser, r.m_bOtherLogins);
        ar.Byte(D::CompAlw, r.m_bCompactAlways);
        ar.Byte(D::CompOnce, r.m_bCompactOnce);
        ar.Short(D::ProjType, r.m_nProjectType);
        ar.Long(D::RDBMSConn, r.m_nConnectionId);
        ar.Text(D::NBProjName, r.m_strProjectName);
        ar.Text(D::NBProjUUID, r.m_strProjectUUID);
        ar.Text(D::NBProjVers, r.m_strProjectVersion);
        ar.Text(D::Notes, r.m_strNotes);
    }
};

struct CRDBMSConnectionsColumns {
    using D = CRDBMSConnectionsDesc;

    template <class Ar>
    static void Columns(Ar& ar, CNBDbRDBMSConnection& r) {
        ar.Short(D::ConnType, r.m_nType);
        ar.Text(D::HostName, r.m_strHostName);
        ar.Text(D::DataSource, r.m_strDataSource);
        ar.Text(D::Username, r.m_strUserName);
        // The minimum length and the strength go with the column because sealing and opening both
        // depend on them. A value opens only with the strength it was sealed with, so changing the
        // constant would make existing passwords unreadable.
        ar.Scrambled(D::Password, r.m_strPassword, D::kPasswordMinimumLength, D::kPasswordStrength);
        ar.Long(D::MinCncts, r.m_nMinConnections);
        ar.Long(D::MaxCncts, r.m_nMaxConnections);
        ar.Text(D::Port, r.m_strPort);
        ar.Text(D::ConnOptns, r.m_strOptions);
    }
};

struct CMessageLogColumns {
    using D = CMessageLogDesc;

    template <class Ar>
    static void Columns(Ar& ar, CNBLogMessage& r) {
        // FillLogEntry sets these same six members, so a column added here needs its value set
        // there too.
        ar.DateTime(D::LogDate, r.m_logDate);
        ar.Short(D::LogLevel, r.m_nLogLevel);
        ar.Text(D::Message, r.m_strMessage);
        ar.Long(D::ErrorNum, r.m_nErrorNumber);
        ar.Text(D::DBName, r.m_strDatabaseName);
        ar.Text(D::UserName, r.m_strUserName);
    }
};

struct CServerUsersColumns {
    using D = CServerUsersDesc;

    template <class Ar>
    static void Columns(Ar& ar, CNBServerUser& r) {
        // The two columns share a minimum length, but each has its own strength constant. Mixing
        // the constants up would make stored values fail their check on reading.
        ar.Scrambled(D::UserName, r.m_strUserName, D::kMinimumLength, D::kUserNameStrength);
        ar.Scrambled(D::Password, r.m_strPassword, D::kMinimumLength, D::kPasswordStrength);
    }
};

struct CMailMessageColumns {
    using D = CMailMessageDesc;

    // The record keeps its members private: the walk goes through copies.
    template <class Ar>
    static void Columns(Ar& ar, CNBMailMessage& r) {
        // The copies serve both directions: a writing archive takes its values from them, a
        // reading one overwrites them. Because they start with the record's values, a copy that
        // the archive leaves alone goes back unchanged.
        CHVDateTime sent(r.GetSent());
        CNBString senderName(r.GetSenderName());
        CNBString senderAddr(r.GetSenderAddr());
        CNBString subject(r.GetSubject());
        CNBString body(r.GetBody());
        bool perRecipient = r.IsMsgPerRecp();
        int16_t tries = r.GetNumOfTries();
        CHVDateTime lastTry(r.GetLastTry());
        bool html = r.IsHTML();
        ar.DateTime(D::dateSent, sent);
        ar.Text(D::SenderName, senderName);
        ar.Text(D::SenderAddr, senderAddr);
        ar.Text(D::Subject, subject);
        ar.Text(D::BodyText, body);
        ar.Byte(D::MsgPerRecp, perRecipient);
        ar.Short(D::NumOfTries, tries);
        ar.DateTime(D::dateLstTry, lastTry);
        ar.Byte(D::MsgHTML, html);
        // For a writing archive this block is not compiled in at all, so a write does not touch
        // the record. A new column needs its copy, its archive call and its setter here; without
        // the setter the value read would be lost.
        if constexpr (Ar::kReading) {
            r.SetSent(sent);
            r.SetSenderName(senderName.GetText());
            r.SetSenderAddr(senderAddr.GetText());
            r.SetSubject(subject.GetText());
            r.SetBody(body.GetText());
            r.SetMsgPerRecp(perRecipient);
            r.SetNumOfTries(tries);
            r.SetLastTry(lastTry);
            r.SetHTML(html);
        }
    }
};

struct CMailRecipientColumns {
    using D = CMailRecipientDesc;

    // The owning message's id comes from the write's context; the record
    // keeps its members private, so the walk goes through copies.
    template <class Ar>
    static void Columns(Ar& ar, CNBMailRecipient& r) {
        CNBString name(r.GetName());
        CNBString address(r.GetAddress());
        int16_t addrType = r.GetAddrType();
        int16_t recipType = r.GetRecipType();
        // This is only a place for the archive to work with. It starts at 0 and is not handed to
        // the record after a read, so the id of the owning message does not come back through r.
        int32_t message = 0;
        bool couldNotSend = r.CouldNotSend();
        ar.Text(D::Name, name);
        ar.Text(D::Address, address);
        ar.Short(D::AddrType, addrType);
        ar.Short(D::RecipType, recipType);
        ar.Long(D::idMailMsg, ar.Context1(message));
        ar.Byte(D::CldNotSend, couldNotSend);
        // As with the message itself, only a read changes the record. All the copies except
        // message are put back.
        if constexpr (Ar::kReading) {
            r.SetName(name.GetText());
            r.SetAddress(address.GetText());
            r.SetAddrType(addrType);
            r.SetRecipType(recipType);
            r.SetCouldNotSend(couldNotSend);
        }
    }
};

// A log entry from the logging call's values; an unset or missing date
// stamps the current time.
inline void FillLogEntry(CNBLogMessage& entry, int32_t kind, const char* text, int32_t errorNumber,
                         const char* databaseName, const char* userName,
                         const CHVBaseDateTime* when) {
    // The null test has to come first, since IsSet is called through the pointer. All members that
    // the log table's walk uses are set here, so an entry used again keeps nothing of its former
    // values.
    if (when != nullptr && when->IsSet()) {
        entry.m_logDate.Assign(*when);
    } else {
        entry.m_logDate.SetNow();
    }
    // The member is 16 bits wide, as the Short kind of the LogLevel column expects, so kind must
    // lie between -32768 and 32767 to be kept unchanged.
    entry.m_nLogLevel = static_cast<int16_t>(kind);
    entry.m_strMessage.Assign(text);
    entry.m_nErrorNumber = errorNumber;
    entry.m_strDatabaseName.Assign(databaseName);
    entry.m_strUserName.Assign(userName);
}

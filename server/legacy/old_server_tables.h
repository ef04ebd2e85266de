#pragma once
// The table classes of the old native server databases. 6.0 and 2.0g share
// NBDBS, SERVUSER, MSGLOG and MAILRECP; 2.0g's MAILMSG lacks the HTML flag
// and its SERVOPTN fewer options. Each class reads its current row into the
// current record; nothing here writes.

#include <cstdint>

#include "serverbase/codebase/cb_options_tables.h"
#include "serverbase/legacy/conversion_tbl_generic.h"

class CNBDbProject;
class CNBLogMessage;
class CNBMailMessage;
class CNBMailRecipient;
class CServerDbOptions;

// NBDBS.
class CCbDb60TblNBDatabase : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    // DbPath with trailing "." and " " removed, as it was stored.
    bool ReadDbProject(CNBDbProject* project);

private:
    CNBField4 m_fldDbDesc;
    CNBField4 m_fldDbPath;
    CNBField4 m_fldListOrder;
    CNBField4 m_fldActive;
    CNBField4 m_fldWebUser;
    CNBField4 m_fldNativeUser;
    CNBField4 m_fldCompAlw;
    CNBField4 m_fldCompOnce;
    nbcb::TAG4* m_pTagListOrder = nullptr;
};

// SERVUSER: its rows are never read here, its files are copied. Without
// an index file the table stays closed, so that the copy reports the file.
class CCbDb60TblServerUsers : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool OpenTable(bool exclusive) override;

private:
    CNBField4 m_fldUserName;
    CNBField4 m_fldPassword;
};

// MSGLOG.
class CCbDb60TblMessageLog : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadLogMessage(CNBLogMessage* message);

private:
    CNBField4 m_fldLogDate;
    CNBField4 m_fldLevel;
    CNBField4 m_fldMessage;
    CNBField4 m_fldErrorNum;
    CNBField4 m_fldDatabase;
    CNBField4 m_fldUserName;
};

// MAILRECP, sought by its message on tMailMsg.
class CCbDb60TblMailRecipient : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadMailRecipient(CNBMailRecipient* recipient);
    nbcb::TAG4* GetMailMsgTag() const { return m_pTagMailMsg; }

private:
    CNBField4 m_fldName;
    CNBField4 m_fldAddress;
    CNBField4 m_fldAddrType;
    CNBField4 m_fldRecipType;
    CNBField4 m_fldCldNotSend;
    nbcb::TAG4* m_pTagMailMsg = nullptr;
};

// 2.0g MAILMSG: nine columns, no HTML flag.
class CCbDb20gTblMailMessage : public CCbDbConversionTblGeneric {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadRecord(CNBMailMessage* message);

private:
    CNBField4 m_fldDateSent;
    CNBField4 m_fldSenderAddr;
    CNBField4 m_fldSenderName;
    CNBField4 m_fldSubject;
    CNBField4 m_fldMsgPerRecp;
    CNBField4 m_fldDateLstTry;
    CNBField4 m_fldNumOfTries;
    CNBField4Memo m_fldBodyText;
};

// 6.0 MAILMSG: the 2.0g columns and MsgHTML.
class CCbDb60TblMailMessage : public CCbDb20gTblMailMessage {
public:
    bool Initialize(CCurrentDBConnectionMgr* manager) override;
    bool BindFields() override;
    bool ReadMailMessage(CNBMailMessage* message);

private:
    CNBField4 m_fldMsgHTML;
};

// SERVOPTN of either generation: the options layout. The original's
// scrambled options (23, 28) cannot be opened here: they read empty, with a
// Warning when the old row held a value. Option 30 takes the initial
// password handed in (stored hashed by the target), option 9 its stored text.
class CCbDbOldServerOptions : public CCbDbTblOptionsGeneric {
public:
    CCbDbOldServerOptions(const int32_t* numbers, int32_t count, const char* logDirectory);
    void SetInitialAdminPassword(const char* password) { m_strInitialPassword.Assign(password); }
    bool ReadAllOptions(CServerDbOptions& options);

private:
    const int32_t* m_pNumbers;
    int32_t m_nCount;
    CNBString m_strLogDirectory;
    CNBString m_strInitialPassword;
};

class CCbDb20gTblServerOptions : public CCbDbOldServerOptions {
public:
    explicit CCbDb20gTblServerOptions(const char* logDirectory = nullptr);
};

class CCbDb60TblServerOptions : public CCbDbOldServerOptions {
public:
    explicit CCbDb60TblServerOptions(const char* logDirectory = nullptr);
};

#pragma once
// What the project caches need of the server application, installed once
// per process by the server: the outgoing mail queue, whether mail can be
// sent at all, the project's entry name in the server's project list, and
// the account server's global-user update state. With none installed, mail
// is not enabled, nothing is queued and no global-user change is fetched.
//
//     class CMyServerRoad : public CNBCacheServerRoad { ... };
//     CMyServerRoad road;
//     SetCacheServerRoad(&road);              // nullptr uninstalls
//
// The road is not owned; it must outlive every cache. The caches call it
// under their own locks (cache write, then database), so it may take the
// server database's lock but never a cache guard.

#include <cstdint>
#include <memory>

class CHVDateTime;
class CHVUserList;
class CNBMailMessage;
class CNBMailMessageList;
class CNBString;

class CNBCacheServerRoad {
public:
    virtual ~CNBCacheServerRoad() = default;

    // The server takes the message over; false when it was not queued.
    virtual bool QueueMailMessage(std::unique_ptr<CNBMailMessage> message) = 0;
    // Every message of the list is taken over (the list is left empty);
    // false when one of them was not queued.
    virtual bool QueueMailMessageList(CNBMailMessageList& messages) = 0;
    // Whether outgoing mail has a method configured.
    virtual bool IsEmailNotificationEnabled() = 0;
    // The name of the project in the server's project list, found by its
    // database id; false when it is not listed.
    virtual bool GetProjectEntryName(int32_t projectId, CNBString& name) = 0;

    // The account server's update state. Whether it holds changes newer
    // than the stamp (an unset stamp: any change).
    virtual bool IsUpdateNeeded(const CHVDateTime& since) = 0;
    // Copies owned by the caller, or null; stampOut gets the state's own
    // time stamp.
    virtual std::unique_ptr<CHVUserList> CloneChangedUserList(const CHVDateTime& since,
                                                              CHVDateTime& stampOut) = 0;
    virtual std::unique_ptr<CHVUserList> CloneUserList(CHVDateTime& stampOut) = 0;
};

void SetCacheServerRoad(CNBCacheServerRoad* road);
CNBCacheServerRoad* GetCacheServerRoad();

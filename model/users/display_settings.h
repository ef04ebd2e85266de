#pragma once
// A project user's display settings: how each of the user's eight list
// windows is filtered, sorted and laid out, and a few personal preferences.
// They travel with the user record, so the wire form is fixed.
//
// CListWindowAttribute wire form: int32 filter id, int32 primary sort field,
// int32 secondary sort field, int16 sort order, int32 quick links, the event
// ids (int32 item size, int32 count, the items), the column list (int32
// count, then int32 column id + int16 width each).
//
// CUserDisplaySettings wire form: record part; the eight list windows
// 'dfct', 'cust', 'user', 'ugrp', 'scfg', 'rprt', 'dflt', 'task'; byte play
// sound; byte show dialog; byte double-click edits; int16 name order; byte
// assignment in status; int16 records per page; byte grey closed; byte warn
// of field relation; int16 action after add; texts source-control user name,
// password, project name, database path; int16 web time-zone option; int32
// web time-zone offset. CConversionUserDisplaySettings adds int32
// notification flags and the int32 filter ids set by FILS, FILA and FILC.
//
// The source-control password is kept as entered. Servers exchange it as it
// is; a client gets PasswordPlaceholder in its place (WriteMembersForClient),
// and a placeholder coming back from a client leaves it unchanged
// (ReadMembersFromClient).
//
//     CUserDisplaySettings settings;            // issue list sorted by field 2
//     settings.SetDefaultColumns();
//     settings.SetFilterID(NBKindCode("dfct"), 12);
//     settings.GetListWindowAttribute(NBKindCode("wste"));   // nullptr

#include <cstdint>
#include <memory>

#include "common/adv_dynamic_array.h"
#include "common/db_record.h"
#include "common/nb_string.h"
#include "model/fields/column_attribute.h"

class CNBReqBuffer;

class CListWindowAttribute {
public:
    // Five numbers, the array header, the column count.
    static constexpr int32_t kMinWireBytes = 4 + 4 + 4 + 2 + 4 + 8 + 4;

    CListWindowAttribute() = default;
    virtual ~CListWindowAttribute() = default;
    CListWindowAttribute(const CListWindowAttribute&) = delete;
    CListWindowAttribute& operator=(const CListWindowAttribute&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const;
    // The column list is emptied first. A refused event-id array or column
    // list answers false with the block back at its defaults; a buffer that
    // ends before the array reads the rest as empty.
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer);

    // True when every member was walked; the reader stops at the first
    // refused array or list.
    template <class Ar>
    bool Members(Ar& ar) {
        ar.Long(m_nFilterId);
        ar.Long(m_nPrimarySortField);
        ar.Long(m_nSecondarySortField);
        ar.Short(m_nSortOrder);
        ar.Long(m_nQuickLinks);
        if constexpr (Ar::kReading) {
            if (ar.Buffer().GetRemaining() == 0) {
                m_eventIds.RemoveAllItems();
                m_columns.EmptyListAndDeleteContents();
                return true;
            }
        }
        return ar.List(&m_eventIds) && ar.List(&m_columns);
    }

    // Filter -1, primary sort 1, secondary -1, sort order 1, quick links 0,
    // no event ids, no columns.
    void Reset();
    // Makes the other block equal to this one through the wire form.
    bool CopyTo(CListWindowAttribute& other) const;

    int32_t GetFilterID() const { return m_nFilterId; }
    void SetFilterID(int32_t id) { m_nFilterId = id; }
    int32_t GetPrimarySortField() const { return m_nPrimarySortField; }
    void SetPrimarySortField(int32_t field) { m_nPrimarySortField = field; }
    int32_t GetSecondarySortField() const { return m_nSecondarySortField; }
    void SetSecondarySortField(int32_t field) { m_nSecondarySortField = field; }
    int16_t GetSortOrder() const { return m_nSortOrder; }
    void SetSortOrder(int16_t order) { m_nSortOrder = order; }
    int32_t GetQuickLinks() const { return m_nQuickLinks; }
    void SetQuickLinks(int32_t value) { m_nQuickLinks = value; }
    CAdvDynamicArray& GetEventList() { return m_eventIds; }
    const CAdvDynamicArray& GetEventList() const { return m_eventIds; }
    CColumnAttributeList& GetColumnAttributeList() { return m_columns; }
    const CColumnAttributeList& GetColumnAttributeList() const { return m_columns; }

private:
    int32_t m_nFilterId = -1;
    int32_t m_nPrimarySortField = 1;
    // -1: none.
    int32_t m_nSecondarySortField = -1;
    int16_t m_nSortOrder = 1;
    int32_t m_nQuickLinks = 0;
    CAdvDynamicArray m_eventIds{4};
    CColumnAttributeList m_columns;
};

// Looks up one list window's settings by list kind (a four-letter record
// kind, NBKindCode). Every per-kind operation does nothing, or answers 0,
// false or null, for a kind without a list window.
class CDisplaySettings : public CItemWithDBRecordId {
public:
    CDisplaySettings() = default;
    ~CDisplaySettings() override = default;
    CDisplaySettings(const CDisplaySettings&) = delete;
    CDisplaySettings& operator=(const CDisplaySettings&) = delete;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override = 0;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override = 0;
    virtual void SetDefaultColumns() = 0;
    virtual CListWindowAttribute* GetListWindowAttribute(int32_t listKind) = 0;
    virtual bool GetWarnFieldRelation() const = 0;
    virtual bool HasListWindowSettings() const { return true; }
    virtual void SetDoubleClickEdits(bool on) = 0;

    const CListWindowAttribute* GetListWindowAttribute(int32_t listKind) const {
        return const_cast<CDisplaySettings*>(this)->GetListWindowAttribute(listKind);
    }

    int32_t GetFilterID(int32_t listKind) const;
    void SetFilterID(int32_t listKind, int32_t id);
    int32_t GetPrimarySortField(int32_t listKind) const;
    void SetPrimarySortField(int32_t listKind, int32_t field);
    int32_t GetSecondarySortField(int32_t listKind) const;
    void SetSecondarySortField(int32_t listKind, int32_t field);
    void SetSortOrder(int32_t listKind, int16_t order);
    void SetQuickLinks(int32_t listKind, int32_t value);
    CAdvDynamicArray* GetEventList(int32_t listKind);
    CColumnAttributeList* GetColumnAttributeList(int32_t listKind);
    const CColumnAttributeList* GetColumnAttributeList(int32_t listKind) const;
    // Makes the target equal to this object's block of the kind.
    bool CopyListWindowAttribute(int32_t listKind, CListWindowAttribute& target) const;
    // Appends the column to the kind's column list; for an unknown kind (or
    // a null column) false, and the column is destroyed.
    bool AddColumnAttribute(int32_t listKind, std::unique_ptr<CColumnAttribute> column);
};

class CUserDisplaySettings : public CDisplaySettings {
public:
    static constexpr int32_t kListWindowCount = 8;
    // The list kinds in wire order.
    static const int32_t kListKinds[kListWindowCount];
    // Record part, the eight blocks, six bytes, four int16, four texts, int32.
    static constexpr int32_t kMinWireBytes =
        CItemWithDBRecordId::kMinWireBytes +
        kListWindowCount * CListWindowAttribute::kMinWireBytes + 6 + 4 * 2 + 4 * 4 + 4;

    // Action after adding an issue.
    static constexpr int16_t kAfterAddDefaults = 0;
    static constexpr int16_t kAfterAddKeepPopups = 1;
    static constexpr int16_t kAfterAddClose = 2;
    // Web time-zone option.
    static constexpr int16_t kWebTimeZoneServer = 0;
    static constexpr int16_t kWebTimeZoneGMT = 1;
    static constexpr int16_t kWebTimeZoneOffset = 2;

    // A new user's settings: the issue list sorted by field 2, every list
    // with quick links 4, no columns (SetDefaultColumns fills them).
    CUserDisplaySettings();
    ~CUserDisplaySettings() override = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    // On a refused block false, and every member as after construction (the
    // record part as well).
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    // The same layout for a client: a stored source-control password as
    // PasswordPlaceholder (an empty one stays empty).
    virtual bool WriteMembersForClient(CNBReqBuffer& buffer) const;
    // What a client sent back: the placeholder keeps this object's password.
    virtual bool ReadMembersFromClient(CNBReqBuffer& buffer);

    template <class Ar>
    bool Members(Ar& ar, bool forClient = false) {
        CItemWithDBRecordId::Members(ar);
        for (CListWindowAttribute& block : m_listWindows) {
            if (!block.Members(ar)) {
                return false;
            }
        }
        ar.Byte(m_bPlaySound);
        ar.Byte(m_bShowDialog);
        ar.Byte(m_bDoubleClickEdits);
        ar.Short(m_nNameOrder);
        ar.Byte(m_bAssignmentInStatus);
        ar.Short(m_nRecordsPerPage);
        ar.Byte(m_bGreyClosed);
        ar.Byte(m_bWarnFieldRelation);
        ar.Short(m_nAfterAdd);
        ar.Text(m_strSccUserName);
        if constexpr (!Ar::kReading) {
            if (forClient) {
                CNBString shown(m_strSccPassword.IsEmpty() ? CNBString() : PasswordPlaceholder);
                ar.Text(shown);
            } else {
                ar.Secret(m_strSccPassword);
            }
        } else {
            ar.Secret(m_strSccPassword);
        }
        ar.Text(m_strSccProjectName);
        ar.Text(m_strSccDatabasePath);
        ar.Short(m_nWebTimeZoneOption);
        ar.Long(m_nWebTimeZoneOffset);
        return true;
    }

    // Fills every list window's column list with its default columns.
    void SetDefaultColumns() override;
    // Null for a kind other than the eight.
    CListWindowAttribute* GetListWindowAttribute(int32_t listKind) override;
    using CDisplaySettings::GetListWindowAttribute;
    bool GetWarnFieldRelation() const override { return m_bWarnFieldRelation; }
    void SetDoubleClickEdits(bool on) override { m_bDoubleClickEdits = on; }

    // TZOP and TZOF from decimal text, only for a non-empty text. 3 for an
    // empty text, else 0; 1 for an unknown code.
    virtual int32_t SetFieldFromImportCode(int32_t code, const CNBString& text);

    // Every member except the list windows.
    void CopyValues(const CUserDisplaySettings& other);
    // The eight list windows into the other object, block by block.
    bool CopyListWindowsTo(CUserDisplaySettings& other) const;
    void ClearColumnLists();
    // The whole object (this class's form) through the wire form.
    bool CopyTo(CUserDisplaySettings& other) const;
    // Every member back to its value at construction, the record part too.
    virtual void ResetAll();

    // The user's name in the chosen order.
    bool IsLastNameFirst() const { return m_nNameOrder != 0; }

    bool GetPlaySound() const { return m_bPlaySound; }
    void SetPlaySound(bool on) { m_bPlaySound = on; }
    bool GetShowDialog() const { return m_bShowDialog; }
    void SetShowDialog(bool on) { m_bShowDialog = on; }
    bool GetDoubleClickEdits() const { return m_bDoubleClickEdits; }
    // 0 first name first, any other value last name first.
    int16_t GetNameOrder() const { return m_nNameOrder; }
    void SetNameOrder(int16_t order) { m_nNameOrder = order; }
    bool GetAssignmentInStatus() const { return m_bAssignmentInStatus; }
    void SetAssignmentInStatus(bool on) { m_bAssignmentInStatus = on; }
    int16_t GetRecordsPerPage() const { return m_nRecordsPerPage; }
    void SetRecordsPerPage(int16_t count) { m_nRecordsPerPage = count; }
    bool GetGreyClosed() const { return m_bGreyClosed; }
    void SetGreyClosed(bool on) { m_bGreyClosed = on; }
    void SetWarnFieldRelation(bool on) { m_bWarnFieldRelation = on; }
    int16_t GetAfterAdd() const { return m_nAfterAdd; }
    void SetAfterAdd(int16_t action) { m_nAfterAdd = action; }
    const CNBString& GetSccUserName() const { return m_strSccUserName; }
    void SetSccUserName(const char* text) { m_strSccUserName.Assign(text); }
    const CNBString& GetSccPassword() const { return m_strSccPassword; }
    void SetSccPassword(const char* text) { m_strSccPassword.Assign(text); }
    const CNBString& GetSccProjectName() const { return m_strSccProjectName; }
    void SetSccProjectName(const char* text) { m_strSccProjectName.Assign(text); }
    const CNBString& GetSccDatabasePath() const { return m_strSccDatabasePath; }
    void SetSccDatabasePath(const char* text) { m_strSccDatabasePath.Assign(text); }
    int16_t GetWebTimeZoneOption() const { return m_nWebTimeZoneOption; }
    void SetWebTimeZoneOption(int16_t option) { m_nWebTimeZoneOption = option; }
    int32_t GetWebTimeZoneOffset() const { return m_nWebTimeZoneOffset; }
    void SetWebTimeZoneOffset(int32_t offset) { m_nWebTimeZoneOffset = offset; }

private:
    bool m_bPlaySound = true;
    bool m_bShowDialog = false;
    CListWindowAttribute m_listWindows[kListWindowCount];
    bool m_bDoubleClickEdits = true;
    int16_t m_nNameOrder = 1;
    bool m_bAssignmentInStatus = true;
    int16_t m_nRecordsPerPage = 20;
    bool m_bGreyClosed = true;
    bool m_bWarnFieldRelation = true;
    int16_t m_nAfterAdd = kAfterAddKeepPopups;
    CNBString m_strSccUserName;
    CNBString m_strSccPassword;
    CNBString m_strSccProjectName;
    CNBString m_strSccDatabasePath;
    int16_t m_nWebTimeZoneOption = kWebTimeZoneServer;
    int32_t m_nWebTimeZoneOffset = 0;
};

// The settings while an older project is converted: they also carry the
// mail-notification flags and filters that the conversion turns into
// notification rules.
class CConversionUserDisplaySettings : public CUserDisplaySettings {
public:
    static constexpr int32_t kDefaultNotificationFlags = 0x8001;

    CConversionUserDisplaySettings() = default;

    bool WriteMembersToReqBuffer(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromReqBuffer(CNBReqBuffer& buffer) override;
    bool WriteMembersForClient(CNBReqBuffer& buffer) const override;
    bool ReadMembersFromClient(CNBReqBuffer& buffer) override;

    template <class Ar>
    bool Members(Ar& ar, bool forClient = false) {
        if (!CUserDisplaySettings::Members(ar, forClient)) {
            return false;
        }
        ar.Long(m_nNotificationFlags);
        ar.Long(m_nFilterS);
        ar.Long(m_nFilterA);
        ar.Long(m_nFilterC);
        return true;
    }

    // Also FILS, FILA, FILC (filter ids, only for a non-empty text) and the
    // ML flag codes: each sets its bit when the text starts with '1' and
    // clears it otherwise, MLCM the other way round (set on '0').
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    void ResetAll() override;
    void ClearNotificationFlags() { m_nNotificationFlags = 0; }

    int32_t GetNotificationFlags() const { return m_nNotificationFlags; }
    void SetNotificationFlags(int32_t flags) { m_nNotificationFlags = flags; }
    int32_t GetFilterS() const { return m_nFilterS; }
    int32_t GetFilterA() const { return m_nFilterA; }
    int32_t GetFilterC() const { return m_nFilterC; }

private:
    int32_t m_nNotificationFlags = kDefaultNotificationFlags;
    int32_t m_nFilterS = 0;
    int32_t m_nFilterA = 0;
    int32_t m_nFilterC = 0;
};

#pragma once
// Test configurations: a computer on which the software is tested or on which
// a problem occurred. CSystem is the full record; CSystemBase its light form
// (record id and name) that pop-up lists and clients receive when they need
// only the names.
//
// Wire forms:
//     CSystemBase: record part, text name
//     CSystem:     the CSystemBase part, texts location, model, brand, CPU
//                  type, CPU speed, hard disk type, hard disk size, RAM, ROM,
//                  OS, OS version, video; byte multiple monitors; for CD-ROM,
//                  scanner, modem and printer a byte flag and the model text;
//                  text other hardware and software.
//
// Field numbers (list columns, sorting, imports): 1 name, 2 brand, 3 model,
// 4 CPU type, 5 CPU speed, 6 OS, 7 OS version, 8 RAM, 9 ROM, 10 hard disk
// type, 11 hard disk size, 12 video, 13 multiple monitors, 14 CD-ROM model,
// 15 scanner model, 16 modem model, 17 printer model.

#include <cstdint>
#include <memory>
#include <utility>

#include "common/nb_string.h"
#include "model/fields/value_kinds.h"
#include "model/items/tracked_item.h"

class CNBReqBuffer;
class CNBFile;
class CHVLookup;

// Value kinds of the configuration fields (the lookup's kinds).
inline constexpr int32_t kValueKindCpuSpeed = 14;
inline constexpr int32_t kValueKindMemorySize = 15;

class CSystemBase : public CItemToZaziz {
public:
    // Record part and the name's count.
    static constexpr int32_t kMinWireBytes = CItemWithDBRecordId::kMinWireBytes + 4;

    CSystemBase() = default;
    ~CSystemBase() override = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CItemToZaziz::Members(ar);
        ar.Text(m_strName);
    }

    // The name.
    const char* GetDisplayName(CNBString& text) const override;

    [[nodiscard]] std::unique_ptr<CSystemBase> CreateCopy() const;
    // True unless the record ids and the names are equal.
    bool DiffersFrom(const CSystemBase& other) const;

    const CNBString& GetName() const { return m_strName; }
    void SetName(const char* name) { m_strName.Assign(name); }

protected:
    CNBString m_strName;
};

class CSystem : public CSystemBase {
public:
    // The base part, twelve texts, five flags, five more texts.
    static constexpr int32_t kMinWireBytes = CSystemBase::kMinWireBytes + 12 * 4 + 5 + 5 * 4;

    // The devices that carry a flag and a model.
    enum Device : int32_t { kCdRom = 0, kScanner = 1, kModem = 2, kPrinter = 3, kDeviceCount = 4 };

    CSystem() = default;
    ~CSystem() override = default;

    NB_MEMBERS_IO
    template <class Ar>
    void Members(Ar& ar) {
        CSystemBase::Members(ar);
        ar.Text(m_strLocation);
        ar.Text(m_strModel);
        ar.Text(m_strBrand);
        ar.Text(m_strCpuType);
        ar.Text(m_strCpuSpeed);
        ar.Text(m_strHardDiskType);
        ar.Text(m_strHardDiskSize);
        ar.Text(m_strRamSize);
        ar.Text(m_strRomSize);
        ar.Text(m_strOsName);
        ar.Text(m_strOsVersion);
        ar.Text(m_strVideo);
        ar.Byte(m_bMultipleMonitors);
        for (int32_t i = 0; i < kDeviceCount; ++i) {
            ar.Byte(m_bHasDevice[i]);
            ar.Text(m_strDeviceModel[i]);
        }
        ar.Text(m_strOtherHardware);
    }

    // Fields 1-12 and 14-17 as byte 1 and the text (a model whatever its
    // device flag; longer than a display width above 3: the first width - 3
    // bytes and "..."), 13 as an int32 flag, others as byte 0 (false).
    bool WriteFieldValueToReqBuffer(int32_t field, CNBReqBuffer& buffer, int32_t& valueKind,
                                    CHVLookup* lookup, int32_t maxLength) const override;
    [[nodiscard]] std::unique_ptr<CItemToZaziz> Clone() const override;
    // The value through GetFieldValue, its text through the lookup.
    bool GetFieldValueAsString(int32_t field, CNBString& text, CHVLookup* lookup) const override;
    // Texts for 1-12, the flag for 13, for 14-17 the model only when the
    // device is present (otherwise no value); false for other numbers.
    bool GetFieldValue(int32_t field, CNBFieldValue& value, int32_t& valueKind,
                       CHVLookup* lookup) const override;
    // 0 done, 3 the text was empty (the value is still set), 1 unknown code.
    int32_t SetFieldFromImportCode(int32_t code, const CNBString& text) override;
    // Group 1: multiple monitors; group 2: the four device flags.
    void ClearFieldGroup(int32_t group) override;
    void WriteHTMLSummary(CNBFile* file, CHVLookup* lookup, int32_t option,
                          void* userData) const override;
    // A configuration needs a name.
    virtual bool Validate(CNBString& message, int32_t, int32_t, int32_t) const;

    [[nodiscard]] std::unique_ptr<CSystem> CreateCopy() const;
    // By name without case; a null configuration first.
    static int32_t CompareByName(const CSystem* a, const CSystem* b);
    // 0 outside 1-17.
    static int32_t GetFieldMaxLength(int32_t field);
    // 2 for numbers the table does not name.
    static int32_t GetFieldValueKind(int32_t field);

    // The text member of fields 1-12 and 14-17; null for others.
    const CNBString* GetFieldText(int32_t field) const;
    CNBString* GetFieldText(int32_t field) {
        return const_cast<CNBString*>(std::as_const(*this).GetFieldText(field));
    }
    const CNBString& GetLocation() const { return m_strLocation; }
    void SetLocation(const char* text) { m_strLocation.Assign(text); }
    const CNBString& GetOtherHardware() const { return m_strOtherHardware; }
    void SetOtherHardware(const char* text) { m_strOtherHardware.Assign(text); }
    bool HasMultipleMonitors() const { return m_bMultipleMonitors; }
    void SetMultipleMonitors(bool on) { m_bMultipleMonitors = on; }
    bool HasDevice(Device device) const { return m_bHasDevice[device]; }
    void SetHasDevice(Device device, bool on) { m_bHasDevice[device] = on; }
    const CNBString& GetDeviceModel(Device device) const { return m_strDeviceModel[device]; }
    void SetDeviceModel(Device device, const char* text) { m_strDeviceModel[device].Assign(text); }

private:
    CNBString m_strLocation;
    CNBString m_strModel;
    CNBString m_strBrand;
    CNBString m_strCpuType;
    CNBString m_strCpuSpeed;
    CNBString m_strHardDiskType;
    CNBString m_strHardDiskSize;
    CNBString m_strRamSize;
    CNBString m_strRomSize;
    CNBString m_strOsName;
    CNBString m_strOsVersion;
    CNBString m_strVideo;
    bool m_bMultipleMonitors = false;
    bool m_bHasDevice[kDeviceCount] = {};
    CNBString m_strDeviceModel[kDeviceCount];
    CNBString m_strOtherHardware;
};

// Standard configurations of a project, sorted by name.
class CSystemList : public CNBItemToZazizList {
public:
    explicit CSystemList(int32_t ownerValue = 0);

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CSystem::kMinWireBytes; }

    // The list in the form of a CSystemBaseList: this list's header with the
    // item kind 'scfb', then each configuration's CSystemBase part. A
    // missing list as the count -1.
    static bool WriteAsBaseList(const CSystemList* list, CNBReqBuffer& buffer);
};

class CSystemBaseList : public CNBItemToZazizList {
public:
    explicit CSystemBaseList(int32_t ownerValue = 0);

    CItemToZaziz* CreateItem() const override;
    std::unique_ptr<CItemToZazizList> CreateEmptyList() const override;
    // Field 1 (name, without case); record ids come from the base.
    int32_t CompareItemsByField(int32_t field, const CItemToZaziz* a,
                                const CItemToZaziz* b) const override;
    int32_t GetMinItemWireBytes() const override { return CSystemBase::kMinWireBytes; }
};

#pragma once
// Requests that name what they ask for by record ids alone, one member list
// for each layout that several type ids share.

#include <cstdint>

#include "common/wire/message.h"

// Three int32: an issue, one of its reported-by entries, an attachment of
// that entry (51, 52).
class CNBRequestWithThreeIds : public CNBRequest {
public:
    explicit CNBRequestWithThreeIds(int16_t type) : CNBRequest(type) {}

    bool Init() override {
        m_nDefectId = 0;
        m_nReportedById = 0;
        m_nAttachmentId = 0;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    int32_t GetDefectId() const { return m_nDefectId; }
    void SetDefectId(int32_t id) { m_nDefectId = id; }
    int32_t GetReportedById() const { return m_nReportedById; }
    void SetReportedById(int32_t id) { m_nReportedById = id; }
    int32_t GetAttachmentId() const { return m_nAttachmentId; }
    void SetAttachmentId(int32_t id) { m_nAttachmentId = id; }

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nDefectId);
        ar.Long(m_nReportedById);
        ar.Long(m_nAttachmentId);
    }

private:
    int32_t m_nDefectId = 0;
    int32_t m_nReportedById = 0;
    int32_t m_nAttachmentId = 0;
};

// Two int32 (247, 248, 71); the classes give them their meaning.
class CNBRequestWithTwoIds : public CNBRequest {
public:
    explicit CNBRequestWithTwoIds(int16_t type) : CNBRequest(type) {}

    bool Init() override {
        m_nFirstId = 0;
        m_nSecondId = 0;
        return true;
    }
    bool IsValid() override { return true; }
    NB_MESSAGE_IO

    template <class Ar>
    void Members(Ar& ar) {
        CNBRequest::Members(ar);
        ar.Long(m_nFirstId);
        ar.Long(m_nSecondId);
    }

protected:
    int32_t m_nFirstId = 0;
    int32_t m_nSecondId = 0;
};

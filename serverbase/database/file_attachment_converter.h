#pragma once
// What the attachment operations ask of the project cache's attachment
// converter: the converter thread implements it, and moves queued
// attachments' data into an RDBMS project's database on its own thread.

#include <cstdint>

class CFileAttachment;

class CFileAttachmentConverter {
public:
    virtual ~CFileAttachmentConverter() = default;
    // Takes a copy of the record whose data is to be moved.
    virtual void QueueAttachment(const CFileAttachment& attachment) = 0;
    virtual void RemoveQueuedAttachment(int32_t recordId) = 0;
};

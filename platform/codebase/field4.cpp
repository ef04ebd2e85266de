// Field reads and writes on the current record buffer of a data file.

#include <cstring>

#include "platform/codebase/field_codec.h"
#include "platform/codebase/nbcb.h"

namespace nbcb {

namespace {

char* FieldBytes(const FIELD4* field) {
    return internal::RecordBuffer(field->m_pData) + field->m_desc.m_nOffset;
}

int32_t Report(const FIELD4* field, int32_t rc) {
    return rc == kOk ? kOk : internal::SetError(field->m_pData, rc);
}

// Stores the memo text of an M field; the bytes reach the memo file when the
// record is written.
int32_t AssignMemo(FIELD4* field, const char* bytes, size_t length) {
    int32_t rc = internal::BeginFieldWrite(field->m_pData);
    if (rc != kOk) {
        return Report(field, rc);
    }
    field->m_strMemo.assign(bytes ? bytes : "", bytes ? length : 0);
    field->m_nMemoGeneration = internal::RecordGeneration(field->m_pData);
    field->m_bMemoLoaded = true;
    field->m_bMemoChanged = true;
    return kOk;
}

int32_t AssignBytes(FIELD4* field, const char* text, size_t length) {
    if (field == nullptr) {
        return kErrParam;
    }
    if (text == nullptr) {
        text = "";
        length = 0;
    }
    switch (field->m_desc.m_cType) {
        case 'M':
            return AssignMemo(field, text, length);
        case 'T': {
            if (length == 0) {
                return f4assignDateTime(field, "                ");
            }
            if (length != kDateTimeTextLen) {
                return Report(field, kErrParam);
            }
            char text16[kDateTimeTextLen + 1] = {};
            std::memcpy(text16, text, kDateTimeTextLen);
            return f4assignDateTime(field, text16);
        }
        default:
            break;
    }
    int32_t rc = internal::BeginFieldWrite(field->m_pData);
    if (rc != kOk) {
        return Report(field, rc);
    }
    return Report(field, AssignText(field->m_desc, FieldBytes(field), text, length));
}

bool IsMemo(const FIELD4* field) {
    return field != nullptr && field->m_desc.m_cType == 'M';
}

}  // namespace

int f4int(const FIELD4* field) {
    return field ? ReadLong(field->m_desc, FieldBytes(field)) : 0;
}

int32_t f4long(const FIELD4* field) {
    return field ? ReadLong(field->m_desc, FieldBytes(field)) : 0;
}

double f4double(const FIELD4* field) {
    return field ? ReadDouble(field->m_desc, FieldBytes(field)) : 0.0;
}

char* f4ptr(FIELD4* field) {
    return field ? FieldBytes(field) : nullptr;
}

uint32_t f4len(const FIELD4* field) {
    return field ? field->m_desc.m_nWidth : 0;
}

int f4decimals(const FIELD4* field) {
    return field ? field->m_desc.m_nDecimals : 0;
}

int f4null(const FIELD4*) {
    return 0;
}

char f4type(const FIELD4* field) {
    return field ? field->m_desc.m_cType : 0;
}

const char* f4name(const FIELD4* field) {
    return field ? field->m_desc.m_szName : "";
}

int32_t f4assignDateTime(FIELD4* field, const char* text) {
    if (field == nullptr) {
        return kErrParam;
    }
    if (field->m_desc.m_cType != 'T' || text == nullptr) {
        return Report(field, kErrParam);
    }
    int32_t rc = internal::BeginFieldWrite(field->m_pData);
    if (rc != kOk) {
        return Report(field, rc);
    }
    return Report(field, AssignDateTime(FieldBytes(field), text));
}

uint32_t f4memoLen(FIELD4* field) {
    if (!IsMemo(field)) {
        return f4len(field);
    }
    if (internal::LoadMemo(field) != kOk) {
        return 0;
    }
    return static_cast<uint32_t>(field->m_strMemo.size());
}

const char* f4memoPtr(FIELD4* field) {
    if (!IsMemo(field)) {
        return f4ptr(field);
    }
    if (internal::LoadMemo(field) != kOk) {
        return "";
    }
    return field->m_strMemo.c_str();
}

const char* f4memoStr(FIELD4* field) {
    return f4memoPtr(field);
}

int32_t f4memoSetLen(FIELD4* field, uint32_t len) {
    if (!IsMemo(field)) {
        return field ? Report(field, kErrParam) : kErrParam;
    }
    int32_t rc = internal::LoadMemo(field);
    if (rc != kOk) {
        return rc;
    }
    std::string bytes = field->m_strMemo;
    bytes.resize(len, '\0');
    return AssignMemo(field, bytes.data(), bytes.size());
}

// Str4

Str4::~Str4() = default;

const char* Str4::Str() {
    m_strWork.assign(Ptr(), Len());
    return m_strWork.c_str();
}

// Field4

Field4::Field4(DATA4* data, const char* name) {
    Init(data, name);
}

int32_t Field4::Init(DATA4* data, const char* name) {
    m_pField = d4field(data, name);
    return m_pField ? kOk : kErrFieldName;
}

const char* Field4::Ptr() const {
    return m_pField ? f4ptr(m_pField) : "";
}

uint32_t Field4::Len() const {
    return f4len(m_pField);
}

const char* Field4::Str() {
    if (m_pField == nullptr) {
        m_strWork.clear();
        return m_strWork.c_str();
    }
    if (IsMemo(m_pField)) {
        m_strWork.assign(f4memoPtr(m_pField), f4memoLen(m_pField));
        return m_strWork.c_str();
    }
    m_strWork.resize(FieldTextCapacity(m_pField->m_desc));
    m_strWork.resize(FieldText(m_pField->m_desc, FieldBytes(m_pField), m_strWork.data()));
    return m_strWork.c_str();
}

int32_t Field4::Assign(const char* text) {
    return AssignBytes(m_pField, text, text ? std::strlen(text) : 0);
}

int32_t Field4::Assign(const char* text, uint32_t len) {
    return AssignBytes(m_pField, text, len);
}

int32_t Field4::AssignLong(int32_t value) {
    if (m_pField == nullptr) {
        return kErrParam;
    }
    int32_t rc = internal::BeginFieldWrite(m_pField->m_pData);
    if (rc != kOk) {
        return Report(m_pField, rc);
    }
    return Report(m_pField, nbcb::AssignLong(m_pField->m_desc, FieldBytes(m_pField), value));
}

int32_t Field4::AssignDouble(double value) {
    if (m_pField == nullptr) {
        return kErrParam;
    }
    int32_t rc = internal::BeginFieldWrite(m_pField->m_pData);
    if (rc != kOk) {
        return Report(m_pField, rc);
    }
    return Report(m_pField, nbcb::AssignDouble(m_pField->m_desc, FieldBytes(m_pField), value));
}

// Field4memo

const char* Field4memo::Ptr() const {
    return f4memoPtr(m_pField);
}

uint32_t Field4memo::Len() const {
    return f4memoLen(m_pField);
}

const char* Field4memo::Str() {
    if (!IsMemo(m_pField)) {
        return Field4::Str();
    }
    m_strWork.assign(f4memoPtr(m_pField), f4memoLen(m_pField));
    return m_strWork.c_str();
}

int32_t Field4memo::Assign(const char* text) {
    return Field4memo::Assign(text, text ? static_cast<uint32_t>(std::strlen(text)) : 0);
}

int32_t Field4memo::Assign(const char* text, uint32_t len) {
    if (!IsMemo(m_pField)) {
        return Field4::Assign(text, len);
    }
    return AssignMemo(m_pField, text, len);
}

}  // namespace nbcb

#pragma once
// CNBStringList: a list of owned CNBString pointers.

#include <cstdint>

#include "common/l_array.h"
#include "common/sorted_list.h"

class CNBString;
class CNBReqBuffer;

class CNBStringList : public CHVGrowList {
public:
    CNBStringList() = default;
    ~CNBStringList() override;
    CNBStringList(const CNBStringList&) = delete;
    CNBStringList& operator=(const CNBStringList&) = delete;

    // Ownership passes to the list; false for a missing string.
    bool Add(CNBString* s);
    bool AddText(const char* text);
    // Appends copies; true when every copy was added.
    bool AddAll(const CNBStringList& other);
    // Appends each non-empty piece between the delimiter characters.
    void AddTokens(const CNBString& s, const char* delimiters);
    CNBString* GetAt(ArrayIndexT index) const { return PtrAt<CNBString>(index); }
    bool Find(const char* text, bool ignoreCase, ArrayIndexT& index) const;
    // Delete the first string equal to the given one; true when one was found.
    bool Remove(const CNBString* s, bool ignoreCase = false);
    bool RemoveText(const char* text, bool ignoreCase = false);
    void DeleteAll();

    // int32 count, then each string; a missing list is written as -1 alone.
    bool WriteToReqBuffer(CNBReqBuffer& buffer) const;
    static bool WriteToReqBuffer(const CNBStringList* list, CNBReqBuffer& buffer);
    // Appends what it reads; false only for the count -1.
    bool ReadFromReqBuffer(CNBReqBuffer& buffer);
    // Appends copies to the other list through a message buffer.
    void CopyTo(CNBStringList& other) const;

    // Returns the number of strings joined. A null separator means "\r\n".
    int32_t Join(CNBString& target, const char* separator, const char* prefix, const char* suffix,
                 bool includeEmpty, const char* textBeforeLast) const;
    // "a, b, and c"; with the pair form two strings become "a and b".
    int32_t JoinAsSentence(CNBString& target, bool pairForm, const char* prefix,
                           const char* suffix) const;
};

class CNBStringListAscendingComparator : public LComparator {
public:
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
    bool IsEqualTo(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
};

class CNBStringListDescendingComparator : public CNBStringListAscendingComparator {
public:
    int32_t Compare(const void* a, const void* b, uint32_t sizeA, uint32_t sizeB) const override;
};

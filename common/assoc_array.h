#pragma once
// AssocArray: names mapped to values, both CNBStrings, in a list of owned
// NamedPairs. Names compare exactly (length and bytes, case-sensitive). Add
// does not check for an existing name, so several pairs may share one; every
// lookup searches from the last pair and so finds the one added last.
//
//     AssocArray settings;
//     settings.Add("Port", "7777");
//     CNBString port;
//     settings.Lookup("Port", port);   // true, "7777"
//     settings.Lookup("port", port);   // false

#include <cstdint>

#include "common/l_array.h"
#include "common/nb_string.h"

// A pair with an empty name is not an entry: its value cannot be set or read.
class NamedPair {
public:
    NamedPair(const CNBString& name, const CNBString& value);

    // False for an empty name, and then nothing changes.
    bool Set(const CNBString& name, const CNBString& value);
    // False when the pair has no name.
    bool SetValue(const CNBString& value);
    // Copies the value; without a name out is emptied and the answer is false.
    bool GetValue(CNBString& out) const;
    bool HasName(const CNBString& name) const;
    const CNBString* GetNamePtr() const { return &m_strName; }
    const CNBString* GetValuePtr() const { return &m_strValue; }

private:
    CNBString m_strName;
    CNBString m_strValue;
};

class AssocArray : public LList {
public:
    AssocArray();
    ~AssocArray() override;

    // False for an empty name; otherwise appends a new pair.
    bool Add(const CNBString& name, const CNBString& value);
    // Copies the value of the last pair with the name; out is left alone when
    // there is none (or the name is empty), so it may hold a default.
    bool Lookup(const CNBString& name, CNBString& value) const;
    // Sets the last pair with the name, or adds one; false for an empty name.
    bool SetValue(const CNBString& name, const CNBString& value);
    // The same with texts; a missing value sets an empty one.
    bool SetValueText(const char* name, const char* value);
    // Deletes the last pair with the name; true when one was removed.
    bool Remove(const CNBString& name);
    // Null for an invalid index.
    NamedPair* GetAt(ArrayIndexT index) const { return PtrAt<NamedPair>(index); }

private:
    // The index of the last pair with the name; 0 when none.
    ArrayIndexT FindLast(const CNBString& name) const;
};

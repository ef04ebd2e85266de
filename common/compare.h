#pragma once
// Three-way compare functions with which record lists sort by a field. Each
// answers -1, 0 or 1; empty and unset values sort first.

#include <cstdint>

#include "common/l_array.h"

class CNBString;

// -1, 0 or 1 by the sign of any three-way result.
inline int32_t CompareSign(int32_t n) {
    return (n > 0) - (n < 0);
}

int32_t CompareLongs(int32_t a, int32_t b);
// Texts read as numbers; an empty text first.
int32_t CompareNumberTexts(const char* a, const char* b);
int32_t CompareDoubles(double a, double b);
// A null pointer first.
int32_t CompareDoublePtrs(const double* a, const double* b);
// Any byte other than 0 and 1 first, then 0, then 1.
int32_t CompareTriState(uint8_t a, uint8_t b);
// By the first character that differs after upper-casing; a null text first.
int32_t CompareTextsNoCase(const char* a, const char* b);
// A null string or one without a block counts as a null text.
int32_t CompareStringsNoCase(const CNBString* a, const CNBString* b);
inline int32_t CompareStringsNoCase(const CNBString& a, const CNBString& b) {
    return CompareStringsNoCase(&a, &b);
}
// CompareStringsNoCase of two list values holding CNBString pointers, for SortBy.
int32_t CompareStringsNoCaseAlt(ListValue a, ListValue b, void* userData);

// Orders texts as people read numbered names: "item2" before "item10", blanks
// ignored, letters without case, digit runs by their value whatever their length.
int32_t CompareNatural(const char* a, const char* b);

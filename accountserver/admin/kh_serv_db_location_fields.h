#pragma once
// What the location dialog and the conversion destination dialog do alike
// with their fields: fill them from a location, raise the page of the chosen
// type, read them back and try the typed connection on the account server.

#include <cstdint>

class CKHAdminDoc;
class CNBDropdownData;
class CNBStringList;
class CQtLengthValidator;
class CServerDbLocation;
class KHServDbLocationForm;

// The type list must be filled already; the validator (32 characters) goes
// to both data-source fields.
void KHFillLocationFields(KHServDbLocationForm& form, const CNBDropdownData& types,
                          const CNBStringList& dataSources, CQtLengthValidator* validator,
                          const CServerDbLocation& location);
// The chosen type's id, 0 when nothing is chosen.
int16_t KHChosenLocationType(KHServDbLocationForm& form, const CNBDropdownData& types);
// Raises the chosen type's page and titles the group after it.
void KHShowChosenTypePage(KHServDbLocationForm& form, const CNBDropdownData& types);
// The chosen type and the entries of its page; the other page's texts stay.
void KHReadLocationFields(KHServDbLocationForm& form, const CNBDropdownData& types,
                          CServerDbLocation& location);
// For an RDBMS type, the account server tries the page's entries; the
// native type tries nothing.
void KHTestLocationFields(KHServDbLocationForm& form, const CNBDropdownData& types,
                          CKHAdminDoc* doc);

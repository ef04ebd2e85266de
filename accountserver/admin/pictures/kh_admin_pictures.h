/*
 * Declares the icon images as pairs of a byte array and its length, so that code elsewhere can
 * load them from memory without any file on disk. The definitions are linked in from the generated
 * source.
 */
#pragma once
// The administration program's icons as PNG bytes, drawn by
// draw_kh_pictures.sh and generated into kh_admin_pictures.cpp.

namespace kh_admin_pictures {

// The array's size is not known from this declaration, so sizeof cannot be used on it, and PNG
// data contains zero bytes, so it cannot be measured as a string. Pass the matching length
// constant with each array. The extern is needed because a const at namespace scope would
// otherwise be local to its source file.
extern const unsigned char kApplication[];
extern const int kApplicationLength;
extern const unsigned char kUsers[];
extern const int kUsersLength;
extern const unsigned char kServerOptions[];
extern const int kServerOptionsLength;
extern const unsigned char kServerLog[];
extern const int kServerLogLength;
extern const unsigned char kUsersButton[];
extern const int kUsersButtonLength;
extern const unsigned char kServerOptionsButton[];
extern const int kServerOptionsButtonLength;
extern const unsigned char kServerLogButton[];
extern const int kServerLogButtonLength;
extern const unsigned char kView[];
extern const int kViewLength;
extern const unsigned char kAdd[];
extern const int kAddLength;
extern const unsigned char kEdit[];
extern const int kEditLength;
extern const unsigned char kDelete[];
extern const int kDeleteLength;
extern const unsigned char kActivate[];
extern const int kActivateLength;
extern const unsigned char kInactivate[];
extern const int kInactivateLength;
extern const unsigned char kConnect[];
extern const int kConnectLength;
extern const unsigned char kAbout[];
extern const int kAboutLength;
extern const unsigned char kContents[];
extern const int kContentsLength;
extern const unsigned char kIndex[];
extern const int kIndexLength;
extern const unsigned char kSearch[];
extern const int kSearchLength;
extern const unsigned char kDatabaseVendor[];
extern const int kDatabaseVendorLength;

}  // namespace kh_admin_pictures

#pragma once
// The one road of every message box of the desktop programs. The program
// installs a seam that shows the box; tests install a recorder that checks
// the text and answers. Without a seam the text is logged and the box answers
// its default button, which is right for a program without windows.
//
//     if (NBMessageBox("Save the changes?", kMbYesNo | kMbIconQuestion) == kIdYes) { ... }

#include <cstdint>
#include <string>
#include <vector>

class CNBString;

// Styles, as the system combines them: buttons in the low four bits, the
// icon in the next four, the default button in the next four.
enum : uint32_t {
    kMbOk = 0x0,
    kMbOkCancel = 0x1,
    kMbAbortRetryIgnore = 0x2,
    kMbYesNoCancel = 0x3,
    kMbYesNo = 0x4,
    kMbRetryCancel = 0x5,
    kMbButtonsMask = 0xF,
    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconExclamation = 0x30,
    kMbIconInformation = 0x40,
    kMbIconMask = 0xF0,
    kMbDefButton1 = 0x000,
    kMbDefButton2 = 0x100,
    kMbDefButton3 = 0x200,
    kMbDefButtonMask = 0xF00,
    kMbSetForeground = 0x10000,
};

// Answers.
enum : int32_t {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
};

class CNBMessageBoxSeam {
public:
    virtual ~CNBMessageBoxSeam() = default;
    // The answer of the button the person pressed. A help page (null for
    // none) adds a Help button that opens it and leaves the box open.
    virtual int32_t Show(const char* text, uint32_t style, int32_t helpTopic,
                         const char* helpPage) = 0;
    // A box under a caption of its own instead of the program's name; a
    // seam that shows no captions shows the box as any other.
    virtual int32_t ShowWithCaption(const char* text, uint32_t style, const char* caption) {
        (void)caption;
        return Show(text, style, 0, nullptr);
    }
    // A box of one to three buttons with texts of their own, left to right;
    // answers the index of the button pressed, 2 for a close that pressed
    // none. The icon is Qt's kind (none 0, information 1, warning 2,
    // critical 3, question 4); an index outside the buttons gives no button
    // that part. A seam without such buttons shows OK, Yes/No or
    // Yes/No/Cancel in their place, with the escape button its style gives.
    virtual int32_t ShowWithButtons(const char* text, int32_t icon, const char* caption,
                                    const std::vector<std::string>& buttons, int32_t defaultIndex,
                                    int32_t escapeIndex);
};

// Installs the seam (null: the default); the caller keeps it alive while it
// is installed. Returns the one installed before.
CNBMessageBoxSeam* NBSetMessageBoxSeam(CNBMessageBoxSeam* seam);
// The installed seam; null: boxes answer their default button unseen.
CNBMessageBoxSeam* NBGetMessageBoxSeam();

int32_t NBMessageBox(const char* text, uint32_t style = kMbOk, int32_t helpTopic = 0);
int32_t NBMessageBox(const CNBString& text, uint32_t style = kMbOk, int32_t helpTopic = 0);
// A box with a Help button that opens the help page, e.g. "Starting Nimbra Pro Server.html".
int32_t NBMessageBoxWithHelp(const char* text, uint32_t style, const char* helpPage);
// A box under its own caption, e.g. "Error".
int32_t NBMessageBoxWithCaption(const char* text, uint32_t style, const char* caption);

// A box of buttons with texts of their own (CNBMessageBoxSeam::ShowWithButtons):
// the index of the button pressed. Without a seam the text is logged and the
// default button answers (the first without one).
int32_t NBMessageBoxWithButtons(const char* text, int32_t icon, const char* caption,
                                const std::vector<std::string>& buttons, int32_t defaultIndex,
                                int32_t escapeIndex);

// The answer of the style's default button; what a box closed without a
// choice would answer as well.
int32_t NBDefaultMessageBoxAnswer(uint32_t style);

#pragma once
// CNBEdit: the single-line edit of the dialogs, with a layout anchor and an
// optional filter that admits only the shape of a whole or a decimal number.
// The filter is a validator, so typing, pasting, middle-click pasting and
// dropping all pass the same check; removing text (Backspace, Delete, Cut)
// is never refused.
//
//     CNBEdit* count = new CNBEdit(dialog);
//     count->SetInputFormat(CNBEdit::kInputWhole, true, false);  // "-12" but not "1-2"
//     count->SetText(record.GetCountText());
//     ...
//     record.SetCountText(count->GetText());  // the given bytes when untouched

#include <cstdint>
#include <string_view>

#include <QLineEdit>

class QMenu;

#include "client/widgets/layout/nb_location.h"
#include "common/nb_string.h"

class CNBEdit : public QLineEdit, public CNBLocation {
    Q_OBJECT

public:
    // Input kinds.
    static constexpr int32_t kInputText = 0;
    static constexpr int32_t kInputDecimal = 1;
    static constexpr int32_t kInputWhole = 2;

    static const char* const kWholeNumberChars;  // "0123456789"
    static const char* const kDecimalChars;      // "0123456789.eE"
    static const char* const kSignChars;         // "-+"

    explicit CNBEdit(QWidget* parent = nullptr);
    ~CNBEdit() override;

    // Stores the kind and the sign flag; empties the text when clearAlways
    // is set or when the present text does not fit the new kind.
    void SetInputFormat(int32_t kind, bool allowSign, bool clearAlways);
    int32_t GetInputFormat() const { return m_nInputKind; }
    bool GetAllowSign() const { return m_bAllowSign; }

    // True for free text; else whether the text has the kind's shape, white
    // space at its ends ignored. The empty text is valid.
    bool IsTextValid(const QString& text) const;
    static bool IsNumberValid(std::string_view text, int32_t kind, bool allowSign);

    // Windows-1252 bytes in and out. Until the person edits the text,
    // GetText hands back exactly the bytes SetText was given.
    void SetText(const CNBString& text);
    CNBString GetText() const;

    // The text pasted as the clipboard's text up to its first NUL, through
    // the filter; nothing when the clipboard holds no text.
    void PasteFromClipboard();
    // The edit's context menu (Qt's items, Paste going the same way); the
    // caller owns it.
    QMenu* CreateContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class CNumberValidator;
    friend class CNumberValidator;

    void InsertPasted(const QString& text);

    int32_t m_nInputKind = kInputText;
    bool m_bAllowSign = false;
    CNumberValidator* m_pValidator = nullptr;
    // The text before the change the validator is judging.
    QString m_strAccepted;
    CNBString m_strGiven;
};

// Text up to its first NUL, as the system's clipboard text ends there.
QString NBClipboardTextBeforeNul(const QString& text);

#pragma once
// The program's input limits for line edits: one class of characters with
// an optional maximum length, whole numbers within a range (corrected as
// typed), and a plain maximum length. Lengths count Windows-1252 bytes.
//
//     edit->setValidator(new CHVLineEditNumericRangeValidator(edit, 1, 65535, "port"));
//     FixupLineEdit(edit);   // on leaving the field

#include <QValidator>

#include "common/nb_string.h"

class QLineEdit;

class CHVLineEditValidator : public QValidator {
    Q_OBJECT

public:
    enum Kind {
        kAlphanumeric = 1,
        kDigits = 2,
        kLetters = 3,
        kExcluding = 4,     // anything but the excluded characters
        kSignedDigits = 5,  // digits, a minus sign first
    };

    // Another kind checks no characters; a maximum length of -1 none.
    CHVLineEditValidator(QObject* parent, int kind, int maxLength, const char* name);

    State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;
    virtual void SetExcludedCharacters(const CNBString& characters);

protected:
    int m_nKind;
    int m_nMaxLength;
    CNBString m_strExcludedCharacters;
};

class CHVLineEditNumericRangeValidator : public CHVLineEditValidator {
    Q_OBJECT

public:
    CHVLineEditNumericRangeValidator(QObject* parent, int minimum, int maximum, const char* name);

    // Out of range numbers become the bound they passed, except a positive
    // one below the minimum, which may still be on its way.
    State validate(QString& text, int& position) const override;
    void fixup(QString& text) const override;

private:
    int m_nMinimum;
    int m_nMaximum;
};

class CQtLengthValidator : public QValidator {
    Q_OBJECT

public:
    CQtLengthValidator(int maxLength, QObject* parent);

    State validate(QString& text, int& position) const override;

private:
    int m_nMaxLength;
};

// Lets the edit's validator repair a text it does not accept.
void FixupLineEdit(QLineEdit* edit);

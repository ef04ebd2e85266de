/*
 * Converts text between Windows-1252 bytes and Qt strings by way of UTF-8, with a short cut for
 * bytes that mean the same in Latin-1. The length count uses the same conversion as the text
 * handed back, so a limit on an edit matches the bytes that will be stored from it.
 */
#include "client/widgets/control_text.h"

#include <string>

#include <QLineEdit>
#include <QValidator>

#include "common/codepage.h"

namespace nb_control_text {

class CByteLimitValidator : public QValidator {
public:
    CByteLimitValidator(int32_t bytes, QObject* parent) : QValidator(parent), m_nBytes(bytes) {}

    // Answers Invalid rather than Intermediate, because a line edit refuses an Invalid change
    // outright but lets an Intermediate one through.
    State validate(QString& input, int& position) const override {
        (void)position;
        return NBCp1252Length(input) <= m_nBytes ? Acceptable : Invalid;
    }

private:
    int32_t m_nBytes;
};

}  // namespace nb_control_text

QString NBToQString(const char* text) {
    if (text == nullptr) {
        return QString();
    }
    // Outside 0x80-0x9F Windows-1252 is Latin-1, which Qt converts at once;
    // long pop-up fills spend most of their time here.
    size_t length = 0;
    // One pass both measures the text and tests it. A single byte such as 0x80, the euro sign in
    // Windows-1252 but a control character in Latin-1, sends the whole text through the slower
    // conversion.
    bool latin1 = true;
    for (; text[length] != '\0'; ++length) {
        const auto byte = static_cast<unsigned char>(text[length]);
        latin1 = latin1 && (byte < 0x80 || byte > 0x9F);
    }
    if (latin1) {
        return QString::fromLatin1(text, static_cast<qsizetype>(length));
    }
    return QString::fromStdString(Cp1252ToUtf8(text));
}

QString NBToQString(const CNBString& text) {
    return NBToQString(text.GetText());
}

CNBString NBFromQString(const QString& text) {
    const std::string bytes = Utf8ToCp1252(text.toStdString());
    return CNBString(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// An e with an acute accent takes two bytes in UTF-8 but counts as one here.
int32_t NBCp1252Length(const QString& text) {
    return static_cast<int32_t>(Utf8ToCp1252(text.toStdString()).size());
}

void NBLimitTextBytes(QLineEdit* edit, int32_t bytes) {
    // The edit is the validator's parent and deletes it; setValidator alone would not take
    // ownership.
    edit->setValidator(new nb_control_text::CByteLimitValidator(bytes, edit));
}

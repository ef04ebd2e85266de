#include "client/widgets/control_text.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QLineEdit>
#include <QValidator>

#include "common/codepage.h"

namespace nb_control_text {

class CByteLimitValidator : public QValidator {
public:
    CByteLimitValidator(int32_t bytes, QObject* parent) : QValidator(parent), m_nBytes(bytes) {}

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
    const std::string_view bytes(text);
    // Outside 0x80-0x9F Windows-1252 is Latin-1, which Qt takes directly;
    // most texts (user names in long pop-ups) need no detour through UTF-8.
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte >= 0x80 && byte <= 0x9F;
        })) {
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    return QString::fromStdString(Cp1252ToUtf8(bytes));
}

QString NBToQString(const CNBString& text) {
    return NBToQString(text.GetText());
}

CNBString NBFromQString(const QString& text) {
    const std::string bytes = Utf8ToCp1252(text.toStdString());
    return CNBString(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t NBCp1252Length(const QString& text) {
    return static_cast<int32_t>(Utf8ToCp1252(text.toStdString()).size());
}

void NBLimitTextBytes(QLineEdit* edit, int32_t bytes) {
    edit->setValidator(new nb_control_text::CByteLimitValidator(bytes, edit));
}

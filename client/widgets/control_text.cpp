#include "client/widgets/control_text.h"

#include <string>

#include "common/codepage.h"

QString NBToQString(const char* text) {
    if (text == nullptr) {
        return QString();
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

int32_t NBCp1252Length(const QString& text) {
    return static_cast<int32_t>(Utf8ToCp1252(text.toStdString()).size());
}

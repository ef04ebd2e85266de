#include "client/widgets/edits/nb_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QValidator>

#include <memory>
#include <string>

#include "client/widgets/control_text.h"
#include "client/widgets/desktop_services.h"

const char* const CNBEdit::kWholeNumberChars = "0123456789";
const char* const CNBEdit::kDecimalChars = "0123456789.eE";
const char* const CNBEdit::kSignChars = "-+";

namespace {

bool IsEditBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Whether the candidate is the old text with one stretch taken out.
bool IsEditRemoval(const QString& before, const QString& candidate) {
    if (candidate.size() >= before.size()) {
        return false;
    }
    qsizetype prefix = 0;
    while (prefix < candidate.size() && candidate[prefix] == before[prefix]) {
        ++prefix;
    }
    return QStringView(candidate).mid(prefix) ==
           QStringView(before).right(candidate.size() - prefix);
}

}  // namespace

class CNBEdit::CNumberValidator : public QValidator {
public:
    explicit CNumberValidator(CNBEdit* edit) : QValidator(edit), m_pEdit(edit) {}

    State validate(QString& input, int&) const override {
        if (m_pEdit->IsTextValid(input)) {
            return Acceptable;
        }
        // Text the program sets and text the person deletes pass as they
        // would without the filter; the next character typed is checked.
        if (m_bSetting || IsEditRemoval(m_pEdit->m_strAccepted, input)) {
            return Intermediate;
        }
        return Invalid;
    }

    bool m_bSetting = false;

private:
    CNBEdit* m_pEdit;
};

CNBEdit::CNBEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_strAccepted = text; });
}

CNBEdit::~CNBEdit() = default;

bool CNBEdit::IsNumberValid(std::string_view text, int32_t kind, bool allowSign) {
    if (kind != kInputWhole && kind != kInputDecimal) {
        return true;
    }
    while (!text.empty() && IsEditBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsEditBlank(text.back())) {
        text.remove_suffix(1);
    }
    const std::string_view allowed = kind == kInputWhole ? kWholeNumberChars : kDecimalChars;
    const std::string_view signSet = kSignChars;
    int periods = 0, signs = 0, exponents = 0;
    size_t firstPeriod = 0, firstSign = 0, secondSign = 0, firstExponent = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool isSign = signSet.find(c) != std::string_view::npos;
        if (allowed.find(c) == std::string_view::npos && !(allowSign && isSign)) {
            return false;
        }
        if (c == '.' && periods++ == 0) {
            firstPeriod = i;
        }
        if (isSign) {
            if (signs == 0) {
                firstSign = i;
            } else if (signs == 1) {
                secondSign = i;
            }
            ++signs;
        }
        if ((c == 'e' || c == 'E') && exponents++ == 0) {
            firstExponent = i;
        }
    }
    if (kind == kInputWhole) {
        return periods == 0 && exponents == 0 && (signs == 0 || (signs == 1 && firstSign == 0));
    }
    if (periods > 1 || exponents > 1) {
        return false;
    }
    if (periods == 1 && exponents == 1 && firstPeriod > firstExponent) {
        return false;
    }
    if (exponents == 1 && firstExponent == 0) {
        return false;
    }
    const bool afterExponent1 = exponents == 1 && firstSign == firstExponent + 1;
    switch (signs) {
        case 0:
            return true;
        case 1:
            return firstSign == 0 || afterExponent1;
        case 2:
            return firstSign == 0 && exponents == 1 && secondSign == firstExponent + 1;
        default:
            return false;
    }
}

bool CNBEdit::IsTextValid(const QString& text) const {
    return IsNumberValid(text.toStdString(), m_nInputKind, m_bAllowSign);
}

void CNBEdit::SetInputFormat(int32_t kind, bool allowSign, bool clearAlways) {
    m_nInputKind = kind;
    m_bAllowSign = allowSign;
    m_strAccepted = text();
    const bool filtered = kind == kInputWhole || kind == kInputDecimal;
    if (filtered && m_pValidator == nullptr) {
        m_pValidator = new CNumberValidator(this);
    }
    setValidator(filtered ? m_pValidator : nullptr);
    if (clearAlways || (!text().isEmpty() && !IsTextValid(text()))) {
        clear();
    }
}

void CNBEdit::SetText(const CNBString& text) {
    m_strGiven = text;
    if (m_pValidator != nullptr) {
        m_pValidator->m_bSetting = true;
    }
    setText(NBToQString(text));
    if (m_pValidator != nullptr) {
        m_pValidator->m_bSetting = false;
    }
    setModified(false);
}

CNBString CNBEdit::GetText() const {
    const QString shown = text();
    if (!isModified() && shown == NBToQString(m_strGiven)) {
        return m_strGiven;
    }
    return NBFromQString(shown);
}

void CNBEdit::PasteFromClipboard() {
    if (isReadOnly()) {
        return;
    }
    const QString clip = NBDesktop().GetClipboardText();
    if (clip.isNull()) {
        return;
    }
    InsertPasted(NBClipboardTextBeforeNul(clip));
}

void CNBEdit::InsertPasted(const QString& text) {
    if (text.isEmpty() && !hasSelectedText()) {
        return;
    }
    insert(text);
}

void CNBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

QMenu* CNBEdit::CreateContextMenu() {
    // Qt's own menu pastes from Qt's clipboard past the seam, so the edit
    // builds the same menu itself.
    auto* menu = new QMenu(this);
    const bool writable = !isReadOnly();
    const bool selected = hasSelectedText() && echoMode() == QLineEdit::Normal;
    auto add = [&](const char* text, bool enabled, auto slot) {
        QAction* action = menu->addAction(QString::fromLatin1(text));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
    };
    add("&Undo\tCtrl+Z", writable && isUndoAvailable(), [this] { undo(); });
    add("&Redo\tCtrl+Y", writable && isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("Cu&t\tCtrl+X", writable && selected, [this] { cut(); });
    add("&Copy\tCtrl+C", selected, [this] { copy(); });
    add("&Paste\tCtrl+V", writable && !NBDesktop().GetClipboardText().isEmpty(),
        [this] { PasteFromClipboard(); });
    add("Delete", writable && hasSelectedText(), [this] { del(); });
    menu->addSeparator();
    add("Select All\tCtrl+A", !text().isEmpty() && selectedText() != text(),
        [this] { selectAll(); });
    return menu;
}

void CNBEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(CreateContextMenu());
    menu->exec(event->globalPos());
}

void CNBEdit::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard != nullptr &&
        clipboard->supportsSelection() && !isReadOnly()) {
        deselect();
        InsertPasted(NBClipboardTextBeforeNul(clipboard->text(QClipboard::Selection)));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

QString NBClipboardTextBeforeNul(const QString& text) {
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

#include "client/shell/preview/text_preview.h"

#include <algorithm>
#include <array>

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>

#include "client/shell/base/template_registry.h"
#include "client/shell/base/window_helpers.h"
#include "client/shell/bases/edit_commands.h"
#include "client/widgets/control_id.h"
#include "client/widgets/control_text.h"
#include "client/widgets/controls/nb_button.h"
#include "client/widgets/desktop_services.h"
#include "client/widgets/dialog_units.h"
#include "client/widgets/message_box.h"
#include "common/codepage.h"
#include "common/files/mem_file.h"

namespace nb_text_preview {

constexpr char kTitlePrefix[] = "View Text - ";
constexpr char kSaveFilter[] = "Text Files (*.txt *.TXT)";
constexpr char kUntitled[] = "Untitled";
constexpr char kDefaultExtension[] = "TXT";

void BuildTextPreview(QWidget& view) {
    const CNBDialogUnits units(view.font());
    auto* saveAs = new CNBButton(&view);
    saveAs->setText(QStringLiteral("Save As..."));
    NBSetControlId(saveAs, kIdTextPreviewSaveAs);
    saveAs->setGeometry(units.ToPixels(QRect(2, 2, 60, 14)));
    auto* edit = new QPlainTextEdit(&view);
    NBSetControlId(edit, kIdTextPreviewEdit);
    // Long lines wrap at the edit's width: it scrolls only up and down.
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit->setTabChangesFocus(true);
    edit->setGeometry(units.ToPixels(QRect(0, 18, 310, 32)));
}

// Windows-1252 bytes to UTF-16 in one table look-up a byte.
const std::array<char16_t, 256>& Cp1252Table() {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            t[static_cast<size_t>(c)] =
                static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(c)));
        }
        return t;
    }();
    return table;
}

// The bytes as the edit's text: up to the first NUL, as a window text ends
// there, with CR LF and lone CR each one line break.
QString TextOfBytes(const uint8_t* bytes, int64_t n) {
    const std::array<char16_t, 256>& table = Cp1252Table();
    QString text(static_cast<qsizetype>(n), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    qsizetype length = 0;
    for (int64_t i = 0; i < n; ++i) {
        const uint8_t c = bytes[i];
        if (c == 0) {
            break;
        }
        if (c == '\r') {
            out[length++] = u'\n';
            if (i + 1 < n && bytes[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        out[length++] = table[c];
    }
    text.truncate(length);
    return text;
}

void EnsureTemplate() {
    if (NBFindTemplate(kTextPreviewTemplate) == nullptr) {
        NBRegisterTextPreviewTemplate();
    }
}

// Steps shared by the window and the dialog: read, delete when asked, refuse
// an empty text. False when the caller stops (error set for a failed delete).
bool ReadForPreview(const char* path, bool deleteAfterReading, CNBMemFile& text, bool& failed,
                    CNBString* error) {
    failed = false;
    ReadTextFile(path, text);
    if (deleteAfterReading && path != nullptr) {
        CNBFile file(path);
        if (!file.Delete()) {
            failed = true;
            if (error != nullptr) {
                *error = file.GetErrorText();
            }
            return false;
        }
    }
    if (text.GetLength() == 0) {
        NBMessageBox(kTextPreviewEmpty, kMbIconExclamation);
        return false;
    }
    return true;
}

CNBString TitleOf(const char* displayName) {
    CNBString title(kTitlePrefix);
    if (displayName != nullptr) {
        title += displayName;
    }
    return title;
}

}  // namespace nb_text_preview

using namespace nb_text_preview;

void NBRegisterTextPreviewTemplate() {
    NBRegisterTemplate(kTextPreviewTemplate, {"", QSize(310, 50), BuildTextPreview});
}

// ---------------------------------------------------------------- the shared part

void CTextPreviewContent::Bind(QWidget* view) {
    m_pSaveAs = qobject_cast<CNBButton*>(NBFindControl(view, kIdTextPreviewSaveAs));
    m_pEdit = qobject_cast<QPlainTextEdit*>(NBFindControl(view, kIdTextPreviewEdit));
    m_lastSize = view->size();
    if (m_pSaveAs != nullptr) {
        m_pSaveAs->SetIcon(kTextPreviewSaveIcon);
        QObject::connect(m_pSaveAs, &QPushButton::clicked, view,
                         [this, view] { OnSaveAs(view->window()); });
    }
}

void CTextPreviewContent::SetText(CNBMemFile& text) {
    if (m_pEdit != nullptr) {
        m_pEdit->setPlainText(TextOfBytes(text.GetBytes(), text.GetLength()));
    }
}

void CTextPreviewContent::OnSaveAs(QWidget* owner) {
    if (m_pEdit == nullptr) {
        return;
    }
    const QString path = NBDesktop().GetSaveFileName(
        owner, NBToQString(m_strSaveTitle), QString::fromLatin1(kUntitled),
        QString::fromLatin1(kSaveFilter), QString::fromLatin1(kDefaultExtension));
    if (path.isEmpty()) {
        return;
    }
    // The edit's raw text keeps no-break spaces; its blocks end in CR LF.
    QString raw = m_pEdit->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    raw.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    const CNBString bytes = NBFromQString(raw);
    const CNBString target = NBFromQString(path);
    CNBFile file(target.GetText());
    if (!file.OpenCreate() || file.Write(bytes.GetText(), bytes.GetLength()) != bytes.GetLength()) {
        NBMessageBox(file.GetErrorText(), kMbIconExclamation);
    }
    file.Close();
}

void CTextPreviewContent::OnSize(QSize size) {
    if (m_pEdit == nullptr) {
        return;
    }
    if (m_lastSize.isValid()) {
        GrowWindowBy(m_pEdit, size.width() - m_lastSize.width(),
                     size.height() - m_lastSize.height());
    }
    m_lastSize = size;
}

bool CTextPreviewContent::OnCommand(int32_t id) {
    return NBDoEditCommand(id, QApplication::focusWidget());
}

bool CTextPreviewContent::OnUpdateCommand(int32_t id, CNBCommandRule& rule) {
    return NBUpdateEditCommand(id, QApplication::focusWidget(), rule);
}

// ---------------------------------------------------------------- the views

void CDialogTextPreviewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    TDialogView::keyPressEvent(event);
}

// ---------------------------------------------------------------- the dialog

CTextPreviewDialog::CTextPreviewDialog(const char* saveTitle, const char* title, CNBMemFile* text,
                                       QWidget* parent)
    : TDialogWindow(parent), m_view(saveTitle), m_strTitle(title), m_pText(text) {
    SetViewTemplateId(kTextPreviewTemplate);
}

int32_t CTextPreviewDialog::ReservedHook(int32_t value) {
    (void)value;
    resize(kTextPreviewFrameSize);
    QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    if (main != nullptr) {
        const QRect client = main->rect();
        const QPoint origin(std::max(0, (client.width() - width()) / 2),
                            std::max(0, (client.height() - height()) / 2));
        move(main->mapToGlobal(origin));
    }
    Open();
    PlaceWindow();
    if (m_pText != nullptr) {
        m_view.SetText(*m_pText);
    }
    SetTitle(m_strTitle.GetText());
    return 1;
}

// ---------------------------------------------------------------- opening

bool OpenTextPreview(const char* saveTitle, const char* displayName, const char* path,
                     bool deleteAfterReading, CNBString* error) {
    CNBMemFile text;
    bool failed = false;
    if (!ReadForPreview(path, deleteAfterReading, text, failed, error)) {
        return !failed;
    }
    EnsureTemplate();
    auto* window = new CTextPreviewWindow(saveTitle);
    window->SetViewTemplateId(kTextPreviewTemplate);
    if (!window->Open()) {
        delete window;
        return true;
    }
    window->GetPreviewView().SetText(text);
    window->SetTitle(TitleOf(displayName).GetText());
    window->PlaceWindow();
    // Sized once shown: a hidden window's first size reaches its client as
    // the size it started with, and the views would not follow it.
    // A maximized window keeps its state.
    if (!window->isMaximized()) {
        window->setGeometry(QRect(QPoint(0, 0), kTextPreviewFrameSize));
    }
    return true;
}

bool ShowTextPreviewDialog(const char* saveTitle, const char* displayName, const char* path,
                           bool deleteAfterReading, CNBString* error, QWidget* parent) {
    CNBMemFile text;
    bool failed = false;
    if (!ReadForPreview(path, deleteAfterReading, text, failed, error)) {
        return !failed;
    }
    EnsureTemplate();
    if (parent == nullptr) {
        parent = QApplication::activeWindow();
    }
    CTextPreviewDialog dialog(saveTitle, TitleOf(displayName).GetText(), &text, parent);
    dialog.DoModal();
    return true;
}

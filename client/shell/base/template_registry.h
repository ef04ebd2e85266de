#pragma once
// Views, hosted dialogs and tab pages are built in code from templates: a
// template id or name names the function that builds its controls (ids,
// texts, dialog-unit geometry) into a widget, with the template's caption and
// size in dialog units. Programs register their templates once at start-up;
// nothing registers itself.
//
//     NBRegisterTemplate(160, {"Reported by", QSize(200, 90), BuildReportedByPage});
//     const CNBTemplate* page = NBFindTemplate(160);
//     if (page == nullptr || !NBBuildTemplate(*page, *widget)) { ... }

#include <QSize>
#include <cstdint>
#include <functional>

class QWidget;

struct CNBTemplate {
    using Builder = std::function<void(QWidget& parent)>;

    const char* caption = "";  // the page's title, the dialog's caption
    QSize size;                // dialog units
    Builder build;
};

// A second registration under the same id or name replaces the first.
void NBRegisterTemplate(int32_t id, CNBTemplate tmpl);
void NBRegisterTemplate(const char* name, CNBTemplate tmpl);
// Null for an id or name nothing registered.
const CNBTemplate* NBFindTemplate(int32_t id);
const CNBTemplate* NBFindTemplate(const char* name);
// Removes every template (tests start from an empty registry).
void NBClearTemplates();

// Builds the template's controls into the widget and sizes it from the
// template's dialog units in the widget's font. False when the template
// has no builder.
bool NBBuildTemplate(const CNBTemplate& tmpl, QWidget& widget);

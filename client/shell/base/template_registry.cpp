/*
 * Keeps templates in two separate maps, one by id and one by name, so an id never meets a name.
 * Finding returns a pointer into the map: it survives other registrations but dangles after
 * NBClearTemplates. Building sizes a widget and then lets the template's function fill it.
 */
#include "client/shell/base/template_registry.h"

#include <QWidget>
#include <map>
#include <string>

#include "client/widgets/dialog_units.h"

namespace {

std::map<int32_t, CNBTemplate>& TemplatesById() {
    // Created on first use, so registering works even before main.
    static std::map<int32_t, CNBTemplate> templates;
    return templates;
}

std::map<std::string, CNBTemplate, std::less<>>& TemplatesByName() {
    static std::map<std::string, CNBTemplate, std::less<>> templates;
    return templates;
}

}  // namespace

void NBRegisterTemplate(int32_t id, CNBTemplate tmpl) {
    TemplatesById()[id] = std::move(tmpl);
}

void NBRegisterTemplate(const char* name, CNBTemplate tmpl) {
    TemplatesByName()[name != nullptr ? name : ""] = std::move(tmpl);
}

const CNBTemplate* NBFindTemplate(int32_t id) {
    const auto found = TemplatesById().find(id);
    return found != TemplatesById().end() ? &found->second : nullptr;
}

const CNBTemplate* NBFindTemplate(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // std::less<> allows lookup by string_view without building a std::string.
    const auto found = TemplatesByName().find(std::string_view(name));
    return found != TemplatesByName().end() ? &found->second : nullptr;
}

void NBClearTemplates() {
    TemplatesById().clear();
    TemplatesByName().clear();
}

bool NBBuildTemplate(const CNBTemplate& tmpl, QWidget& widget) {
    if (!tmpl.build) {
        return false;
    }
    const CNBDialogUnits units(widget.font());
    widget.resize(units.ToPixelsX(tmpl.size.width()), units.ToPixelsY(tmpl.size.height()));
    tmpl.build(widget);
    return true;
}

/*
 * Stores creator callbacks, by record kind for list and item windows and singly for the rest, and
 * runs them on demand. Changes to the two maps move a serial, so callers can notice them without
 * asking about each kind.
 */
#include "client/shell/manager/window_factory.h"

void CNBWindowFactory::SetListCreator(int32_t kind, ListCreator creator) {
    m_lists[kind] = std::move(creator);
    ++m_nSerial;
}

void CNBWindowFactory::SetItemCreator(int32_t kind, ItemCreator creator) {
    m_items[kind] = std::move(creator);
    ++m_nSerial;
}

void CNBWindowFactory::Clear() {
    m_lists.clear();
    m_items.clear();
    ++m_nSerial;
    m_report = nullptr;
    m_preview = nullptr;
    m_eventToolbar = nullptr;
}

TWindow* CNBWindowFactory::CreateListWindow(int32_t kind, CHVDoc& document) const {
    // The check comes first because at() throws for an unknown kind.
    return HasListCreator(kind) ? m_lists.at(kind)(document) : nullptr;
}

TWindow* CNBWindowFactory::CreateItemWindow(int32_t kind, CHVDoc& document,
                                            int32_t reportType) const {
    return HasItemCreator(kind) ? m_items.at(kind)(document, reportType) : nullptr;
}

bool CNBWindowFactory::HasListCreator(int32_t kind) const {
    const auto found = m_lists.find(kind);
    // A kind stored with an empty function counts as having no creator; calling it would throw
    // std::bad_function_call.
    return found != m_lists.end() && found->second;
}

bool CNBWindowFactory::HasItemCreator(int32_t kind) const {
    const auto found = m_items.find(kind);
    return found != m_items.end() && found->second;
}

TWindow* CNBWindowFactory::CreateReportWindow(CHVDoc& document) const {
    return m_report ? m_report(document) : nullptr;
}

TWindow* CNBWindowFactory::CreatePreviewWindow(CHVDoc& document) const {
    return m_preview ? m_preview(document) : nullptr;
}

QToolBar* CNBWindowFactory::CreateEventToolbar(QWidget* parent) const {
    return m_eventToolbar ? m_eventToolbar(parent) : nullptr;
}

CNBWindowFactory& NBGetWindowFactory() {
    // Constructed on the first call, so it exists however early a caller registers.
    static CNBWindowFactory factory;
    return factory;
}

// The two passes' common parse: the parse-problem lines, the DTD's
// resolution and the validation pass's handler.

#include <xercesc/sax/SAXParseException.hpp>

#include "server/sessions/xml/xml_import_handlers.h"

void AppendXmlParseProblem(CNBString& message, const char* kind,
                           const xercesc::SAXParseException& problem,
                           const SXmlImportContext& context) {
    NBAppendXmlParseProblem(message, kind, problem, context.displayName, context.path);
}

void RunXmlImportPass(xercesc::SAXParser& parser, xercesc::HandlerBase& handler,
                      const SXmlImportContext& context) {
    NBRunImportPass(parser, handler, context.path);
}

// ---- CNimbraValidationHandler

CNimbraValidationHandler::CNimbraValidationHandler(xercesc::SAXParser* parser, CNBString& message,
                                                   const SXmlImportContext& context)
    : m_pParser(parser), m_message(message), m_context(context) {}

xercesc::InputSource* CNimbraValidationHandler::resolveEntity(const XMLCh*, const XMLCh* systemId) {
    return NBResolveImportEntity(systemId, kInterchangeDtdName, m_context.dtdPath.GetText());
}

void CNimbraValidationHandler::startElement(const XMLCh*, xercesc::AttributeList&) {
    m_bElementSeen = true;
}

void CNimbraValidationHandler::warning(const xercesc::SAXParseException& problem) {
    AppendXmlParseProblem(m_message, "Warning in file ", problem, m_context);
}

void CNimbraValidationHandler::error(const xercesc::SAXParseException& problem) {
    if (m_bElementSeen) {
        AppendXmlParseProblem(m_message, "Error in file ", problem, m_context);
    } else {
        NBAppendInvalidDeclaration(m_message, m_context.displayName);
    }
    throw kXmlImportParseProblem;
}

void CNimbraValidationHandler::fatalError(const xercesc::SAXParseException& problem) {
    AppendXmlParseProblem(m_message, "Fatal Error in file ", problem, m_context);
    throw kXmlImportParseProblem;
}

// The two passes' common parse: the parse-problem lines, the DTD's
// resolution and the validation pass's handler.

#include <string>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/TransService.hpp>

#include "common/codepage.h"
#include "server/sessions/xml/xml_import_handlers.h"

const char* XmlImportErrorLine(int32_t code) {
    switch (code) {
        case kXmlImportMemory:
            return "Memory allocation error occurred while processing XML file\r\n";
        case kXmlImportGeneral:
            return "General error occurred while processing XML file\r\n";
        case kXmlImportReadLock:
            return "Error getting database read lock.\r\n";
        case kXmlImportWriteLock:
            return "Error getting database write lock.\r\n";
        case kXmlImportInvalidElement:
            return "An invalid element was found in the XML file.\r\n";
        case kXmlImportParseProblem:
            return "";
        default:
            return "An unknown error has occurred while importing.\r\n";
    }
}

void AppendXmlParseProblem(CNBString& message, const char* kind,
                           const xercesc::SAXParseException& problem,
                           const SXmlImportContext& context) {
    const std::string systemId = NBXmlToCp1252(problem.getSystemId());
    message.Append(kind);
    message.Append(systemId == context.path.GetText() ? context.displayName.GetText()
                                                      : systemId.c_str());
    CNBString place;
    place.Format(64, ", line %llu, char %llu",
                 static_cast<unsigned long long>(problem.getLineNumber()),
                 static_cast<unsigned long long>(problem.getColumnNumber()));
    message.AppendString(place);
    const std::string text = NBXmlToCp1252(problem.getMessage());
    if (!text.empty()) {
        message.Append("\r\n  Message: ");
        message.AppendText(text.data(), static_cast<int32_t>(text.size()));
    }
    message.Append("\r\n");
}

void RunXmlImportPass(xercesc::SAXParser& parser, xercesc::HandlerBase& handler,
                      const SXmlImportContext& context) {
    parser.setDocumentHandler(&handler);
    parser.setErrorHandler(&handler);
    parser.setEntityResolver(&handler);
    const std::string utf8 = Cp1252ToUtf8(context.path.GetText());
    xercesc::TranscodeFromStr path(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                   "UTF-8");
    xercesc::LocalFileInputSource source(path.str());
    parser.parse(source);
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
        CNBString line;
        line.Format(256 + m_context.displayName.GetLength(),
                    "File \"%s\" has an invalid XML or DOCTYPE declaration. Please see "
                    "documentation.\r\n",
                    m_context.displayName.GetText());
        m_message.AppendString(line);
    }
    throw kXmlImportParseProblem;
}

void CNimbraValidationHandler::fatalError(const xercesc::SAXParseException& problem) {
    AppendXmlParseProblem(m_message, "Fatal Error in file ", problem, m_context);
    throw kXmlImportParseProblem;
}

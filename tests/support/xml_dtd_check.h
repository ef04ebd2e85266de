#pragma once
// A file checked against a DTD with libxml2, apart from the code that wrote
// it: the file's own DOCTYPE is not followed, the DTD is the one given.
//
//     std::string errors;
//     EXPECT_TRUE(NBValidatesAgainstDtd(path, dtdPath, errors)) << errors;

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace nb_xml_test {

inline void CollectXmlError(void* context, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static_cast<std::string*>(context)->append(text);
}

inline bool NBValidatesAgainstDtd(const std::string& path, const std::string& dtdPath,
                                  std::string& errors) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    xmlDtdPtr dtd = xmlParseDTD(nullptr, reinterpret_cast<const xmlChar*>(dtdPath.c_str()));
    xmlValidCtxtPtr context = xmlNewValidCtxt();
    bool valid = false;
    if (doc == nullptr || dtd == nullptr || context == nullptr) {
        errors = doc == nullptr ? "the file is not well-formed" : "the DTD did not read";
    } else {
        context->userData = &errors;
        context->error = CollectXmlError;
        context->warning = CollectXmlError;
        valid = xmlValidateDtd(context, doc, dtd) == 1;
    }
    if (context != nullptr) {
        xmlFreeValidCtxt(context);
    }
    if (dtd != nullptr) {
        xmlFreeDtd(dtd);
    }
    if (doc != nullptr) {
        xmlFreeDoc(doc);
    }
    return valid;
}

}  // namespace nb_xml_test

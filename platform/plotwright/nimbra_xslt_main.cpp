// nimbra-xslt: applies one XSLT style sheet to one XML document, confined.
//
// Style sheets may come from clients, so they are treated as code: libxslt's
// security settings forbid every write, directory creation and network
// access, and reads (document(), xsl:include, xsl:import) are allowed only
// for files inside the folders given with --read. Any refused access fails
// the run. Documents are parsed without network, DTD loading or entity
// substitution. The serialized result is capped at --max-output bytes.
//
// A sheet the server received as text runs from a copy in the run's folder,
// so its imports of the shared sheets ("../NonDetailCommon.xslt") point
// nowhere. An xsl:import or xsl:include that cannot be read where it points
// therefore takes the file of the same plain name in the --sheets folder;
// that file must still be readable. document() is never redirected.
//
//   nimbra-xslt --sheet S --xml X --out O --max-output N [--read DIR]...
//               [--sheets DIR] [--max-depth N] [--max-vars N]
//               [--param NAME VALUE]...
//
// Exit status: 0 done, 2 bad arguments or unreadable input, 3 style sheet
// refused or failed, 4 forbidden access, 5 output over the cap.

#include <fcntl.h>
#include <libexslt/exslt.h>
#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/variables.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOCDATA;

// A sheet in the sheets folder that imports a missing file of its own name
// would otherwise be redirected to itself without end.
constexpr int kMaxRedirects = 64;

std::vector<std::string> g_vstrReadFolders;
std::string g_strSheetsFolder;
bool g_bForbidden = false;
// While the sheet is compiled every read is an xsl:import or xsl:include.
bool g_bLoadingSheet = false;
int g_nRedirects = 0;

// Whether path names an existing file inside one of the readable folders.
bool IsReadable(const char* path) {
    if (path == nullptr) {
        return false;
    }
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) {
        return false;
    }
    const std::string strResolved(resolved);
    for (const std::string& folder : g_vstrReadFolders) {
        if (strResolved.size() > folder.size() &&
            strResolved.compare(0, folder.size(), folder) == 0 &&
            strResolved[folder.size()] == '/') {
            return true;
        }
    }
    return false;
}

// Letters, digits, '.', '_' and '-' only, and no way up.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name.find("..") != std::string::npos) {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Where an xsl:import or xsl:include of an unreadable path is read instead:
// the file of its plain name in the sheets folder. Empty when path is
// readable or its name is not plain.
std::string SheetRedirect(const std::string& path) {
    if (g_strSheetsFolder.empty() || IsReadable(path.c_str())) {
        return std::string();
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    return IsPlainName(name) ? g_strSheetsFolder + "/" + name : std::string();
}

void Refuse(xsltTransformContextPtr ctxt, const char* what, const char* target) {
    g_bForbidden = true;
    std::fprintf(stderr, "The style sheet tried to %s %s, which is not allowed.\n", what,
                 target != nullptr ? target : "");
    if (ctxt != nullptr) {
        ctxt->state = XSLT_STATE_STOPPED;
    }
}

int CheckRead(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value) {
    if (IsReadable(value)) {
        return 1;
    }
    const std::string redirect =
        g_bLoadingSheet && value != nullptr ? SheetRedirect(value) : std::string();
    if (!redirect.empty() && IsReadable(redirect.c_str())) {
        return 1;
    }
    Refuse(ctxt, "read", value);
    if (!redirect.empty()) {
        std::fprintf(stderr, "Nor is %s a readable file in the style sheets folder.\n",
                     redirect.c_str());
    }
    return 0;
}

int ForbidWrite(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value) {
    Refuse(ctxt, "write", value);
    return 0;
}

int ForbidDirectory(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value) {
    Refuse(ctxt, "create the folder", value);
    return 0;
}

int ForbidNetwork(xsltSecurityPrefsPtr, xsltTransformContextPtr ctxt, const char* value) {
    Refuse(ctxt, "use the network for", value);
    return 0;
}

// Replaces libxslt's loader so that every document the sheet pulls in is
// parsed with our options and checked again, whatever the caller asked for.
xmlDocPtr LoadDocument(const xmlChar* uri, xmlDictPtr dict, int, void* ctxt, xsltLoadType type) {
    xsltTransformContextPtr transform =
        type == XSLT_LOAD_DOCUMENT ? static_cast<xsltTransformContextPtr>(ctxt) : nullptr;
    xmlURIPtr parsed = xmlParseURI(reinterpret_cast<const char*>(uri));
    std::string strPath;
    bool local = false;
    if (parsed != nullptr) {
        local = parsed->scheme == nullptr || std::strcmp(parsed->scheme, "file") == 0;
        if (parsed->path != nullptr) {
            strPath = parsed->path;
        }
        xmlFreeURI(parsed);
    }
    if (!local) {
        ForbidNetwork(nullptr, transform, reinterpret_cast<const char*>(uri));
        return nullptr;
    }
    if (type == XSLT_LOAD_STYLESHEET) {
        const std::string redirect = SheetRedirect(strPath);
        if (!redirect.empty()) {
            if (++g_nRedirects > kMaxRedirects) {
                std::fprintf(stderr,
                             "The style sheet imports more than %d sheets from the style sheets "
                             "folder in place of missing ones.\n",
                             kMaxRedirects);
                return nullptr;
            }
            strPath = redirect;
        }
    }
    if (!IsReadable(strPath.c_str())) {
        Refuse(transform, "read", strPath.c_str());
        return nullptr;
    }
    xmlParserCtxtPtr parser = xmlNewParserCtxt();
    if (parser == nullptr) {
        return nullptr;
    }
    // Documents of a style sheet share its dictionary.
    if (dict != nullptr) {
        if (parser->dict != nullptr) {
            xmlDictFree(parser->dict);
        }
        parser->dict = dict;
        xmlDictReference(dict);
    }
    xmlDocPtr doc = xmlCtxtReadFile(parser, strPath.c_str(), nullptr, kParseOptions);
    xmlFreeParserCtxt(parser);
    return doc;
}

struct COutputSink {
    int m_nFd = -1;
    size_t m_nWritten = 0;
    size_t m_nMax = 0;
    bool m_bOverCap = false;
};

int WriteOutput(void* context, const char* buffer, int len) {
    auto* sink = static_cast<COutputSink*>(context);
    if (len < 0 || sink->m_nWritten + static_cast<size_t>(len) > sink->m_nMax) {
        sink->m_bOverCap = true;
        return -1;
    }
    size_t done = 0;
    while (done < static_cast<size_t>(len)) {
        ssize_t n = write(sink->m_nFd, buffer + done, static_cast<size_t>(len) - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    sink->m_nWritten += done;
    return len;
}

int CloseOutput(void*) {
    return 0;
}

struct CArguments {
    std::string m_strSheet;
    std::string m_strXml;
    std::string m_strOut;
    size_t m_nMaxOutput = 0;
    int m_nMaxDepth = 1000;
    int m_nMaxVars = 15000;
    std::vector<std::pair<std::string, std::string>> m_vParams;
};

bool ParseArguments(int argc, char** argv, CArguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--param" && i + 2 < argc) {
            args.m_vParams.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (!hasValue) {
            return false;
        } else if (flag == "--sheet") {
            args.m_strSheet = argv[++i];
        } else if (flag == "--xml") {
            args.m_strXml = argv[++i];
        } else if (flag == "--out") {
            args.m_strOut = argv[++i];
        } else if (flag == "--max-output") {
            args.m_nMaxOutput = std::strtoull(argv[++i], nullptr, 10);
        } else if (flag == "--max-depth") {
            args.m_nMaxDepth = std::atoi(argv[++i]);
        } else if (flag == "--max-vars") {
            args.m_nMaxVars = std::atoi(argv[++i]);
        } else if (flag == "--read") {
            char resolved[PATH_MAX];
            if (realpath(argv[++i], resolved) != nullptr) {
                g_vstrReadFolders.emplace_back(resolved);
            }
        } else if (flag == "--sheets") {
            char resolved[PATH_MAX];
            if (realpath(argv[++i], resolved) != nullptr) {
                g_strSheetsFolder = resolved;
            }
        } else {
            return false;
        }
    }
    return !args.m_strSheet.empty() && !args.m_strXml.empty() && !args.m_strOut.empty() &&
           args.m_nMaxOutput > 0 && args.m_nMaxDepth > 0 && args.m_nMaxVars > 0;
}

xsltSecurityPrefsPtr MakeSecurityPrefs() {
    xsltSecurityPrefsPtr prefs = xsltNewSecurityPrefs();
    if (prefs == nullptr) {
        return nullptr;
    }
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_FILE, CheckRead);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_FILE, ForbidWrite);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_CREATE_DIRECTORY, ForbidDirectory);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_READ_NETWORK, ForbidNetwork);
    xsltSetSecurityPrefs(prefs, XSLT_SECPREF_WRITE_NETWORK, ForbidNetwork);
    return prefs;
}

int Transform(const CArguments& args) {
    xsltSecurityPrefsPtr prefs = MakeSecurityPrefs();
    if (prefs == nullptr) {
        return 3;
    }
    // Also guards xsl:include and xsl:import while the sheet is compiled.
    xsltSetDefaultSecurityPrefs(prefs);
    xsltSetLoaderFunc(LoadDocument);

    xmlDocPtr sheetDoc = xmlReadFile(args.m_strSheet.c_str(), nullptr, kParseOptions);
    if (sheetDoc == nullptr) {
        std::fprintf(stderr, "The style sheet is not well-formed XML.\n");
        return 3;
    }
    g_bLoadingSheet = true;
    xsltStylesheetPtr sheet = xsltParseStylesheetDoc(sheetDoc);
    g_bLoadingSheet = false;
    if (sheet == nullptr || sheet->errors != 0) {
        if (sheet != nullptr) {
            xsltFreeStylesheet(sheet);
        } else {
            xmlFreeDoc(sheetDoc);
        }
        std::fprintf(stderr, "The style sheet is not valid XSLT.\n");
        return g_bForbidden ? 4 : 3;
    }
    xmlDocPtr input = xmlReadFile(args.m_strXml.c_str(), nullptr, kParseOptions);
    if (input == nullptr) {
        xsltFreeStylesheet(sheet);
        std::fprintf(stderr, "The report XML is not well-formed.\n");
        return 2;
    }
    xsltTransformContextPtr ctxt = xsltNewTransformContext(sheet, input);
    if (ctxt == nullptr) {
        xmlFreeDoc(input);
        xsltFreeStylesheet(sheet);
        return 3;
    }
    xsltSetCtxtSecurityPrefs(prefs, ctxt);
    xsltSetCtxtParseOptions(ctxt, kParseOptions);
    ctxt->maxTemplateDepth = args.m_nMaxDepth;
    ctxt->maxTemplateVars = args.m_nMaxVars;
    bool paramsOk = true;
    for (const auto& [name, value] : args.m_vParams) {
        paramsOk = paramsOk &&
                   xsltQuoteOneUserParam(ctxt, BAD_CAST name.c_str(), BAD_CAST value.c_str()) == 0;
    }
    xmlDocPtr result =
        paramsOk ? xsltApplyStylesheetUser(sheet, input, nullptr, nullptr, nullptr, ctxt) : nullptr;
    const bool failed = result == nullptr || ctxt->state != XSLT_STATE_OK;
    int status = 0;
    if (g_bForbidden) {
        status = 4;
    } else if (failed) {
        std::fprintf(stderr, "The style sheet failed while transforming the report XML.\n");
        status = 3;
    } else {
        COutputSink sink;
        sink.m_nMax = args.m_nMaxOutput;
        sink.m_nFd =
            open(args.m_strOut.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        xmlOutputBufferPtr out =
            sink.m_nFd >= 0 ? xmlOutputBufferCreateIO(WriteOutput, CloseOutput, &sink, nullptr)
                            : nullptr;
        const int saved = out != nullptr ? xsltSaveResultTo(out, result, sheet) : -1;
        const int closed = out != nullptr ? xmlOutputBufferClose(out) : -1;
        if (sink.m_nFd >= 0) {
            close(sink.m_nFd);
        }
        if (sink.m_bOverCap) {
            std::fprintf(stderr, "The transformed report is larger than %zu bytes.\n", sink.m_nMax);
            status = 5;
        } else if (saved < 0 || closed < 0) {
            std::fprintf(stderr, "The transformed report could not be written.\n");
            status = 3;
        }
        if (status != 0) {
            unlink(args.m_strOut.c_str());
        }
    }
    if (result != nullptr) {
        xmlFreeDoc(result);
    }
    xsltFreeTransformContext(ctxt);
    xmlFreeDoc(input);
    xsltFreeStylesheet(sheet);
    xsltSetDefaultSecurityPrefs(nullptr);
    xsltFreeSecurityPrefs(prefs);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    CArguments args;
    if (!ParseArguments(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: nimbra-xslt --sheet S --xml X --out O --max-output N "
                     "[--read DIR]... [--sheets DIR] [--max-depth N] [--max-vars N] "
                     "[--param NAME VALUE]...\n");
        return 2;
    }
    xmlInitParser();
    xmlSubstituteEntitiesDefault(0);
    xmlLoadExtDtdDefaultValue = 0;
    xsltMaxDepth = args.m_nMaxDepth;
    xsltMaxVars = args.m_nMaxVars;
    exsltRegisterAll();
    const int status = Transform(args);
    xsltCleanupGlobals();
    xmlCleanupParser();
    return status;
}

/*
 * Turns a report XML and a style sheet into an HTML page, optional chart PNGs and a list of the
 * server images the page shows. GenerateReport wraps Generate to turn exceptions into a result
 * code; Generate checks its arguments, has a CNBXsltSandbox run the transformation, draws the
 * charts and finally scans the page. That scan comes last because it needs the finished chart list
 * to tell charts from server images. Failures go through Fail, which deletes the files listed so
 * far, so an output is listed as soon as it is complete.
 */
#include "platform/plotwright/plotwright.h"

#include <libxml/HTMLparser.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>

#include "platform/plotwright/chart_renderer.h"
#include "platform/plotwright/report_chart_reader.h"

namespace {

// stat follows symbolic links, so a link to a readable regular file passes.
bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", the current folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A path ending in a slash gives an empty name, which Generate uses to refuse such an output name.
std::string FileOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty when the path does not exist or cannot be resolved; callers must treat that as no folder.
std::string Resolved(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// The helper's first lines, enough to show which rule or line failed.
std::string Summary(const std::string& messages) {
    std::string text;
    size_t start = 0;
    // Blank lines count towards the four but add no text: "a\n\nb\nc\nd" becomes "a b c".
    for (int line = 0; line < 4 && start < messages.size(); ++line) {
        size_t end = messages.find('\n', start);
        if (end == std::string::npos) {
            end = messages.size();
        }
        if (end > start) {
            if (!text.empty()) {
                text += ' ';
            }
            text.append(messages, start, end - start);
        }
        // After a last line without a newline this passes the end of the text, which stops the
        // loop.
        start = end + 1;
    }
    return text.substr(0, 1024);
}

// Called only for failures. Statuses where the helper did not run to its end count as a crash; the
// remaining ones are put down to the transformation.
uint8_t ResultOf(CNBXsltSandbox::Status status) {
    switch (status) {
        case CNBXsltSandbox::Status::Ok:
            return CPlotwright::kResultOk;
        case CNBXsltSandbox::Status::NoHelper:
        case CNBXsltSandbox::Status::SpawnFailed:
        case CNBXsltSandbox::Status::TimedOut:
        case CNBXsltSandbox::Status::Crashed:
            return CPlotwright::kResultCrashed;
        default:
            return CPlotwright::kResultTransformFailed;
    }
}

// Loops over siblings and recurses into children, so sources come out in document order with
// repeats kept. A null node, as from an empty page, adds nothing.
void CollectImageSources(const xmlNode* parent, std::vector<std::string>& sources) {
    for (const xmlNode* node = parent; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        if (xmlStrcasecmp(node->name, BAD_CAST "img") == 0) {
            // xmlGetProp returns a copy that must be freed, or null when the image has no src.
            if (xmlChar* src = xmlGetProp(node, BAD_CAST "src")) {
                sources.emplace_back(reinterpret_cast<const char*>(src));
                xmlFree(src);
            }
        }
        CollectImageSources(node->children, sources);
    }
}

struct CDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

}  // namespace

// Leaves no listed output behind and returns the given code, so callers can end with a single
// return.
uint8_t CPlotwright::Fail(uint8_t result, std::string error) {
    for (const auto* list : {&m_vstrHtmlFiles, &m_vstrGraphFiles}) {
        for (const std::string& path : *list) {
            unlink(path.c_str());
        }
    }
    m_vstrHtmlFiles.clear();
    m_vstrGraphFiles.clear();
    // These files belong to the server and were not made by this run, so only the list is dropped
    // and nothing is deleted.
    m_vstrServerImages.clear();
    m_strError = std::move(error);
    return result;
}

uint8_t CPlotwright::GenerateReport(const std::string& xmlPath, const std::string& styleSheetPath,
                                    const std::string& outputName, bool hasCharts) {
    try {
        return Generate(xmlPath, styleSheetPath, outputName, hasCharts);
    } catch (const std::exception& error) {
        return Fail(kResultCrashed,
                    std::string("Unable to generate the report because ") + error.what() + ".");
    } catch (...) {
        return Fail(kResultCrashed, "Unable to generate the report because of an internal error.");
    }
}

uint8_t CPlotwright::Generate(const std::string& xmlPath, const std::string& styleSheetPath,
                              const std::string& outputName, bool hasCharts) {
    // Must come before the first Fail: with the old lists still in place, it would delete the
    // files of an earlier successful run.
    m_vstrHtmlFiles.clear();
    m_vstrGraphFiles.clear();
    m_vstrServerImages.clear();
    m_strError.clear();
    if (!IsRegularFile(xmlPath)) {
        return Fail(kResultBadArguments, "Unable to generate the report because the report XML \"" +
                                             xmlPath + "\" cannot be read.");
    }
    if (!IsRegularFile(styleSheetPath)) {
        return Fail(kResultBadArguments,
                    "Unable to generate the report because the style sheet \"" + styleSheetPath +
                        "\" cannot be read.");
    }
    // "/out/" is refused for its empty file name, while "report" is accepted and lands in the
    // current folder.
    if (FileOf(outputName).empty() || !IsDirectory(FolderOf(outputName))) {
        return Fail(kResultBadArguments,
                    "Unable to generate the report because the output name \"" + outputName +
                        "\" does not name a file in an existing folder.");
    }

    std::vector<std::string> readFolders = {Resolved(FolderOf(xmlPath)),
                                            Resolved(FolderOf(styleSheetPath))};
    const std::string sheetsFolder = m_settings.m_strStyleSheetsFolder.empty()
                                         ? std::string()
                                         : Resolved(m_settings.m_strStyleSheetsFolder);
    readFolders.push_back(sheetsFolder);
    // Folders that are unset or could not be resolved are empty strings by now and must not reach
    // the helper as readable folders.
    readFolders.erase(std::remove(readFolders.begin(), readFolders.end(), std::string()),
                      readFolders.end());
    const std::string baseName = FileOf(outputName);
    const std::string& linkPrefix = m_settings.m_strImageLinkPrefix;
    // With the prefix "img/" and the output name "/tmp/r1", ChartImagePrefix is "img/r1_chart". A
    // sheet that appends "1.png" then links to the first chart, written below as
    // /tmp/r1_chart1.png.
    const std::vector<std::pair<std::string, std::string>> params = {
        {"OutputName", baseName},
        {"ImageLinkPrefix", linkPrefix},
        {"ChartImagePrefix", linkPrefix + baseName + "_chart"}};
    const std::string htmlPath = outputName + ".html";
    CNBXsltSandbox sandbox(m_settings.m_sandbox);
    const CNBXsltSandbox::Status status =
        sandbox.Transform(styleSheetPath, xmlPath, readFolders, sheetsFolder, params, htmlPath);
    if (status != CNBXsltSandbox::Status::Ok) {
        std::string error = std::string("Unable to transform the report XML because ") +
                            CNBXsltSandbox::GetStatusText(status) + ".";
        const std::string details = Summary(sandbox.GetErrorText());
        if (!details.empty()) {
            error += " " + details;
        }
        return Fail(ResultOf(status), std::move(error));
    }
    // From here on, a chart failure also removes the page.
    m_vstrHtmlFiles.push_back(htmlPath);

    if (hasCharts) {
        std::vector<CPlotChart> charts;
        std::string error;
        if (!NBReadReportCharts(xmlPath, charts, error)) {
            return Fail(kResultChartFailed, std::move(error));
        }
        for (size_t i = 0; i < charts.size(); ++i) {
            // Numbered from 1 in the order the charts were read, so file names and error texts
            // agree.
            const std::string path = outputName + "_chart" + std::to_string(i + 1) + ".png";
            if (!NBRenderChartPng(charts[i], path, error)) {
                return Fail(kResultChartFailed, "Chart " + std::to_string(i + 1) + ": " + error);
            }
            m_vstrGraphFiles.push_back(path);
        }
    }
    FindServerImages(htmlPath);
    return kResultOk;
}

// Having no images folder or a page that cannot be parsed just leaves the list empty; the report
// still succeeds.
void CPlotwright::FindServerImages(const std::string& htmlPath) {
    if (m_settings.m_strServerImagesFolder.empty()) {
        return;
    }
    std::unique_ptr<xmlDoc, CDocFree> doc(htmlReadFile(
        htmlPath.c_str(), nullptr, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING));
    if (!doc) {
        return;
    }
    std::vector<std::string> sources;
    CollectImageSources(xmlDocGetRootElement(doc.get()), sources);
    const std::string& linkPrefix = m_settings.m_strImageLinkPrefix;
    // Copied because the prefix is cut off the string below.
    for (std::string source : sources) {
        // "img/logo.png" becomes "logo.png" for the prefix "img/". This must precede the colon
        // check, since the prefix may itself contain a scheme.
        if (!linkPrefix.empty() && source.compare(0, linkPrefix.size(), linkPrefix) == 0) {
            source.erase(0, linkPrefix.size());
        }
        // Only names inside the folder: no scheme, no way up.
        if (source.find(':') != std::string::npos || source.find("..") != std::string::npos) {
            continue;
        }
        // Only the last part counts: "icons/logo.png" is looked up as logo.png directly in the
        // images folder.
        const std::string name = FileOf(source);
        if (name.empty()) {
            continue;
        }
        const std::string path = m_settings.m_strServerImagesFolder + "/" + name;
        // A chart of this run wins over a server image of the same name.
        const bool isChart =
            std::any_of(m_vstrGraphFiles.begin(), m_vstrGraphFiles.end(),
                        [&](const std::string& chart) { return FileOf(chart) == name; });
        // Missing files are passed over silently, and an image used several times is listed once,
        // at its first appearance.
        if (!isChart && IsRegularFile(path) &&
            std::find(m_vstrServerImages.begin(), m_vstrServerImages.end(), path) ==
                m_vstrServerImages.end()) {
            m_vstrServerImages.push_back(path);
        }
    }
}

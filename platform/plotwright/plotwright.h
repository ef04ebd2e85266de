#pragma once
// The report renderer: turns a report's XML document and an XSLT style sheet
// into an HTML page and its chart images.
//
// The style sheet runs in the sandboxed nimbra-xslt helper (see
// xslt_sandbox.h). With charts, every `Chart` element of the XML is drawn as
// a PNG. Files, all in the output name's folder:
//   <output name>.html             the page
//   <output name>_chart<N>.png     chart N (1-based, document order)
// The sheet gets the string parameters `OutputName` (the output name's file
// part), `ImageLinkPrefix` (the setting below) and `ChartImagePrefix` (the
// link prefix, the output name's file part and "_chart"), so it links chart
// N as
//   <img src="{$ChartImagePrefix}N.png"/>
// and a server image as <img src="{$ImageLinkPrefix}logo.png"/>. Images the
// page links by a plain file name (after the link prefix) that lie in the
// server images folder are listed as server images (full paths).
//
//     CPlotwright plotwright;
//     if (plotwright.GenerateReport(xml, xsl, "/run/NBf12", true) != 0) {
//         fail(plotwright.GetErrorText());
//     }
//     for (const std::string& page : plotwright.GetHTMLFilenames()) ...

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/plotwright/xslt_sandbox.h"

class CPlotwright {
public:
    // GenerateReport's results other than 0.
    enum : uint8_t {
        kResultOk = 0,
        kResultBadArguments = 1,  // a missing file or an unusable output name
        kResultTransformFailed = 2,
        kResultChartFailed = 3,
        kResultCrashed = 255,  // the helper crashed, hung or could not run
    };

    struct Settings {
        CNBXsltSandbox::Settings m_sandbox;
        // The server's "StyleSheets" folder, readable by every sheet; may be
        // empty. A sheet's xsl:import or xsl:include that cannot be read where
        // it points takes the file of that plain name here, so a copy of a
        // default sheet still finds "../NonDetailCommon.xslt".
        std::string m_strStyleSheetsFolder;
        // The server's "images" folder that pages link to; may be empty.
        std::string m_strServerImagesFolder;
        // Put in front of every image link the page makes, so that a reader
        // elsewhere (the web gateway) can fetch the files; may be empty.
        std::string m_strImageLinkPrefix;
    };

    CPlotwright() = default;
    explicit CPlotwright(Settings settings) : m_settings(std::move(settings)) {}
    virtual ~CPlotwright() = default;

    CPlotwright(const CPlotwright&) = delete;
    CPlotwright& operator=(const CPlotwright&) = delete;

    // 0 when the page (and with hasCharts every chart) was made. Otherwise no
    // file of this run is left and GetErrorText says why.
    uint8_t GenerateReport(const std::string& xmlPath, const std::string& styleSheetPath,
                           const std::string& outputName, bool hasCharts);

    const char* GetErrorText() const { return m_strError.c_str(); }
    const std::vector<std::string>& GetHTMLFilenames() const { return m_vstrHtmlFiles; }
    int32_t GetNumberOfHTMLFiles() const { return static_cast<int32_t>(m_vstrHtmlFiles.size()); }
    const std::vector<std::string>& GetGraphFilenames() const { return m_vstrGraphFiles; }
    int32_t GetNumberOfGraphs() const { return static_cast<int32_t>(m_vstrGraphFiles.size()); }
    const std::vector<std::string>& GetServerImageFilenames() const { return m_vstrServerImages; }
    int32_t GetNumberOfServerImages() const {
        return static_cast<int32_t>(m_vstrServerImages.size());
    }

private:
    uint8_t Generate(const std::string& xmlPath, const std::string& styleSheetPath,
                     const std::string& outputName, bool hasCharts);
    uint8_t Fail(uint8_t result, std::string error);
    void FindServerImages(const std::string& htmlPath);

    Settings m_settings;
    std::string m_strError;
    std::vector<std::string> m_vstrHtmlFiles;
    std::vector<std::string> m_vstrGraphFiles;
    std::vector<std::string> m_vstrServerImages;
};

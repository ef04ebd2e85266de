/*
 * Drives CPlotwright::GenerateReport with the nimbra-xslt helper in a temporary folder and
 * compares the result code, the error text, the listed files and the files found on disk. The
 * fixture's SetUp lays out the folders and the report XML, Run() writes a sheet beside that XML
 * and renders both to the output name NBf1, and RunFiles() then shows what is left in the run's
 * folder. A derived fixture adds a shared style sheet folder and one outside the readable folders,
 * to tell redirected imports from refused ones. Settings are copied when a CPlotwright is
 * constructed, so a test has to change m_settings first. One test calls CNBXsltSandbox directly
 * with a shell script as the helper.
 */
#include "platform/plotwright/plotwright.h"

#include <cairo.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/temp_folder.h"

namespace {

// The tests depend on details of this text. The two charts have the sizes 320x200 and 240x260,
// which are checked against the PNG files, and the white background 16777215 (0xFFFFFF) is what
// the pixel test compares with. The title holds an escaped ampersand, and the first chart type is
// replaced by an unknown one in a later test.
const char kXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<HalvornReport><Name>Open by product</Name><Title>Open &amp; closed</Title>
<Report><TableHeader><ColHeading ID="1"/><ColHeading ID="2"><Label>Open</Label></ColHeading>
<ColHeading ID="3"><Label>Closed</Label></ColHeading><ColHeading ID="4"><Label>Totals</Label></ColHeading></TableHeader>
<DataRows>
<Row ID="1"><RowHeading ID="1"><Label>Alpha</Label></RowHeading><Col ID="1"><DataType>String</DataType><Data>3</Data></Col><Col ID="2"><DataType>String</DataType><Data>1</Data></Col><Subtotal><Data>4</Data></Subtotal></Row>
<Row ID="2"><RowHeading ID="2"><Label>Beta</Label></RowHeading><Col ID="1"><DataType>String</DataType><Data>5</Data></Col><Col ID="2"><DataType>String</DataType><Data>2</Data></Col><Subtotal><Data>7</Data></Subtotal></Row>
</DataRows>
<TableFooter><RowHeading><Label>Totals</Label></RowHeading><Subtotal ID="1"><DataType>String</DataType><Data>8</Data></Subtotal><Subtotal ID="2"><DataType>String</DataType><Data>3</Data></Subtotal><Subtotal ID="3"><DataType>String</DataType><Data></Data></Subtotal></TableFooter>
</Report>
<Chart><ChartTitle><Title>By product</Title><TitleSize>large</TitleSize><TitleColor>0</TitleColor></ChartTitle>
<ChartType>Bar</ChartType><ImageType>PNG</ImageType>
<DataProvider><Base>col</Base><ID>1</ID></DataProvider><DataProvider><Base>col</Base><ID>2</ID></DataProvider>
<ChartWidth>320</ChartWidth><ChartHeight>200</ChartHeight><BackgroundColor>16777215</BackgroundColor>
<Graph><ShowGrid>1</ShowGrid><ShowXAxis>1</ShowXAxis><ShowYAxis>1</ShowYAxis><GridColor>12632256</GridColor></Graph></Chart>
<Chart><ChartType>3D Pie</ChartType><ImageType>PNG</ImageType><DataProvider><Base>row</Base><ID>2</ID></DataProvider>
<ChartWidth>240</ChartWidth><ChartHeight>260</ChartHeight><BackgroundColor>16777215</BackgroundColor>
<Pie><ChartLabel><ShowLabel>1</ShowLabel><LabelSize>small</LabelSize><Percents>1</Percents><Position>0</Position><Spacing>0</Spacing><Density>0</Density><LabelColor>0</LabelColor></ChartLabel></Pie></Chart>
</HalvornReport>
)";

// Links the charts through position(), which counts from 1 as the chart file names do, so the
// output name NBf1 gives NBf1_chart1.png and NBf1_chart2.png. Of the three fixed links only
// logo.png may be listed as a server image: the second leaves the folder and the third is a full
// URL, not a plain file name.
const char kSheet[] =
    R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:param name="ChartImagePrefix"/>
<xsl:output method="html"/>
<xsl:template match="/HalvornReport">
<html><body><h1><xsl:value-of select="Title"/></h1>
<xsl:for-each select="Chart"><img src="{$ChartImagePrefix}{position()}.png"/></xsl:for-each>
<img src="logo.png"/><img src="../secret.png"/><img src="http://example.invalid/x.png"/>
</body></html>
</xsl:template>
</xsl:stylesheet>
)";

// Wraps top-level XSLT elements in a version 1.0 root element. The exsl prefix is declared as an
// extension prefix, so that exsl:document in a body is run as an instruction instead of being
// copied to the page as an ordinary element. Both arguments are inserted as they are: body must
// already be escaped XML, and extra must start with a space because it follows an attribute
// directly.
std::string Sheet(const std::string& body, const std::string& extra = "") {
    return R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform" )"
           R"(xmlns:exsl="http://exslt.org/common" extension-element-prefixes="exsl")" +
           extra + ">" + body + "</xsl:stylesheet>";
}

// A file that cannot be opened gives an empty string, so a missing page shows up as a failed
// search in the caller.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// GoogleTest builds a new fixture for each test, so a test may change m_settings or overwrite
// report.xml without affecting another one.
class PlotwrightTest : public ::testing::Test {
protected:
    // The images folder lies beside the run's folder, not in it, so logo.png never appears in
    // RunFiles(). A failed ASSERT here keeps the test body from running on half-made folders.
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        m_strRoot = m_folder.Root();
        m_strRun = m_strRoot + "/run";
        m_strImages = m_strRoot + "/images";
        ASSERT_EQ(mkdir(m_strRun.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(m_strImages.c_str(), 0700), 0);
        Write(m_strRun + "/report.xml", kXml);
        Write(m_strImages + "/logo.png", "png");
        m_settings.m_sandbox.m_strHelperPath = NIMBRA_XSLT_HELPER_PATH;
        m_settings.m_sandbox.m_nTimeoutMs = 30000;
        // 512 shifted left by 20 is 536870912 bytes, or 512 MiB.
        m_settings.m_sandbox.m_nMemoryBytes = 512ull << 20;
        m_settings.m_strServerImagesFolder = m_strImages;
    }
    // Replaces a file that already exists, which lets a test swap report.xml before it calls
    // Run(). The temporary stream is closed at the end of the statement, so the text is on disk
    // before the next step reads it.
    static void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Returns a set, since readdir gives names in no fixed order. Names that start with a dot are
    // skipped, which drops the "." and ".." entries but also leaves hidden files out of the
    // comparison. A folder that cannot be opened gives an empty set.
    std::set<std::string> RunFiles() const {
        std::set<std::string> names;
        if (DIR* dir = opendir(m_strRun.c_str())) {
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.') {
                    names.insert(entry->d_name);
                }
            }
            closedir(dir);
        }
        return names;
    }
    // Inputs and output share one folder, so after a failed run exactly report.xml and sheet.xslt
    // should remain there. The caller passes in the CPlotwright because it reads the error text
    // and the file lists from it afterwards.
    uint8_t Run(const std::string& sheet, bool hasCharts, CPlotwright& plotwright) {
        Write(m_strRun + "/sheet.xslt", sheet);
        return plotwright.GenerateReport(m_strRun + "/report.xml", m_strRun + "/sheet.xslt",
                                         m_strRun + "/NBf1", hasCharts);
    }

    NBTempFolder m_folder;
    std::string m_strRoot, m_strRun, m_strImages;
    CPlotwright::Settings m_settings;
};

TEST_F(PlotwrightTest, PageAndChartsAreMadeAndListed) {
    CPlotwright plotwright(m_settings);
    ASSERT_EQ(Run(kSheet, true, plotwright), 0) << plotwright.GetErrorText();

    // The count is asserted, not just expected, because the next line indexes the list and must
    // not run on an empty one. The graph and server image lists below are guarded in the same way.
    ASSERT_EQ(plotwright.GetNumberOfHTMLFiles(), 1);
    EXPECT_EQ(plotwright.GetHTMLFilenames()[0], m_strRun + "/NBf1.html");
    const std::string html = ReadAll(m_strRun + "/NBf1.html");
    // The XML parser turns the title's entity into a plain ampersand, and the HTML output has to
    // escape it again.
    EXPECT_NE(html.find("Open &amp; closed"), std::string::npos);
    EXPECT_NE(html.find("src=\"NBf1_chart1.png\""), std::string::npos);
    EXPECT_NE(html.find("src=\"NBf1_chart2.png\""), std::string::npos);

    ASSERT_EQ(plotwright.GetNumberOfGraphs(), 2);
    // In document order, as chart N belongs to the Nth Chart element of kXml.
    const struct { int width, height; } sizes[] = {{320, 200}, {240, 260}};
    for (int i = 0; i < 2; ++i) {
        const std::string path = m_strRun + "/NBf1_chart" + std::to_string(i + 1) + ".png";
        EXPECT_EQ(plotwright.GetGraphFilenames()[i], path);
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        // Cairo reports a failed load through the status of the returned surface, not with a null
        // pointer. The test has to stop here, since such a surface has no pixels to read below.
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
        EXPECT_EQ(cairo_image_surface_get_width(image), sizes[i].width);
        EXPECT_EQ(cairo_image_surface_get_height(image), sizes[i].height);
        // Something other than the white background is drawn in the middle.
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        int drawn = 0;
        // Scans the middle half in both directions. For the 320x200 chart that is x from 80 to 239
        // and y from 50 to 149, or 16000 pixels, of which more than 100 must not be white.
        for (int y = sizes[i].height / 4; y < sizes[i].height * 3 / 4; ++y) {
            for (int x = sizes[i].width / 4; x < sizes[i].width * 3 / 4; ++x) {
                // Rows are stride bytes apart, which may be more than the width times 4. The mask
                // below drops the top byte, which holds alpha or nothing, so only the colour is
                // compared.
                uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                drawn += (pixel & 0xFFFFFF) != 0xFFFFFF;
            }
        }
        EXPECT_GT(drawn, 100) << path;
        cairo_surface_destroy(image);
    }
    // Only the linked image that lies in the images folder.
    ASSERT_EQ(plotwright.GetNumberOfServerImages(), 1);
    EXPECT_EQ(plotwright.GetServerImageFilenames()[0], m_strImages + "/logo.png");
    // Comparing the whole set also catches extra files that the run might have left behind, not
    // only missing ones.
    EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt", "NBf1.html",
                                                 "NBf1_chart1.png", "NBf1_chart2.png"}));
}

TEST_F(PlotwrightTest, ImageLinksTakeThePrefixAndServerImagesAreFoundBehindIt) {
    // The ampersands and the percent escape matter: the prefix has to reach the links with its %2B
    // unchanged, while each ampersand gets escaped in the page.
    const std::string prefix = "http://gw/cgi?command=GetGraphicFile&Cookie=a%2Bb&FILE=";
    m_settings.m_strImageLinkPrefix = prefix;
    const std::string sheet =
        R"(<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:param name="ChartImagePrefix"/><xsl:param name="ImageLinkPrefix"/>
<xsl:output method="html"/>
<xsl:template match="/HalvornReport"><html><body>
<img src="{$ChartImagePrefix}1.png"/><img src="{$ImageLinkPrefix}logo.png"/>
<img src="{$ImageLinkPrefix}../secret.png"/><img src="{$ImageLinkPrefix}NBf1_chart2.png"/>
</body></html></xsl:template></xsl:stylesheet>)";
    CPlotwright plotwright(m_settings);
    ASSERT_EQ(Run(sheet, true, plotwright), 0) << plotwright.GetErrorText();
    const std::string html = ReadAll(m_strRun + "/NBf1.html");
    // The same prefix as it reads inside an HTML attribute. The page text therefore differs from
    // the setting, and logo.png must still be recognised behind it.
    const std::string inPage = "http://gw/cgi?command=GetGraphicFile&amp;Cookie=a%2Bb&amp;FILE=";
    EXPECT_NE(html.find("src=\"" + inPage + "NBf1_chart1.png\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"" + inPage + "logo.png\""), std::string::npos) << html;
    // A chart is never a server image, nor a name that leaves the folder.
    ASSERT_EQ(plotwright.GetNumberOfServerImages(), 1);
    EXPECT_EQ(plotwright.GetServerImageFilenames()[0], m_strImages + "/logo.png");
}

// The sheet still writes an img link for each Chart element, because it loops over the XML.
// hasCharts only decides whether the images are drawn and listed.
TEST_F(PlotwrightTest, WithoutChartsOnlyThePageIsMade) {
    CPlotwright plotwright(m_settings);
    ASSERT_EQ(Run(kSheet, false, plotwright), 0) << plotwright.GetErrorText();
    EXPECT_EQ(plotwright.GetNumberOfHTMLFiles(), 1);
    EXPECT_EQ(plotwright.GetNumberOfGraphs(), 0);
    EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt", "NBf1.html"}));
}

TEST_F(PlotwrightTest, SheetsInTheRunAndStyleSheetsFoldersMayBeRead) {
    const std::string shared = m_strRoot + "/StyleSheets";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    Write(shared + "/common.xsl",
          Sheet("<xsl:template name='banner'><b>shared</b></xsl:template>"));
    Write(m_strRun + "/extra.xml", "<extra>local</extra>");
    m_settings.m_strStyleSheetsFolder = shared;
    CPlotwright plotwright(m_settings);
    // The include names the shared sheet by its full path, so no redirect is needed.
    // document('extra.xml') is resolved against the sheet's own location, which is the run's
    // folder. The two results follow each other in the paragraph, hence the joined text searched
    // for below.
    ASSERT_EQ(Run(Sheet("<xsl:include href='" + shared +
                        "/common.xsl'/><xsl:template match='/'><p><xsl:call-template "
                        "name='banner'/><xsl:value-of select=\"document('extra.xml')\"/></p>"
                        "</xsl:template>"),
                  false, plotwright),
              0)
        << plotwright.GetErrorText();
    const std::string html = ReadAll(m_strRun + "/NBf1.html");
    EXPECT_NE(html.find("<b>shared</b>local"), std::string::npos) << html;
}

// The server runs a sheet sent as text from a copy in the run's folder, so its
// relative imports of the shared sheets point beside that copy.
class PlotwrightSharedSheetTest : public PlotwrightTest {
protected:
    // The base SetUp has to come first, because it sets m_strRoot, from which both folders are
    // named.
    void SetUp() override {
        PlotwrightTest::SetUp();
        m_strShared = m_strRoot + "/StyleSheets";
        m_strOutside = m_strRoot + "/outside";
        ASSERT_EQ(mkdir(m_strShared.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(m_strOutside.c_str(), 0700), 0);
        for (const char* name :
             {"common.xsl", "x..common.xsl", "sub\\common.xsl", "com mon.xsl", "dup.xsl"}) {
            // Files with the awkward names really exist, so a failed import of one shows that its
            // name was refused and not that the file was missing. The doubled backslash in the
            // list is a single one in the file name, where Linux treats it as an ordinary
            // character.
            Write(m_strShared + "/" + name, Banner("shared"));
        }
        // Shares its name with a sheet in the shared folder but has another banner text, so the
        // page shows which of the two was read.
        Write(m_strOutside + "/dup.xsl", Banner("outside"));
        Write(m_strOutside + "/evil.xsl", Banner("evil"));
        // The link has an acceptable plain name inside the shared folder, but its target lies
        // outside it.
        ASSERT_EQ(
            symlink((m_strOutside + "/evil.xsl").c_str(), (m_strShared + "/link.xsl").c_str()), 0);
        // Imports a missing file of its own name: redirected to itself.
        Write(m_strShared + "/loop.xsl", Sheet("<xsl:import href='gone/loop.xsl'/>"));
        m_settings.m_strStyleSheetsFolder = m_strShared;
    }
    static std::string Banner(const std::string& text) {
        return Sheet("<xsl:template name='banner'><b>" + text + "</b></xsl:template>");
    }
    // The calling sheet has no banner template of its own, so a page can only be made if the
    // import or include was resolved. href is a URI, so %5C stands for a backslash and %20 for a
    // space.
    static std::string Importing(const std::string& element, const std::string& href) {
        return Sheet("<xsl:" + element + " href='" + href +
                     "'/><xsl:template match='/'><p><xsl:call-template "
                     "name='banner'/></p></xsl:template>");
    }

    std::string m_strShared, m_strOutside;
};

TEST_F(PlotwrightSharedSheetTest, ImportsThatPointNowhereTakeTheSharedSheet) {
    // The links are resolved from run/sheet.xslt: "../common.xsl" points at common.xsl in the root
    // folder, where there is none, so the file of that name in StyleSheets is used. For dup.xsl
    // the expected banner is "shared", although a file does exist at the place the link names.
    const struct {
        const char* m_szElement;
        const char* m_szHref;
    } cases[] = {
        {"import", "../common.xsl"},
        {"include", "../common.xsl"},
        {"import", "../../deeper/common.xsl"},
        // Exists, but outside the readable folders.
        {"import", "../outside/dup.xsl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.m_szElement) + " " + c.m_szHref);
        CPlotwright plotwright(m_settings);
        ASSERT_EQ(Run(Importing(c.m_szElement, c.m_szHref), false, plotwright), 0)
            << plotwright.GetErrorText();
        EXPECT_NE(ReadAll(m_strRun + "/NBf1.html").find("<p><b>shared</b></p>"), std::string::npos);
    }
}

TEST_F(PlotwrightSharedSheetTest, OtherReadsAreNotRedirected) {
    // m_szNamed is text the error must contain, usually the end of the refused name. The
    // document() case uses the same path that works for an import, because only xsl:import and
    // xsl:include are redirected. In the last case loop.xsl asks for gone/loop.xsl, which is
    // redirected to loop.xsl again, until a limit ends the chain with an error containing "more
    // than".
    const struct {
        const char* m_szName;
        std::string m_strSheet;
        const char* m_szNamed;
    } cases[] = {
        {"name not in the folder", Importing("import", "../missing.xsl"), "missing.xsl"},
        {"'..' in the name", Importing("import", "../x..common.xsl"), "x..common.xsl"},
        {"separator in the name", Importing("import", "../sub%5Ccommon.xsl"), "common.xsl"},
        {"space in the name", Importing("include", "../com%20mon.xsl"), "mon.xsl"},
        {"link out of the folder", Importing("import", "../link.xsl"), "link.xsl"},
        {"document()",
         Sheet("<xsl:template match='/'><p><xsl:value-of "
               "select=\"document('../common.xsl')\"/></p></xsl:template>"),
         "common.xsl"},
        {"sheet redirected to itself", Importing("import", "../loop.xsl"), "more than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_szName);
        CPlotwright plotwright(m_settings);
        EXPECT_EQ(Run(c.m_strSheet, false, plotwright), 2);
        EXPECT_NE(std::string(plotwright.GetErrorText()).find(c.m_szNamed), std::string::npos)
            << plotwright.GetErrorText();
        // Holds for every case in turn without any cleaning up, since Run() overwrites sheet.xslt
        // and a failed run leaves no page.
        EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt"}));
    }
}

// Without a StyleSheets folder nothing is redirected.
TEST_F(PlotwrightSharedSheetTest, NoFolderNoRedirect) {
    m_settings.m_strStyleSheetsFolder.clear();
    CPlotwright plotwright(m_settings);
    EXPECT_EQ(Run(Importing("import", "../common.xsl"), false, plotwright), 2);
    EXPECT_NE(std::string(plotwright.GetErrorText()).find("not allowed"), std::string::npos)
        << plotwright.GetErrorText();
}

// Whether the memory or the time limit stops it first depends on the build.
constexpr uint8_t kAnyFailure = 0;

// One sheet that must fail, with the limits it runs under. An m_nResult of kAnyFailure accepts any
// result but 0; as that constant is itself 0, a case cannot ask for success. The default output
// cap, 1 << 20, is 1048576 bytes.
struct CHostileCase {
    const char* m_szName;
    std::string m_strSheet;
    uint8_t m_nResult;
    const char* m_szErrorPart;
    int32_t m_nTimeoutMs = 30000;
    uint64_t m_nMaxOutput = 1 << 20;
};

// Doubles its output n times: 2^n elements.
const char kDoubling[] =
    "<xsl:template match='/'><html><xsl:call-template name='d'><xsl:with-param name='n' "
    "select='%N%'/></xsl:call-template></html></xsl:template>"
    "<xsl:template name='d'><xsl:param name='n'/><xsl:choose><xsl:when test='$n = "
    "0'><i>0123456789</i>"
    "</xsl:when><xsl:otherwise><xsl:call-template name='d'><xsl:with-param name='n' select='$n - "
    "1'/>"
    "</xsl:call-template><xsl:call-template name='d'><xsl:with-param name='n' select='$n - 1'/>"
    "</xsl:call-template></xsl:otherwise></xsl:choose></xsl:template>";

// Fills in the recursion depth. The placeholder must stay in kDoubling exactly once and three
// characters long: without it find() gives npos and replace() throws. With n = 17 the page holds
// 2^17 = 131072 elements of 17 characters, or 2228224 bytes, about twice the default cap.
std::string Doubling(int n) {
    std::string text = kDoubling;
    text.replace(text.find("%N%"), 3, std::to_string(n));
    return Sheet(text);
}

TEST_F(PlotwrightTest, HostileSheetsFailWithoutLeavingFiles) {
    const std::string outside = m_strRoot + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0700), 0);
    // A valid sheet that exists, so being refused can only come from where it lies.
    Write(outside + "/evil.xsl", Sheet("<xsl:template name='x'>evil</xsl:template>"));
    // Lies in the run's folder, where sheets may read, so the two writing cases show that
    // permission to read does not include writing. If the file were made, RunFiles() would list
    // it.
    const std::string written = m_strRun + "/written.txt";
    // The xsl:document case spells out its own root element because that instruction belongs to
    // version 1.1, while Sheet() writes 1.0. Doubling(60) asks for 2^60 elements, which no limit
    // here lets it finish.
    const std::vector<CHostileCase> cases = {
        {"document() of /etc/passwd",
         Sheet("<xsl:template match='/'><p><xsl:value-of "
               "select=\"document('file:///etc/passwd')\"/></p></xsl:template>"),
         2, "not allowed"},
        {"document() of a file outside the folders",
         Sheet("<xsl:template match='/'><p><xsl:value-of select=\"document('" + outside +
               "/evil.xsl')\"/></p></xsl:template>"),
         2, "not allowed"},
        {"document() over the network",
         Sheet("<xsl:template match='/'><p><xsl:value-of "
               "select=\"document('http://127.0.0.1:9/x.xml')\"/></p></xsl:template>"),
         2, "not allowed"},
        {"include from outside the folders",
         Sheet("<xsl:include href='" + outside +
               "/evil.xsl'/><xsl:template match='/'><p/></xsl:template>"),
         2, "not allowed"},
        {"exsl:document writes a file",
         Sheet("<xsl:template match='/'><exsl:document href='" + written +
               "'>x</exsl:document><p/></xsl:template>"),
         2, "not allowed"},
        {"xsl:document writes a file",
         R"(<xsl:stylesheet version="1.1" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">)"
         "<xsl:template match='/'><xsl:document href='" +
             written + "'>x</xsl:document><p/></xsl:template></xsl:stylesheet>",
         2, "not allowed"},
        {"endless recursion",
         Sheet("<xsl:template match='/'><xsl:call-template name='r'/></xsl:template>"
               "<xsl:template name='r'><a><xsl:call-template name='r'/></a></xsl:template>"),
         2, "failed"},
        {"not a style sheet", "<xsl:stylesheet", 2, "invalid"},
        {"output over the cap", Doubling(17), 2, "too large"},
        {"output bomb", Doubling(60), kAnyFailure, "style sheet"},
    };
    for (const CHostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.m_szName);
        // Works on a copy, so that the limits of one case do not carry over to the next.
        CPlotwright::Settings settings = m_settings;
        settings.m_sandbox.m_nTimeoutMs = hostile.m_nTimeoutMs;
        settings.m_sandbox.m_nMaxOutputBytes = hostile.m_nMaxOutput;
        CPlotwright plotwright(settings);
        // Charts are requested on purpose: when the sheet fails, no chart image may be left or
        // listed either.
        const uint8_t result = Run(hostile.m_strSheet, true, plotwright);
        if (hostile.m_nResult == kAnyFailure) {
            EXPECT_NE(result, 0);
        } else {
            EXPECT_EQ(result, hostile.m_nResult);
        }
        EXPECT_NE(std::string(plotwright.GetErrorText()).find(hostile.m_szErrorPart),
                  std::string::npos)
            << plotwright.GetErrorText();
        EXPECT_EQ(plotwright.GetNumberOfHTMLFiles(), 0);
        EXPECT_EQ(plotwright.GetNumberOfGraphs(), 0);
        EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt"}));
    }
}

// Every call doubles and the depth stays low, so only the clock stops it.
TEST_F(PlotwrightTest, HangingSheetIsKilledAtTheTimeLimit) {
    // Starting at 200, the recursion is at most 201 calls deep but would make 2^201 - 1 calls in
    // all. It writes nothing on the way, so the output cap cannot end it.
    const std::string sheet = Sheet(
        "<xsl:template match='/'><p><xsl:call-template name='h'><xsl:with-param name='n' "
        "select='200'/></xsl:call-template></p></xsl:template>"
        "<xsl:template name='h'><xsl:param name='n'/><xsl:if test='$n &gt; 0'>"
        "<xsl:call-template name='h'><xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
        "<xsl:call-template name='h'><xsl:with-param name='n' select='$n - 1'/></xsl:call-template>"
        "</xsl:if></xsl:template>");
    m_settings.m_sandbox.m_nTimeoutMs = 1500;
    CPlotwright plotwright(m_settings);
    // The result is 255 and not 2, because the helper was stopped from outside instead of
    // reporting a failed transform itself.
    EXPECT_EQ(Run(sheet, false, plotwright), 255);
    EXPECT_NE(std::string(plotwright.GetErrorText()).find("did not finish in time"),
              std::string::npos)
        << plotwright.GetErrorText();
    EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt"}));
}

TEST_F(PlotwrightTest, MissingInputsAreNamedInTheError) {
    // This test calls GenerateReport directly to vary the paths that Run() fixes, so it has to
    // write the sheet itself.
    Write(m_strRun + "/sheet.xslt", kSheet);
    const std::string xml = m_strRun + "/report.xml";
    const std::string sheet = m_strRun + "/sheet.xslt";
    // One argument is wrong in each row: no XML, no sheet, an output folder that does not exist,
    // and an output name that ends in a slash and so has no file part. The error must name the
    // path at fault.
    const struct {
        std::string m_strXml, m_strSheet, m_strOutput, m_strNamed;
    } cases[] = {
        {m_strRun + "/none.xml", sheet, m_strRun + "/NBf1", m_strRun + "/none.xml"},
        {xml, m_strRun + "/none.xslt", m_strRun + "/NBf1", m_strRun + "/none.xslt"},
        {xml, sheet, m_strRoot + "/no/such/NBf1", m_strRoot + "/no/such/NBf1"},
        {xml, sheet, m_strRun + "/", m_strRun + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_strNamed);
        CPlotwright plotwright(m_settings);
        EXPECT_EQ(plotwright.GenerateReport(c.m_strXml, c.m_strSheet, c.m_strOutput, true), 1);
        EXPECT_NE(std::string(plotwright.GetErrorText()).find(c.m_strNamed), std::string::npos)
            << plotwright.GetErrorText();
        EXPECT_EQ(plotwright.GetNumberOfHTMLFiles(), 0);
    }

    // With good arguments but no helper to run, the result is 255 instead of 1.
    m_settings.m_sandbox.m_strHelperPath = m_strRoot + "/no-helper";
    CPlotwright plotwright(m_settings);
    EXPECT_EQ(plotwright.GenerateReport(xml, sheet, m_strRun + "/NBf1", false), 255);
    EXPECT_NE(std::string(plotwright.GetErrorText()).find("nimbra-xslt is missing"),
              std::string::npos);
}

// The stand-in helper records where it ran and writes a page.
TEST_F(PlotwrightTest, SandboxRunsInsideTmpdir) {
    NBTempFolder systemTemp;
    ASSERT_TRUE(systemTemp.Ok());
    // Points at a folder apart from m_strRoot, so that anything Transform leaves there can be told
    // from the test's own files. It has to be set before Transform runs.
    NBScopedEnv tmpdir("TMPDIR", systemTemp.Root());
    const std::string helper = m_strRoot + "/fake-xslt";
    // The script takes its sixth argument as the output path, so this test depends on the order in
    // which the sandbox passes its arguments. printf %s adds no newline, which keeps the recorded
    // folder fit for an exact path comparison.
    Write(helper,
          "#!/bin/sh\nprintf %s \"$(pwd)\" > '" + m_strRoot + "/cwd'\nprintf page > \"$6\"\n");
    // A file written through a stream is not executable, so the script could not be started
    // without this.
    ASSERT_EQ(chmod(helper.c_str(), 0700), 0);
    Write(m_strRun + "/sheet.xslt", kSheet);
    CNBXsltSandbox::Settings settings;
    settings.m_strHelperPath = helper;
    CNBXsltSandbox sandbox(settings);
    ASSERT_EQ(sandbox.Transform(m_strRun + "/sheet.xslt", m_strRun + "/report.xml", {m_strRun}, "",
                                {}, m_strRun + "/page.html"),
              CNBXsltSandbox::Status::Ok)
        << sandbox.GetErrorText();
    EXPECT_EQ(ReadAll(m_strRun + "/page.html"), "page");
    // The helper must have run in a folder directly below TMPDIR, not in TMPDIR itself. The
    // expected path is made canonical because the shell may report a folder with its symbolic
    // links resolved.
    EXPECT_EQ(std::filesystem::path(ReadAll(m_strRoot + "/cwd")).parent_path(),
              std::filesystem::canonical(systemTemp.Root()));
    EXPECT_TRUE(ListTree(systemTemp.Root()).empty()) << "private directory left behind";
}

TEST_F(PlotwrightTest, MalformedReportXmlFails) {
    Write(m_strRun + "/report.xml", "<HalvornReport><Title>cut");
    CPlotwright plotwright(m_settings);
    EXPECT_EQ(Run(kSheet, true, plotwright), 2);
    // A broken sheet gives the result 2 as well, so only the error text shows that the XML was the
    // cause.
    EXPECT_NE(std::string(plotwright.GetErrorText()).find("report XML"), std::string::npos);
    EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt"}));
}

TEST_F(PlotwrightTest, UnknownChartTypeRemovesThePage) {
    std::string xml = kXml;
    // 14 is the length of the searched text, "<ChartType>Bar". Only the first chart changes; the
    // second stays a valid pie.
    xml.replace(xml.find("<ChartType>Bar"), 14, "<ChartType>Radar");
    Write(m_strRun + "/report.xml", xml);
    CPlotwright plotwright(m_settings);
    // The sheet and the XML are both well formed, so the result is 3 and not 2. The page must be
    // gone too, since a failed run keeps none of its files.
    EXPECT_EQ(Run(kSheet, true, plotwright), 3);
    EXPECT_NE(std::string(plotwright.GetErrorText()).find("Radar"), std::string::npos);
    EXPECT_EQ(plotwright.GetNumberOfHTMLFiles(), 0);
    EXPECT_EQ(RunFiles(), (std::set<std::string>{"report.xml", "sheet.xslt"}));
}

}  // namespace

<?xml version="1.0" encoding="UTF-8"?>
<!--
  Shared by the list, distribution and trend sheets (NonDetailReport.xslt in
  each kind's folder): a title block, the table with its formats as inline
  styles, the totals row, the charts and a footer.

  A sheet that imports this one may set the variable DataIsHtml to true() when
  the Data of its cells is HTML-encoded already (list reports).
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="no"
              doctype-public="-//W3C//DTD HTML 4.01//EN"
              doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>
  <xsl:strip-space elements="*"/>

  <xsl:param name="OutputName" select="''"/>
  <xsl:param name="ChartImagePrefix" select="''"/>
  <!-- In front of a server image's plain name: <img src="{$ImageLinkPrefix}logo.png"/>. -->
  <xsl:param name="ImageLinkPrefix" select="''"/>
  <xsl:variable name="DataIsHtml" select="false()"/>

  <xsl:variable name="HexDigits" select="'0123456789ABCDEFabcdef'"/>
  <xsl:variable name="Letters"
                select="'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="HalvornReport"/>
  </xsl:template>

  <xsl:template match="HalvornReport">
    <xsl:variable name="heading">
      <xsl:choose>
        <xsl:when test="normalize-space(Title) != ''"><xsl:value-of select="Title"/></xsl:when>
        <xsl:when test="normalize-space(Name) != ''"><xsl:value-of select="Name"/></xsl:when>
        <xsl:otherwise>Report</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="$heading"/></title>
        <style type="text/css">
body { font-family: helvetica, arial, sans-serif; font-size: 10pt; color: #222; margin: 16px; }
.report-header { background-color: #6699CC; color: #FFF; padding: 10px 14px; margin-bottom: 12px; }
.report-header h1 { font-size: 16pt; margin: 0 0 4px 0; }
.report-header .name { font-size: 11pt; margin: 0 0 4px 0; }
.report-header .info { margin: 2px 0; }
table.report { border-collapse: collapse; margin-bottom: 12px; }
table.report th, table.report td { padding: 3px 8px; text-align: left; vertical-align: top; }
table.report thead th { background-color: #99CCFF; }
table.report tbody tr.odd { background-color: #EEEEEE; }
table.report tbody th { font-weight: normal; }
table.report td.number { text-align: right; }
table.report .total { font-weight: bold; }
table.report tfoot th, table.report tfoot td { border-top: 2px solid #6699CC; }
table.grid th, table.grid td { border: 1px solid #999; }
.section-break { page-break-before: always; }
.charts img { margin: 0 12px 12px 0; border: 1px solid #DDD; }
.report-footer { border-top: 1px solid #6699CC; color: #555; font-size: 9pt; padding-top: 4px; }
        </style>
      </head>
      <body>
        <xsl:call-template name="report-header">
          <xsl:with-param name="heading" select="$heading"/>
        </xsl:call-template>
        <xsl:apply-templates select="Report"/>
        <xsl:if test="Chart">
          <div class="charts">
            <xsl:for-each select="Chart">
              <img src="{$ChartImagePrefix}{position()}.png" alt="{ChartTitle/Title}">
                <xsl:if test="number(ChartWidth) &gt; 0">
                  <xsl:attribute name="width"><xsl:value-of select="number(ChartWidth)"/></xsl:attribute>
                </xsl:if>
                <xsl:if test="number(ChartHeight) &gt; 0">
                  <xsl:attribute name="height"><xsl:value-of select="number(ChartHeight)"/></xsl:attribute>
                </xsl:if>
              </img>
            </xsl:for-each>
          </div>
        </xsl:if>
        <xsl:call-template name="report-footer"/>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="report-header">
    <xsl:param name="heading"/>
    <div class="report-header">
      <xsl:call-template name="block-style">
        <xsl:with-param name="format" select="ReportHeader"/>
      </xsl:call-template>
      <h1><xsl:value-of select="$heading"/></h1>
      <xsl:if test="normalize-space(Name) != '' and string(Name) != string($heading)">
        <p class="name"><xsl:value-of select="Name"/></p>
      </xsl:if>
      <xsl:if test="normalize-space(report_period) != ''">
        <p class="info period"><xsl:value-of select="report_period"/></p>
      </xsl:if>
      <xsl:if test="normalize-space(filter) != ''">
        <p class="info filter">Filter: <xsl:value-of select="filter"/></p>
      </xsl:if>
    </div>
  </xsl:template>

  <xsl:template name="report-footer">
    <div class="report-footer">
      <xsl:call-template name="block-style">
        <xsl:with-param name="format" select="ReportFooter"/>
      </xsl:call-template>
      <xsl:if test="normalize-space(User) != ''">
        <span class="user">Prepared for <xsl:value-of select="User"/></span>
      </xsl:if>
      <xsl:if test="normalize-space(User) != '' and normalize-space(Date) != ''"> &#8212; </xsl:if>
      <xsl:if test="normalize-space(Date) != ''">
        <span class="date"><xsl:value-of select="Date"/></span>
      </xsl:if>
    </div>
  </xsl:template>

  <!-- The table, in sections of rows_per_page rows when that is set. -->
  <xsl:template match="Report">
    <xsl:variable name="rows" select="DataRows/Row"/>
    <xsl:variable name="perPage" select="floor(number(../rows_per_page))"/>
    <xsl:choose>
      <xsl:when test="$perPage &gt; 0 and count($rows) &gt; $perPage">
        <xsl:for-each select="$rows[(position() - 1) mod $perPage = 0]">
          <xsl:variable name="first" select="count(preceding-sibling::Row) + 1"/>
          <xsl:call-template name="table">
            <xsl:with-param name="report" select="../.."/>
            <xsl:with-param name="rows" select=". | following-sibling::Row[position() &lt; $perPage]"/>
            <xsl:with-param name="firstRow" select="$first"/>
            <xsl:with-param name="withFooter" select="$first + $perPage &gt; count($rows)"/>
          </xsl:call-template>
        </xsl:for-each>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="table">
          <xsl:with-param name="report" select="."/>
          <xsl:with-param name="rows" select="$rows"/>
          <xsl:with-param name="firstRow" select="1"/>
          <xsl:with-param name="withFooter" select="true()"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="table">
    <xsl:param name="report"/>
    <xsl:param name="rows"/>
    <xsl:param name="firstRow"/>
    <xsl:param name="withFooter"/>
    <xsl:variable name="grid" select="string($report/ShowGrid) = 'True'"/>
    <table>
      <xsl:attribute name="class">
        <xsl:text>report</xsl:text>
        <xsl:if test="$grid"> grid</xsl:if>
        <xsl:if test="$firstRow &gt; 1"> section-break</xsl:if>
      </xsl:attribute>
      <xsl:if test="number($report/BorderSize) &gt;= 0">
        <xsl:attribute name="border"><xsl:value-of select="number($report/BorderSize)"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="number($report/CellPadding) &gt;= 0">
        <xsl:attribute name="cellpadding"><xsl:value-of select="number($report/CellPadding)"/></xsl:attribute>
      </xsl:if>
      <xsl:if test="number($report/CellSpacing) &gt;= 0">
        <xsl:attribute name="cellspacing"><xsl:value-of select="number($report/CellSpacing)"/></xsl:attribute>
      </xsl:if>
      <xsl:variable name="tableColor">
        <xsl:call-template name="css-color">
          <xsl:with-param name="value" select="$report/TableBackgroundColor"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:if test="$tableColor != ''">
        <xsl:attribute name="style">background-color:<xsl:value-of select="$tableColor"/></xsl:attribute>
      </xsl:if>
      <thead>
        <tr>
          <xsl:for-each select="$report/TableHeader/ColHeading">
            <th>
              <xsl:call-template name="cell-style"/>
              <xsl:value-of select="Label"/>
            </th>
          </xsl:for-each>
        </tr>
      </thead>
      <xsl:if test="$withFooter and $report/TableFooter">
        <tfoot>
          <xsl:for-each select="$report/TableFooter">
            <tr class="total">
              <th><xsl:value-of select="RowHeading/Label"/></th>
              <xsl:for-each select="Subtotal">
                <td class="number total"><xsl:value-of select="Data"/></td>
              </xsl:for-each>
            </tr>
          </xsl:for-each>
        </tfoot>
      </xsl:if>
      <tbody>
        <xsl:for-each select="$rows">
          <tr>
            <xsl:if test="($firstRow + position()) mod 2 = 0">
              <xsl:attribute name="class">odd</xsl:attribute>
            </xsl:if>
            <xsl:if test="RowHeading">
              <th><xsl:value-of select="RowHeading/Label"/></th>
            </xsl:if>
            <xsl:for-each select="Col">
              <td>
                <xsl:if test="not($DataIsHtml)">
                  <xsl:attribute name="class">number</xsl:attribute>
                </xsl:if>
                <xsl:call-template name="cell-style"/>
                <xsl:choose>
                  <xsl:when test="$DataIsHtml">
                    <xsl:value-of select="Data" disable-output-escaping="yes"/>
                  </xsl:when>
                  <xsl:otherwise><xsl:value-of select="Data"/></xsl:otherwise>
                </xsl:choose>
              </td>
            </xsl:for-each>
            <xsl:for-each select="Subtotal">
              <td class="number total"><xsl:value-of select="Data"/></td>
            </xsl:for-each>
          </tr>
        </xsl:for-each>
      </tbody>
    </table>
  </xsl:template>

  <!-- style="" from the column format children of the context element. -->
  <xsl:template name="cell-style">
    <xsl:variable name="css">
      <xsl:call-template name="format-css">
        <xsl:with-param name="format" select="."/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:if test="$css != ''">
      <xsl:attribute name="style"><xsl:value-of select="$css"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <!-- A header or footer block: its column format plus its table format. -->
  <xsl:template name="block-style">
    <xsl:param name="format"/>
    <xsl:variable name="css">
      <xsl:call-template name="format-css">
        <xsl:with-param name="format" select="$format"/>
      </xsl:call-template>
      <xsl:variable name="color">
        <xsl:call-template name="css-color">
          <xsl:with-param name="value" select="$format/TableBackgroundColor"/>
        </xsl:call-template>
      </xsl:variable>
      <xsl:if test="$color != '' and normalize-space($format/BackgroundColor) = ''">background-color:<xsl:value-of select="$color"/>;</xsl:if>
      <xsl:if test="number($format/BorderSize) &gt;= 0">border:<xsl:value-of select="number($format/BorderSize)"/>px solid #336699;</xsl:if>
      <xsl:if test="number($format/CellPadding) &gt;= 0">padding:<xsl:value-of select="number($format/CellPadding)"/>px;</xsl:if>
    </xsl:variable>
    <xsl:if test="$css != ''">
      <xsl:attribute name="style"><xsl:value-of select="$css"/></xsl:attribute>
    </xsl:if>
  </xsl:template>

  <!-- Only well-formed values pass, so a stray text cannot add other CSS. -->
  <xsl:template name="format-css">
    <xsl:param name="format"/>
    <xsl:if test="number($format/Width) &gt; 0">width:<xsl:value-of select="number($format/Width)"/>px;</xsl:if>
    <xsl:if test="$format/HAlign = 'left' or $format/HAlign = 'center' or $format/HAlign = 'right' or $format/HAlign = 'justify'">text-align:<xsl:value-of select="$format/HAlign"/>;</xsl:if>
    <xsl:if test="$format/VAlign = 'top' or $format/VAlign = 'middle' or $format/VAlign = 'bottom' or $format/VAlign = 'baseline'">vertical-align:<xsl:value-of select="$format/VAlign"/>;</xsl:if>
    <xsl:variable name="color">
      <xsl:call-template name="css-color">
        <xsl:with-param name="value" select="$format/FontColor"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:if test="$color != ''">color:<xsl:value-of select="$color"/>;</xsl:if>
    <xsl:if test="number($format/FontSize) &gt; 0">font-size:<xsl:value-of select="number($format/FontSize)"/>pt;</xsl:if>
    <xsl:if test="number($format/FontWeight) &gt;= 100 and number($format/FontWeight) &lt;= 900">font-weight:<xsl:value-of select="number($format/FontWeight)"/>;</xsl:if>
    <xsl:variable name="family" select="normalize-space(translate($format/FontFamily, ';:{}&quot;\&lt;&gt;()', ''))"/>
    <xsl:if test="$family != ''">font-family:<xsl:value-of select="$family"/>;</xsl:if>
    <xsl:variable name="background">
      <xsl:call-template name="css-color">
        <xsl:with-param name="value" select="$format/BackgroundColor"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:if test="$background != ''">background-color:<xsl:value-of select="$background"/>;</xsl:if>
    <xsl:if test="number($format/Height) &gt; 0">height:<xsl:value-of select="number($format/Height)"/>px;</xsl:if>
  </xsl:template>

  <!-- A colour name ("Red") as it is, six hexadecimal digits with a '#'. -->
  <xsl:template name="css-color">
    <xsl:param name="value"/>
    <xsl:variable name="text" select="normalize-space($value)"/>
    <xsl:choose>
      <xsl:when test="$text = ''"/>
      <xsl:when test="string-length($text) = 6 and translate($text, $HexDigits, '') = ''">
        <xsl:value-of select="concat('#', $text)"/>
      </xsl:when>
      <xsl:when test="translate($text, $Letters, '') = ''">
        <xsl:value-of select="$text"/>
      </xsl:when>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>

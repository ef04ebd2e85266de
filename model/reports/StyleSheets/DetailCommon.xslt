<?xml version="1.0" encoding="UTF-8"?>
<!--
  Shared by the detail sheets in the Detail folder: a title block, one block
  per record with its fields (labels from the field-label attributes), page
  breaks between records when the report asks for them, and a footer.

  Multi-line texts arrive as HTML ("&lt;", "&gt;", "<br>"). They are decoded
  here and written as text, so nothing in a value can become markup, and the
  value cells keep line breaks through white-space: pre-wrap.

  A sheet that imports this one matches NimbraData and calls detail-page with
  the records it presents.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:str="http://exslt.org/strings" exclude-result-prefixes="str">
  <xsl:output method="html" encoding="UTF-8" indent="no"
              doctype-public="-//W3C//DTD HTML 4.01//EN"
              doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>
  <xsl:strip-space elements="*"/>

  <xsl:param name="OutputName" select="''"/>
  <xsl:param name="ChartImagePrefix" select="''"/>
  <!-- In front of a server image's plain name: <img src="{$ImageLinkPrefix}logo.png"/>. -->
  <xsl:param name="ImageLinkPrefix" select="''"/>

  <xsl:variable name="Lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
  <xsl:variable name="Upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>

  <xsl:template match="/">
    <xsl:apply-templates select="NimbraData"/>
  </xsl:template>

  <!-- Without a sheet of its own: every record of the document. -->
  <xsl:template match="NimbraData">
    <xsl:call-template name="detail-page">
      <xsl:with-param name="records"
                      select="*[not(self::Title or self::Date or self::User or self::include_page_breaks
                                or self::total-defects or self::workbook)] | workbook/task"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="detail-page">
    <xsl:param name="records"/>
    <xsl:variable name="data" select="/NimbraData"/>
    <xsl:variable name="heading">
      <xsl:choose>
        <xsl:when test="normalize-space($data/Title) != ''"><xsl:value-of select="$data/Title"/></xsl:when>
        <xsl:otherwise>Detail Report</xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:variable name="breaks" select="translate(normalize-space($data/include_page_breaks), $Upper, $Lower) = 'yes'"/>
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="$heading"/></title>
        <style type="text/css">
body { font-family: helvetica, arial, sans-serif; font-size: 10pt; color: #222; margin: 16px; }
.report-header { background-color: #6699CC; color: #FFF; padding: 10px 14px; margin-bottom: 12px; }
.report-header h1 { font-size: 16pt; margin: 0 0 4px 0; }
.report-header .info { margin: 2px 0; }
.record { border: 1px solid #99CCFF; margin-bottom: 14px; }
.record h2 { background-color: #99CCFF; font-size: 12pt; margin: 0; padding: 4px 8px; }
.page-break { page-break-before: always; }
table.fields { border-collapse: collapse; margin: 4px 8px; }
table.fields th { text-align: left; vertical-align: top; font-weight: bold; padding: 2px 10px 2px 0; white-space: nowrap; }
table.fields td { vertical-align: top; padding: 2px 0; white-space: pre-wrap; }
table.fields table.fields { margin: 0; }
table.fields td.group { border-left: 3px solid #EEEEEE; padding-left: 6px; white-space: normal; }
.nested-heading { font-weight: bold; margin: 2px 0; }
ul.values { margin: 0; padding-left: 18px; white-space: normal; }
.totals { font-weight: bold; margin: 8px 0; }
.empty { color: #777; font-style: italic; }
.report-footer { border-top: 1px solid #6699CC; color: #555; font-size: 9pt; padding-top: 4px; }
        </style>
      </head>
      <body>
        <div class="report-header">
          <h1><xsl:value-of select="$heading"/></h1>
        </div>
        <xsl:for-each select="$records">
          <div>
            <xsl:attribute name="class">
              <xsl:text>record</xsl:text>
              <xsl:if test="$breaks and position() &gt; 1"> page-break</xsl:if>
            </xsl:attribute>
            <xsl:apply-templates select="." mode="record"/>
          </div>
        </xsl:for-each>
        <xsl:if test="not($records)">
          <p class="empty">No records.</p>
        </xsl:if>
        <xsl:for-each select="$data/total-defects">
          <p class="totals">
            <xsl:call-template name="label"/>
            <xsl:text> </xsl:text>
            <xsl:value-of select="."/>
          </p>
        </xsl:for-each>
        <div class="report-footer">
          <xsl:if test="normalize-space($data/User) != ''">
            <span class="user">Prepared for <xsl:value-of select="$data/User"/></span>
          </xsl:if>
          <xsl:if test="normalize-space($data/User) != '' and normalize-space($data/Date) != ''"> &#8212; </xsl:if>
          <xsl:if test="normalize-space($data/Date) != ''">
            <span class="date"><xsl:value-of select="$data/Date"/></span>
          </xsl:if>
        </div>
      </body>
    </html>
  </xsl:template>

  <!-- A workbook entry holds one issue or one task. -->
  <xsl:template match="task" mode="record">
    <xsl:apply-templates select="*" mode="record"/>
  </xsl:template>

  <xsl:template match="*" mode="record">
    <h2><xsl:apply-templates select="." mode="heading"/></h2>
    <table class="fields">
      <xsl:apply-templates select="*" mode="field"/>
    </table>
  </xsl:template>

  <!-- Record headings; an empty one for elements that are no records. -->
  <xsl:template match="*" mode="heading"/>
  <xsl:template match="defect" mode="heading">
    <xsl:value-of select="defect-number"/>
    <xsl:if test="normalize-space(defect-number) != '' and normalize-space(summary) != ''">: </xsl:if>
    <xsl:call-template name="text">
      <xsl:with-param name="value" select="summary"/>
    </xsl:call-template>
  </xsl:template>
  <xsl:template match="user | customer" mode="heading">
    <xsl:call-template name="person">
      <xsl:with-param name="of" select="full-name"/>
    </xsl:call-template>
    <xsl:if test="normalize-space(full-name) = ''"><xsl:value-of select="login-name"/></xsl:if>
  </xsl:template>
  <xsl:template match="test-config | user_group | filter | report" mode="heading">
    <xsl:value-of select="name"/>
  </xsl:template>
  <xsl:template match="todo" mode="heading">
    <xsl:call-template name="text">
      <xsl:with-param name="value" select="summary"/>
    </xsl:call-template>
  </xsl:template>

  <!-- Fields: one row each. -->
  <xsl:template match="*" mode="field">
    <tr>
      <th><xsl:call-template name="label"/></th>
      <xsl:choose>
        <xsl:when test="last-name or first-name">
          <td>
            <xsl:call-template name="person">
              <xsl:with-param name="of" select="."/>
            </xsl:call-template>
          </td>
        </xsl:when>
        <xsl:when test="*[*] or *[@field-label] or *[@*]">
          <td class="group">
            <xsl:variable name="heading">
              <xsl:apply-templates select="." mode="heading"/>
            </xsl:variable>
            <xsl:if test="normalize-space($heading) != ''">
              <div class="nested-heading"><xsl:value-of select="$heading"/></div>
            </xsl:if>
            <xsl:if test="normalize-space(text()) != ''">
              <div><xsl:call-template name="text"><xsl:with-param name="value" select="text()"/></xsl:call-template></div>
            </xsl:if>
            <table class="fields">
              <xsl:apply-templates select="*" mode="field"/>
            </table>
          </td>
        </xsl:when>
        <xsl:when test="*">
          <!-- Plain lists: command rights, filter restrictions. -->
          <td class="group">
            <ul class="values">
              <xsl:for-each select="*">
                <li><xsl:call-template name="text"><xsl:with-param name="value" select="."/></xsl:call-template></li>
              </xsl:for-each>
            </ul>
          </td>
        </xsl:when>
        <xsl:otherwise>
          <td><xsl:apply-templates select="." mode="value"/></td>
        </xsl:otherwise>
      </xsl:choose>
    </tr>
  </xsl:template>

  <!-- Not meant for a printed page. -->
  <xsl:template match="display-settings | notifyrulesmgr | event-date-seconds | password" mode="field"/>

  <xsl:template match="custom-field-value" mode="field">
    <tr>
      <th><xsl:value-of select="@field-name"/>:</th>
      <td><xsl:call-template name="text"><xsl:with-param name="value" select="@field-value"/></xsl:call-template></td>
    </tr>
  </xsl:template>

  <xsl:template match="attachment" mode="field">
    <tr>
      <th>Attachment:</th>
      <td>
        <xsl:value-of select="@name"/>
        <xsl:if test="normalize-space(@size) != '' or normalize-space(@last-modified) != ''">
          <xsl:text> (</xsl:text>
          <xsl:value-of select="@size"/>
          <xsl:if test="normalize-space(@size) != '' and normalize-space(@last-modified) != ''">, </xsl:if>
          <xsl:value-of select="@last-modified"/>
          <xsl:text>)</xsl:text>
        </xsl:if>
      </td>
    </tr>
  </xsl:template>

  <xsl:template match="historical-event" mode="field">
    <tr>
      <th><xsl:value-of select="@date"/></th>
      <td>
        <xsl:if test="@last-name or @first-name">
          <xsl:value-of select="@last-name"/>
          <xsl:if test="normalize-space(@last-name) != '' and normalize-space(@first-name) != ''">, </xsl:if>
          <xsl:value-of select="@first-name"/>
          <xsl:text>: </xsl:text>
        </xsl:if>
        <xsl:call-template name="text"><xsl:with-param name="value" select="@information"/></xsl:call-template>
      </td>
    </tr>
  </xsl:template>

  <!-- A customer's issues. -->
  <xsl:template match="history" mode="field">
    <tr>
      <th>#<xsl:value-of select="@defect-number"/></th>
      <td>
        <xsl:call-template name="text"><xsl:with-param name="value" select="@summary"/></xsl:call-template>
        <xsl:call-template name="in-brackets"><xsl:with-param name="value" select="@status"/></xsl:call-template>
        <xsl:call-template name="in-brackets"><xsl:with-param name="value" select="@date"/></xsl:call-template>
        <xsl:call-template name="in-brackets"><xsl:with-param name="value" select="@reference"/></xsl:call-template>
      </td>
    </tr>
  </xsl:template>

  <!-- Leaf values. -->
  <xsl:template match="*" mode="value">
    <xsl:choose>
      <xsl:when test="normalize-space(.) = '' and @value"><xsl:value-of select="@value"/></xsl:when>
      <xsl:when test="normalize-space(.) = '' and @present"><xsl:value-of select="@present"/></xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="text"><xsl:with-param name="value" select="."/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
  <xsl:template match="computer-config[@type = 'users']" mode="value">Own configuration</xsl:template>
  <xsl:template match="scc-file" mode="value">
    <xsl:value-of select="."/>
    <xsl:if test="normalize-space(@revision-fixed) != ''">, revision <xsl:value-of select="@revision-fixed"/></xsl:if>
    <xsl:if test="normalize-space(@date-time-fixed) != ''">, <xsl:value-of select="@date-time-fixed"/></xsl:if>
  </xsl:template>

  <!-- The element's field label, else its name made readable. -->
  <xsl:template name="label">
    <xsl:choose>
      <xsl:when test="normalize-space(@field-label) != ''">
        <xsl:value-of select="normalize-space(@field-label)"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:variable name="name" select="translate(local-name(), '-_', '  ')"/>
        <xsl:value-of select="concat(translate(substring($name, 1, 1), $Lower, $Upper), substring($name, 2), ':')"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="in-brackets">
    <xsl:param name="value"/>
    <xsl:if test="normalize-space($value) != ''">
      <xsl:text> (</xsl:text><xsl:value-of select="$value"/><xsl:text>)</xsl:text>
    </xsl:if>
  </xsl:template>

  <xsl:template name="person">
    <xsl:param name="of"/>
    <xsl:value-of select="$of/last-name"/>
    <xsl:if test="normalize-space($of/last-name) != '' and normalize-space($of/first-name) != ''">, </xsl:if>
    <xsl:value-of select="$of/first-name"/>
  </xsl:template>

  <!-- The HTML of a multi-line text as plain text with line feeds. -->
  <xsl:template name="text">
    <xsl:param name="value"/>
    <xsl:variable name="lf" select="'&#10;'"/>
    <xsl:variable name="lines"
                  select="str:replace(str:replace(str:replace(string($value), '&lt;br /&gt;', $lf), '&lt;br/&gt;', $lf), '&lt;br&gt;', $lf)"/>
    <xsl:value-of
        select="str:replace(str:replace(str:replace(str:replace($lines, '&amp;lt;', '&lt;'), '&amp;gt;', '&gt;'), '&amp;quot;', '&quot;'), '&amp;#39;', &quot;'&quot;)"/>
  </xsl:template>
</xsl:stylesheet>

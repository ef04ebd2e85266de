<?xml version="1.0" encoding="UTF-8"?>
<!-- The default detail page for users. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="../DetailCommon.xslt"/>
  <xsl:template match="NimbraData">
    <xsl:call-template name="detail-page">
      <xsl:with-param name="records" select="user"/>
    </xsl:call-template>
  </xsl:template>
</xsl:stylesheet>

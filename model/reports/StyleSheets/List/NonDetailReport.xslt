<?xml version="1.0" encoding="UTF-8"?>
<!-- The default list report page. The cells' Data is HTML-encoded already. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="../NonDetailCommon.xslt"/>
  <xsl:variable name="DataIsHtml" select="true()"/>
</xsl:stylesheet>

<?xml version="1.0" encoding="UTF-8"?>
<!-- The default distribution report page: the counts, their totals and charts. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="../NonDetailCommon.xslt"/>
</xsl:stylesheet>

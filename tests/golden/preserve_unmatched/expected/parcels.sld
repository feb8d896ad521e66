<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" version="1.0.0">
  <!-- a document of an earlier run; no run removes it -->
</StyledLayerDescriptor>

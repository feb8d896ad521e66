<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" version="1.0.0">
  <NamedLayer>
    <Name>rivers</Name>
    <UserStyle>
      <Name>vemo_rivers</Name>
      <Title>Rivers</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>Rivers</Title>
          <LineSymbolizer>
            <Stroke>
              <CssParameter name="stroke">#005ce6</CssParameter>
              <CssParameter name="stroke-opacity">1.0</CssParameter>
              <CssParameter name="stroke-width">2.6666666666666665</CssParameter>
              <CssParameter name="stroke-linejoin">round</CssParameter>
              <CssParameter name="stroke-linecap">round</CssParameter>
            </Stroke>
          </LineSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
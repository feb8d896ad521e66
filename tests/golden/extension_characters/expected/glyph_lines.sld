<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" xmlns:ogc="http://www.opengis.net/ogc" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.0.0">
  <NamedLayer>
    <Name>glyph_lines</Name>
    <UserStyle>
      <Name>vemo_glyph_lines</Name>
      <Title>Glyph lines</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>along the line</Title>
          <ogc:Filter>
            <ogc:PropertyIsEqualTo>
              <ogc:PropertyName>KIND</ogc:PropertyName>
              <ogc:Literal>l</ogc:Literal>
            </ogc:PropertyIsEqualTo>
          </ogc:Filter>
          <LineSymbolizer>
            <Stroke>
              <GraphicStroke>
                <Graphic>
                  <ExternalGraphic>
                    <OnlineResource xlink:type="simple" xlink:href="glyph_lines_1_1.svg" />
                    <Format>image/svg+xml</Format>
                  </ExternalGraphic>
                  <Size>13.333333333333334</Size>
                </Graphic>
              </GraphicStroke>
              <CssParameter name="stroke-dasharray">13.333333333333334 13.333333333333334</CssParameter>
              <CssParameter name="stroke-dashoffset">6.666666666666668</CssParameter>
            </Stroke>
          </LineSymbolizer>
          <LineSymbolizer>
            <Stroke>
              <CssParameter name="stroke">#000000</CssParameter>
              <CssParameter name="stroke-opacity">1.0</CssParameter>
              <CssParameter name="stroke-width">1.3333333333333333</CssParameter>
              <CssParameter name="stroke-linejoin">round</CssParameter>
              <CssParameter name="stroke-linecap">round</CssParameter>
            </Stroke>
          </LineSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
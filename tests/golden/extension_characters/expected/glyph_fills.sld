<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" xmlns:ogc="http://www.opengis.net/ogc" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.0.0">
  <NamedLayer>
    <Name>glyph_fills</Name>
    <UserStyle>
      <Name>vemo_glyph_fills</Name>
      <Title>Glyph fills</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>grid</Title>
          <ogc:Filter>
            <ogc:PropertyIsEqualTo>
              <ogc:PropertyName>KIND</ogc:PropertyName>
              <ogc:Literal>g</ogc:Literal>
            </ogc:PropertyIsEqualTo>
          </ogc:Filter>
          <PolygonSymbolizer>
            <Fill>
              <GraphicFill>
                <Graphic>
                  <ExternalGraphic>
                    <OnlineResource xlink:type="simple" xlink:href="glyph_fills_1_0.svg" />
                    <Format>image/svg+xml</Format>
                  </ExternalGraphic>
                  <Size>21.333333333333332</Size>
                </Graphic>
              </GraphicFill>
            </Fill>
          </PolygonSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
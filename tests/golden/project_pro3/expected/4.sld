<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.0.0">
  <NamedLayer>
    <Name>4</Name>
    <UserStyle>
      <Name>vemo_4</Name>
      <Title>Wells</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>Wells</Title>
          <PointSymbolizer>
            <Graphic>
              <ExternalGraphic>
                <OnlineResource xlink:type="simple" xlink:href="4_0.svg" />
                <Format>image/svg+xml</Format>
              </ExternalGraphic>
              <Size>10.666666666666666</Size>
              <Rotation>-15</Rotation>
            </Graphic>
          </PointSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
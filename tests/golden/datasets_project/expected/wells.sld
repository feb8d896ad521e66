<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.0.0">
  <NamedLayer>
    <Name>wells</Name>
    <UserStyle>
      <Name>vemo_wells</Name>
      <Title>Drinking water wells</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>Drinking water wells</Title>
          <PointSymbolizer>
            <Graphic>
              <ExternalGraphic>
                <OnlineResource xlink:type="simple" xlink:href="wells_0.svg" />
                <Format>image/svg+xml</Format>
              </ExternalGraphic>
              <Size>8.0</Size>
              <Rotation>-30</Rotation>
            </Graphic>
          </PointSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" xmlns:xlink="http://www.w3.org/1999/xlink" version="1.0.0">
  <NamedLayer>
    <Name>nhrwt</Name>
    <UserStyle>
      <Name>vemo_nhrwt</Name>
      <Title>Rivers</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>Rivers</Title>
          <PointSymbolizer>
            <Graphic>
              <ExternalGraphic>
                <OnlineResource xlink:type="simple" xlink:href="nhrwt_0.svg" />
                <Format>image/svg+xml</Format>
              </ExternalGraphic>
              <Size>10.666666666666666</Size>
            </Graphic>
          </PointSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
<?xml version='1.0' encoding='utf-8'?>
<StyledLayerDescriptor xmlns="http://www.opengis.net/sld" version="1.0.0">
  <NamedLayer>
    <Name>r_seau_routier</Name>
    <UserStyle>
      <Name>vemo_r_seau_routier</Name>
      <Title>Réseau routier</Title>
      <FeatureTypeStyle>
        <Rule>
          <Title>Réseau routier</Title>
          <PolygonSymbolizer>
            <Fill>
              <CssParameter name="fill">#ffebaf</CssParameter>
              <CssParameter name="fill-opacity">1.0</CssParameter>
            </Fill>
          </PolygonSymbolizer>
        </Rule>
      </FeatureTypeStyle>
    </UserStyle>
  </NamedLayer>
</StyledLayerDescriptor>
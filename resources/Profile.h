#pragma once
// The application profile: one QSettings file in the user's config folder
// ($XDG_CONFIG_HOME/TallowMBOXViewerV18.01/TallowFenwickProj.conf). It holds
// the application look and what the viewer remembers between runs.
#include "resources/ProductInfo.h"

#include <QSettings>

class CProfile : public QSettings {
  public:
    CProfile() : QSettings(tallow::product::kSettingsKey, QStringLiteral("TallowFenwickProj")) {}
};

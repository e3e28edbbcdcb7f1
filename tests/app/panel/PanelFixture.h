#pragma once
// A configuration panel built as the program builds it: the payload's
// defaults read through the settings table into a PanelModel, which the
// panel's widgets edit. Opened addresses and close requests are recorded.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "TestApplication.h"
#include "app/panel/CfgBox.h"
#include "payload/Records.h"
#include "settings/SettingsRead.h"
#include "settings/SettingsTable.h"

namespace lantern::app::testing {

struct PanelRig {
  payload::PayloadHeader header;
  payload::TSCVarSizeInfo extra;
  settings::PanelModel model;
  PanelContent content;
  std::vector<std::string> opened;
  int closeRequests = 0;
  std::unique_ptr<CfgBox> box;

  PanelRig() {
    lantern::testing::ensureApplication<QApplication>();
    header.Seconds = 5;
    header.EffectSpeed = 5;
    header.ExitMouseMove = header.ExitKeyboard = true;
    header.MelodyCount = 2;
    extra[payload::ExtraString::Title] = "Harbour";
  }

  // Reads the settings (stored values over the defaults) into the model and
  // builds the panel on it.
  CfgBox& build(const settings::KeyValues& stored = {}, PanelServices services = {}) {
    settings::SaverSettings s = settings::defaultsFromPayload(header, extra);
    for (const settings::SettingDecl& d : settings::settingsTable()) {
      auto it = stored.find(std::string(d.valueName));
      if (it != stored.end()) settings::assignStoredValue(d, it->second, s);
    }
    model = settings::controlsFromSettings(s, header, extra);
    content.melodyCount = header.MelodyCount;
    content.bannerSize = header.BannerSize;
    content.title = extra.Title();
    content.website = extra.Website();
    services.openAddress = [this](const std::string& a) { opened.push_back(a); };
    services.close = [this] { ++closeRequests; };
    box = std::make_unique<CfgBox>(model, content, std::move(services));
    return *box;
  }

  template <class W>
  W* find(const char* name) const {
    W* w = box->findChild<W*>(QString::fromLatin1(name));
    if (!w) throw std::runtime_error(std::string("no control ") + name);
    return w;
  }
};

}  // namespace lantern::app::testing

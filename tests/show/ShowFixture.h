#pragma once
// A saver built from small generated pictures, read back as the show reads
// it, with a fake timer and offscreen surfaces.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SaverHome.h"
#include "TestApplication.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"
#include "payload/SaverWriter.h"
#include "show/ShowTimer.h"

namespace lantern::testing {

namespace fs = std::filesystem;

class FakeShowTimer final : public ShowTimer {
 public:
  void setInterval(int ms) override { interval_ = ms; }
  int interval() const override { return interval_; }
  void setEnabled(bool on) override { enabled_ = on; }
  bool isEnabled() const override { return enabled_; }
  void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
  // The interval elapses: one step, as the program's timer would run it.
  void fire() {
    ASSERT_TRUE(enabled_) << "the timer is off";
    onTick_();
  }
  void fireAnyway() { onTick_(); }

 private:
  int interval_ = 5000;
  bool enabled_ = false;
  std::function<void()> onTick_;
};

inline std::vector<std::uint8_t> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ShowFixture : public ::testing::Test {
 public:
  void SetUp() override { ensureApplication<QGuiApplication>(); }

  [[nodiscard]] const fs::path& dir() const { return home_.path(); }
  // This run's temporary folder.
  [[nodiscard]] static fs::path tempDir() { return payload::GetTempDir(); }

  // A w x h picture of one colour (QColor), saved in `format`.
  fs::path picture(const std::string& name, int w, int h, QColor colour, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    const fs::path p = dir() / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), format));
    return p;
  }
  // Left half white, right half black.
  fs::path halfMask(const std::string& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter(&img).fillRect(0, 0, w / 2, h, Qt::white);
    const fs::path p = dir() / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), "png"));
    return p;
  }
  fs::path bytesFile(const std::string& name, const std::string& bytes) {
    const fs::path p = dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  static payload::PackedItem item(const fs::path& file, const std::string& ext) {
    payload::PackedItem it;
    it.entry.Ext = ext;
    it.data.file = file;
    return it;
  }

  // Writes the saver and reads it back in saver mode.
  payload::Payload buildAndRead(payload::SaverContent content) {
    content.header.ExitESC = true;
    const fs::path saver = dir() / "saver";
    payload::writeSaver(home_.engine(), content, saver);
    return payload::readPayload(saver.string(), payload::ReadMode::Saver);
  }

  // Files the show left in the temporary folder.
  [[nodiscard]] std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    if (!fs::exists(tempDir())) return names;
    for (const auto& e : fs::directory_iterator(tempDir())) names.push_back(e.path().filename());
    return names;
  }

 private:
  SaverHome home_{"ls-show"};
};

}  // namespace lantern::testing

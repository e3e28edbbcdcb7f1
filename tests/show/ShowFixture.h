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
  void SetUp() override {
    ensureApplication<QGuiApplication>();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("ls-show-" + std::to_string(::getpid())) /
           (std::string(info->test_suite_name()) + "." + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    payload::removeTempDir();  // this test's run gets its own folder under the new place
    std::ofstream(dir_ / "engine") << "#!engine stand-in\n";
  }
  void TearDown() override {
    payload::removeTempDir();
    fs::remove_all(dir_);
  }

  [[nodiscard]] const fs::path& dir() const { return dir_; }
  // This run's temporary folder.
  [[nodiscard]] static fs::path tempDir() { return payload::GetTempDir(); }

  // A w x h picture of one colour (QColor), saved in `format`.
  fs::path picture(const std::string& name, int w, int h, QColor colour, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    const fs::path p = dir_ / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), format));
    return p;
  }
  // Left half white, right half black.
  fs::path halfMask(const std::string& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter(&img).fillRect(0, 0, w / 2, h, Qt::white);
    const fs::path p = dir_ / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), "png"));
    return p;
  }
  fs::path bytesFile(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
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
    const fs::path saver = dir_ / "saver";
    payload::writeSaver(dir_ / "engine", content, saver);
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
  fs::path dir_;
};

}  // namespace lantern::testing

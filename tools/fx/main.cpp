// lanternslide-fx: runs one transition effect offscreen and shows what it
// does: the repaints as text, the target as PNG frames, or frame timings.
#include <QDir>
#include <QImage>
#include <QString>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "core/Bitmap32.h"
#include "core/Blit.h"
#include "tools/fx/BuiltInPictures.h"
#include "tools/fx/EffectChecksums.h"
#include "tools/fx/EffectList.h"
#include "tools/fx/FxOptions.h"
#include "tools/fx/Gallery.h"
#include "trans/EffectRunner.h"
#include "trans/RepaintLog.h"
#include "Version.h"

namespace {

using namespace lantern;
using FxClock = std::chrono::steady_clock;

// Reads any format Qt can load and converts it to ARGB32, so each scanline is packed 32-bit pixels
// that are copied row by row into out. When a size is given, the image is scaled to it, ignoring
// aspect ratio.
bool loadPicture(const std::string& file, std::optional<Size> size, Bitmap32& out, std::string& error) {
  QImage image(QString::fromStdString(file));
  if (image.isNull()) {
    error = "cannot read picture '" + file + "'";
    return false;
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (size && (image.width() != size->width || image.height() != size->height))
    image = image.scaled(size->width, size->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  out.resize(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* in = reinterpret_cast<const Pixel*>(image.constScanLine(y));
    std::copy_n(in, image.width(), out.scanline(y));
  }
  return true;
}

// Hands the bitmap to QImage without copying, with a row stride of pitch × 4 bytes, and saves it
// as PNG.
bool savePng(const Bitmap32& picture, const QString& path) {
  QImage view(reinterpret_cast<const uchar*>(picture.bits()), picture.width(), picture.height(),
              qsizetype(picture.pitch()) * 4, QImage::Format_RGB32);
  return view.save(path, "PNG");
}

// The canvas lent to the effect the way a window's screen picture in shared
// memory is: frames are drawn straight into it, with no repaint copy.
class LentCanvas final : public trans::TransitionTarget {
 public:
  // Holds a reference, so the canvas must outlive this object.
  explicit LentCanvas(Bitmap32& canvas) : canvas_(canvas) {}
  Size size() const override { return canvas_.size(); }
  void readInto(Bitmap32& out) override { out.assign(canvas_); }
  void copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) override {
    blit(canvas_, dstRect, src, srcRect);
  }
  // lend reports success without touching its argument, and borrow returns the canvas itself.
  bool lend(Bitmap32&) override { return true; }
  Bitmap32* borrow() override { return &canvas_; }

 private:
  Bitmap32& canvas_;
};

// Processor time of the whole process (the effect's helper thread included).
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int fail(const std::string& message) {
  std::cerr << "lanternslide-fx: " << message << '\n';
  return 1;
}

}  // namespace

// Exits with 2 for a bad command line, 1 when a picture, folder, effect or PNG write fails, and 0
// otherwise. Modes that need no picture are handled before any picture is loaded.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const fx::ParseResult parsed = fx::parseFxOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "lanternslide-fx: " << parsed.error << "\n\n" << fx::fxUsage();
    return 2;
  }
  const fx::FxOptions& opt = parsed.options;
  if (opt.help) {
    std::cout << fx::fxUsage();
    return 0;
  }
  if (opt.version) {
    std::cout << "lanternslide-fx (Lanternslide) " << kVersion << '\n';
    return 0;
  }

  if (opt.list) {
    std::cout << fx::effectListText();
    return 0;
  }
  if (opt.checksums) {
    std::cout << fx::checksumTableHeader();
    trans::EffectRunner runner;
    for (const fx::ChecksumCase& c : fx::pinnedCases())
      std::cout << fx::formatChecksum(fx::computeChecksum(runner, c)) << '\n';
    return 0;
  }

  Bitmap32 oldPicture, newPicture;
  std::string error;
  // The new picture loads first so that, without --size, its own size becomes the size for
  // everything else.
  if (!opt.newFile.empty()) {
    if (!loadPicture(opt.newFile, opt.size, newPicture, error)) return fail(error);
  }
  const Size size = opt.size ? *opt.size : newPicture.size();
  // Built-in pictures are made only when a file is missing, and only the missing one is used.
  if (opt.newFile.empty() || opt.oldFile.empty()) {
    Bitmap32 builtOld, builtNew;
    fx::builtInPictures(size, builtOld, builtNew);
    if (opt.newFile.empty()) newPicture = std::move(builtNew);
    if (opt.oldFile.empty()) oldPicture = std::move(builtOld);
  }
  // The old picture is scaled to that size, so both pictures match the target.
  if (!opt.oldFile.empty() && !loadPicture(opt.oldFile, size, oldPicture, error)) return fail(error);

  if (!opt.galleryDir.empty()) {
    // Each GIF frame is delayed by 4 hundredths of a second.
    const std::string e = fx::writeGallery({opt.galleryDir, opt.frames, 4, opt.seed}, oldPicture,
                                           newPicture);
    if (!e.empty()) return fail(e);
    std::cout << "gallery written to " << opt.galleryDir << '\n';
    return 0;
  }

  QDir pngDir;
  if (!opt.pngDir.empty()) {
    pngDir.setPath(QString::fromStdString(opt.pngDir));
    if (!pngDir.mkpath(QStringLiteral(".")))
      return fail("cannot create folder '" + opt.pngDir + "'");
  }

  Bitmap32 screen;
  screen.assign(oldPicture);
  std::vector<double> frameMs;
  bool pngFailed = false;
  auto mark = FxClock::now();
  double cpuAtStart = 0;

  trans::EffectRunOptions run;
  run.effect = opt.effect;
  run.frameCount = opt.frames;
  run.frameInterval = opt.interval;
  // Only --bench without --paced runs unpaced; plain runs and --png runs keep the real frame pace.
  run.pacing = opt.bench && !opt.paced ? trans::Pacing::None : trans::Pacing::RealTime;
  run.seed = opt.seed;
  // The clocks restart when the effect starts, so setup before the first frame is not counted.
  run.onStart = [&] {
    mark = FxClock::now();
    cpuAtStart = processCpuMs();
  };
  if (opt.log)
    run.onRepaint = [](const trans::RepaintRecord& r) { std::cout << trans::formatRepaint(r) << '\n'; };
  // A frame's time runs from the previous mark. mark is reset after the PNG save, so saving time
  // is not counted in the next frame.
  run.onFrameEnd = [&](int frame) {
    if (opt.bench)
      frameMs.push_back(std::chrono::duration<double, std::milli>(FxClock::now() - mark).count());
    // After the first failed save no more PNGs are attempted; the failure is reported at the end.
    if (!opt.pngDir.empty() && !pngFailed)
      pngFailed = !savePng(screen, pngDir.filePath(QString::asprintf("frame-%05d.png", frame)));
    mark = FxClock::now();
  };

  trans::EffectRunner runner;
  trans::EffectRunResult result;
  double cpuMs = 0;
  try {
    if (opt.bench) {
      // With --bench the effect draws into the lent canvas, whose pixels are screen's.
      LentCanvas canvas(screen);
      result = runner.run(canvas, newPicture, run);
      // Processor time is taken only in bench mode and covers the whole process.
      cpuMs = processCpuMs() - cpuAtStart;
    } else {
      result = runner.run(screen, newPicture, run);
    }
  } catch (const std::exception& e) {
    return fail(std::string("the effect failed: ") + e.what());
  }
  if (!opt.pngDir.empty() && !pngFailed)
    pngFailed = !savePng(screen, pngDir.filePath(QStringLiteral("final.png")));

  // A mismatch means the runner chose another effect; effect 0 is left out of the warning.
  if (result.effect != opt.effect && opt.effect != 0)
    std::cerr << "lanternslide-fx: effect " << opt.effect << " is outside 1..116; ran effect "
              << result.effect << '\n';
  if (opt.log) std::cout << "frames " << result.frames << '\n';
  if (opt.bench) {
    double sum = 0, worst = 0;
    for (double ms : frameMs) {
      sum += ms;
      worst = std::max(worst, ms);
    }
    // With no frames the mean is 0, and the per-frame processor time also falls back to 0.
    const double mean = frameMs.empty() ? 0 : sum / double(frameMs.size());
    std::printf("frames %d  mean %.3f ms  worst %.3f ms  cpu %.3f ms per frame\n", result.frames,
                mean, worst, result.frames > 0 ? cpuMs / result.frames : 0.0);
  }
  std::cout.flush();
  // A PNG failure is reported after the timings and log are printed, with exit code 1.
  if (pngFailed) return fail("cannot write PNG files to '" + opt.pngDir + "'");
  return 0;
}

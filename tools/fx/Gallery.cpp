/*
 * Writes the gallery by running every effect between the two given pictures with no pacing. The
 * target is saved as numbered PNG frames in a per-effect scratch folder. ImageMagick then builds
 * the output: convert makes each effect's looping GIF, and montage makes one contact sheet of each
 * effect's middle frame. The first tool failure stops the whole gallery.
 */
#include "tools/fx/Gallery.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "core/EffectTable.h"
#include "trans/EffectRunner.h"

namespace lantern::fx {
namespace {

constexpr int kToolTimeoutMs = 120000;

// Wraps the pixels without copying; the row stride is pitch × 4 bytes, and RGB32 ignores the alpha
// byte.
bool savePng(const Bitmap32& picture, const QString& path) {
  const QImage view(reinterpret_cast<const uchar*>(picture.bits()), picture.width(),
                    picture.height(), qsizetype(picture.pitch()) * 4, QImage::Format_RGB32);
  return view.save(path, "PNG");
}

// Runs an ImageMagick tool (no shell); an empty string when it succeeded.
std::string runTool(const QString& program, const QStringList& args) {
  QProcess p;
  // Merged channels let readAll return the tool's error output together with its normal output.
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  if (!p.waitForStarted())
    return "cannot start '" + program.toStdString() + "' (ImageMagick is needed for --gallery)";
  // On timeout the process is killed and then waited for, so it does not outlive the QProcess.
  if (!p.waitForFinished(kToolTimeoutMs)) {
    p.kill();
    p.waitForFinished();
    return "'" + program.toStdString() + "' did not finish";
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return "'" + program.toStdString() + "' failed: " + p.readAll().trimmed().toStdString();
  return {};
}

}  // namespace

std::string writeGallery(const GalleryOptions& options, const Bitmap32& oldPicture,
                         const Bitmap32& newPicture) {
  const QDir out(QString::fromStdString(options.dir));
  if (!out.mkpath(QStringLiteral(".")))
    return "cannot create folder '" + options.dir + "'";
  // The scratch folder lives inside the output folder and is removed, with its frames, when
  // scratch goes out of scope.
  QTemporaryDir scratch(out.filePath(QStringLiteral(".frames-XXXXXX")));
  if (!scratch.isValid()) return "cannot create a scratch folder in '" + options.dir + "'";

  trans::EffectRunner runner;
  Bitmap32 screen;
  QStringList sheetArgs;
  for (int effect = 1; effect <= kEffectCount; ++effect) {
    const QString tag = QString::asprintf("%03d", effect);
    const QDir frames(scratch.filePath(tag));
    if (!frames.mkpath(QStringLiteral("."))) return "cannot write to the scratch folder";
    const auto framePath = [&](int k) { return frames.filePath(QString::asprintf("f%05d.png", k)); };

    // Each effect starts again from the old picture, which is saved as frame 0.
    screen.assign(oldPicture);
    bool written = savePng(screen, framePath(0));
    trans::EffectRunOptions run;
    run.effect = effect;
    run.frameCount = options.frames;
    run.pacing = trans::Pacing::None;
    run.seed = options.seed;
    // savePng runs before the && so every frame is attempted even after one has failed; written
    // stays false once any save fails.
    run.onFrameEnd = [&](int k) { written = savePng(screen, framePath(k)) && written; };
    const trans::EffectRunResult result = runner.run(screen, newPicture, run);
    // With 32 frames, f00000 is the old picture, f00001..f00032 are the frames and f00033 is the
    // final repaint.
    const int last = result.frames + 1;  // the final repaint
    written = savePng(screen, framePath(last)) && written;
    if (!written) return "cannot write PNG frames to the scratch folder";

    // Hold the old picture and the new one a little; the frames in between.
    QStringList args{QStringLiteral("-delay"), QStringLiteral("50"), framePath(0),
                     QStringLiteral("-delay"), QString::number(options.delayCs)};
    for (int k = 1; k < last; ++k) args << framePath(k);
    args << QStringLiteral("-delay") << QStringLiteral("100") << framePath(last)
         << QStringLiteral("-loop") << QStringLiteral("0") << QStringLiteral("-layers")
         << QStringLiteral("Optimize") << out.filePath(QStringLiteral("effect-%1.gif").arg(tag));
    if (std::string e = runTool(QStringLiteral("convert"), args); !e.empty()) return e;

    // For 32 frames the sheet uses f00016; when no frames are drawn, it uses the final picture.
    const int middle = result.frames > 0 ? (result.frames + 1) / 2 : last;
    // Number and name on lines of their own, so that a long name stays
    // within its cell (montage does not wrap labels).
    sheetArgs << QStringLiteral("-label")
              << QStringLiteral("%1\n%2").arg(effect).arg(
                     QString::fromStdString(std::string(effectName(effect))))
              << framePath(middle);
  }
  // The sheet has eight cells per row and as many rows as needed.
  sheetArgs << QStringLiteral("-tile") << QStringLiteral("8x") << QStringLiteral("-geometry")
            << QStringLiteral("+12+6") << QStringLiteral("-pointsize") << QStringLiteral("9")
            << out.filePath(QStringLiteral("contact-sheet.png"));
  return runTool(QStringLiteral("montage"), sheetArgs);
}

}  // namespace lantern::fx

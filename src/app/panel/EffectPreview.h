#pragma once
// The panel's live effect preview: ImgPreviewTrans (119 x 95) plays the
// selected effect once per selection, from the picture on show to the other
// one, through the transition engine on its worker thread. The timer
// tmrPreviewTrans looks every 200 ms whether a preview is wanted; previews
// run one after the other, never two at once.
#include <functional>

#include <QTimer>

#include "app/panel/PreviewPictures.h"
#include "platform/QtMainThreadInvoker.h"
#include "trans/SurfaceTarget.h"
#include "trans/TransitionEngine.h"

class QWidget;

namespace lantern::app {

class SurfaceView;

class EffectPreview {
 public:
  static constexpr int kTimerIntervalMs = 200;
  static constexpr int kFrameIntervalMs = 10;
  static constexpr int kFrameCount = 32;

  struct Setup {
    PreviewPictures pictures;
    // The selected item of the effect list (0-based), or -1.
    std::function<int()> selectedItem;
    // Optional, for tests: every repaint (worker thread); every timer tick
    // with whether a preview was still running and the effect it started,
    // 0 for none (main thread).
    trans::RepaintObserver repaints;
    std::function<void(bool busy, int startedEffect)> ticked;
  };

  // view is ImgPreviewTrans; it is sized to the pictures and shows ImgPT2.
  // Needs the application object (the engine's invoker).
  EffectPreview(SurfaceView& view, Setup setup);
  ~EffectPreview();  // shutdown()
  EffectPreview(const EffectPreview&) = delete;
  EffectPreview& operator=(const EffectPreview&) = delete;

  void start();  // tmrPreviewTrans on

  // An item of the effect list was selected: a running preview stops at its
  // next frame and a new one is wanted.
  void lbEffectsClick();
  void tmrPreviewTransTimer();

  // The panel closes: the timer stops and a running preview ends at once,
  // without its last frames.
  void shutdown();

  [[nodiscard]] bool PreviewRequest() const { return previewRequest_; }
  [[nodiscard]] bool PreviewUsePT2() const { return previewUsePT2_; }
  [[nodiscard]] bool TransitionBusy() const { return engine_.TransitionBusy(); }
  [[nodiscard]] const PreviewPictures& pictures() const { return setup_.pictures; }

 private:
  Setup setup_;
  SurfaceView& view_;
  trans::SurfaceTarget target_;
  // Declared before the engine: it outlives the engine's workers.
  platform::QtMainThreadInvoker invoker_;
  trans::TransitionEngine engine_;
  QTimer timer_;  // tmrPreviewTrans
  bool previewRequest_ = false;
  bool previewUsePT2_ = false;
};

}  // namespace lantern::app

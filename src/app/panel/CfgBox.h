#pragma once
// The configuration panel CfgBox: an optional banner strip, the page control
// with the tabs General, Position, Effects, Sound and Behavior, the live
// effect preview, and the About, Website and Close buttons.
//
// The widgets edit a settings::PanelModel that the caller owns: every change
// of a control goes into the model through the model's handlers, and the
// controls then show the model again (showModel walks the settings table), so
// what the caller writes on close is what the controls show.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "app/panel/EffectPreview.h"
#include "app/panel/PreviewPictures.h"
#include "settings/PanelModel.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace lantern::app {

class AboutWindow;
class PageControl;
class SurfaceView;

// What the panel shows from the saver's payload.
struct PanelContent {
  int bannerSize = 0;   // BannerSize: > 0 shows the banner strip
  int melodyCount = 0;  // MelodyCount: decides the Sound tab
  std::string title;    // Title, AboutText, Website, Bannerlink
  std::string aboutText;
  std::string website;
  std::string bannerLink;
};

struct PanelServices {
  // Opens a web address (the program's checked opener); failures are silent.
  std::function<void(const std::string&)> openAddress;
  // btnCloseClick: the window closes, which writes the settings.
  std::function<void()> close;
  // ImgPT1 and ImgPT2; the built-in pictures when empty.
  PreviewPictures pictures;
  // For tests: the preview's repaints and timer ticks (EffectPreview::Setup).
  trans::RepaintObserver previewRepaints;
  std::function<void(bool busy, int startedEffect)> previewTicks;
};

class CfgBox final : public QWidget {
 public:
  CfgBox(settings::PanelModel& model, PanelContent content, PanelServices services,
         QWidget* parent = nullptr);
  ~CfgBox() override;

  // The controls show the model (table order), with the enabling and the
  // visibility that follow from it.
  void showModel();

  // Handlers of the buttons, the banner and the effect list.
  void btnAboutClick();
  void btnWebsiteClick();
  void btnCloseClick();
  void imgBannerClick();
  void btnSelectAllClick();
  void btnSelectNoneClick();
  void lbEffectsClick();

  // The window closes: the preview stops at once.
  void closing();

  [[nodiscard]] settings::PanelModel& model() { return model_; }
  [[nodiscard]] const std::string& website() const { return content_.website; }
  [[nodiscard]] EffectPreview& preview() { return *preview_; }
  [[nodiscard]] AboutWindow* aboutWindow() const { return about_.get(); }
  [[nodiscard]] PageControl* pageControl() const { return pages_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createBanner();
  void createGeneral(QWidget* sheet);
  void createPosition(QWidget* sheet);
  void createEffects(QWidget* sheet);
  void createSound(QWidget* sheet);
  void createBehavior(QWidget* sheet);
  QCheckBox* checkBox(QWidget* parent, const char* name, QPoint at, const char* caption,
                      settings::CheckBox box);
  void applyLayout();
  [[nodiscard]] int selectedEffectItem() const;

  settings::PanelModel& model_;
  PanelContent content_;
  PanelServices services_;

  QWidget* bannerPlaceHolder_ = nullptr;
  QLabel* imgBanner_ = nullptr;
  QWidget* controlsPanel_ = nullptr;
  PageControl* pages_ = nullptr;
  QSpinBox* edSeconds_ = nullptr;
  std::array<QRadioButton*, 3> orderRadios_{};     // Sequential, Random, Mixed
  std::array<QRadioButton*, 4> sizeRadios_{};      // Resize, ResizeBig, Stretch, KeepSize
  std::array<QRadioButton*, 2> positionRadios_{};  // Center, Random
  QGroupBox* gbPosition_ = nullptr;
  QListWidget* lbEffects_ = nullptr;
  QSlider* tbEffectSpeed_ = nullptr;
  QGroupBox* playlistGroup_ = nullptr;
  std::array<QCheckBox*, static_cast<std::size_t>(settings::CheckBox::Count)> checks_{};
  QPushButton* btnAbout_ = nullptr;
  QPushButton* btnWebsite_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  SurfaceView* imgPreviewTrans_ = nullptr;
  std::unique_ptr<EffectPreview> preview_;
  std::unique_ptr<AboutWindow> about_;
};

}  // namespace lantern::app

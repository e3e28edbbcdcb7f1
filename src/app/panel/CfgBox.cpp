/*
 * Builds the configuration panel: an optional banner strip above a controls panel with a five-page
 * PageControl (General, Position, Effects, Sound, Behavior) and the About, Website and Close
 * buttons. Each control writes user changes into the shared PanelModel through the settings
 * functions, and showModel pushes the whole model back into the controls with their signals
 * blocked, so what the model changed in response shows at once without feeding back into the
 * handlers. Construction runs in order: build the pages, showModel, applyLayout for banner, Sound
 * tab and hidden tabs, fitCaptions, then start the effect preview; the destructor shuts the
 * preview down.
 */
#include "app/panel/CfgBox.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>

#include "app/SurfaceView.h"
#include "app/panel/AboutWindow.h"
#include "app/panel/CaptionFit.h"
#include "app/panel/PageControl.h"
#include "app/panel/PanelFont.h"
#include "app/panel/PanelRules.h"
#include "payload/WebAddress.h"
#include "core/EffectTable.h"
#include "settings/SettingsTable.h"

namespace lantern::app {
namespace {

using settings::CheckBox;
using settings::PanelControl;

// Fixed height for check boxes and radio buttons; their widths still come from the caption's size
// hint.
constexpr int kCheckHeight = 17;  // check boxes and radio buttons
constexpr int kEffectItemHeight = 16;

// The check list's rows are 16 pixels high whatever the font.
class FixedRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Keeps the style's width but forces the height to 16, so every effect row is the same size that
  // setUniformItemSizes assumes.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), kEffectItemHeight};
  }
};

// A group box takes an exact rectangle, and its children's coordinates are relative to it.
QGroupBox* group(QWidget* parent, const char* name, QRect place, const char* title) {
  auto* g = new QGroupBox(QString::fromLatin1(title), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setGeometry(place);
  return g;
}

// Labels, check boxes and radio buttons size themselves to their caption.
template <class W>
W* captioned(QWidget* parent, const char* name, QPoint at, const char* caption, int height = 0) {
  auto* w = new W(QString::fromLatin1(caption), parent);
  w->setObjectName(QString::fromLatin1(name));
  // A positive height replaces the hint's height; the width follows the caption, and fitCaptions
  // may later shrink or condense it.
  const QSize hint = w->sizeHint();
  w->setGeometry(QRect(at, QSize(hint.width(), height > 0 ? height : hint.height())));
  return w;
}

QRadioButton* radio(QWidget* parent, const char* name, QPoint at, const char* caption) {
  return captioned<QRadioButton>(parent, name, at, caption, kCheckHeight);
}

QPushButton* button(QWidget* parent, const char* name, QRect place, const char* caption) {
  auto* b = new QPushButton(QString::fromLatin1(caption), parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(place);
  b->setAutoDefault(true);  // Enter presses the button that has the focus
  return b;
}

// Checks the radio of `value` (enum value 1 is the first radio); None
// unchecks all of them.
template <class E, std::size_t N>
void showRadios(const std::array<QRadioButton*, N>& radios, E value) {
  // Enum values start at 1, so index is value - 1: a value of 2 checks radios[1] alone, and a
  // value whose index matches no radio checks none.
  const int index = static_cast<int>(value) - 1;
  for (std::size_t i = 0; i < N; ++i) {
    // Blocking signals keeps the model's own state from running the toggled handlers, which would
    // write it back into the model.
    const QSignalBlocker block(radios[i]);
    // Exclusivity is off during the change because an auto-exclusive button that is checked cannot
    // be unchecked, which would block the all-unchecked state.
    radios[i]->setAutoExclusive(false);
    radios[i]->setChecked(static_cast<int>(i) == index);
    radios[i]->setAutoExclusive(true);
  }
}

// Reads the string's bytes as Latin-1 with the length passed, so embedded zero bytes are kept.
QString latin1(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

}  // namespace

CfgBox::CfgBox(settings::PanelModel& model, PanelContent content, PanelServices services,
               QWidget* parent)
    : QWidget(parent), model_(model), content_(std::move(content)), services_(std::move(services)) {
  setObjectName(QStringLiteral("CfgBox"));
  setFont(panelFont());
  setAccessibleName(QStringLiteral("Settings"));
  // Group frames run through the middle of their title, so the first control
  // at 16 pixels from the group's top clears it.
  setStyleSheet(QStringLiteral(
      "QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
      "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
      " left: 7px; padding: 0px 2px; }"));
  // If either picture is missing, both are replaced by the built-in pair, so a given picture is
  // never mixed with a built-in one.
  if (services_.pictures.first.isEmpty() || services_.pictures.second.isEmpty())
    services_.pictures = builtInPreviewPictures();

  createBanner();
  controlsPanel_ = new QWidget(this);
  controlsPanel_->setObjectName(QStringLiteral("ConfigControlsPanel"));
  pages_ = new PageControl(controlsPanel_);
  // The order of the addSheet calls below must match settings::Tab, because applyLayout shows and
  // hides tabs using that enum's value as the tab index.
  pages_->setGeometry(10, 7, 399, 281);
  createGeneral(pages_->addSheet(QStringLiteral("tsGeneral"), QStringLiteral("General")));
  createPosition(pages_->addSheet(QStringLiteral("tsPosition"), QStringLiteral("Position")));
  createEffects(pages_->addSheet(QStringLiteral("tsEffects"), QStringLiteral("Effects")));
  createSound(pages_->addSheet(QStringLiteral("tsSound"), QStringLiteral("Sound")));
  createBehavior(pages_->addSheet(QStringLiteral("tsBehavior"), QStringLiteral("Behavior")));

  // Buttons stand in a column to the right of the pages at x = 418.
  btnAbout_ = button(controlsPanel_, "btnAbout", {418, 28, 75, 25}, "About...");
  btnWebsite_ = button(controlsPanel_, "btnWebsite", {418, 60, 75, 25}, "Website...");
  btnClose_ = button(controlsPanel_, "btnClose", {418, 263, 75, 25}, "Close");
  // Close is the default button; keyPressEvent also sends Escape and Enter to it.
  btnClose_->setDefault(true);
  connect(btnAbout_, &QPushButton::clicked, this, [this] { btnAboutClick(); });
  connect(btnWebsite_, &QPushButton::clicked, this, [this] { btnWebsiteClick(); });
  connect(btnClose_, &QPushButton::clicked, this, [this] { btnCloseClick(); });

  // The About window reads content_ through pointers to its members, so it shows the panel's
  // current title, text and website each time it opens.
  about_ = std::make_unique<AboutWindow>(
      AboutTexts{&content_.title, &content_.aboutText, &content_.website},
      [this](const std::string& a) {
        if (services_.openAddress) services_.openAddress(a);
      },
      this);

  // Controls are filled from the model first, then laid out with tabs hidden, then captions fitted
  // to the final widgets, and the preview started last once the effect list exists.
  showModel();
  applyLayout();
  fitCaptions(this);
  preview_->start();
}

// Stops the effect preview before members and children are destroyed, so it no longer draws into
// imgPreviewTrans_.
CfgBox::~CfgBox() { closing(); }

// ---- Building the controls -------------------------------------------------

void CfgBox::createBanner() {
  bannerPlaceHolder_ = new QWidget(this);
  bannerPlaceHolder_->setObjectName(QStringLiteral("BannerPlaceHolderPanel"));
  // The strip spans the panel's width; applyLayout hides it when there is no banner.
  bannerPlaceHolder_->setGeometry(0, 0, kPanelWidth, kBannerStripHeight);
  auto* frame = new QFrame(bannerPlaceHolder_);
  frame->setObjectName(QStringLiteral("PanelWebBanner"));
  frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  frame->setLineWidth(1);
  frame->setGeometry(18, 5, 470, 62);
  imgBanner_ = new QLabel(frame);
  imgBanner_->setObjectName(QStringLiteral("imgBanner"));
  imgBanner_->setGeometry(1, 1, 468, 60);
  imgBanner_->setAlignment(Qt::AlignCenter);
  imgBanner_->setAccessibleName(QStringLiteral("Banner"));
  // The filter makes the banner image react to a click and to Space.
  imgBanner_->installEventFilter(this);
}

void CfgBox::createGeneral(QWidget* sheet) {
  QGroupBox* duration = group(sheet, "GroupBox3", {12, 8, 367, 57}, "Image Duration");
  auto* label12 = captioned<QLabel>(duration, "Label12", {16, 24}, "&Display each image for");
  edSeconds_ = new QSpinBox(duration);
  edSeconds_->setObjectName(QStringLiteral("edSeconds"));
  edSeconds_->setGeometry(136, 20, 65, 21);
  // setValue from the model is clamped to this range as well.
  edSeconds_->setRange(settings::kMinSeconds, settings::kMaxSeconds);
  edSeconds_->setAccessibleName(QStringLiteral("Display each image for (seconds)"));
  // The buddy lets the label's mnemonic move the focus to the spin box.
  label12->setBuddy(edSeconds_);
  captioned<QLabel>(duration, "Label13", {216, 24}, "seconds");
  // Seconds go straight to the model with no showModel redraw.
  connect(edSeconds_, &QSpinBox::valueChanged, this, [this](int v) { settings::showSeconds(model_, v); });

  QGroupBox* gbOrder = group(sheet, "gbOrder", {12, 74, 367, 87}, "Item Order");
  orderRadios_ = {radio(gbOrder, "rbSequential", {16, 18}, "&Sequential"),
                  radio(gbOrder, "rbRandom", {16, 38}, "&Random"),
                  radio(gbOrder, "rbMixed", {16, 58}, "&Mixed")};
  for (std::size_t i = 0; i < orderRadios_.size(); ++i)
    connect(orderRadios_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // Only the radio being turned on acts; the one turned off also emits toggled(false), which
      // is ignored. Index i maps to enum value i + 1, as in showRadios.
      if (!on) return;
      settings::clickOrder(model_, static_cast<settings::OrderRadio>(i + 1));  // rbSequentialClick
      // showModel runs after each radio click so whatever else the model changed is shown.
      showModel();
    });

  QGroupBox* startup = group(sheet, "GroupBox2", {12, 170, 367, 51}, "Startup");
  checkBox(startup, "cbDesktop", {16, 20}, "S&tart image painting on Desktop", CheckBox::Desktop);
}

void CfgBox::createPosition(QWidget* sheet) {
  QGroupBox* gbSize = group(sheet, "gbSize", {12, 8, 367, 105}, "Item Size");
  sizeRadios_ = {radio(gbSize, "rbSizeResize", {16, 16}, "&Resize to fit screen *"),
                 radio(gbSize, "rbSizeResizeBig", {16, 36}, "Resize &only if too big to fit screen *"),
                 radio(gbSize, "rbSizeStretch", {16, 56}, "&Stretch to fit screen"),
                 radio(gbSize, "rbSizeNone", {16, 76}, "&Do not change size")};
  captioned<QLabel>(gbSize, "Label37", {237, 77}, "* Maintains aspect ratio");
  for (std::size_t i = 0; i < sizeRadios_.size(); ++i)
    connect(sizeRadios_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on) return;
      settings::clickSize(model_, static_cast<settings::SizeRadio>(i + 1));  // rbSizeResizeClick
      showModel();
    });

  gbPosition_ = group(sheet, "gbPosition", {12, 122, 367, 63}, "Item Position");
  // Disabled as built; showModel sets it from model_.positionEnabled.
  gbPosition_->setEnabled(false);
  positionRadios_ = {radio(gbPosition_, "rbPosCenter", {16, 16}, "&Center"),
                     radio(gbPosition_, "rbPosRandom", {16, 36}, "R&andom position")};
  for (std::size_t i = 0; i < positionRadios_.size(); ++i)
    connect(positionRadios_[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on) return;
      settings::clickPosition(model_, static_cast<settings::PositionRadio>(i + 1));  // rbPosCenterClick
      showModel();
    });
}

void CfgBox::createEffects(QWidget* sheet) {
  QGroupBox* selection = group(sheet, "GroupBox9", {12, 8, 367, 177}, "Selection");
  lbEffects_ = new QListWidget(selection);
  lbEffects_->setObjectName(QStringLiteral("lbEffects"));
  lbEffects_->setGeometry(16, 24, 209, 105);
  lbEffects_->setItemDelegate(new FixedRowDelegate(lbEffects_));
  lbEffects_->setUniformItemSizes(true);
  lbEffects_->setSelectionMode(QAbstractItemView::SingleSelection);
  lbEffects_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  lbEffects_->setAccessibleName(QStringLiteral("Effects"));
  // One check item per effect in table order; the row number is the index used by model_.effects
  // and returned by selectedEffectItem.
  for (int i = 0; i < kEffectCount; ++i) {
    const std::string_view text = settings::effectItemText(i);
    auto* item = new QListWidgetItem(QString::fromLatin1(text.data(), qsizetype(text.size())), lbEffects_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  // Check changes go straight into model_.effects; showModel blocks the list's signals while
  // setting check states, so this runs only for user changes.
  connect(lbEffects_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = lbEffects_->row(item);
    if (row >= 0 && row < kEffectCount)
      model_.effects[std::size_t(row)] = item->checkState() == Qt::Checked;
  });
  // Both a selection change and a click reach lbEffectsClick, so clicking the row already selected
  // also notifies the preview.
  connect(lbEffects_, &QListWidget::itemSelectionChanged, this, [this] { lbEffectsClick(); });
  connect(lbEffects_, &QListWidget::itemClicked, this, [this] { lbEffectsClick(); });

  auto* all = button(selection, "btnSelectAll", {40, 140, 75, 25}, "Select All");
  auto* none = button(selection, "btnSelectNone", {120, 140, 75, 25}, "Select None");
  connect(all, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
  connect(none, &QPushButton::clicked, this, [this] { btnSelectNoneClick(); });

  auto* panel3 = new QFrame(selection);
  panel3->setObjectName(QStringLiteral("Panel3"));
  panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel3->setLineWidth(1);
  panel3->setGeometry(232, 24, 121, 97);
  // The preview draws into this SurfaceView, moved 1 pixel inside the sunken frame's border; its
  // size is left to the preview.
  imgPreviewTrans_ = new SurfaceView(panel3);
  imgPreviewTrans_->setObjectName(QStringLiteral("ImgPreviewTrans"));
  imgPreviewTrans_->move(1, 1);
  imgPreviewTrans_->setAccessibleName(QStringLiteral("Effect preview"));
  // SurfaceView turns mouse tracking on in its constructor; this small view does not need move
  // events.
  imgPreviewTrans_->setMouseTracking(false);
  // The preview asks selectedEffectItem which effect to show, so it follows the list's selection,
  // with -1 when none is selected.
  preview_ = std::make_unique<EffectPreview>(
      *imgPreviewTrans_, EffectPreview::Setup{services_.pictures, [this] { return selectedEffectItem(); },
                                              services_.previewRepaints, services_.previewTicks});

  QGroupBox* speed = group(sheet, "GroupBox6", {12, 192, 367, 49}, "Speed");
  captioned<QLabel>(speed, "Label16", {16, 20}, "Smooth");
  captioned<QLabel>(speed, "Label26", {328, 20}, "Fast");
  tbEffectSpeed_ = new QSlider(Qt::Horizontal, speed);
  tbEffectSpeed_->setObjectName(QStringLiteral("tbEffectSpeed"));
  tbEffectSpeed_->setGeometry(56, 18, 265, 23);
  // Arrow keys move by 1 and Page Up or Down by 2, with a tick at every value.
  tbEffectSpeed_->setRange(settings::kMinEffectSpeed, settings::kMaxEffectSpeed);
  tbEffectSpeed_->setSingleStep(1);
  tbEffectSpeed_->setPageStep(2);
  tbEffectSpeed_->setTickPosition(QSlider::TicksBelow);
  tbEffectSpeed_->setTickInterval(1);
  tbEffectSpeed_->setAccessibleName(QStringLiteral("Speed"));
  connect(tbEffectSpeed_, &QSlider::valueChanged, this,
          [this](int v) { settings::showEffectSpeed(model_, v); });
}

void CfgBox::createSound(QWidget* sheet) {
  QGroupBox* general = group(sheet, "GroupBox10", {12, 8, 367, 57}, "General");
  checkBox(general, "cbMute", {16, 24}, "&Mute sounds", CheckBox::Mute);
  // The playlist group is kept so applyLayout can set its height from the number of melodies.
  playlistGroup_ = group(sheet, "GroupBox1", {12, 74, 367, 93}, "Playlist");
  checkBox(playlistGroup_, "cbLoop", {16, 20}, "&Repeat playlist", CheckBox::Loop);
  checkBox(playlistGroup_, "cbShuffle", {16, 42}, "&Shuffle playlist item order", CheckBox::Shuffle);
  checkBox(playlistGroup_, "cbPlayOneRandom", {16, 64}, "S&elect and play just one random playlist item",
           CheckBox::PlayOneRandom);
}

void CfgBox::createBehavior(QWidget* sheet) {
  QGroupBox* exits = group(sheet, "GroupBox12", {12, 8, 367, 113}, "Exit Conditions");
  checkBox(exits, "cbExitMouseMove", {16, 20}, "&Mouse Move", CheckBox::ExitMouseMove);
  checkBox(exits, "cbExitMouseButton", {16, 42}, "Mouse &Button Click", CheckBox::ExitMouseButton);
  checkBox(exits, "cbExitKeyboard", {16, 64}, "&Keyboard Button", CheckBox::ExitKeyboard);
  checkBox(exits, "cbExitEscape", {16, 86}, "&ESC Button", CheckBox::ExitEscape);
}

QCheckBox* CfgBox::checkBox(QWidget* parent, const char* name, QPoint at, const char* caption,
                            CheckBox box) {
  auto* c = captioned<QCheckBox>(parent, name, at, caption, kCheckHeight);
  // Stored at the enum's value, so showModel and applyLayout can reach each box from its CheckBox.
  checks_[static_cast<std::size_t>(box)] = c;
  // The model decides (the last exit box stays checked); the box then shows it.
  connect(c, &QCheckBox::toggled, this, [this, box](bool on) {
    // The model entry is set to the opposite of the new state so clickCheckBox, which toggles,
    // lands on the user's choice; when the model keeps a box checked, showModel puts the box back.
    model_.setChecked(box, !on);
    settings::clickCheckBox(model_, box);  // toggles, then cbExitKeyboardClick for exit boxes
    showModel();
  });
  return c;
}

// ---- Model and layout ------------------------------------------------------

void CfgBox::showModel() {
  // Walks the settings table rather than the controls, so what is shown follows the table's
  // declarations; each case blocks its control's signals while setting the value.
  for (const settings::SettingDecl& d : settings::settingsTable()) {
    switch (d.control) {
      case PanelControl::SecondsEdit: {
        const QSignalBlocker block(edSeconds_);
        edSeconds_->setValue(model_.seconds);
        break;
      }
      case PanelControl::OrderGroup: showRadios(orderRadios_, model_.order); break;
      case PanelControl::SizeAndPositionGroups:
        showRadios(sizeRadios_, model_.size);
        showRadios(positionRadios_, model_.position);
        // The position group is enabled or disabled together with redrawing the size and position
        // radios.
        gbPosition_->setEnabled(model_.positionEnabled);
        break;
      case PanelControl::SpeedTrackBar: {
        const QSignalBlocker block(tbEffectSpeed_);
        tbEffectSpeed_->setValue(model_.effectSpeed);
        break;
      }
      case PanelControl::EffectList: {
        const QSignalBlocker block(lbEffects_);
        for (int i = 0; i < kEffectCount; ++i)
          lbEffects_->item(i)->setCheckState(model_.effects[std::size_t(i)] ? Qt::Checked : Qt::Unchecked);
        break;
      }
      case PanelControl::Check: {
        // d.check picks the box, so checks_ must hold every box the table names; checkBox fills it
        // during construction.
        QCheckBox* c = checks_[static_cast<std::size_t>(d.check)];
        const QSignalBlocker block(c);
        c->setChecked(model_.checked(d.check));
        break;
      }
    }
  }
}

void CfgBox::applyLayout() {
  // A banner size of 0 or less means no banner: the strip is hidden and the controls move up to y
  // = 0.
  const bool banner = content_.bannerSize > 0;
  bannerPlaceHolder_->setVisible(banner);
  // The banner acts as a link only when it has an address; otherwise it keeps the default cursor
  // and takes no focus.
  if (banner && !content_.bannerLink.empty()) {
    imgBanner_->setCursor(Qt::PointingHandCursor);
    imgBanner_->setFocusPolicy(Qt::StrongFocus);
    imgBanner_->setToolTip(latin1(content_.bannerLink));
  }
  controlsPanel_->setGeometry(0, banner ? kBannerStripHeight : 0, kPanelWidth, kControlsHeight);
  // The height comes from panelHeight with the banner size, so the panel is shorter when there is
  // no banner.
  setFixedSize(kPanelWidth, panelHeight(content_.bannerSize));

  // The melody count decides whether the Shuffle and one-random boxes show and how tall the
  // playlist group is; its width is kept.
  const SoundTabLayout sound = soundTabLayout(content_.melodyCount);
  checks_[static_cast<std::size_t>(CheckBox::Shuffle)]->setVisible(sound.playlistOptions);
  checks_[static_cast<std::size_t>(CheckBox::PlayOneRandom)]->setVisible(sound.playlistOptions);
  playlistGroup_->resize(playlistGroup_->width(), sound.playlistHeight);

  for (std::size_t t = 0; t < std::size_t(settings::Tab::Count); ++t) {
    const auto tab = static_cast<settings::Tab>(t);
    // The melodies alone decide the Sound tab, whatever its hide flag says.
    const bool shown = tab == settings::Tab::Sound ? sound.shown : model_.tabShown(tab);
    pages_->setTabVisible(int(t), shown);
  }
  // The Website button follows the model's flag alone, not whether content_.website is empty.
  btnWebsite_->setVisible(model_.websiteVisible);
}

int CfgBox::selectedEffectItem() const {
  const QList<QListWidgetItem*> selected = lbEffects_->selectedItems();
  // -1 when nothing is selected; with single selection at most one item can be selected.
  return selected.isEmpty() ? -1 : lbEffects_->row(selected.front());
}

// ---- Handlers ---------------------------------------------------------------

void CfgBox::btnAboutClick() { about_->exec(); }

void CfgBox::btnWebsiteClick() {
  // Completes the address in content_ itself, so the About window's link and later clicks use the
  // completed form.
  content_.website = payload::completedAddress(content_.website);
  if (services_.openAddress) services_.openAddress(content_.website);
}

void CfgBox::btnCloseClick() {
  if (services_.close) services_.close();
}

void CfgBox::imgBannerClick() {
  if (!content_.bannerLink.empty() && services_.openAddress) services_.openAddress(content_.bannerLink);
}

void CfgBox::btnSelectAllClick() {
  settings::btnSelectAllClick(model_);
  showModel();
}

void CfgBox::btnSelectNoneClick() {
  settings::btnSelectNoneClick(model_);
  showModel();
}

// Passes the selection change to the preview, which reads the new item through selectedEffectItem.
void CfgBox::lbEffectsClick() { preview_->lbEffectsClick(); }

void CfgBox::closing() {
  // preview_ is created in createEffects, so it is null before that runs.
  if (preview_) preview_->shutdown();
}

void CfgBox::keyPressEvent(QKeyEvent* event) {
  // Close is the default and the cancel button: keys no control took.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    // click() emits clicked, so these keys reach btnCloseClick and services_.close as a mouse
    // click would.
    case Qt::Key_Enter: btnClose_->click(); return;
    // Other keys go to the base handler, which passes them on to the parent.
    default: QWidget::keyPressEvent(event);
  }
}

bool CfgBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgBanner_) {
    // A left-button release or Space on the banner calls imgBannerClick, which does nothing when
    // there is no banner address.
    const bool clicked = event->type() == QEvent::MouseButtonRelease &&
                         static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool spaced = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (clicked || spaced) {
      imgBannerClick();
      // Handled events are consumed; everything else goes on to the base filter.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lantern::app

// The configuration panel's widgets: the handlers as the controls run them,
// the layout rules, the values written on close, keys, captions and names.
#include <gtest/gtest.h>

#include <map>

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>

#include "PanelFixture.h"
#include "app/panel/AboutWindow.h"
#include "app/panel/PageControl.h"
#include "app/panel/PanelRules.h"
#include "settings/SettingsWrite.h"

namespace lantern::app {
namespace {

using testing::PanelRig;

// Any banner size of zero or below gives the same height as none. The Sound tab shows only with at
// least one melody. Exactly one melody hides the playlist options and makes the group 47 high;
// three make it 93.
TEST(PanelRules, HeightAndSoundTabFollowBannerAndMelodies) {
  EXPECT_EQ(panelHeight(0), 297);
  EXPECT_EQ(panelHeight(-3), 297);
  EXPECT_EQ(panelHeight(1), 366);
  EXPECT_FALSE(soundTabLayout(0).shown);
  EXPECT_TRUE(soundTabLayout(1).shown);
  EXPECT_FALSE(soundTabLayout(1).playlistOptions);
  EXPECT_EQ(soundTabLayout(1).playlistHeight, 47);
  EXPECT_TRUE(soundTabLayout(3).playlistOptions);
  EXPECT_EQ(soundTabLayout(3).playlistHeight, 93);
}

// Each size radio writes its tag at once. Only tags 2 (None) and 4 (ResizeBig) enable the position
// group, so the position radios are clicked after rbSizeNone has turned it on.
TEST(Panel, SizeOrderAndPositionRadiosSetTheTags) {
  PanelRig rig;
  rig.build();
  struct SizeCase {
    const char* radio;
    int tag;
    bool positionEnabled;
  };
  for (const SizeCase& c : {SizeCase{"rbSizeNone", 2, true}, SizeCase{"rbSizeResize", 0, false},
                            SizeCase{"rbSizeResizeBig", 4, true}, SizeCase{"rbSizeStretch", 1, false}}) {
    SCOPED_TRACE(c.radio);
    rig.find<QRadioButton>(c.radio)->click();
    EXPECT_EQ(rig.model.sizeTag, c.tag);
    EXPECT_EQ(rig.find<QGroupBox>("gbPosition")->isEnabled(), c.positionEnabled);
    EXPECT_EQ(rig.find<QRadioButton>("rbPosRandom")->isEnabled(), c.positionEnabled);
  }
  rig.find<QRadioButton>("rbSizeNone")->click();
  rig.find<QRadioButton>("rbPosRandom")->click();
  EXPECT_EQ(rig.model.positionTag, 1);
  // The stored Stretch is the size tag plus the position tag when the size is 2 or 4: None 2 plus
  // Random 1 gives 3.
  EXPECT_EQ(settings::stretchFromPanel(rig.model), 3u);
  rig.find<QRadioButton>("rbPosCenter")->click();
  EXPECT_EQ(rig.model.positionTag, 0);

  // The order tags do not follow the on-screen order (Mixed 2, Random 1, Sequential 0), and
  // clicking them in reverse shows that each click overwrites the tag.
  const std::pair<const char*, int> orders[] = {{"rbMixed", 2}, {"rbRandom", 1}, {"rbSequential", 0}};
  for (const auto& [name, tag] : orders) {
    rig.find<QRadioButton>(name)->click();
    EXPECT_EQ(rig.model.orderTag, tag) << name;
  }
}

TEST(Panel, StoredStretchFourChecksResizeBigAndCentreWithThePositionGroupOn) {
  PanelRig rig;
  // Stretch 4 reads back as ResizeBig (4) with position 0 added, which is Centre, and it leaves
  // the position group enabled.
  rig.build({{"Stretch", std::int32_t{4}}});
  EXPECT_TRUE(rig.find<QRadioButton>("rbSizeResizeBig")->isChecked());
  EXPECT_TRUE(rig.find<QRadioButton>("rbPosCenter")->isChecked());
  EXPECT_FALSE(rig.find<QRadioButton>("rbPosRandom")->isChecked());
  EXPECT_TRUE(rig.find<QGroupBox>("gbPosition")->isEnabled());
}

// The defaults check mouse move and keyboard. The handler refuses to clear whichever exit box is
// the only one still checked, whether it is clicked or toggled with Space, and the model keeps it
// set.
TEST(Panel, TheLastExitBoxCannotBeUnchecked) {
  PanelRig rig;
  rig.build();  // mouse move and keyboard on
  auto* move = rig.find<QCheckBox>("cbExitMouseMove");
  auto* keyboard = rig.find<QCheckBox>("cbExitKeyboard");
  move->click();
  EXPECT_FALSE(move->isChecked());
  keyboard->click();  // the last one
  EXPECT_TRUE(keyboard->isChecked());
  EXPECT_TRUE(rig.model.checked(settings::CheckBox::ExitKeyboard));
  // By keyboard too: Space on the focused box.
  keyboard->setFocus();
  QTest::keyClick(keyboard, Qt::Key_Space);
  EXPECT_TRUE(keyboard->isChecked());
  // With Escape checked, two boxes are on, so the keyboard box may be cleared now.
  rig.find<QCheckBox>("cbExitEscape")->click();
  keyboard->click();
  EXPECT_FALSE(keyboard->isChecked());
  EXPECT_FALSE(rig.model.checked(settings::CheckBox::ExitKeyboard));
}

TEST(Panel, SelectAllAndNoneCheckEveryEffect) {
  PanelRig rig;
  // This stored selection checks items 0 and 2 and leaves item 1 unchecked, as the expectations
  // below read back.
  rig.extra[payload::ExtraString::Effect] = std::string("\x03\x01", 2);
  rig.build();
  auto* list = rig.find<QListWidget>("lbEffects");
  ASSERT_EQ(list->count(), 116);
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
  auto countChecked = [&] {
    int n = 0;
    for (int i = 0; i < list->count(); ++i) n += list->item(i)->checkState() == Qt::Checked;
    return n;
  };
  rig.find<QPushButton>("btnSelectAll")->click();
  EXPECT_EQ(countChecked(), 116);
  // listToEffectSelection yields one character per checked effect: 116 after Select All and an
  // empty string after Select None.
  EXPECT_EQ(settings::listToEffectSelection(rig.model.effects).size(), 116u);
  rig.find<QPushButton>("btnSelectNone")->click();
  EXPECT_EQ(countChecked(), 0);
  EXPECT_EQ(settings::listToEffectSelection(rig.model.effects), "");
}

TEST(Panel, WebsiteButtonCompletesTheAddressForTheAboutLinkToo) {
  struct Case {
    const char* website;
    const char* opened;
  };
  for (const Case& c : {Case{"www.example.org", "http://www.example.org"},
                        Case{"HTTPS://example.org/x", "HTTPS://example.org/x"}}) {
    PanelRig rig;
    rig.extra[payload::ExtraString::Website] = c.website;
    CfgBox& box = rig.build();
    auto* website = rig.find<QPushButton>("btnWebsite");
    EXPECT_FALSE(website->isHidden());
    website->click();
    box.aboutWindow()->LinkClick();
    // The button and the About window's link each open the completed address once, so both entries
    // are equal.
    EXPECT_EQ(rig.opened, (std::vector<std::string>{c.opened, c.opened}));
  }
  PanelRig rig;
  rig.build();
  // Without a website the button stays hidden.
  EXPECT_TRUE(rig.find<QPushButton>("btnWebsite")->isHidden());
}

TEST(Panel, LayoutFollowsBannerMelodiesAndHideFlags) {
  struct Case {
    const char* name;
    int bannerSize, melodies;
    bool hideSound, hidePosition;
    int height;
    bool soundTab, playlistOptions;
    int playlistHeight;
  };
  // The fourth case shows that melodies keep the Sound tab even when its hide flag is set. The
  // third shows that the position flag hides tab 1.
  const Case cases[] = {
      {"no banner, two melodies", 0, 2, false, false, 297, true, true, 93},
      {"banner, one melody", 3, 1, false, false, 366, true, false, 47},
      {"no melody, no Sound tab", 0, 0, false, true, 297, false, true, 93},
      {"melodies show the Sound tab whatever its flag", 0, 2, true, false, 297, true, true, 93},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelRig rig;
    rig.header.BannerSize = c.bannerSize;
    rig.header.MelodyCount = c.melodies;
    rig.header.HideSoundTab = c.hideSound;
    rig.header.HidePositionTab = c.hidePosition;
    CfgBox& box = rig.build();
    // The width is always 505. The controls panel keeps height 297 at the bottom, so at height 366
    // it starts at y 69 and leaves the strip above it to the banner placeholder.
    EXPECT_EQ(box.size(), QSize(505, c.height));
    EXPECT_EQ(rig.find<QWidget>("ConfigControlsPanel")->geometry(),
              QRect(0, c.height - 297, 505, 297));
    EXPECT_EQ(rig.find<QWidget>("BannerPlaceHolderPanel")->isHidden(), c.bannerSize <= 0);
    PageControl* pages = box.pageControl();
    // Tab 3 is the Sound tab and tab 1 is the Position tab, as the cases' flags show.
    EXPECT_EQ(pages->isTabVisible(3), c.soundTab);
    EXPECT_EQ(pages->isTabVisible(1), !c.hidePosition);
    EXPECT_EQ(!rig.find<QCheckBox>("cbShuffle")->isHidden(), c.playlistOptions);
    EXPECT_EQ(!rig.find<QCheckBox>("cbPlayOneRandom")->isHidden(), c.playlistOptions);
    EXPECT_EQ(rig.find<QGroupBox>("GroupBox1")->height(), c.playlistHeight);
  }
}

TEST(Panel, BannerOpensItsLinkWhenThereIsOne) {
  // The loop runs once with a link and once with none. Only a link makes the banner open something
  // and show the pointing cursor.
  for (const char* link : {"https://example.org/banner", ""}) {
    PanelRig rig;
    rig.header.BannerSize = 100;
    // The link is given both as an extra string and in the content.
    rig.extra[payload::ExtraString::Bannerlink] = link;
    rig.content.bannerLink = link;
    rig.build();
    auto* banner = rig.find<QLabel>("imgBanner");
    QTest::mouseClick(banner, Qt::LeftButton);
    EXPECT_EQ(rig.opened.size(), *link ? 1u : 0u) << link;
    EXPECT_EQ(banner->cursor().shape(), *link ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
}

// What the controls show, read from the widgets alone, as the stored values.
settings::KeyValues valuesShown(const PanelRig& rig) {
  // Rebuilds the stored values from the widgets alone, without the model, so that comparing them
  // with what the close writes shows whether every handler kept the model in step.
  settings::KeyValues v;
  auto on = [&](const char* name) { return std::int32_t{rig.find<QCheckBox>(name)->isChecked() ? 1 : 0}; };
  // Returns the position in the given list of the checked radio.
  auto checkedIndex = [&](std::initializer_list<const char*> radios) {
    int i = 0;
    for (const char* r : radios) {
      if (rig.find<QRadioButton>(r)->isChecked()) return i;
      ++i;
    }
    return -1;
  };
  v["Seconds"] = std::int32_t{rig.find<QSpinBox>("edSeconds")->value()};
  // Maps positions in the size radio list to tags: Resize 0, ResizeBig 4, Stretch 1, None 2.
  const int sizeTags[] = {0, 4, 1, 2};
  const int size = sizeTags[checkedIndex({"rbSizeResize", "rbSizeResizeBig", "rbSizeStretch", "rbSizeNone"})];
  const int position = checkedIndex({"rbPosCenter", "rbPosRandom"});
  // Example: None (2) with Random (1) gives 3. Stretch (1) ignores the position and stays 1.
  v["Stretch"] = std::int32_t(size + ((size == 2 || size == 4) ? position : 0));
  v["DisplayOrder"] = std::int32_t(checkedIndex({"rbSequential", "rbRandom", "rbMixed"}));
  std::string effects;
  auto* list = rig.find<QListWidget>("lbEffects");
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) effects += char(i + 1);
  v["Effect"] = effects;
  v["EffectSpeed"] = std::int32_t{rig.find<QSlider>("tbEffectSpeed")->value()};
  const std::pair<const char*, const char*> boxes[] = {
      {"DesktopStart", "cbDesktop"},         {"Loop", "cbLoop"},
      {"Mute", "cbMute"},                    {"ShuffleMelody", "cbShuffle"},
      {"PlayOneRandom", "cbPlayOneRandom"},  {"ExitMouseMove", "cbExitMouseMove"},
      {"ExitMouseButton", "cbExitMouseButton"}, {"ExitKeyboard", "cbExitKeyboard"},
      {"ExitESC", "cbExitEscape"}};
  // Each box is written as 1 when checked and 0 when not.
  for (const auto& [value, box] : boxes) v[value] = on(box);
  return v;
}

TEST(Panel, CloseWritesWhatTheControlsShow) {
  PanelRig rig;
  settings::MemorySettingsStore store;
  PanelServices services;
  // A stored Seconds of 99 is held to the spin box's maximum of 60. A stored Stretch of 3 is None
  // with Random.
  CfgBox& box = rig.build({{"Stretch", std::int32_t{3}}, {"Seconds", std::int32_t{99}}});
  EXPECT_EQ(rig.find<QSpinBox>("edSeconds")->value(), 60);  // the spin edit's bound

  // Edit through the controls, mouse and keyboard.
  auto* seconds = rig.find<QSpinBox>("edSeconds");
  seconds->setFocus();
  // Two Down steps take 60 to 58.
  QTest::keyClick(seconds, Qt::Key_Down);
  QTest::keyClick(seconds, Qt::Key_Down);
  rig.find<QRadioButton>("rbMixed")->click();
  // Centre drops the position to 0, so Stretch becomes 2 + 0 = 2.
  rig.find<QRadioButton>("rbPosCenter")->click();
  rig.find<QCheckBox>("cbDesktop")->click();
  rig.find<QCheckBox>("cbMute")->click();
  rig.find<QCheckBox>("cbExitEscape")->click();
  auto* list = rig.find<QListWidget>("lbEffects");
  list->item(115)->setCheckState(Qt::Checked);
  list->item(6)->setCheckState(Qt::Checked);
  auto* speed = rig.find<QSlider>("tbEffectSpeed");
  speed->setFocus();
  // End moves the slider to its maximum, 10, as the check below expects.
  QTest::keyClick(speed, Qt::Key_End);

  const settings::KeyValues shown = valuesShown(rig);
  EXPECT_EQ(std::get<std::int32_t>(shown.at("Seconds")), 58);
  EXPECT_EQ(std::get<std::int32_t>(shown.at("Stretch")), 2);
  EXPECT_EQ(std::get<std::int32_t>(shown.at("EffectSpeed")), 10);
  // The Close button only asks for a close. The write is done separately, from the model.
  box.btnCloseClick();
  ASSERT_EQ(rig.closeRequests, 1);
  // The window's close writes the model the controls edited.
  ASSERT_TRUE(settings::writeSettingsFromPanel(store, "Harbour", rig.model).ok);
  // The whole map must match, so any control whose handler missed the model makes the written
  // values differ from those shown.
  EXPECT_EQ(store.keys.at("\\Software\\Tarnwickel\\Harbour"), shown);
}

// Escape and Return each add one close request, whether the focus is on the spin box, the list, a
// check box or the slider.
TEST(Panel, EscapeAndEnterPressClose) {
  PanelRig rig;
  CfgBox& box = rig.build();
  box.show();
  const char* focused[] = {"edSeconds", "lbEffects", "cbExitKeyboard", "tbEffectSpeed"};
  int expected = 0;
  for (const char* name : focused) {
    QWidget* w = rig.find<QWidget>(name);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
      QTest::keyClick(w, key);
      EXPECT_EQ(rig.closeRequests, ++expected) << name << " key " << key;
    }
  }
  // Enter on another button presses that one.
  rig.extra[payload::ExtraString::Website] = "example.org";
  // Return on a focused push button presses that button: the site opens once and no close is asked
  // for.
  PanelRig withSite;
  withSite.extra[payload::ExtraString::Website] = "example.org";
  withSite.build().show();
  QTest::keyClick(withSite.find<QPushButton>("btnWebsite"), Qt::Key_Return);
  EXPECT_EQ(withSite.opened.size(), 1u);
  EXPECT_EQ(withSite.closeRequests, 0);
}

// Every control the keyboard reaches has a name for assistive tools, and the
// tab order follows the controls' places.
TEST(Panel, KeyboardOrderAndAccessibleNames) {
  PanelRig rig;
  rig.extra[payload::ExtraString::Website] = "example.org";
  CfgBox& box = rig.build();
  box.show();
  // Walks the focus chain from the window back round to itself on the chosen page. It keeps the
  // visible, enabled widgets that Tab reaches, in order, and each of them must have a non-empty
  // accessible name.
  auto chainOnTab = [&](int tab) {
    box.pageControl()->setCurrentIndex(tab);
    std::vector<std::string> names;
    QWidget* w = &box;
    do {
      w = w->nextInFocusChain();
      // A widget with a focus proxy hands its focus on; skip it.
      if (w->isVisibleTo(&box) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
        names.push_back(w->objectName().toStdString());
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        EXPECT_TRUE(a && !a->text(QAccessible::Name).isEmpty()) << names.back();
      }
    } while (w != &box);
    return names;
  };
  using V = std::vector<std::string>;
  const V buttons = {"btnAbout", "btnWebsite", "btnClose"};
  // Every page's chain starts at the tab bar and ends with the three buttons.
  auto with = [&](V v) {
    v.insert(v.begin(), "PageControlTabs");
    v.insert(v.end(), buttons.begin(), buttons.end());
    return v;
  };
  EXPECT_EQ(chainOnTab(0), with({"edSeconds", "rbSequential", "rbRandom", "rbMixed", "cbDesktop"}));
  const V sizes = {"rbSizeResize", "rbSizeResizeBig", "rbSizeStretch", "rbSizeNone"};
  // The default size leaves the position group disabled, so its radios are not in the chain.
  EXPECT_EQ(chainOnTab(1), with(sizes));  // the position group is off
  EXPECT_EQ(chainOnTab(2), with({"lbEffects", "btnSelectAll", "btnSelectNone", "tbEffectSpeed"}));
  EXPECT_EQ(chainOnTab(3), with({"cbMute", "cbLoop", "cbShuffle", "cbPlayOneRandom"}));
  EXPECT_EQ(chainOnTab(4), with({"cbExitMouseMove", "cbExitMouseButton", "cbExitKeyboard", "cbExitEscape"}));
  rig.find<QRadioButton>("rbSizeNone")->click();  // the position group comes on, below the sizes
  V sizesThenPositions = sizes;
  sizesThenPositions.insert(sizesThenPositions.end(), {"rbPosCenter", "rbPosRandom"});
  EXPECT_EQ(chainOnTab(1), with(sizesThenPositions));
  // The spin edit's label carries the mnemonic that focuses it.
  EXPECT_EQ(rig.find<QLabel>("Label12")->buddy(), rig.find<QSpinBox>("edSeconds"));
}

// No caption is cut: every captioned control is as wide as its text needs,
// lies inside its parent and overlaps none of its siblings.
void expectCaptionsFit(QWidget* window) {
  // Skips controls that belong to another window, are hidden, are unnamed, are word-wrapped
  // labels, or are the banner image.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    auto* label = qobject_cast<QLabel*>(w);
    const bool captioned = label || qobject_cast<QAbstractButton*>(w);
    if (!captioned || w->window() != window || !w->isVisibleTo(window)) continue;
    if (w->objectName().isEmpty() || (label && label->wordWrap()) || w->objectName() == "imgBanner") continue;
    SCOPED_TRACE(w->objectName().toStdString());
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      // A push button needs its text width, without the '&' mnemonic markers, plus 6 pixels. Other
      // controls need at least their size hint's width.
      EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text().remove('&')) + 6, b->width());
    } else {
      EXPECT_GE(w->width(), w->sizeHint().width());
    }
    // The height must reach the size hint, but never more than 17 is required.
    EXPECT_GE(w->height(), std::min(w->sizeHint().height(), 17));
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
    // Only visible direct children of the same parent that are not windows count as siblings.
    for (QWidget* sibling : w->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (sibling == w || sibling->isWindow() || !sibling->isVisibleTo(window)) continue;
      EXPECT_FALSE(sibling->geometry().intersects(w->geometry())) << sibling->objectName().toStdString();
    }
  }
}

TEST(Panel, NoCaptionIsClipped) {
  PanelRig rig;
  // A long title and a long website address push the captions to their widest.
  rig.extra[payload::ExtraString::Title] = "Harbour and Lighthouse";
  rig.extra[payload::ExtraString::Website] = "https://www.example.org/a/long/address/of/the/harbour/society";
  CfgBox& box = rig.build();
  box.show();
  expectCaptionsFit(&box);
  // The About window is its own window, so it is shown and checked on its own, then hidden again.
  box.aboutWindow()->show();
  expectCaptionsFit(box.aboutWindow());
  box.aboutWindow()->hide();
}

}  // namespace
}  // namespace lantern::app

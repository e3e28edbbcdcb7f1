#pragma once
// The About window (TAboutWindow): the program's icon, the saver's title, the
// author's text in a scroll box, a link to the author's web address and a
// Close button. Shown modally by the panel; its texts are set every time it
// is shown, so a Website completed meanwhile by the panel is the one opened.
#include <functional>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;
class QScrollArea;

namespace lantern::app {

struct AboutTexts {
  const std::string* title = nullptr;      // Title
  const std::string* aboutText = nullptr;  // AboutText
  const std::string* website = nullptr;    // Website
};

// What the labels show while the saver's strings are empty.
inline constexpr const char* kAboutDesignTitle = "Screen Saver";
[[nodiscard]] QString aboutDesignText();

inline constexpr int kLinkMaxWidth = 193;

class AboutWindow final : public QDialog {
 public:
  AboutWindow(AboutTexts texts, std::function<void(const std::string&)> openAddress,
              QWidget* parent = nullptr);

  void LinkClick();

  [[nodiscard]] QLabel* titleLabel() const { return title_; }
  [[nodiscard]] QLabel* textLabel() const { return text_; }
  [[nodiscard]] QLabel* linkLabel() const { return link_; }
  [[nodiscard]] QScrollArea* scrollBox() const { return scrollBox_; }
  [[nodiscard]] QPushButton* closeButton() const { return btnClose_; }

 protected:
  void showEvent(QShowEvent* event) override;  // runs formShow()
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void formShow();

  AboutTexts texts_;
  std::function<void(const std::string&)> openAddress_;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QScrollArea* scrollBox_ = nullptr;
  QLabel* text_ = nullptr;
  QLabel* link_ = nullptr;
  QPushButton* btnClose_ = nullptr;
};

}  // namespace lantern::app

#pragma once
// DeactivateScrSaver: the saver's application-wide input filter. Qt events
// are first mapped to the input kinds of app/ExitRules.h (inputEventOf, a
// pure function), then decideInput applies the exit rules and the filter
// carries out the decision. Every event is still delivered as usual.
//
// Input from the window system reaches Qt's window objects (QWindow) before
// the widgets inside them; the filter looks only at that first delivery, so
// each key press or mouse move counts once. Keys and buttons that X gives to
// another client's window inside ours (a movie player's) come in raw through
// handleRaw; one that reaches us both ways counts once (SeenInputs).
#include <functional>
#include <optional>

#include <QObject>

#include "app/ExitRules.h"
#include "app/SeenInputs.h"
#include "platform/RawInput.h"

class QEvent;

namespace lantern::app {

// The input kind of a Qt event sent to `receiver`; nullopt for events the
// filter does not look at (repeated deliveries, events of no interest).
[[nodiscard]] std::optional<InputEvent> inputEventOf(const QObject* receiver, const QEvent* event);

// The input kind of a raw key or button event, by the same rules.
[[nodiscard]] InputEvent inputEventOf(const platform::RawInput& raw);

class DeactivateScrSaver final : public QObject {
 public:
  struct Actions {
    std::function<InputContext()> context;         // exit settings, start position, ...
    std::function<void(bool finish)> finishScreenSaver;
    std::function<void()> showCursor;
    std::function<void()> useF1Link;               // F1: the F1 address becomes the exit address
    std::function<void()> setWallpaper;            // F2
  };
  explicit DeactivateScrSaver(Actions actions) : actions_(std::move(actions)) {}

  // A key or button event from the watch of the whole display.
  void handleRaw(const platform::RawInput& raw);

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  void handle(const InputEvent& in, std::uint32_t time);

  Actions actions_;
  SeenInputs seen_;
  bool wallpaperKeyDown_ = false;  // F2's press set the wallpaper; its release is still to come
};

}  // namespace lantern::app

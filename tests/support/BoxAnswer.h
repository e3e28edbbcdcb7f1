#pragma once
// Answers the message boxes a start-up shows, whenever they show. A start-up
// may run the event loop before its box (while a background picture decodes
// on a worker), so a single zero-time timer could look too early.
#include <functional>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace lantern::testing {

class BoxAnswer {
 public:
  // answer sees each box while it shows and closes it (by default, OK).
  explicit BoxAnswer(std::function<void(QMessageBox&)> answer = [](QMessageBox& box) { box.accept(); })
      : answer_(std::move(answer)) {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        ++seen_;
        answer_(*box);
      }
    });
    timer_.start();
  }
  [[nodiscard]] int seen() const { return seen_; }

 private:
  std::function<void(QMessageBox&)> answer_;
  QTimer timer_;
  int seen_ = 0;
};

}  // namespace lantern::testing

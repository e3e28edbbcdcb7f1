/*
 * Applies the counter's visibility to Qt by setting and restoring an application-wide blank
 * override cursor.
 */
#include "platform/CursorCounter.h"

#include <QCursor>
#include <QGuiApplication>

namespace lantern::platform {

void QtCursorCounter::visibilityChanged(bool visible) {
  // Qt stacks override cursors, so blanked_ keeps exactly one set for each restore.
  if (!visible && !blanked_) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    blanked_ = true;
  } else if (visible && blanked_) {
    QGuiApplication::restoreOverrideCursor();
    blanked_ = false;
  }
}

QtCursorCounter::~QtCursorCounter() {
  // Restores only while an application object still exists.
  if (blanked_ && QGuiApplication::instance()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace lantern::platform

/*
 * Keeps one process-wide title in a function-local static that starts as kDefaultTitle and is
 * replaced by setApplicationTitle.
 */
#include "app/ApplicationTitle.h"

namespace lantern::app {
namespace {
QString& title() {
  static QString t = QString::fromLatin1(kDefaultTitle);
  return t;
}
}  // namespace

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& t) { title() = t; }

}  // namespace lantern::app

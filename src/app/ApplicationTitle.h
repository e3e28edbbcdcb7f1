#pragma once
// The application title: "Screen Saver" until the payload's Title replaces it.
// Caption of the program's message boxes.
#include <QString>

namespace lantern::app {

inline constexpr const char* kDefaultTitle = "Screen Saver";

[[nodiscard]] QString applicationTitle();
void setApplicationTitle(const QString& title);

}  // namespace lantern::app

#pragma once
// The JSON that `lanternslide-pack --inspect` prints for a saver: the header
// fields, the section positions, the sixteen strings and the three
// directories, keys named as the records name them. Further objects (for
// example the user's stored settings) can be added to the result beside
// "header" before it is printed.
#include <QJsonObject>

#include "payload/PayloadReader.h"

namespace lantern::pack {

[[nodiscard]] QJsonObject inspectPayload(const payload::Payload& p);

}  // namespace lantern::pack

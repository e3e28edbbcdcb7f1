#pragma once
// What `lanternslide-pack --inspect` prints for a saver: the header fields,
// the section positions, the sixteen strings, the effect selection and the
// three directories, keys named as the records name them; colours as
// "#RRGGBB". Reserved fields and strings are left out unless asked for.
//
// As JSON (machine-readable), to which further objects such as the user's
// stored settings can be added before it is printed; or as text to read,
// where each settable field is written NAME=VALUE as --set / --item-set take
// it.
#include <QJsonObject>

#include <string>
#include <vector>

#include "payload/PayloadReader.h"

namespace lantern::pack {

enum class Reserved { Hidden, Shown };

[[nodiscard]] QJsonObject inspectPayload(const payload::Payload& p, Reserved reserved = Reserved::Hidden);

// The text form of inspectPayload's result (with "settings" when present).
[[nodiscard]] std::string inspectText(const QJsonObject& inspected);

// An effect selection as a person reads it: "all 116", a short list with
// names ([1 "Slide In From Left", 7 "…"]) or ranges ("1-40, 45, 101-116").
[[nodiscard]] std::string effectListText(const std::vector<int>& effects);

}  // namespace lantern::pack

#pragma once
// Captions at fixed places were laid out for a narrow font; in a wider one a
// caption can run into the control beside it. fitCaptions gives every label,
// check box, radio button and push button under root the room up to its right
// neighbour on the same row (or its parent's edge) and, where the caption
// needs more, sets it in a condensed face of the same family.
class QWidget;

namespace lantern::app {

void fitCaptions(QWidget* root);

}  // namespace lantern::app

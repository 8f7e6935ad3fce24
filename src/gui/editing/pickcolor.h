#pragma once

#include <cstdint>

class QWidget;

namespace tinctora {

class Platform;

// The colour dialog, modal over owner, starting from black with sixteen black
// custom colours that are dropped when it closes. Returns the colour chosen as
// a COLORREF 0x00BBGGRR, or -1 when the user cancelled or closed the dialog or
// it could not be shown.
std::int32_t PickColor(Platform& platform, QWidget* owner);

}  // namespace tinctora

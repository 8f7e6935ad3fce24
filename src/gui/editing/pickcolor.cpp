#include "gui/editing/pickcolor.h"

#include "gui/platform/platform.h"

namespace tinctora {

std::int32_t PickColor(Platform& platform, QWidget* owner)
{
    const std::int32_t colour = platform.chooseColor(owner);
    if (colour < 0)
        return -1;
    // A colour dialog gives 24 bits; nothing above them may reach the digits.
    return colour & 0x00FFFFFF;
}

}  // namespace tinctora

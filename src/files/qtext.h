#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tinctora {

// The core's UTF-16 texts as Qt strings, where the window and the tool meet them.
inline QString qs(std::u16string_view text)
{
    return QString::fromStdU16String(std::u16string(text));
}

}  // namespace tinctora

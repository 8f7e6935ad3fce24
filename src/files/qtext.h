#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tinctora {

// The core's UTF-16 texts as Qt strings, where the window and the tool meet
// them: the one way across, copied once.
inline QString qs(std::u16string_view text)
{
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace tinctora

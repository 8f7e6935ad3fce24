#include "gui/platform/uifont.h"

namespace tinctora {

QFont japaneseUiFont()
{
    QFont font;
#if defined(Q_OS_WIN)
    font.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("MS UI Gothic")});
#elif defined(Q_OS_MACOS)
    font.setFamilies({QStringLiteral("Hiragino Sans"), QStringLiteral("Hiragino Kaku Gothic ProN")});
#else
    font.setFamilies({QStringLiteral("Noto Sans CJK JP")});
#endif
    font.setPointSize(9);
    // Its regular face by name, as the preview asks for it: a font without a
    // style name is another font to Qt, and the face would be opened twice.
    font.setStyleName(QStringLiteral("Regular"));
    return font;
}

}  // namespace tinctora

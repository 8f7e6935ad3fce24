#pragma once

#include <QFont>
#include <QStringList>

namespace tinctora {

// The Japanese UI font at 9 points, for which the window's fixed sizes were
// drawn: Yu Gothic UI (or Meiryo UI) on Windows, Hiragino Sans on macOS,
// Noto Sans CJK JP elsewhere. One font for Latin and Japanese glyphs alike.
QFont japaneseUiFont();

}  // namespace tinctora

#pragma once

namespace tinctora {

// Gives the application its style: the one Qt chose (Fusion, or what -style
// asked for), with one difference. A menu bar reads the icon of its overflow
// button as it is made, although it shows that button only when its menus do
// not fit, which the window's three never do; read then, the icon made Qt
// load every image format plugin during start-up. Here the icon is read when
// it is first drawn. Call after the QApplication is made, before any window.
void installApplicationStyle();

}  // namespace tinctora

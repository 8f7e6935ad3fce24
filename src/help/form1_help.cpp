// Form1's Help menu: the read-me file, the home page and the version box.
#include "app/form1.h"

namespace tinctora {

void Form1::MENU_HELP_HELP_Click()
{
}

void Form1::MENU_HELP_WWW_Click()
{
}

void Form1::MENU_HELP_VERSION_Click()
{
}

}  // namespace tinctora

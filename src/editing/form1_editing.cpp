// Form1's colour commands: the colour dialog and the direct input of three digits.
#include "app/form1.h"

namespace tinctora {

void Form1::cmdCOLOR_Click(int)
{
}

void Form1::pickColorCommand()
{
}

void Form1::directInputCommand()
{
}

void Form1::ApplyItemColor(const QString&)
{
}

}  // namespace tinctora

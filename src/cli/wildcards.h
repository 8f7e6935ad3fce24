#pragma once

#include <QStringList>

namespace tinctora::cli {

// On Windows no shell expands wildcards: each program does it for itself, and
// a user of cmd.exe expects "check *.ini" to read every scheme there. Each
// operand that holds * or ? stands for the names that the system matches with
// it in its folder, sorted as NTFS lists them (letter case ignored), the folder
// part kept as typed; hidden and system files are left out, as dir leaves them
// out (an Explorer folder's desktop.ini is no scheme). An operand that matches
// nothing stays as written, so that the command names it as missing. Quotes do
// not stop it: they only hold a name with spaces together, and no name on
// Windows can hold * or ?. Elsewhere the shell has done this already and the
// operands come back as given.
QStringList expandWildcards(const QStringList& operands);

}  // namespace tinctora::cli

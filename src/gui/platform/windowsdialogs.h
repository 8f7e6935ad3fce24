#pragma once

#include <QString>

#include <cstdint>

class QWidget;

// Windows' own file and colour dialogs (comdlg32), called directly. Qt's
// would keep their history and custom colours in the registry key that every
// Qt program of the user shares, and its file dialog would add the first
// filter's extension to a name that has one of its own.
namespace tinctora::windowsdialogs {

// The full path chosen, or "" when cancelled. filter: display name / pattern
// pairs, each piece ended by a NUL character.
QString openFile(QWidget* owner, const QString& title, const QString& filter, const QString& initialDir);
QString saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& initialDir,
                 const QString& initialName);

// The colour dialog in its short form, from black with sixteen black custom
// colours made afresh on every call: the COLORREF chosen, or -1.
std::int32_t chooseColor(QWidget* owner);

}  // namespace tinctora::windowsdialogs

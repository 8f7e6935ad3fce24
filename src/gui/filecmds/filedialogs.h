#pragma once

#include <QString>

class QWidget;

namespace tinctora {

class Platform;

// The title of the next file dialog: each command sets it just before it calls
// one of the wrappers below, and both wrappers read it.
extern QString DialogTitle;

// "設定ファイル(*.ini)" / "*.ini", "全てのファイル(*.*)" / "*.*", each piece ended by NUL.
QString fileFilter();

// The full path of the file chosen, or "" when the user cancelled.
QString ShowOpenDialog(Platform& platform, QWidget* owner, const QString& filter, const QString& initialDir);

// The full path chosen or typed, whether it exists or not, or "" when cancelled.
QString ShowSaveDialog(Platform& platform, QWidget* owner, const QString& filter, const QString& initialDir,
                       const QString& initialName);

// The path with ".ini" appended when its file name holds no "." (a dot in a
// folder name, such as ~/.config or my.schemes, does not count).
QString withSettingsExtension(const QString& path);

// Everything after the last path separator, and everything up to and including it.
QString fileNamePart(const QString& path);
QString folderPart(const QString& path);

}  // namespace tinctora

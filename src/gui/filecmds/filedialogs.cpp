/*
 * Wraps the platform's file dialogs so that both take their caption from one shared title, builds
 * the filter offered in them, and splits or completes the paths they return by string search
 * alone, without touching the disk.
 */
#include "gui/filecmds/filedialogs.h"

#include "gui/platform/platform.h"

#include <QDir>

namespace tinctora {

QString DialogTitle;

QString fileFilter()
{
    const QChar nul(u'\0');
    return QStringLiteral("設定ファイル(*.ini)") + nul + QStringLiteral("*.ini") + nul +
           QStringLiteral("全てのファイル(*.*)") + nul + QStringLiteral("*.*") + nul;
}

QString ShowOpenDialog(Platform& platform, QWidget* owner, const QString& filter, const QString& initialDir)
{
    return platform.openFileDialog(owner, DialogTitle, filter, initialDir);
}

QString ShowSaveDialog(Platform& platform, QWidget* owner, const QString& filter, const QString& initialDir,
                       const QString& initialName)
{
    return platform.saveFileDialog(owner, DialogTitle, filter, initialDir, initialName);
}

QString withSettingsExtension(const QString& path)
{
    if (fileNamePart(path).contains(u'.'))
        return path;
    return path + QStringLiteral(".ini");
}

QString fileNamePart(const QString& path)
{
    // Without a separator lastIndexOf gives -1, so this is mid(0), the whole path, and
    // folderPart's left(0) is empty.
    return path.mid(path.lastIndexOf(QDir::separator()) + 1);
}

QString folderPart(const QString& path)
{
    return path.left(path.lastIndexOf(QDir::separator()) + 1);
}

}  // namespace tinctora

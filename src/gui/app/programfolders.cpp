#include "gui/app/programfolders.h"

#include "files/fileio.h"
#include "files/textfile.h"

#include <QDir>
#include <QFileInfo>

namespace tinctora {

namespace {

const QString kCatalogue = QStringLiteral("color.txt");
const QString kScheme = QStringLiteral("color.ini");

}  // namespace

ProgramFolders findProgramFolders(const QString& executableFolder, const QString& installedDataFolder,
                                  const QString& userDataFolder)
{
    // Where the installed layout keeps the data beside the program too (the
    // Windows one), the program folder is the only layout there is.
    if (QFileInfo::exists(QDir(executableFolder).filePath(kCatalogue)) || QDir::cleanPath(installedDataFolder) == u".")
        return {executableFolder, executableFolder, true};
    const QString data = QDir::cleanPath(QDir(executableFolder).filePath(installedDataFolder));
    return {QDir::toNativeSeparators(data), QDir::toNativeSeparators(userDataFolder), false};
}

void placeSampleScheme(const ProgramFolders& folders)
{
    if (folders.portable)
        return;
    const QDir user(folders.userFolder);
    const QString target = user.filePath(kScheme);
    // A dangling link counts as a file too: copying would write through it.
    const QFileInfo existing(target);
    if (existing.exists() || existing.isSymLink())
        return;
    if (!QDir().mkpath(folders.userFolder))
        return;  // start-up then finds no color.ini and offers the open dialog
    // The user's copy is a new file of the user's, whatever the installed
    // sample's permissions are.
    QByteArray sample;
    if (!fileio::readWholeFile(QDir(folders.dataFolder).filePath(kScheme), kMaxTextFileSize, &sample))
        writeFileBytes(target, std::string_view(sample.constData(), static_cast<std::size_t>(sample.size())),
                       WriteTarget::Output);
}

QString startFileArgument(const QStringList& arguments)
{
    QString file;
    for (qsizetype i = 1; i < arguments.size() && file.isEmpty(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            if (i + 1 < arguments.size())
                file = arguments[i + 1];
            break;
        }
        if (!argument.startsWith(u'-'))
            file = argument;
    }
    return file.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
}

}  // namespace tinctora

#include "app/appinfo.h"
#include "app/form1.h"
#include "app/programfolders.h"
#include "platform/qtplatform.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString title = QString::fromStdU16String(std::u16string(tinctora::app::kApplicationTitle));
    QApplication::setApplicationName(title);
    // The whole interface is Japanese, whatever the system's language: Qt's own
    // dialogs (colour, file, input) too, where the translation is installed.
    QTranslator qtTranslation;
    if (qtTranslation.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);
    // The program takes no arguments; whatever it is given is ignored.
    tinctora::QtPlatform platform(title);
    // The real folder of the executable, links resolved: the shipped files lie
    // there, or, installed, in the shared data folder beside it.
    const tinctora::ProgramFolders folders = tinctora::findProgramFolders(
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath(),
        QString::fromUtf8(tinctora::app::kInstalledDataFolder),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    tinctora::placeSampleScheme(folders);
    tinctora::Form1 window(platform, folders.userFolder, folders.dataFolder);
    window.Form_Load();
    return QApplication::exec();
}

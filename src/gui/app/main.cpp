#include "core/app/appinfo.h"
#include "core/app/settingsfile.h"
#include "files/fileio.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/app/display.h"
#include "gui/app/form1.h"
#include "gui/app/programfolders.h"
#include "gui/app/sessionsignals.h"
#include "gui/platform/platform.h"
#include "gui/platform/qtplatform.h"
#include "gui/platform/uifont.h"
#include "gui/platform/uistyle.h"
#include "session/recovery.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <optional>

int main(int argc, char* argv[])
{
    tinctora::fileio::reportSizeLimitAsError();
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    // Without a display Qt would abort, with a text that suggests reinstalling.
    const QString program = QString::fromLocal8Bit(argc > 0 ? argv[0] : "TINCTO");
    if (tinctora::lacksDisplay(tinctora::displayEnvironment(argc, argv))) {
        std::fputs(tinctora::noDisplayMessage(program).toLocal8Bit().constData(), stderr);
        return 1;
    }
    std::optional<tinctora::DisplayFailureGuard> displayFailure(std::in_place, program);
#endif
    // Qt takes its own options (-style, -stylesheet, -reverse ...) from the
    // command line; the program itself takes a file to open and ignores the rest.
    QApplication application(argc, argv);
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
    displayFailure.reset();
#endif
    const QString title = tinctora::qs(tinctora::app::kApplicationTitle);
    QApplication::setApplicationName(title);
    tinctora::installApplicationStyle();
    QApplication::setWindowIcon(tinctora::applicationIcon());
    // Message boxes and dialogs are windows of their own: they take the
    // application's font, not the main window's.
    QApplication::setFont(tinctora::japaneseUiFont());
    // The whole interface is Japanese, whatever the system's language: Qt's own
    // dialogs (colour, file, input) too, with Japanese dates.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    QTranslator qtTranslation;
    QTextStream errors(stderr);
    tinctora::installJapaneseQtTexts(qtTranslation, QLibraryInfo::path(QLibraryInfo::TranslationsPath), errors);
    tinctora::QtPlatform platform(title);
    // The real folder of the executable, links resolved: the shipped files lie
    // there, or, installed, in the shared data folder beside it.
    const tinctora::ProgramFolders folders = tinctora::findProgramFolders(
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath(),
        QString::fromUtf8(tinctora::app::kInstalledDataFolder), tinctora::userDataFolder());
    if (folders.userFolder.isEmpty()) {
        // Installed, the user's files have no other place to go.
        const QString message = QStringLiteral(
            "ホームフォルダーが分からないため、color.iniを置くフォルダーがありません。\r\n"
            "環境変数HOMEにホームフォルダーを設定してから起動してください。");
        errors << QString(message).replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << Qt::endl;
        platform.messageBox(nullptr, message, tinctora::MsgStyle::Exclamation);
        return 1;
    }
    tinctora::placeSampleScheme(folders);
    tinctora::Form1 window(platform, folders.userFolder, folders.dataFolder);
    window.setExecutableStem(tinctora::qs(
        tinctora::executableStemOf(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdU16String())));
    window.setStartFile(tinctora::startFileArgument(QCoreApplication::arguments()));
    window.setRecoveryFolder(tinctora::recoveryFolderIn(tinctora::userDataFolder()));
    // From here a signal that ends the session leaves the recovery file of
    // unsaved changes where it is.
    const tinctora::SessionSignals& sessionEnd = tinctora::endSessionOnSignals(application);
    window.Form_Load();
    return tinctora::execUntilSessionEnds(sessionEnd);
}

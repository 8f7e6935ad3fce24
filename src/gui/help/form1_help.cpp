// Form1's Help menu: the read-me file, the home page and the version box.
#include "gui/app/form1.h"

#include "core/app/appinfo.h"
#include "files/qtext.h"
#include "files/textfile.h"
#include "gui/help/readmeviewer.h"
#include "gui/platform/platform.h"

#include <QDir>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QStringList>

#include <exception>
#include <functional>

namespace tinctora {

namespace {

// Hands the target to the desktop's default handler under the hourglass. The
// target goes to the handler as it is, never through a command line, so
// spaces and quotes in a path need no quoting. True when the handler started;
// failedLater runs if it fails after that.
bool openWithHourglass(Platform& platform, const QString& target, bool isLocalFile,
                       std::function<void()> failedLater = [] {})
{
    bool opened = false;
    try {
        platform.setBusy(true);
        opened = platform.openExternally(target, isLocalFile, [failedLater](bool failed) {
            if (failed)
                failedLater();
        });
    } catch (const std::exception&) {
        opened = false;
    }
    platform.setBusy(false);
    return opened;
}

}  // namespace

void Form1::MENU_HELP_HELP_Click()
{
    if (commandsBlocked())
        return;
    QString folder = m_dataDir;
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    const QString path = folder + QStringLiteral("ReadMe.txt");
    const QString failure = QStringLiteral("ReadMe.txt を開くことができませんでした。");
#ifdef Q_OS_WIN
    // The default handler of text files reads the CP932 file as it is.
    if (openWithHourglass(m_platform, path, true))
        return;
    m_platform.messageBox(this, failure, MsgStyle::Critical);
#else
    // Text viewers here take the CP932 file for UTF-8: it is shown in a window
    // of the program's own.
    m_platform.setBusy(true);
    const TextFileRead read = readTextLines(path);
    m_platform.setBusy(false);
    if (read.error) {
        m_platform.messageBox(this, failure, MsgStyle::Critical);
        return;
    }
    QStringList lines;
    for (const std::u16string& line : read.lines)
        lines << qs(line);
    auto* viewer = findChild<ReadMeViewer*>();
    const bool isNew = !viewer;
    if (isNew)
        viewer = new ReadMeViewer(this);
    viewer->showText(path, lines.join(u'\n'));
    viewer->show();
    // Over the main window, a little down and to the right, without a window
    // manager to place it too, and on the screen as a whole.
    if (const QScreen* s = screen(); isNew && s)
        viewer->placeWithin(frameGeometry().topLeft() + QPoint(40, 40), s->availableGeometry());
    viewer->raise();
    viewer->activateWindow();
#endif
}

void Form1::MENU_HELP_WWW_Click()
{
    if (commandsBlocked())
        return;
    const QString address = qs(app::kHomePageAddress);
    const QString failure = address + QStringLiteral(" を開くことができませんでした。");
    const QPointer<Form1> self(this);
    const auto failedLater = [self, failure] {
        if (self)
            self->m_platform.messageBox(self, failure, MsgStyle::Critical);
    };
    if (openWithHourglass(m_platform, address, false, failedLater))
        return;
    m_platform.messageBox(this, failure, MsgStyle::Critical);
}

void Form1::MENU_HELP_VERSION_Click()
{
    if (commandsBlocked())
        return;
    m_platform.messageBox(this, m_baseCaption + QStringLiteral("\r\n\r\n") + qs(app::kCopyright),
                          MsgStyle::Information,
                          QStringLiteral("バージョン情報 - ") + qs(app::kApplicationTitle));
}

}  // namespace tinctora

// Form1's Help menu: the read-me file, the home page and the version box.
#include "app/form1.h"

#include "app/appinfo.h"
#include "platform/platform.h"
#include "platform/qtext.h"

#include <QDir>

#include <exception>

namespace tinctora {

namespace {

// Hands the target to the desktop's default handler under the hourglass. The
// target goes to the handler as it is, never through a command line, so
// spaces and quotes in a path need no quoting. True when the handler started.
bool openWithHourglass(Platform& platform, const QString& target, bool isLocalFile)
{
    bool opened = false;
    try {
        platform.setBusy(true);
        opened = platform.openExternally(target, isLocalFile);
    } catch (const std::exception&) {
        opened = false;
    }
    platform.setBusy(false);
    return opened;
}

}  // namespace

void Form1::MENU_HELP_HELP_Click()
{
    QString folder = m_dataDir;
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    if (openWithHourglass(m_platform, folder + QStringLiteral("ReadMe.txt"), true))
        return;
    m_platform.messageBox(this, QStringLiteral("ReadMe.txt を開くことができませんでした。"), MsgStyle::Critical);
}

void Form1::MENU_HELP_WWW_Click()
{
    const QString address = qs(app::kHomePageAddress);
    if (openWithHourglass(m_platform, address, false))
        return;
    m_platform.messageBox(this, address + QStringLiteral(" を開くことができませんでした。"), MsgStyle::Critical);
}

void Form1::MENU_HELP_VERSION_Click()
{
    m_platform.messageBox(this, m_baseCaption + QStringLiteral("\r\n\r\n") + qs(app::kCopyright),
                          MsgStyle::Information,
                          QStringLiteral("バージョン情報 - ") + qs(app::kApplicationTitle));
}

}  // namespace tinctora

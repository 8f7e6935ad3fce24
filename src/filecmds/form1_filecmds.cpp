// Form1's file commands: open, save, save as and the conversion of old files.
#include "app/form1.h"

#include "filecmds/filedialogs.h"
#include "platform/platform.h"

namespace tinctora {

void Form1::MENU_FILE_FILE_Click(int index)
{
    switch (index) {
    case 0:
        openCommand();
        break;
    case 1:
        saveCommand();
        break;
    case 2:
        saveAsCommand();
        break;
    // Index 3 has no case, so it does nothing, like any index outside 0 to 4.
    case 4:
        convertCommand();
        break;
    default:
        break;
    }
}

void Form1::openCommand()
{
    DialogTitle = QStringLiteral("color.iniを開く - ") + m_baseCaption;
    const QString path = ShowOpenDialog(m_platform, this, fileFilter(), m_appDir);
    if (path.isEmpty())
        return;
    // LoadColorIni() takes no argument, so the path is stored before the call. A cancelled dialog
    // has already returned, leaving the previous path in place.
    m_documentPath = path;
    showProgressCaption(m_documentPath, QStringLiteral("読み込み中..."));
    m_platform.setBusy(true);
    if (LoadColorIni()) {
        RefreshItemList();
        showDocumentCaption();
    } else {
        // cmdCOLOR_Click() returns at once while this path is empty, so a failed load leaves the
        // colour commands idle, even if another document was open before.
        m_documentPath.clear();
        setWindowTitle(m_baseCaption);
    }
    m_platform.setBusy(false);
}

void Form1::saveCommand()
{
}

void Form1::saveAsCommand()
{
}

void Form1::convertCommand()
{
}

std::optional<QString> Form1::promptSavePath(const QString&, const QString&)
{
    return std::nullopt;
}

}  // namespace tinctora

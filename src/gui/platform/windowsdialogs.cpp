#include "gui/platform/windowsdialogs.h"

#include <QDir>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <windows.h>
#include <commdlg.h>

namespace tinctora::windowsdialogs {

namespace {

// The window the dialog belongs to, when it is one of Windows' own (not a
// window of Qt's offscreen platform).
HWND ownerHandle(QWidget* owner)
{
    if (!owner || QGuiApplication::platformName() != u"windows")
        return nullptr;
    return reinterpret_cast<HWND>(owner->window()->winId());
}

// Room for a long path: the dialog fails, as if cancelled, when the chosen
// path does not fit.
constexpr DWORD kPathRoom = 32768;

QString fileDialog(bool save, QWidget* owner, const QString& title, const QString& filter, const QString& initialDir,
                   const QString& initialName)
{
    // The filter's pieces end in NUL each; the string's own end makes the
    // second NUL that ends the list.
    const std::wstring filterText = filter.toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(initialDir).toStdWString();
    const std::wstring caption = title.toStdWString();
    std::vector<wchar_t> file(kPathRoom, L'\0');
    const std::wstring name = initialName.toStdWString();
    name.copy(file.data(), std::min<std::size_t>(name.size(), kPathRoom - 1));
    std::vector<wchar_t> fileTitle(kPathRoom, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = ownerHandle(owner);
    dialog.hInstance = GetModuleHandleW(nullptr);
    dialog.lpstrFilter = filterText.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = kPathRoom;
    dialog.lpstrFileTitle = fileTitle.data();
    dialog.nMaxFileTitle = kPathRoom;
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = caption.c_str();
    // No default extension: whether ".ini" is added is the caller's rule. The
    // save dialog takes names of files that do not exist yet and asks nothing
    // about overwriting (the caller asks); neither moves the program's
    // current folder.
    dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                   (save ? 0 : OFN_FILEMUSTEXIST);
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return {};
    return QString::fromWCharArray(file.data());
}

}  // namespace

QString openFile(QWidget* owner, const QString& title, const QString& filter, const QString& initialDir)
{
    return fileDialog(false, owner, title, filter, initialDir, {});
}

QString saveFile(QWidget* owner, const QString& title, const QString& filter, const QString& initialDir,
                 const QString& initialName)
{
    return fileDialog(true, owner, title, filter, initialDir, initialName);
}

std::int32_t chooseColor(QWidget* owner)
{
    std::array<COLORREF, 16> custom{};
    CHOOSECOLORW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = ownerHandle(owner);
    dialog.rgbResult = 0;
    dialog.lpCustColors = custom.data();
    dialog.Flags = 0;
    if (!ChooseColorW(&dialog))
        return -1;
    return static_cast<std::int32_t>(dialog.rgbResult & 0xFFFFFF);
}

}  // namespace tinctora::windowsdialogs

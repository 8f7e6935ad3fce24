#pragma once

#include "gui/platform/platform.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <utility>

class QFont;
class QFontMetrics;
class QIcon;
class QTextStream;
class QTranslator;

namespace tinctora {

// The desktop as Qt provides it.
class QtPlatform final : public Platform {
public:
    explicit QtPlatform(QString applicationTitle);

    int messageBox(QWidget* owner, const QString& text, int style, const QString& title = {}) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    ReadabilityChoice readabilityList(QWidget* owner, const QString& prompt, const QString& title,
                                      const QList<ReadabilityRow>& rows, const QString& footnote,
                                      const QString& jointFix) override;
    std::int32_t chooseColor(QWidget* owner) override;
    QString openFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& initialDir) override;
    QString saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                           const QString& initialDir, const QString& initialName) override;
    bool openExternally(const QString& fileOrUrl, bool isLocalFile,
                        std::function<void(bool failed)> launcherEnded) override;
    bool fileExists(const QString& path) override;
    void pumpEvents() override;
    void setBusy(bool busy) override;

    // The program that opens files and addresses on desktops other than
    // Windows ("xdg-open", or "open" on macOS); a path or a name on PATH.
    void setLauncher(const QString& program) { m_launcher = program; }

private:
    QString m_title;
#if defined(Q_OS_MACOS)
    QString m_launcher = QStringLiteral("open");
#else
    QString m_launcher = QStringLiteral("xdg-open");
#endif
    bool m_busy = false;
    // Qt's colour dialog stores its custom colours in the settings that every Qt
    // program of the user shares (its file dialogs their history); ours are
    // private and thrown away. The folder is made when a dialog first needs it.
    void usePrivateSettings();
    std::unique_ptr<QTemporaryDir> m_privateSettings;
};

// An icon of square pictures, one file per size (in pixels). A picture is
// read when a size it serves is first asked for, so an icon that is never drawn
// reads none: the window system asks for one or two sizes, or none at all. A
// size between two pictures is the next larger one scaled down; one larger
// than all, the largest. Modes other than normal are made by the style.
QIcon iconOfPictures(const QList<std::pair<int, QString>>& pictures);

// The program's icon, drawn from data/icons/tinctora.svg at 16, 32, 48 and 256 pixels.
QIcon applicationIcon();

// Loads Qt's own Japanese texts (the buttons, labels, dates and file types of
// its dialogs) from folder into translator and installs it. When they are
// missing, says so once on errors and returns false.
bool installJapaneseQtTexts(QTranslator& translator, const QString& folder, QTextStream& errors);

// The lines of a box's text (CR LF or LF separated) broken to width pixels:
// between characters, never before a closing mark or after an opening one.
QStringList breakBoxLines(const QString& text, const QFontMetrics& metrics, int width);

// The least size of the file dialogs, in twips: 760 by 480 pixels at 96 dpi,
// room for the columns of the file list.
inline constexpr int kFileDialogWidthTwips = 11400;
inline constexpr int kFileDialogHeightTwips = 7200;

// Qt's name filter for a dialog filter of NUL-ended display name / pattern
// pairs: "name (patterns)" each, with "*.*" meaning every file.
QString qtNameFilters(const QString& filter, QString* first = nullptr);

}  // namespace tinctora

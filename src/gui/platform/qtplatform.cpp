#include "gui/platform/qtplatform.h"

#include "gui/platform/readabilitydialog.h"
#include "gui/platform/twips.h"
#ifdef Q_OS_WIN
#include "gui/platform/windowsdialogs.h"
#endif

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QTextStream>
#include <QTranslator>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace tinctora {

namespace {

// Gives the keyboard back, once a dialog is gone, to the window the dialog was
// shown over. A window manager does that itself; without one, X leaves the
// focus on no window, and the user's next shortcut would be lost.
class KeyboardReturn {
public:
    explicit KeyboardReturn(QWidget* owner) : m_window(owner ? owner->window() : nullptr) {}
    KeyboardReturn(const KeyboardReturn&) = delete;
    KeyboardReturn& operator=(const KeyboardReturn&) = delete;
    ~KeyboardReturn()
    {
        if (m_window && m_window->isVisible())
            m_window->activateWindow();
    }

private:
    QPointer<QWidget> m_window;
};

QString forDisplay(const QString& crLfText)
{
    QString text = crLfText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

// Characters that may not begin a line of Japanese text, and those that may not end one.
const QString kNoLineStart = QStringLiteral("、。，．・：；？！ー…‥ゝゞヽヾぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
                                            "」』）］｝〕〉》】〙〗〟’”､｡｣)]},.:;!?%");
const QString kNoLineEnd = QStringLiteral("「『（［｛〔〈《【〘〖〝‘“｢([{");

int widestLine(const QStringList& lines, const QFontMetrics& metrics)
{
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

struct BoxShape {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

BoxShape shapeOf(int style)
{
    switch (style) {
    case MsgStyle::Critical:
        return {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
    case MsgStyle::Exclamation:
        return {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
    case MsgStyle::Information:
        return {QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok};
    case MsgStyle::YesNoQuestion:
        return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    case MsgStyle::YesNoCancelExclamation:
        return {QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No};
    case MsgStyle::YesNoCancelExclamationYesDefault:
        return {QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes};
    default:
        return {QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
    }
}

int resultOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        return MsgResult::Ok;
    }
}

}  // namespace

QStringList breakBoxLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    for (QString rest : forDisplay(text).split(u'\n')) {
        while (metrics.horizontalAdvance(rest) > width) {
            qsizetype n = 1;
            while (n < rest.size() && metrics.horizontalAdvance(rest.left(n + 1)) <= width)
                ++n;
            // Keep a closing mark with the character before it, an opening one
            // with the one after it, and the halves of a surrogate pair together.
            qsizetype cut = n;
            while (cut > 1 && (kNoLineStart.contains(rest[cut]) || kNoLineEnd.contains(rest[cut - 1]) ||
                               rest[cut].isLowSurrogate()))
                --cut;
            if (cut == 1 && rest.size() > 1 && rest[1].isLowSurrogate())
                cut = 2;
            lines << rest.left(cut);
            rest = rest.mid(cut);
        }
        lines << rest;
    }
    return lines;
}

QtPlatform::QtPlatform(QString applicationTitle) : m_title(std::move(applicationTitle)) {}

void QtPlatform::usePrivateSettings()
{
    if (m_privateSettings)
        return;
    m_privateSettings = std::make_unique<QTemporaryDir>();
    if (m_privateSettings->isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_privateSettings->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_privateSettings->path());
    }
}

int QtPlatform::messageBox(QWidget* owner, const QString& text, int style, const QString& title)
{
    const BoxShape shape = shapeOf(style);
    const KeyboardReturn keyboardReturn(owner);
    QMessageBox box(shape.icon, title.isEmpty() ? m_title : title, QString(), shape.buttons, owner);
    box.setTextFormat(Qt::PlainText);
    // Lines of up to 40 full-width characters stay whole; the box grows to fit
    // them. Longer ones are broken here, between characters, where Japanese
    // text may break.
    const QFontMetrics metrics(box.font());
    const QStringList lines = breakBoxLines(text, metrics, 40 * metrics.horizontalAdvance(QChar(0x3042)));
    box.setText(lines.join(u'\n'));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setMinimumWidth(widestLine(lines, QFontMetrics(label->font())) + 1);
    box.setDefaultButton(shape.defaultButton);
    const std::pair<QMessageBox::StandardButton, QString> texts[] = {
        {QMessageBox::Ok, QStringLiteral("OK")},
        {QMessageBox::Yes, QStringLiteral("はい(&Y)")},
        {QMessageBox::No, QStringLiteral("いいえ(&N)")},
        {QMessageBox::Cancel, QStringLiteral("キャンセル")},
    };
    for (const auto& [which, caption] : texts) {
        if (QAbstractButton* button = box.button(which))
            button->setText(caption);
    }
    // Escape and the close box: Cancel where there is one, else No, else OK.
    if (shape.buttons & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (shape.buttons & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    else
        box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return resultOf(box.standardButton(box.clickedButton()));
}

QString QtPlatform::inputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText)
{
    const KeyboardReturn keyboardReturn(owner);
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title.isEmpty() ? m_title : title);
    dialog.setLabelText(forDisplay(prompt));
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("キャンセル"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.textValue();
}

ReadabilityChoice QtPlatform::readabilityList(QWidget* owner, const QString& prompt, const QString& title,
                                             const QList<ReadabilityRow>& rows, const QString& footnote,
                                             const QString& jointFix)
{
    const KeyboardReturn keyboardReturn(owner);
    ReadabilityDialog dialog(owner, title.isEmpty() ? m_title : title, forDisplay(prompt), rows, forDisplay(footnote));
    dialog.offerJointFix(forDisplay(jointFix));
    dialog.exec();
    return dialog.choice();
}

std::int32_t QtPlatform::chooseColor(QWidget* owner)
{
#ifdef Q_OS_WIN
    return windowsdialogs::chooseColor(owner);
#else
    // Qt writes the dialog's custom colours to the settings that every Qt program
    // of the user shares whenever a colour dialog goes away. Those settings are
    // sent to a private folder first; what they held before the dialog is put
    // back after it all the same, should they be the shared ones after all.
    usePrivateSettings();
    const QString organisation = QStringLiteral("QtProject");
    const QString key = QStringLiteral("Qt/customColors/%1");
    QVariantList shared;
    {
        const QSettings settings(QSettings::UserScope, organisation);
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            shared << settings.value(key.arg(i));
    }

    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    std::int32_t chosen = -1;
    {
        const KeyboardReturn keyboardReturn(owner);
        QColorDialog dialog(QColor(Qt::black), owner);
        // Qt's own dialog, so that the custom colours start black.
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        dialog.setWindowTitle(QStringLiteral("色の設定"));
        if (dialog.exec() == QDialog::Accepted) {
            const QColor c = dialog.selectedColor().toRgb();
            chosen = static_cast<std::int32_t>((c.blue() << 16) | (c.green() << 8) | c.red());
        }
    }

    QSettings settings(QSettings::UserScope, organisation);
    for (int i = 0; i < shared.size(); ++i) {
        if (shared[i].isValid())
            settings.setValue(key.arg(i), shared[i]);
        else
            settings.remove(key.arg(i));
    }
    return chosen;
#endif
}

namespace {

class PictureIconEngine final : public QIconEngine
{
public:
    explicit PictureIconEngine(const QList<std::pair<int, QString>>& pictures)
    {
        for (const auto& [size, file] : pictures)
            m_pictures.push_back({size, file, {}});
        std::sort(m_pictures.begin(), m_pictures.end(),
                  [](const Picture& a, const Picture& b) { return a.size < b.size; });
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const Picture* picture = servingPicture(size);
        return picture ? fitted(picture->size, size) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        Picture* picture = servingPicture(size);
        if (!picture)
            return {};
        if (picture->pixmap.isNull()) {
            // Read as what it is: left to find the format itself, the reader
            // would first load every image format plugin to ask each of them.
            QImageReader reader(picture->file, QFileInfo(picture->file).suffix().toLatin1());
            reader.setAutoDetectImageFormat(false);
            picture->pixmap = QPixmap::fromImage(reader.read());
            if (picture->pixmap.isNull())
                return {};
        }
        const QSize drawn = fitted(picture->size, size);
        QPixmap result = picture->pixmap.size() == drawn
            ? picture->pixmap
            : picture->pixmap.scaled(drawn, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            result = QApplication::style()->generatedIconPixmap(mode, result, &option);
        }
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const Picture& picture : m_pictures)
                sizes.push_back(QSize(picture.size, picture.size));
        }
        return sizes;
    }

    QIconEngine* clone() const override { return new PictureIconEngine(*this); }

private:
    struct Picture {
        int size;
        QString file;
        QPixmap pixmap;  // null until first asked for
    };

    // The smallest picture that covers size, else the largest.
    Picture* servingPicture(const QSize& size)
    {
        if (m_pictures.empty())
            return nullptr;
        const int wanted = std::max(size.width(), size.height());
        for (Picture& picture : m_pictures) {
            if (picture.size >= wanted)
                return &picture;
        }
        return &m_pictures.back();
    }

    // A picture is never drawn larger than it is, nor larger than asked.
    static QSize fitted(int pictureSize, const QSize& size)
    {
        const QSize picture(pictureSize, pictureSize);
        if (picture.width() <= size.width() && picture.height() <= size.height())
            return picture;
        return picture.scaled(size, Qt::KeepAspectRatio);
    }

    std::vector<Picture> m_pictures;
};

}  // namespace

QIcon iconOfPictures(const QList<std::pair<int, QString>>& pictures)
{
    return QIcon(new PictureIconEngine(pictures));
}

QIcon applicationIcon()
{
    QList<std::pair<int, QString>> pictures;
    for (const int size : {16, 32, 48, 256})
        pictures.push_back({size, QStringLiteral(":/icons/tinctora-%1.png").arg(size)});
    return iconOfPictures(pictures);
}

bool installJapaneseQtTexts(QTranslator& translator, const QString& folder, QTextStream& errors)
{
    const QString name = QStringLiteral("qtbase_ja");
    if (translator.load(name, folder) && QCoreApplication::installTranslator(&translator))
        return true;
    errors << "Qt's Japanese texts (" << name << ".qm) were not found in " << QDir::toNativeSeparators(folder)
           << "; Qt's dialogs show English labels.\n";
    errors.flush();
    return false;
}

QString qtNameFilters(const QString& filter, QString* first)
{
    const QStringList pieces = filter.split(QChar(u'\0'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        QStringList patterns = pieces[i + 1].split(QChar(u';'), Qt::SkipEmptyParts);
        // "*.*" is every file on Windows, those without a dot too; Qt's "*.*"
        // wants a dot, and its suffix "*" would replace the typed name's.
        for (QString& pattern : patterns) {
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        }
        // The dialog shows the display name alone (HideNameFilterDetails):
        // the patterns in the last brackets are Qt's.
        filters << pieces[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    if (first)
        *first = filters.value(0);
    return filters.join(QStringLiteral(";;"));
}

#ifndef Q_OS_WIN
namespace {

void setUpFileDialog(QFileDialog& dialog, const QString& filter)
{
    QString firstFilter;
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(qtNameFilters(filter, &firstFilter));
    dialog.selectNameFilter(firstFilter);
    // Left to itself the dialog is as narrow as the window it is shown over,
    // and its columns (name, size, type, date) are cut. It is given room for
    // them, within the screen.
    const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen() : dialog.screen();
    const QRect available = screen->availableGeometry();
    const QSize hint = dialog.sizeHint();
    dialog.resize(std::min(std::max(hint.width(), pixelsAcross(kFileDialogWidthTwips, screen)), available.width()),
                  std::min(std::max(hint.height(), pixelsDown(kFileDialogHeightTwips, screen)), available.height()));
}

}  // namespace
#endif

QString QtPlatform::openFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& initialDir)
{
#ifdef Q_OS_WIN
    return windowsdialogs::openFile(owner, title, filter, initialDir);
#else
    usePrivateSettings();
    const KeyboardReturn keyboardReturn(owner);
    QFileDialog dialog(owner, title, initialDir);
    setUpFileDialog(dialog, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
#endif
}

QString QtPlatform::saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& initialDir, const QString& initialName)
{
#ifdef Q_OS_WIN
    return windowsdialogs::saveFile(owner, title, filter, initialDir, initialName);
#else
    usePrivateSettings();
    const KeyboardReturn keyboardReturn(owner);
    QFileDialog dialog(owner, title, initialDir);
    setUpFileDialog(dialog, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The caller asks about overwriting itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
#endif
}

bool QtPlatform::openExternally(const QString& fileOrUrl, bool isLocalFile,
                                std::function<void(bool failed)> launcherEnded)
{
    // A launcher starts even for a missing file; report that as a failure here.
    if (isLocalFile && !QFileInfo(fileOrUrl).isFile())
        return false;
    const QUrl url = isLocalFile ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl, QUrl::StrictMode);
    if (!url.isValid())
        return false;
#if defined(Q_OS_WIN)
    // The shell answers at once whether it could open the target.
    (void)launcherEnded;
    return QDesktopServices::openUrl(url);
#else
    // Elsewhere a launcher (xdg-open) finds the handler and may fail long after
    // it started; its exit status tells. The process is left to itself when
    // the program ends first: a browser it started must not be stopped with us.
    const QString launcher = QStandardPaths::findExecutable(m_launcher);
    if (launcher.isEmpty() && !QFileInfo(m_launcher).isExecutable())
        return false;
    auto* process = new QProcess;
    process->setProgram(launcher.isEmpty() ? m_launcher : launcher);
    process->setArguments({isLocalFile ? fileOrUrl : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, launcherEnded](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (launcherEnded)
                             launcherEnded(exitCode != 0 || status != QProcess::NormalExit);
                     });
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    return true;
#endif
}

bool QtPlatform::fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

void QtPlatform::pumpEvents()
{
    QCoreApplication::processEvents();
}

void QtPlatform::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace tinctora

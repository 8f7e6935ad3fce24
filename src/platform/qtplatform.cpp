/*
 * Shows modal dialogs through Qt and translates between the caller's conventions (integer styles
 * and results, CR LF text, NUL-separated filters, colours with red in the low byte) and Qt's own.
 * A message box goes from style to shape to QMessageBox, and the clicked button comes back as a
 * result number. The colour and file dialogs first point QSettings at a temporary folder the
 * object owns, which has to happen before the dialog is built. Cancelling an input, list, colour
 * or file dialog gives an empty string or -1.
 */
#include "platform/qtplatform.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace tinctora {

namespace {

// Works on a copy, so the caller's text keeps its CR LF; a lone CR or LF passes through unchanged.
QString forDisplay(const QString& crLfText)
{
    QString text = crLfText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

struct BoxShape {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

// An unknown style falls back to a box without an icon and with OK alone. Questions default to No,
// so a stray Enter does not agree to anything.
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
    default:
        return {QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok};
    }
}

// Anything but Yes, No and Cancel counts as Ok, including the NoButton that Qt reports when no
// standard button was clicked.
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

QtPlatform::QtPlatform(QString applicationTitle) : m_title(std::move(applicationTitle)) {}

void QtPlatform::usePrivateSettings()
{
    if (m_privateSettings)
        return;
    // The pointer is set even when the folder could not be made, so a failure is not retried and
    // the settings paths then stay as they were. The folder is deleted together with this object.
    m_privateSettings = std::make_unique<QTemporaryDir>();
    if (m_privateSettings->isValid()) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_privateSettings->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_privateSettings->path());
    }
}

int QtPlatform::messageBox(QWidget* owner, const QString& text, int style, const QString& title)
{
    const BoxShape shape = shapeOf(style);
    QMessageBox box(shape.icon, title.isEmpty() ? m_title : title, forDisplay(text), shape.buttons, owner);
    // Qt would otherwise guess the format, and a message containing something like <b> could be
    // shown as markup.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(shape.defaultButton);
    const std::pair<QMessageBox::StandardButton, QString> texts[] = {
        {QMessageBox::Ok, QStringLiteral("OK")},
        {QMessageBox::Yes, QStringLiteral("はい(&Y)")},
        {QMessageBox::No, QStringLiteral("いいえ(&N)")},
        {QMessageBox::Cancel, QStringLiteral("キャンセル")},
    };
    // button() gives null for a button this shape lacks, so one table serves all the shapes.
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

// Returns the 0-based index of the chosen item, or -1 on cancel. The dialog hands back text rather
// than a position, so of two equal items the first one's index is returned.
int QtPlatform::chooseFromList(QWidget* owner, const QString& prompt, const QString& title, const QStringList& items)
{
    QInputDialog dialog(owner);
    dialog.setWindowTitle(title.isEmpty() ? m_title : title);
    dialog.setLabelText(forDisplay(prompt));
    dialog.setOption(QInputDialog::UseListViewForComboBoxItems);
    dialog.setComboBoxItems(items);
    dialog.setOkButtonText(QStringLiteral("選択"));
    dialog.setCancelButtonText(QStringLiteral("閉じる"));
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return static_cast<int>(items.indexOf(dialog.textValue()));
}

// Returns -1 on cancel, otherwise the colour as 0x00BBGGRR, which is never negative.
std::int32_t QtPlatform::chooseColor(QWidget* owner)
{
    // Qt writes the dialog's custom colours to the settings that every Qt program
    // of the user shares whenever a colour dialog goes away. The constructor sends
    // those settings to a private folder, but the Windows registry cannot be sent
    // elsewhere: so what the shared settings held before the dialog is put back
    // after it, on every platform.
    usePrivateSettings();
    const QString organisation = QStringLiteral("QtProject");
    const QString key = QStringLiteral("Qt/customColors/%1");
    QVariantList shared;
    {
        // Missing keys are kept as invalid entries, so the list index stays equal to the colour
        // number.
        const QSettings settings(QSettings::UserScope, organisation);
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            shared << settings.value(key.arg(i));
    }

    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, QColor(Qt::black));
    std::int32_t chosen = -1;
    {
        // The inner scope destroys the dialog, and so lets it write its custom colours, before the
        // old values are put back below.
        QColorDialog dialog(QColor(Qt::black), owner);
#ifndef Q_OS_WIN
        // Qt's own dialog everywhere but Windows, so the custom colours start black.
        dialog.setOption(QColorDialog::DontUseNativeDialog);
#endif
        dialog.setWindowTitle(QStringLiteral("色の設定"));
        if (dialog.exec() == QDialog::Accepted) {
            const QColor c = dialog.selectedColor().toRgb();
            // Red goes in the low byte and alpha is dropped: #FF8000 becomes 0x0080FF, that is
            // 33023.
            chosen = static_cast<std::int32_t>((c.blue() << 16) | (c.green() << 8) | c.red());
        }
    }

    QSettings settings(QSettings::UserScope, organisation);
    for (int i = 0; i < shared.size(); ++i) {
        // An invalid entry means the key was absent before, so it is removed again rather than
        // stored as an empty value.
        if (shared[i].isValid())
            settings.setValue(key.arg(i), shared[i]);
        else
            settings.remove(key.arg(i));
    }
    return chosen;
}

QString qtNameFilters(const QString& filter, QString* first)
{
    const QStringList pieces = filter.split(QChar(u'\0'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2) {
        const QString& name = pieces[i];
        QString patterns = pieces[i + 1];
        patterns.replace(QChar(u';'), QChar(u' '));
        filters << (name.endsWith(u'(' + patterns + u')') ? name : name + QStringLiteral(" (") + patterns + u')');
    }
    // value(0) yields an empty string when there are no filters, where indexing would be out of
    // range.
    if (first)
        *first = filters.value(0);
    return filters.join(QStringLiteral(";;"));
}

QString QtPlatform::openFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& initialDir)
{
    usePrivateSettings();
    QFileDialog dialog(owner, title, initialDir);
    QString firstFilter;
    dialog.setNameFilter(qtNameFilters(filter, &firstFilter));
    dialog.selectNameFilter(firstFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Qt returns paths with forward slashes; callers get the platform's separators.
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

QString QtPlatform::saveFileDialog(QWidget* owner, const QString& title, const QString& filter,
                                   const QString& initialDir, const QString& initialName)
{
    usePrivateSettings();
    QFileDialog dialog(owner, title, initialDir);
    QString firstFilter;
    dialog.setNameFilter(qtNameFilters(filter, &firstFilter));
    dialog.selectNameFilter(firstFilter);
    // AnyFile lets the user name a file that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The caller asks about overwriting itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
}

bool QtPlatform::openExternally(const QString& fileOrUrl, bool isLocalFile)
{
    if (isLocalFile) {
        // A launcher starts even for a missing file; report that as a failure here.
        if (!QFileInfo(fileOrUrl).isFile())
            return false;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileOrUrl));
    }
    // Strict parsing rejects a malformed address instead of repairing it; an empty string is
    // invalid too.
    const QUrl url(fileOrUrl, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

// A folder counts as existing too.
bool QtPlatform::fileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Handlers of pending events run before this returns, so the caller's state may have changed by
// then.
void QtPlatform::pumpEvents()
{
    QCoreApplication::processEvents();
}

void QtPlatform::setBusy(bool busy)
{
    // Qt stacks override cursors. Ignoring a repeated state keeps one push to one pop: after
    // setBusy(true) twice, a single setBusy(false) restores the cursor.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace tinctora

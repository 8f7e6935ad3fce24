// What any Qt program pays to show the preview page: a bare QApplication on the
// offscreen platform with one QTextBrowser of the preview's size, in the
// view's own font (Noto Sans CJK JP, 9 pt, its regular face), that shows the
// page's markup as the program's view is given it, laid out; then exit.
// Without that font the browser would pay for a search of fallback fonts for
// the page's Japanese text, which the program never does.
//
//   startup_baseline MARKUP   MARKUP: UTF-8 (startup_tinctora --markup-out)
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QScreen>
#include <QTextBrowser>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fputs("usage: startup_baseline MARKUP\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const QString page = QString::fromUtf8(file.readAll());

    QTextBrowser browser;
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK JP")});
    font.setPointSize(9);
    font.setStyleName(QStringLiteral("Regular"));
    browser.setFont(font);
    // The size of the program's view: 9495 x 4215 twips.
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    browser.resize(qRound(9495 * dpi / 1440.0), qRound(4215 * dpi / 1440.0));
    browser.setHtml(page);
    browser.show();
    QCoreApplication::processEvents();
    if (browser.document()->size().isEmpty())
        return 4;
    return 0;
}

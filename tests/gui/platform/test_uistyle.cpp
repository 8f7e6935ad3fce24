// The application's style: the window starts without Qt's image format
// plugins, and the menu bar's overflow button still shows its icon.
#include "gui/app/form1.h"
#include "gui/platform/qtplatform.h"
#include "gui/platform/uistyle.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPluginLoader>
#include <QProxyStyle>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tinctora {
namespace {

// The image format plugins of this Qt that the process has loaded.
QStringList loadedImagePlugins()
{
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    QStringList loaded;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (QLibrary::isLibrary(name) && QPluginLoader(folder.filePath(name)).isLoaded())
            loaded << name;
    }
    return loaded;
}

// First in this program: no other test has loaded a plugin yet.
TEST(ApplicationStyle, TheWindowStartsWithoutLoadingImagePlugins)
{
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
    if (folder.entryList(QDir::Files).isEmpty())
        GTEST_SKIP() << "this Qt has no image format plugins in " << folder.path().toStdString();
    test::ProgramFolder dir;
    QFile::copy(test::shippedFile(QStringLiteral("color.txt")), dir.file(QStringLiteral("color.txt")));
    QFile::copy(test::shippedFile(QStringLiteral("color.ini")), dir.file(QStringLiteral("color.ini")));
    test::ScriptedPlatform platform;
    {
        Form1 window(platform, dir.path());
        window.Form_Load();
        window.show();
        window.grab();  // drawn, with the window's icon
        window.windowIcon().pixmap(32);
        const QStringList loaded = loadedImagePlugins();
        EXPECT_TRUE(loaded.isEmpty()) << loaded.join(QStringLiteral(", ")).toStdString();
    }
    // The check itself sees a plugin that is loaded.
    QImage::fromData(QByteArray("GIF89a"));  // any reading that asks every plugin
    EXPECT_FALSE(loadedImagePlugins().isEmpty());
}

TEST(ApplicationStyle, TheMenuBarsOverflowButtonShowsTheStylesIcon)
{
    QMenuBar bar;
    const auto* button = bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(button, nullptr);
    // What the style under the application's own gives at once.
    const auto* style = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    const QIcon expected = style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    ASSERT_FALSE(expected.isNull());
    for (const int size : {8, 16, 32}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(button->icon().actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
        EXPECT_EQ(button->icon().pixmap(size).toImage(), expected.pixmap(size).toImage());
    }
}

}  // namespace
}  // namespace tinctora

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    tinctora::installApplicationStyle();
    QApplication::setWindowIcon(tinctora::applicationIcon());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

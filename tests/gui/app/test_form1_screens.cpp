// The window on screens of several sizes and scales: where the screen's free
// area is smaller than the window, the window takes that area and the preview
// and the text box give up what does not fit; elsewhere it keeps its size.
#include "gui/app/form1.h"
#include "gui/help/readmeviewer.h"
#include "gui/platform/twips.h"
#include "support/scriptedplatform.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace tinctora {
namespace {

struct ScreenCase {
    const char* name;  // of the screen in the offscreen platform's configuration
    int x, width, height, dpi;
    bool fits;  // whether the window keeps the size its twips give it
};

// 1366 x 768 at 150 and 200 per cent, a laptop's; a small one at
// 96 dpi that is too narrow as well; and one that holds the window.
const ScreenCase kScreens[] = {
    {"roomy", 0, 1280, 1024, 96, true},
    {"laptop150", 2000, 1366, 768, 144, false},
    {"laptop200", 4000, 1366, 768, 192, false},
    {"small", 6000, 600, 420, 96, false},
};

void PrintTo(const ScreenCase& screen, std::ostream* out)
{
    *out << screen.name;
}

class Screens : public ::testing::TestWithParam<ScreenCase> {
protected:
    QScreen* screen() const
    {
        for (QScreen* s : QGuiApplication::screens()) {
            if (s->name() == QLatin1String(GetParam().name))
                return s;
        }
        return nullptr;
    }
};

TEST_P(Screens, TheWholeWindowIsOnTheScreensFreeArea)
{
    QScreen* target = screen();
    ASSERT_NE(target, nullptr) << GetParam().name;
    test::ProgramFolder dir;
    QFile::copy(test::shippedFile(QStringLiteral("color.txt")), dir.file(QStringLiteral("color.txt")));
    QFile::copy(test::shippedFile(QStringLiteral("color.ini")), dir.file(QStringLiteral("color.ini")));
    test::ScriptedPlatform platform;
    Form1 window(platform, dir.path());
    window.setScreen(target);
    window.Form_Load();
    ASSERT_TRUE(platform.boxes.empty());
    ASSERT_EQ(window.screen(), target);

    const QRect available = target->availableGeometry();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << GetParam().name << ": " << window.frameGeometry().width() << "x" << window.frameGeometry().height()
        << " on " << available.width() << "x" << available.height();
    // Still of a fixed size.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());

    auto px = [target](int twips) { return pixelsAcross(twips, target); };
    auto* view = window.findChild<QWidget*>(QStringLiteral("WebIE"));
    auto* text = window.findChild<QWidget*>(QStringLiteral("txtCOLOR"));
    auto* list = window.findChild<QWidget*>(QStringLiteral("cmbCOLOR"));
    ASSERT_TRUE(view && text && list);
    // The buttons keep their twips everywhere.
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("cmdCOLOR(1)"))->geometry(),
              QRect(px(5760), 0, px(2295), px(375)));
    EXPECT_EQ(list->geometry().topLeft(), QPoint(0, px(405)));
    EXPECT_EQ(view->geometry().topLeft(), QPoint(0, px(720)));
    if (GetParam().fits) {
        EXPECT_EQ(view->size(), QSize(px(9495), px(4215)));
        EXPECT_EQ(text->geometry(), QRect(0, px(5040), px(9495), px(2295)));
        return;
    }
    // The preview and the text box shrank; the text box still ends inside
    // the window, below the preview.
    EXPECT_LT(view->height(), px(4215));
    EXPECT_LT(text->height(), px(2295));
    EXPECT_GT(text->height(), px(2295) / 3);
    EXPECT_EQ(text->y() - view->geometry().bottom(), px(5040) - px(720) - px(4215) + 1);
    EXPECT_LE(text->geometry().bottom(), window.centralWidget()->height() - 1);
    EXPECT_LE(view->width(), window.centralWidget()->width());
}

#ifndef Q_OS_WIN
// The read-me viewer too, search line and all.
TEST_P(Screens, TheReadMeViewerIsOnTheScreensFreeAreaToo)
{
    QScreen* target = screen();
    ASSERT_NE(target, nullptr) << GetParam().name;
    test::ProgramFolder dir;
    QFile::copy(test::shippedFile(QStringLiteral("color.txt")), dir.file(QStringLiteral("color.txt")));
    QFile::copy(test::shippedFile(QStringLiteral("color.ini")), dir.file(QStringLiteral("color.ini")));
    QFile::copy(test::shippedFile(QStringLiteral("ReadMe.txt")), dir.file(QStringLiteral("ReadMe.txt")));
    test::ScriptedPlatform platform;
    Form1 window(platform, dir.path());
    window.setScreen(target);
    window.Form_Load();
    window.MENU_HELP_HELP_Click();
    auto* viewer = window.findChild<ReadMeViewer*>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    const QRect available = target->availableGeometry();
    EXPECT_TRUE(available.contains(viewer->frameGeometry()))
        << GetParam().name << ": " << viewer->frameGeometry().y() << "+" << viewer->frameGeometry().height() << " on "
        << available.height();
    EXPECT_TRUE(viewer->searchLine()->parentWidget()->geometry().bottom() < viewer->height());
}
#endif

INSTANTIATE_TEST_SUITE_P(, Screens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tinctora

// The offscreen platform with the screens above, from a configuration file
// in the current folder: the platform's options are split at every ":", so a
// Windows path with its drive letter cannot name it.
int main(int argc, char** argv)
{
    QByteArray screens;
    for (const tinctora::ScreenCase& s : tinctora::kScreens) {
        screens += (screens.isEmpty() ? "" : ",") +
                   QStringLiteral(R"({"name": "%1", "x": %2, "y": 0, "width": %3, "height": %4, "logicalDpi": %5})")
                       .arg(QLatin1String(s.name))
                       .arg(s.x)
                       .arg(s.width)
                       .arg(s.height)
                       .arg(s.dpi)
                       .toUtf8();
    }
    const QString config = QStringLiteral("test_form1_screens-%1.json").arg(QCoreApplication::applicationPid());
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(R"({"screens": [)" + screens + "]}") < 0)
            return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    QApplication application(argc, argv);
    QFile::remove(config);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

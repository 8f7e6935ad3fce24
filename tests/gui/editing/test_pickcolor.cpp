// The colour dialog as the program shows it, on Qt's offscreen platform. Each
// test answers the dialog from inside its own event loop.
#include "gui/editing/pickcolor.h"
#include "gui/platform/qtplatform.h"

#include <QApplication>
#include <QColorDialog>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tinctora {
namespace {

// Runs answer on the colour dialog once it is open. Should no dialog be shown
// on time, every modal widget is rejected, so the test fails instead of waiting.
void whenDialogOpens(std::function<void(QColorDialog&)> answer)
{
    QTimer::singleShot(0, [answer = std::move(answer)] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no colour dialog open";
            while (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            return;
        }
        answer(*dialog);
    });
}

QString customKey(int i)
{
    return QStringLiteral("Qt/customColors/%1").arg(i);
}

class PickColorTest : public ::testing::Test {
protected:
    // Stands in for the settings that every Qt program of the user shares, so
    // nothing here touches those of the user who runs the tests. The platform
    // sends them to a private folder of its own once a dialog needs it.
    QTemporaryDir userSettings;
    QtPlatform platform{QStringLiteral("Tinctora")};
    QWidget owner;

    void SetUp() override
    {
#ifdef Q_OS_WIN
        GTEST_SKIP() << "Windows shows its own colour dialog, not Qt's: tests/windows/zip_smoke.sh drives it "
                        "under Wine and checks that the registry is left as it was";
#endif
        ASSERT_TRUE(userSettings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userSettings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
        owner.show();
    }

    // The shared settings file itself, wherever QSettings is sent meanwhile.
    QSettings sharedFile() const
    {
        return QSettings(userSettings.filePath(QStringLiteral("QtProject.conf")), QSettings::IniFormat);
    }
};

TEST_F(PickColorTest, StartsBlackOwnedByTheWindowAndReturnsTheColourAsColorref)
{
    bool seen = false;
    whenDialogOpens([&](QColorDialog& dialog) {
        seen = true;
        EXPECT_EQ(dialog.currentColor(), QColor(Qt::black));
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_TRUE(dialog.isModal());
        EXPECT_FALSE(dialog.testOption(QColorDialog::ShowAlphaChannel));
        dialog.setCurrentColor(QColor(255, 128, 64));
        dialog.accept();
    });
    EXPECT_EQ(PickColor(platform, &owner), 0x004080FF);
    EXPECT_TRUE(seen);
}

TEST_F(PickColorTest, CancelGivesMinusOne)
{
    whenDialogOpens([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(255, 0, 0));
        dialog.reject();
    });
    EXPECT_EQ(PickColor(platform, &owner), -1);
}

TEST_F(PickColorTest, CustomColoursStartBlackAgainOnEveryCall)
{
    whenDialogOpens([](QColorDialog& dialog) {
        // What the user's "add to custom colours" does.
        QColorDialog::setCustomColor(0, QColor(255, 0, 0));
        QColorDialog::setCustomColor(15, QColor(0, 0, 255));
        dialog.accept();
    });
    EXPECT_EQ(PickColor(platform, &owner), 0);

    int blacks = -1;
    whenDialogOpens([&](QColorDialog& dialog) {
        blacks = 0;
        for (int i = 0; i < QColorDialog::customCount(); ++i)
            blacks += QColorDialog::customColor(i) == QColor(Qt::black) ? 1 : 0;
        EXPECT_EQ(dialog.currentColor(), QColor(Qt::black));
        dialog.reject();
    });
    EXPECT_EQ(PickColor(platform, &owner), -1);
    EXPECT_EQ(blacks, 16);
}

TEST_F(PickColorTest, SharedCustomColoursOfOtherProgramsStayAsTheyWere)
{
    // Another Qt program's custom colours: two set, the others never stored.
    {
        QSettings shared(QSettings::UserScope, QStringLiteral("QtProject"));
        shared.clear();
        shared.setValue(customKey(2), 0xFF123456u);
        shared.setValue(customKey(7), 0xFFABCDEFu);
    }
    whenDialogOpens([](QColorDialog& dialog) {
        QColorDialog::setCustomColor(2, QColor(255, 0, 0));
        QColorDialog::setCustomColor(3, QColor(0, 255, 0));
        dialog.accept();
    });
    PickColor(platform, &owner);

    const QSettings shared = sharedFile();
    EXPECT_EQ(shared.value(customKey(2)).toUInt(), 0xFF123456u);
    EXPECT_EQ(shared.value(customKey(7)).toUInt(), 0xFFABCDEFu);
    for (const int i : {0, 1, 3, 4, 15})
        EXPECT_FALSE(shared.contains(customKey(i))) << "slot " << i;
}

// Until a dialog is shown the program's settings are the user's own: the
// private folder is not made at start-up.
TEST_F(PickColorTest, PrivateSettingsOnlyOnceADialogNeedsThem)
{
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).setValue(QStringLiteral("before"), 1);
    EXPECT_EQ(sharedFile().value(QStringLiteral("before")).toInt(), 1);

    whenDialogOpens([](QColorDialog& dialog) { dialog.reject(); });
    PickColor(platform, &owner);
    QSettings(QSettings::UserScope, QStringLiteral("QtProject")).setValue(QStringLiteral("after"), 2);
    EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).value(QStringLiteral("after")).toInt(), 2);
    EXPECT_FALSE(sharedFile().contains(QStringLiteral("after")));
}

}  // namespace
}  // namespace tinctora

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Tests of what needs no display run in a QCoreApplication, as the tool
// makes one for every command that draws no picture.
int main(int argc, char** argv)
{
    // The user's data folder, where saves keep the records of their copies
    // of old bytes: the run's own, which its children inherit.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

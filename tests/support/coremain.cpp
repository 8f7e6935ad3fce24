#include <QCoreApplication>

#include <gtest/gtest.h>

// Tests of what needs no display run in a QCoreApplication, as the tool
// makes one for every command that draws no picture.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A color.ini of 50 MB: a real one is a few kilobytes, but whatever the user
// picks must load or be refused with a box that names it, never crash.
#include "faultfixture.h"

#include "platform/platform.h"
#include "platform/textfile.h"

#include <gtest/gtest.h>

namespace tinctora {
namespace {

class LargeFile : public test::FaultFlow {};

TEST_F(LargeFile, FiftyMegabyteColorIniLoadsOrIsRefusedWithABox)
{
    const QString path = folder.file(QStringLiteral("big.ini"));
    QByteArray bytes = test::cp932Lines(test::kHeader);
    const QByteArray line("RES_BG = 0xF123\r\n");
    const qsizetype items = (50 * 1024 * 1024 - bytes.size()) / line.size();
    const qsizetype documentSize = bytes.size() + items * line.size();
    bytes.reserve(documentSize);
    for (qsizetype i = 0; i < items; ++i)
        bytes += line;
    test::writeBytes(path, bytes);
    bytes = QByteArray();
    start();

    platform.openAnswers = {path};
    form->MENU_FILE_FILE_Click(0);

    if (form->documentPath() == path) {
        EXPECT_TRUE(platform.boxes.empty());
        EXPECT_EQ(form->itemEntries().size(), items);
        // The header (its line end made CR LF), then every item line as it stands.
        EXPECT_EQ(form->documentText().size(), static_cast<std::size_t>(test::kHeader.size() + 1 + items * line.size()));
        EXPECT_EQ(form->windowTitle(), path + QStringLiteral(" - ") + test::kBase);
    } else {
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_TRUE(platform.boxes[0].text.startsWith(displayPath(path) + QStringLiteral("\r\n\r\n")));
        EXPECT_EQ(platform.boxes[0].style, MsgStyle::Exclamation);
        EXPECT_TRUE(form->documentPath().isEmpty());
        EXPECT_EQ(form->windowTitle(), test::kBase);
    }
    EXPECT_FALSE(platform.busy);
}

}  // namespace
}  // namespace tinctora

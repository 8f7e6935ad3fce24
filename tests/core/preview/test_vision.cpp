// The simulated dichromacies: the matrices of Machado, Oliveira and Fernandes
// (2009) at severity 1.0, applied to linear RGB.
#include "core/preview/vision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace tinctora {
namespace {

struct SeenCase {
    const char* name;
    Vision vision;
    std::array<std::uint8_t, 3> colour;
    std::array<std::uint8_t, 3> seen;
};

void PrintTo(const SeenCase& c, std::ostream* os)
{
    *os << c.name;
}

class Seen : public ::testing::TestWithParam<SeenCase> {};

TEST_P(Seen, IsThePublishedMatrixOnLinearRgb)
{
    const SeenCase& c = GetParam();
    EXPECT_EQ(seenColour(c.vision, c.colour[0], c.colour[1], c.colour[2]), c.seen);
}

// A full primary is linear 1.0, so it is seen as its column of the paper's
// matrix, clamped and put through the sRGB curve: protanopia takes red for a
// dark olive, tritanopia takes blue for a dark teal. The last rows of each
// vision mix channels below full, which a matrix taken by rows instead of
// columns, or applied to the curved values, would get wrong.
INSTANTIATE_TEST_SUITE_P(
    Machado2009, Seen,
    ::testing::Values(SeenCase{"protanopia_red", Vision::Protanopia, {255, 0, 0}, {109, 95, 0}},
                      SeenCase{"protanopia_green", Vision::Protanopia, {0, 255, 0}, {255, 229, 0}},
                      SeenCase{"protanopia_blue", Vision::Protanopia, {0, 0, 255}, {0, 89, 255}},
                      SeenCase{"protanopia_dim_red", Vision::Protanopia, {240, 0, 0}, {102, 89, 0}},
                      SeenCase{"protanopia_mix", Vision::Protanopia, {64, 128, 240}, {67, 140, 244}},
                      SeenCase{"deuteranopia_red", Vision::Deuteranopia, {255, 0, 0}, {163, 144, 0}},
                      SeenCase{"deuteranopia_green", Vision::Deuteranopia, {0, 255, 0}, {239, 214, 58}},
                      SeenCase{"deuteranopia_blue", Vision::Deuteranopia, {0, 0, 255}, {0, 61, 251}},
                      SeenCase{"deuteranopia_mix", Vision::Deuteranopia, {64, 128, 240}, {18, 124, 238}},
                      SeenCase{"tritanopia_red", Vision::Tritanopia, {255, 0, 0}, {255, 0, 15}},
                      SeenCase{"tritanopia_green", Vision::Tritanopia, {0, 255, 0}, {0, 247, 217}},
                      SeenCase{"tritanopia_blue", Vision::Tritanopia, {0, 0, 255}, {0, 107, 150}},
                      SeenCase{"tritanopia_mix", Vision::Tritanopia, {64, 128, 240}, {0, 155, 172}},
                      SeenCase{"normal_is_untouched", Vision::Normal, {64, 128, 240}, {64, 128, 240}}),
    [](const auto& info) { return std::string(info.param.name); });

class EveryDeficiency : public ::testing::TestWithParam<Vision> {};

TEST_P(EveryDeficiency, SeesEveryGreyAsItIs)
{
    // Each row of the matrices sums to 1: a misprinted coefficient shows here.
    for (const auto& row : visionMatrix(GetParam())) {
        EXPECT_NEAR(row[0] + row[1] + row[2], 1.0, 2e-6);
    }
    for (int v = 0; v < 256; ++v) {
        const auto c = static_cast<std::uint8_t>(v);
        EXPECT_EQ(seenColour(GetParam(), c, c, c), (std::array<std::uint8_t, 3>{c, c, c})) << v;
    }
}

TEST_P(EveryDeficiency, TheHexadecimalFormIsTheSameColour)
{
    const auto seen = seenColour(GetParam(), 0xF0, 0x80, 0x30);
    char expected[7];
    std::snprintf(expected, sizeof expected, "%02X%02X%02X", seen[0], seen[1], seen[2]);
    const std::u16string text = seenColour(GetParam(), u"f08030");
    EXPECT_EQ(std::string(text.begin(), text.end()), expected);
}

INSTANTIATE_TEST_SUITE_P(Visions, EveryDeficiency,
                         ::testing::Values(Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia));

double determinant(const VisionMatrix& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

TEST(Dichromacy, RedGreenBlindnessFoldsTheColoursOntoAPlane)
{
    // A protanope or deuteranope tells colours apart along two axes only: the
    // model's matrix has no inverse. Tritanopia, modelled otherwise, keeps one.
    EXPECT_NEAR(determinant(visionMatrix(Vision::Protanopia)), 0.0, 1e-5);
    EXPECT_NEAR(determinant(visionMatrix(Vision::Deuteranopia)), 0.0, 1e-5);
    EXPECT_GT(std::abs(determinant(visionMatrix(Vision::Tritanopia))), 0.1);
}

TEST(VisionNames, AreTheToolsNames)
{
    EXPECT_EQ(visionNamed(u"protanopia"), Vision::Protanopia);
    EXPECT_EQ(visionNamed(u"deuteranopia"), Vision::Deuteranopia);
    EXPECT_EQ(visionNamed(u"tritanopia"), Vision::Tritanopia);
    EXPECT_EQ(visionNamed(u"Protanopia"), std::nullopt);
    EXPECT_EQ(visionNamed(u"normal"), std::nullopt);
    EXPECT_EQ(visionNamed(u""), std::nullopt);
}

}  // namespace
}  // namespace tinctora

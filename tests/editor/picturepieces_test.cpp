// A picture cut into plain and looked-up pieces, GL-free: the pieces give back the picture
// pixel for pixel, each pixel once, and a plain ground becomes few plain pieces.
#include "editor/overlay/picturepieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width;
    int height;
    std::vector<uint8_t> rgba;

    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// A picture of `width` x `height` of one translucent colour, with `mark` run on every pixel
// to change some of them.
Picture pictureOf(int width, int height, const std::function<void(int, int, uint8_t*)>& mark = {}) {
    Picture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = picture.at(x, y);
            pixel[0] = 11;
            pixel[1] = 15;
            pixel[2] = 25;
            pixel[3] = 235;
            if (mark) mark(x, y, pixel);
        }
    }
    return picture;
}

// The picture the pieces give: plain pieces their colour, the others the source's pixels;
// and how many pieces cover each pixel.
struct Rebuilt {
    Picture picture;
    std::vector<int> cover;
};

Rebuilt rebuild(const Picture& source, const std::vector<PicturePiece>& pieces) {
    Rebuilt rebuilt{pictureOf(source.width, source.height, [](int, int, uint8_t* p) { p[0] = p[1] = p[2] = p[3] = 0; }),
                    std::vector<int>(static_cast<size_t>(source.width) * source.height, 0)};
    for (const PicturePiece& piece : pieces) {
        for (int y = piece.y0; y < piece.y1; ++y) {
            for (int x = piece.x0; x < piece.x1; ++x) {
                if (x < 0 || y < 0 || x >= source.width || y >= source.height) {
                    ADD_FAILURE() << "a piece reaches past the picture at " << x << ", " << y;
                    continue;
                }
                const uint8_t* from = piece.flat ? piece.colour : source.at(x, y);
                std::copy(from, from + 4, rebuilt.picture.at(x, y));
                ++rebuilt.cover[static_cast<size_t>(y) * source.width + x];
            }
        }
    }
    return rebuilt;
}

struct Case {
    std::string what;
    Picture picture;
    int blockWidth;
    int blockHeight;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class PicturePiecesCases : public ::testing::TestWithParam<Case> {};

TEST_P(PicturePiecesCases, GiveBackThePictureCoveringEachPixelOnceWithPlainPiecesFirst) {
    const Case& c = GetParam();
    const std::vector<PicturePiece> pieces = cutIntoPieces(c.picture.rgba, c.picture.width, c.picture.height,
                                                           c.blockWidth, c.blockHeight);
    const Rebuilt rebuilt = rebuild(c.picture, pieces);
    EXPECT_EQ(rebuilt.picture.rgba, c.picture.rgba);
    EXPECT_EQ(rebuilt.cover, std::vector<int>(rebuilt.cover.size(), 1));
    bool lookedUpSeen = false;
    for (const PicturePiece& piece : pieces) {
        EXPECT_FALSE(piece.flat && lookedUpSeen) << "a plain piece after a looked-up one";
        lookedUpSeen = lookedUpSeen || !piece.flat;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PicturePiecesCases,
    ::testing::Values(
        Case{"plain", pictureOf(64, 32), 16, 4},
        Case{"edges cut short", pictureOf(37, 11, [](int x, int y, uint8_t* p) { p[0] = x == 36 || y == 10 ? 200 : 11; }),
             16, 4},
        Case{"every pixel its own", pictureOf(23, 9, [](int x, int y, uint8_t* p) { p[1] = static_cast<uint8_t>(x * 9 + y); }),
             4, 4},
        Case{"lines of text on a plain ground",
             pictureOf(120, 60,
                       [](int x, int y, uint8_t* p) {
                           if (y % 17 < 12 && (x * 7 + y) % 5 == 0 && x % 40 < 30) p[0] = p[1] = p[2] = p[3] = 255;
                       }),
             16, 4},
        Case{"two grounds side by side", pictureOf(48, 16, [](int x, int, uint8_t* p) { p[3] = x < 20 ? 235 : 100; }),
             8, 4},
        Case{"alpha apart only", pictureOf(32, 8, [](int x, int y, uint8_t* p) { p[3] = x == 5 && y == 5 ? 234 : 235; }),
             16, 4},
        Case{"blocks of one pixel", pictureOf(9, 7, [](int x, int y, uint8_t* p) { p[2] = (x + y) % 3 == 0 ? 0 : 25; }),
             1, 1}));

// A plain ground with one odd pixel: only that pixel's block is looked up, and the ground
// above, beside and below it takes few pieces.
TEST(PicturePieces, APlainGroundIsFilledAndOnlyTheBlockOfAnOddPixelLookedUp) {
    const Picture picture = pictureOf(64, 64, [](int x, int y, uint8_t* p) {
        if (x == 20 && y == 10) p[0] = 255;
    });
    const std::vector<PicturePiece> pieces = cutIntoPieces(picture.rgba, 64, 64, 16, 4);
    size_t lookedUp = 0;
    for (const PicturePiece& piece : pieces) {
        if (piece.flat) {
            EXPECT_EQ(piece.colour[0], 11);
            EXPECT_EQ(piece.colour[3], 235);
            continue;
        }
        lookedUp += static_cast<size_t>(piece.x1 - piece.x0) * static_cast<size_t>(piece.y1 - piece.y0);
        EXPECT_TRUE(piece.x0 <= 20 && 20 < piece.x1 && piece.y0 <= 10 && 10 < piece.y1);
    }
    EXPECT_EQ(lookedUp, 16u * 4u);
    // Above the odd band, one piece; in it, left, odd and right; below it, one again.
    EXPECT_EQ(pieces.size(), 5u);
    EXPECT_EQ(cutIntoPieces(pictureOf(64, 64).rgba, 64, 64, 16, 4).size(), 1u);
}

TEST(PicturePieces, NoPieceForAnEmptyPictureOrBlocksBelowAPixel) {
    const Picture picture = pictureOf(8, 8);
    EXPECT_TRUE(cutIntoPieces({}, 0, 0, 16, 4).empty());
    EXPECT_TRUE(cutIntoPieces(picture.rgba, 8, 8, 0, 4).empty());
    EXPECT_TRUE(cutIntoPieces(picture.rgba, 8, 8, 4, 0).empty());
    // Fewer bytes than the size says.
    EXPECT_TRUE(cutIntoPieces(picture.rgba, 8, 9, 4, 4).empty());
}

}  // namespace

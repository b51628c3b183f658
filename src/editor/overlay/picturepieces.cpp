/*
 * Cuts a picture into bands of blocks, tests each block for a single colour, and merges blocks
 * first along a band and then downwards with the band above. Only pieces that reach the current
 * band can grow, so each piece stays a full rectangle. The order by kind is made at the end, once
 * no index into the list is needed.
 */
#include "editor/overlay/picturepieces.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether the block from (x0, y0) to (x1, y1) is all one colour, and that colour.
bool flatBlock(const std::vector<uint8_t>& rgba, int width, int x0, int y0, int x1, int y1, uint8_t colour[4]) {
    const uint8_t* first = &rgba[(static_cast<size_t>(y0) * width + x0) * 4];
    // The first pixel is the candidate for all others; it stays in the colour even when the block
    // turns out not to be flat.
    std::memcpy(colour, first, 4);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = &rgba[(static_cast<size_t>(y) * width + x0) * 4];
        for (int x = 0; x < x1 - x0; ++x) {
            if (std::memcmp(row + static_cast<size_t>(x) * 4, colour, 4) != 0) return false;
        }
    }
    return true;
}

bool sameKind(const PicturePiece& a, const PicturePiece& b) {
    // Colours count only between flat pieces; two blocks that are not flat always match.
    return a.flat == b.flat && (!a.flat || std::memcmp(a.colour, b.colour, 4) == 0);
}

}  // namespace

std::vector<PicturePiece> cutIntoPieces(const std::vector<uint8_t>& rgba, int width, int height, int blockWidth,
                                        int blockHeight) {
    std::vector<PicturePiece> pieces;
    if (width <= 0 || height <= 0 || blockWidth < 1 || blockHeight < 1 ||
        rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return pieces;
    // The pieces that end at the band before, which a piece of this band may extend.
    std::vector<size_t> open;
    for (int y0 = 0; y0 < height; y0 += blockHeight) {
        const int y1 = std::min(y0 + blockHeight, height);
        // The band's blocks, side by side blocks of one kind joined.
        std::vector<PicturePiece> band;
        for (int x0 = 0; x0 < width; x0 += blockWidth) {
            PicturePiece block;
            block.x0 = x0;
            block.y0 = y0;
            // A picture 10 wide in blocks of 4 gives columns 0-4, 4-8 and 8-10.
            block.x1 = std::min(x0 + blockWidth, width);
            block.y1 = y1;
            block.flat = flatBlock(rgba, width, block.x0, y0, block.x1, y1, block.colour);
            if (!band.empty() && sameKind(band.back(), block)) {
                band.back().x1 = block.x1;
            } else {
                band.push_back(block);
            }
        }
        // Holds indices rather than pointers, since adding to the pieces may move them in memory.
        std::vector<size_t> ending;
        for (const PicturePiece& run : band) {
            const auto above = std::find_if(open.begin(), open.end(), [&](size_t k) {
                return pieces[k].x0 == run.x0 && pieces[k].x1 == run.x1 && sameKind(pieces[k], run);
            });
            if (above != open.end()) {
                pieces[*above].y1 = y1;
                ending.push_back(*above);
            } else {
                ending.push_back(pieces.size());
                pieces.push_back(run);
            }
        }
        // A piece not carried on in this band drops out, as extending it later would cover the
        // rows between.
        open = std::move(ending);
    }
    std::stable_partition(pieces.begin(), pieces.end(), [](const PicturePiece& p) { return p.flat; });
    return pieces;
}

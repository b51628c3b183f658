#pragma once
// A picture cut into rectangles that put it over a frame at less cost: each block of pixels
// that is all one colour becomes part of a rectangle of that colour, which a software
// renderer fills at a fraction of what looking every pixel up in the picture costs; the
// other blocks become rectangles that look the picture up. A panel of text on a plain
// ground (the help) is mostly plain ground.
//
// GL-free.

#include <cstdint>
#include <vector>

struct PicturePiece {
    // The pixels from column x0 and row y0 up to, not including, column x1 and row y1, in
    // the picture's rows as they were given.
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    // Whether every pixel of the piece has `colour` (red, green, blue, alpha bytes);
    // otherwise the piece shows the picture's pixels and `colour` means nothing.
    bool flat = false;
    uint8_t colour[4] = {0, 0, 0, 0};
};

// Cuts the `width` x `height` pixels of `rgba` (4 bytes a pixel, row after row) into
// pieces that cover every pixel once: blocks of `blockWidth` x `blockHeight` pixels (those
// at the right and last edges cut short), side by side blocks of one kind (of one colour,
// or not flat) joined into one piece, and a piece joined with the one right before it in
// the rows when both span the same columns and are of the same kind. Flat pieces come
// first. No piece for an empty picture, or for block sizes below 1.
std::vector<PicturePiece> cutIntoPieces(const std::vector<uint8_t>& rgba, int width, int height, int blockWidth,
                                        int blockHeight);

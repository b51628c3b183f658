/*
 * Gives every pass a fixed label for tables, and a question mark for a value outside the
 * enumeration.
 */
#include "main/passtimes.h"

const char* passName(Pass pass) {
    switch (pass) {
        case Pass::LayerA: return "layer A";
        case Pass::LayerB: return "layer B";
        case Pass::PointUpdate: return "pt update";
        case Pass::PointDraw: return "pt draw";
        case Pass::Filter: return "filter";
        case Pass::Ui: return "UI";
        case Pass::Editor: return "editor";
    }
    return "?";
}

#pragma once
// Base of the parameter UI's retained widget tree.
//
// Geometry is in integer window pixels, origin at the top left, y growing downwards: the
// coordinates GLFW reports for the cursor. Elements live on the heap and are referred to by
// pointer; who deletes them is up to the container that created them (see Ui). Elements
// draw through a NanoVG context whose frame the caller has already begun; the UI code
// itself never touches GL directly.

#include <nanovg.h>

// A plain rectangle: top-left corner, width and height.
struct UiRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool operator==(const UiRect&) const = default;
};

// GLFW's mouse codes, as the window layer hands them on unchanged. Repeated here so that
// the UI does not depend on the windowing headers.
inline constexpr int UiMouseButtonLeft = 0;
inline constexpr int UiActionRelease = 0;
inline constexpr int UiActionPress = 1;

class UiElement {
public:
    UiElement() = default;
    virtual ~UiElement() = default;

    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;

    // Preferred geometry; an all-zero hint means the element takes whatever it is given.
    virtual UiRect getSizeHint() const;
    // Cursor moved to (x, y). The base ignores it.
    virtual void onCursorPos(int x, int y);
    // A mouse button changed state (GLFW button, action and modifier codes). The base
    // ignores it.
    virtual void onMouseButton(int button, int action, int mods);
    // Settles the hover state before a new cursor position is delivered. The base has none.
    virtual void updateHover();
    // Clears `marked`.
    virtual void clearMark();
    // Places the element's content inside `innerRect`; called by setGeometry. The base has
    // no content.
    virtual void layout();
    // Per-frame hook before drawing. The base does nothing.
    virtual void update();
    // Draws the element. The base draws nothing.
    virtual void draw(NVGcontext* vg);
    // Extra decoration a container draws around its children. Empty throughout the UI.
    virtual void drawDecoration(NVGcontext* vg);

    // Sets `rect`, derives `innerRect` from it and the margins, then calls layout().
    void setGeometry(int x, int y, int w, int h);

    UiRect rect;
    UiRect sizeHint;
    UiRect innerRect;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    bool marked = false;
};

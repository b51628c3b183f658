// xclose TITLE: sends WM_DELETE_WINDOW to every top-level window named TITLE.
// Exits 0 when at least one window was asked, 1 otherwise.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>

namespace {

// Depth-first walk: messages this window if its name equals the title exactly, then recurses into
// its children and returns how many windows in the subtree were messaged. A match does not stop
// the descent, so duplicates and nested windows are all asked.
int closeNamed(Display* display, Window window, const char* title, Atom protocols, Atom deleteWindow) {
    int asked = 0;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        if (std::strcmp(name, title) == 0) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            // Format 32 makes Xlib read the payload as longs, which is why the atom goes into
            // data.l.
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(deleteWindow);
            event.xclient.data.l[1] = CurrentTime;
            // With an empty event mask the X server delivers the event to the client that created
            // the window, whatever events it selected.
            XSendEvent(display, window, False, NoEventMask, &event);
            ++asked;
        }
        XFree(name);
    }
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) asked += closeNamed(display, children[i], title, protocols, deleteWindow);
        // The list is null for a window without children.
        if (children) XFree(children);
    }
    return asked;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xclose TITLE\n");
        // Wrong usage exits with 2, distinct from 1 for no display or no match.
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xclose: cannot open display\n");
        return 1;
    }
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int asked = closeNamed(display, DefaultRootWindow(display), argv[1], protocols, deleteWindow);
    XFlush(display);
    XCloseDisplay(display);
    return asked > 0 ? 0 : 1;
}

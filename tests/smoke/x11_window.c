/* Asks an X window for what a window manager's title-bar buttons do, by the same
 * messages: "close" sends WM_DELETE_WINDOW (destroying the window from outside would not
 * test the program's own close path), "maximise" asks the window manager to maximise it.
 *   zorvik-x11-window close|maximise <window id> */
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 3 || (strcmp(argv[1], "close") != 0 && strcmp(argv[1], "maximise") != 0)) {
        fprintf(stderr, "usage: zorvik-x11-window close|maximise <window id>\n");
        return 2;
    }
    Display* d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "zorvik-x11-window: no display\n");
        return 1;
    }
    Window w = (Window)strtoul(argv[2], NULL, 0);
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.format = 32;
    if (strcmp(argv[1], "close") == 0) {
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
    } else {
        e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
        e.xclient.data.l[0] = 1; /* add */
        e.xclient.data.l[1] = (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        e.xclient.data.l[2] = (long)XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        e.xclient.data.l[3] = 1; /* from an application */
        XSendEvent(d, DefaultRootWindow(d), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
}

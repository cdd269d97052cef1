// A window in a process of its own that takes the X input focus and prints what reaches it:
// "READY" once focused, "TEXT <utf-8 text as a JSON string>" when a paste's text arrives and
// "ENTER" for a keypad Enter. Like most real targets it asks for the clipboard's text without
// waiting for the answer, and goes on handling keys meanwhile: an Enter sent before the owner
// of the clipboard answers is seen before the text.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>

namespace {
std::string jsonString(const std::string &text)
{
    std::string out = "[\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\')
            out += '\\', out += char(c);
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else
            out += char(c);
    }
    return out + "\"]";
}
} // namespace

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | KeyReleaseMask | StructureNotifyMask | PropertyChangeMask);
    XMapRaised(display, window);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "ORVEL_PASTE", False);
    bool control = false;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) {
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            std::printf("READY\n");
            std::fflush(stdout);
        } else if (event.type == KeyPress || event.type == KeyRelease) {
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            if (sym == XK_Control_L || sym == XK_Control_R)
                control = event.type == KeyPress;
            else if (event.type == KeyPress && sym == XK_v && control)
                XConvertSelection(display, clipboard, utf8, property, window, event.xkey.time);
            else if (event.type == KeyPress && sym == XK_KP_Enter) {
                std::printf("ENTER\n");
                std::fflush(stdout);
            }
        } else if (event.type == SelectionNotify && event.xselection.property != None) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char *data = nullptr;
            XGetWindowProperty(
                display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count, &after, &data);
            std::printf("TEXT %s\n", jsonString(std::string(reinterpret_cast<char *>(data), count)).c_str());
            std::fflush(stdout);
            XFree(data);
        }
    }
}

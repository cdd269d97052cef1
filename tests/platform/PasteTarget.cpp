// A window in a process of its own that takes the X input focus and prints what reaches it:
// "READY" once focused, "TEXT <utf-8 text as a JSON string>" when a paste's text arrives and
// "ENTER" for a keypad Enter. Like most real targets it asks for the clipboard's text without
// waiting for the answer, and goes on handling keys meanwhile: an Enter sent before the owner
// of the clipboard answers is seen before the text. With "--ask-when-told" it is a target slow
// to ask: it prints "PASTE" at Ctrl+V and asks only when a line comes on its standard input,
// after every key the server had sent it by then. With "--keys" it also prints every other key
// pressed as "KEY <modifiers+>keysym" ("KEY Control+Shift+F5", "KEY XF86AudioPlay"), for the
// hotkey and media buttons.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <sys/select.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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

int main(int argc, char **argv)
{
    const bool askWhenTold = argc > 1 && std::strcmp(argv[1], "--ask-when-told") == 0;
    const bool keys = argc > 1 && std::strcmp(argv[1], "--keys") == 0;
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
    Time pasteTime = CurrentTime;
    bool pasteWaits = false;
    bool told = false;
    for (;;) {
        if (told && XPending(display) == 0) {
            told = false;
            if (pasteWaits)
                XConvertSelection(display, clipboard, utf8, property, window, pasteTime);
            pasteWaits = false;
        }
        if (askWhenTold && XPending(display) == 0) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(ConnectionNumber(display), &readable);
            FD_SET(STDIN_FILENO, &readable);
            if (select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, nullptr) < 0)
                continue;
            if (FD_ISSET(STDIN_FILENO, &readable)) {
                char line[64];
                if (read(STDIN_FILENO, line, sizeof line) <= 0)
                    return 0;
                // Whatever the server sent before this line is handled first.
                XSync(display, False);
                told = true;
            }
            continue;
        }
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
            else if (event.type == KeyPress && sym == XK_v && control && askWhenTold) {
                pasteWaits = true;
                pasteTime = event.xkey.time;
                std::printf("PASTE\n");
                std::fflush(stdout);
            } else if (event.type == KeyPress && sym == XK_v && control)
                XConvertSelection(display, clipboard, utf8, property, window, event.xkey.time);
            else if (event.type == KeyPress && sym == XK_KP_Enter) {
                std::printf("ENTER\n");
                std::fflush(stdout);
            } else if (event.type == KeyPress && keys && !IsModifierKey(sym) && sym != NoSymbol) {
                const unsigned int state = event.xkey.state;
                std::string chord;
                if (state & ControlMask)
                    chord += "Control+";
                if (state & ShiftMask)
                    chord += "Shift+";
                if (state & Mod1Mask)
                    chord += "Alt+";
                if (state & Mod4Mask)
                    chord += "Super+";
                const char *name = XKeysymToString(sym);
                std::printf("KEY %s%s\n", chord.c_str(), name ? name : "?");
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

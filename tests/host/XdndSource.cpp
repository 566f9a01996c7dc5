// A minimal XDND drag source: drags the given files, as a text/uri-list of percent-encoded file
// URLs, onto a point of a window and drops them there, as a file manager would.
//
//   zub_xdnd_source WINDOW X Y FILE...
//
// WINDOW is an X window id (decimal or 0x...), X and Y a point relative to it. Exit status: 0 when
// the target finished the drop, 1 on a usage or X error, 2 when the target refused the drop, 3
// when it did not answer in time.
#include "XdndAtoms.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The highest protocol version spoken here; the exchange runs at the lower of this and the
// target's.
constexpr long ourXdndVersion = 5;
constexpr int answerTimeoutMs = 5000;
// A pointer resting over the target repeats its position this often until the target answers.
constexpr int positionRepeatMs = 1000;
constexpr int finishTimeoutMs = 15000;

// "file://" and the absolute path with every byte outside the unreserved set and "/" escaped.
std::string toFileUrl(const std::string& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    // The byte must be unsigned, or values from 0x80 up could give a negative index into hex. A
    // space becomes %20, and a UTF-8 é becomes %C3%A9.
    for (unsigned char c : path)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
        {
            url += static_cast<char>(c);
        }
        else
        {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Puts the working directory in front of a relative path without tidying it: ./a.wav in /tmp gives
// /tmp/./a.wav. If the directory cannot be read, the path comes back as it was.
std::string absolutePath(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        return path;
    return std::string(cwd) + "/" + path;
}

// Returns the version a window announces in its XdndAware property, or -1 when the property is
// absent or not a single 32-bit item.
long dndVersionOf(Display* display, Window window, const XdndAtoms& atoms)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    long version = -1;
    // Xlib returns items of format 32 as long, even where long has 64 bits, which is why the value
    // is read through a long pointer.
    if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, AnyPropertyType, &type, &format, &count,
                           &left, &data) == Success &&
        data != nullptr && format == 32 && count == 1)
        version = *reinterpret_cast<long*>(data);
    if (data != nullptr)
        XFree(data);
    return version;
}

// The XDND-aware window at the root point, searched from the given window down.
Window findAwareWindow(Display* display, Window start, int rootX, int rootY, const XdndAtoms& atoms)
{
    const Window root = DefaultRootWindow(display);
    // Each translation also reports the child that contains the point, and the loop goes down into
    // it. An aware parent therefore wins over its children, and a window with no child at the
    // point ends the search.
    for (Window window = start; window != None;)
    {
        if (dndVersionOf(display, window, atoms) >= 0)
            return window;
        int x = 0, y = 0;
        Window child = None;
        if (!XTranslateCoordinates(display, root, window, rootX, rootY, &x, &y, &child))
            return None;
        window = child;
    }
    return None;
}

// The source side of one drag onto one target. It borrows the display, which must stay open, and
// keeps the file list to hand out on request. The expected order is ownSelection, sendEnter,
// sendPosition until a status arrives, then sendDrop or sendLeave.
class Source
{
public:
    Source(Display* d, Window target, long version, std::string uris)
        : display(d), atoms(d), target(target), version(version), uriList(std::move(uris))
    {
        // The window is not mapped; it exists to own the selection and to be the address for the
        // target's replies.
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    }

    bool ownSelection()
    {
        // Setting the owner reports no result, so success is confirmed by asking the server who
        // owns it now.
        XSetSelectionOwner(display, atoms.selection, window, CurrentTime);
        return XGetSelectionOwner(display, atoms.selection) == window;
    }

    void sendEnter()
    {
        // The version goes in the top byte: 5 becomes 0x05000000. Bit 0 stays clear, which says
        // that the offered types fit in the three slots that follow, here one type and two empty
        // ones.
        long data[5] = {static_cast<long>(window), version << 24, static_cast<long>(atoms.uriList), None,
                        None};
        send(atoms.enter, data);
    }

    void sendPosition(int rootX, int rootY)
    {
        // Packs x into the upper and y into the lower 16 bits: (300, 200) becomes 19661000. The
        // mask stops a negative y from overwriting x.
        long data[5] = {static_cast<long>(window), 0, (static_cast<long>(rootX) << 16) | (rootY & 0xffff),
                        CurrentTime, static_cast<long>(atoms.actionCopy)};
        send(atoms.position, data);
    }

    void sendDrop()
    {
        long data[5] = {static_cast<long>(window), 0, CurrentTime, 0, 0};
        send(atoms.drop, data);
    }

    // Ends the drag without a drop, so that the target can clear its hover state.
    void sendLeave()
    {
        long data[5] = {static_cast<long>(window), 0, 0, 0, 0};
        send(atoms.leave, data);
    }

    // Serves the target's data requests until a client message of the given type arrives.
    bool waitFor(Atom messageType, int timeoutMs, XClientMessageEvent& received)
    {
        // The deadline is fixed once, so serving requests does not extend the wait, and the steady
        // clock ignores changes to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;)
        {
            // Events that Xlib has already read are in its queue and no longer wake poll, so the
            // queue is emptied first. Client messages of other types are dropped here.
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                // The target may ask for the data before it sends the awaited message, so leaving
                // requests unanswered could stall both sides.
                if (event.type == SelectionRequest)
                    answer(event.xselectionrequest);
                else if (event.type == ClientMessage && event.xclient.message_type == messageType)
                {
                    received = event.xclient;
                    return true;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return false;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            // A return from poll is only a hint: the loop checks the queue and the remaining time
            // again.
            poll(&connection, 1, static_cast<int>(left));
        }
    }

    bool statusAccepts(const XClientMessageEvent& status) const
    {
        // Bit 0 says that the target would accept a drop. The action must also be copy, the one
        // that was offered.
        return (status.data.l[1] & 1) != 0 && static_cast<Atom>(status.data.l[4]) == atoms.actionCopy;
    }

    const XdndAtoms& names() const { return atoms; }
    long acceptedVersion() const { return version; }

private:
    void send(Atom type, const long (&data)[5])
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        std::copy(std::begin(data), std::end(data), event.xclient.data.l);
        XSendEvent(display, target, False, NoEventMask, &event);
        // Xlib buffers requests, so the message is pushed out at once.
        XFlush(display);
    }

    void answer(const XSelectionRequestEvent& request)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that the conversion failed; it is replaced below once data has
        // been stored.
        reply.xselection.property = None;

        // Older requestors may leave the property empty, and by the X selection conventions the
        // target atom then names it.
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == atoms.uriList)
        {
            XChangeProperty(display, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(uriList.data()),
                            static_cast<int>(uriList.size()));
            reply.xselection.property = property;
        }
        else if (request.target == atoms.targets)
        {
            // Items of format 32 are passed as an array of long-sized values, which is what Atom
            // is.
            const Atom offered[] = {atoms.targets, atoms.uriList};
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = property;
        }
        // Sent after the property is written, because the requestor reads it as soon as this
        // arrives.
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    Display* display;
    XdndAtoms atoms;
    Window target;
    long version;
    std::string uriList;
    Window window = None;
};
} // namespace

int main(int argc, char* argv[])
{
    // The smallest valid call has five arguments: the program, WINDOW, X, Y and one file.
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: zub_xdnd_source WINDOW X Y FILE...\n");
        return 1;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }

    // Base 0 accepts decimal and 0x forms, and also reads a leading 0 as octal.
    const Window given = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    int rootX = 0, rootY = 0;
    Window child = None;
    // The point becomes root coordinates, which both the window search and the position messages
    // use. The call fails when the two windows are on different screens.
    if (!XTranslateCoordinates(display, given, DefaultRootWindow(display), std::atoi(argv[2]),
                               std::atoi(argv[3]), &rootX, &rootY, &child))
    {
        std::fprintf(stderr, "window %s is not on this screen\n", argv[1]);
        return 1;
    }

    std::string uris;
    // Each URL ends in CR LF, the line ending that text/uri-list prescribes.
    for (int i = 4; i < argc; ++i)
        uris += toFileUrl(absolutePath(argv[i])) + "\r\n";

    const XdndAtoms atoms(display);
    const Window target = findAwareWindow(display, given, rootX, rootY, atoms);
    if (target == None)
    {
        std::fprintf(stderr, "no XDND-aware window at that point\n");
        return 1;
    }

    // A target that announces version 4 is served at version 4.
    Source source(display, target, std::min(ourXdndVersion, dndVersionOf(display, target, atoms)), uris);
    if (!source.ownSelection())
    {
        std::fprintf(stderr, "could not own the XDND selection\n");
        return 1;
    }

    // Two positions, as a pointer moving over the target gives, each answered by a status. A
    // target that is still starting up can leave a position unanswered, so each one is repeated,
    // as a resting pointer's would be, until the target answers it.
    XClientMessageEvent status{};
    // Enter has to come before the first position, as it tells the target who is dragging and what
    // is on offer.
    source.sendEnter();
    for (int step = 0; step < 2; ++step)
    {
        bool answered = false;
        // Five tries of 1000 ms each make up the 5000 ms limit, and an answer ends the loop early.
        for (int waited = 0; waited < answerTimeoutMs && !answered; waited += positionRepeatMs)
        {
            source.sendPosition(rootX + step, rootY + step);
            answered = source.waitFor(source.names().status, positionRepeatMs, status);
        }
        if (!answered)
        {
            std::fprintf(stderr, "the target sent no status\n");
            source.sendLeave();
            return 3;
        }
    }

    // The status of the second position decides, being the one closest to the drop.
    if (!source.statusAccepts(status))
    {
        std::fprintf(stderr, "the target refused the drop\n");
        source.sendLeave();
        return 2;
    }

    source.sendDrop();
    XClientMessageEvent finished{};
    // The target normally fetches the file list at this stage, and waitFor serves that request
    // while it waits.
    if (!source.waitFor(source.names().finished, finishTimeoutMs, finished))
    {
        std::fprintf(stderr, "the target did not finish the drop\n");
        return 3;
    }
    // The success bit in the finished message came with version 5, so it is not consulted when an
    // older version was agreed.
    if (source.acceptedVersion() >= 5 && (finished.data.l[1] & 1) == 0)
    {
        std::fprintf(stderr, "the target did not take the dropped files\n");
        return 2;
    }

    XCloseDisplay(display);
    return 0;
}

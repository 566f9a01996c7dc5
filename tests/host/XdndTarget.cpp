// A minimal XDND drop target: a window that accepts one drop of files and writes the local paths
// it received, one a line, into a file. It reads the text/uri-list strictly, as a file manager
// does: an entry that is not a valid file URI is refused.
//
//   zub_xdnd_target X Y WIDTH HEIGHT OUTPUT [TIMEOUT_SECONDS]
//
// Prints the window id once the window is up. Exit status: 0 after a drop of valid file URIs, 1 on
// a usage or X error, 2 when the drop held an invalid entry, 3 when nothing was dropped in time.
#include "XdndAtoms.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Announced in the window's XdndAware property, where a source looks to learn that it can drop
// here and which protocol version to speak.
constexpr long ourXdndVersion = 5;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Tells whether a byte may stand in a URI as it is. Spaces, control characters and bytes above
// 0x7f are refused, so a raw, unencoded path fails. '%' passes here; its two digits are checked
// while decoding.
bool isUriCharacter(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    // strchr also finds the terminating zero of its string, so a zero byte needs its own test.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != '\0';
}

// The local path of a file URI ("file:///path" or "file://localhost/path"); false when the entry
// is not a valid URI or not a local file.
bool pathOfFileUri(const std::string& uri, std::string& path)
{
    for (unsigned char c : uri)
        if (!isUriCharacter(c))
            return false;

    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return false;
    const auto pathStart = uri.find('/', scheme.size());
    if (pathStart == std::string::npos)
        return false;
    const auto host = uri.substr(scheme.size(), pathStart - scheme.size());
    if (!host.empty() && host != "localhost")
        return false;

    // Query and fragment are cut before decoding, so an escaped %23 in a file name stays part of
    // the path.
    const auto pathEnd = uri.find_first_of("?#", pathStart);
    const auto encoded =
        uri.substr(pathStart, pathEnd == std::string::npos ? std::string::npos : pathEnd - pathStart);
    path.clear();
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        if (encoded[i] != '%')
        {
            path += encoded[i];
            continue;
        }
        // An escape needs two more characters: for a final %41, i + 2 is size - 1 and passes; for
        // a final %4 it equals size and is refused.
        if (i + 2 >= encoded.size())
            return false;
        const int high = hexValue(encoded[i + 1]), low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return false;
        // %20 gives 2 * 16 + 0 = 32, a space. Bytes are appended singly, so a UTF-8 character
        // comes back together from its separate escapes.
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// Accepts CRLF and LF, and a last line without an ending. Empty lines and those starting with #,
// which are comments in this format, are dropped.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        auto end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Reads a whole property in pieces, then deletes it. Only 8-bit data is collected; any other
// format gives an empty string, which handleData ends up refusing.
std::string readProperty(Display* display, Window window, Atom property)
{
    std::string text;
    long offset = 0;
    for (;;)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, offset, 65536, False, AnyPropertyType, &type,
                               &format, &count, &left, &data) != Success)
            break;
        if (data != nullptr)
        {
            if (format == 8)
                text.append(reinterpret_cast<char*>(data), count);
            XFree(data);
        }
        // The offset counts 32-bit units while count is in bytes here: a full piece of 262144
        // bytes moves it on by 65536.
        offset += static_cast<long>(count / 4);
        if (left == 0 || format != 8)
            break;
    }
    XDeleteProperty(display, window, property);
    return text;
}

bool writeLines(const std::string& file, const std::vector<std::string>& lines)
{
    // Written under a temporary name and then renamed, so whoever waits for the file does not find
    // it half written. The inner scope closes the stream before the rename.
    const auto partial = file + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        for (const auto& line : lines)
            out << line << '\n';
        if (!out)
            return false;
    }
    return std::rename(partial.c_str(), file.c_str()) == 0;
}

class Target
{
public:
    Target(Display* d, int x, int y, int width, int height) : display(d), atoms(d)
    {
        // override_redirect keeps the window manager from moving or framing the window, so it sits
        // at x, y. StructureNotifyMask brings the MapNotify that show() waits for.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        attributes.event_mask = StructureNotifyMask;
        window = XCreateWindow(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XStoreName(display, window, "ZUB XDND target");
        // Xlib takes 32-bit property data as an array of long, even where long has 64 bits, so an
        // int would not do.
        const long version = ourXdndVersion;
        XChangeProperty(display, window, atoms.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
    }

    // Blocks until the window is mapped, so the returned id is ready for a drop. Call it before
    // run(); other events that arrive meanwhile are discarded.
    Window show()
    {
        XMapRaised(display, window);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != MapNotify);
        return window;
    }

    // Runs until one drop has been read; returns the exit status.
    int run(int timeoutSeconds, const std::string& output)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        for (;;)
        {
            // Events may already sit in Xlib's own queue, where poll on the socket cannot see
            // them, so the queue is emptied before waiting.
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ClientMessage)
                    handleMessage(event.xclient);
                else if (event.type == SelectionNotify)
                    return handleData(event.xselection, output);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
            {
                std::fprintf(stderr, "nothing was dropped\n");
                return 3;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left));
        }
    }

private:
    void handleMessage(const XClientMessageEvent& message)
    {
        if (message.message_type == atoms.enter)
        {
            // Set before the type list is read, because that list is a property of the source
            // window. Position and drop messages must name this same window.
            source = static_cast<Window>(message.data.l[0]);
            offersUriList = false;
            // Bit 0 says that the source offers more than three types and lists them in a
            // property. The message itself has room for three, in l[2] to l[4].
            if ((message.data.l[1] & 1) != 0)
                offersUriList = typeListHoldsUriList();
            for (int i = 2; i < 5; ++i)
                offersUriList = offersUriList || static_cast<Atom>(message.data.l[i]) == atoms.uriList;
        }
        else if (message.message_type == atoms.position && static_cast<Window>(message.data.l[0]) == source)
        {
            // Bit 0 of l[1] accepts the drop and bit 1 asks to go on getting position messages: 3
            // with a uri-list on offer, 2 without.
            long data[5] = {static_cast<long>(window), (offersUriList ? 1 : 0) | 2, 0, 0,
                            offersUriList ? static_cast<long>(atoms.actionCopy) : 0};
            send(atoms.status, data);
        }
        else if (message.message_type == atoms.leave)
        {
            source = None;
        }
        else if (message.message_type == atoms.drop && static_cast<Window>(message.data.l[0]) == source)
        {
            if (!offersUriList)
            {
                // A refused drop is answered too, so that the source can end it. run() carries on,
                // and a later drop may still succeed.
                long data[5] = {static_cast<long>(window), 0, 0, 0, 0};
                send(atoms.finished, data);
                source = None;
                return;
            }
            // Asks for the data as of the drop's own timestamp. It lands in the dropData property
            // of this window, and the SelectionNotify that follows takes run() to handleData.
            XConvertSelection(display, atoms.selection, atoms.uriList, atoms.dropData, window,
                              static_cast<Time>(message.data.l[2]));
            XFlush(display);
        }
    }

    int handleData(const XSelectionEvent& selection, const std::string& output)
    {
        std::vector<std::string> paths;
        bool valid = selection.property != None;
        if (valid)
        {
            for (const auto& uri : splitLines(readProperty(display, window, selection.property)))
            {
                std::string path;
                if (pathOfFileUri(uri, path))
                {
                    paths.push_back(path);
                }
                else
                {
                    // One bad entry spoils the whole drop, but the loop goes on so that each bad
                    // entry is printed.
                    std::fprintf(stderr, "not a valid file URI: %s\n", uri.c_str());
                    valid = false;
                }
            }
        }
        valid = valid && !paths.empty();

        long data[5] = {static_cast<long>(window), valid ? 1 : 0,
                        valid ? static_cast<long>(atoms.actionCopy) : 0, 0, 0};
        // The source is answered before the file is written, so a failed write shows in exit
        // status 1 and not in the reply.
        send(atoms.finished, data);
        if (!valid)
            return 2;
        return writeLines(output, paths) ? 0 : 1;
    }

    bool typeListHoldsUriList()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        bool found = false;
        if (XGetWindowProperty(display, source, atoms.typeList, 0, 1024, False, XA_ATOM, &type, &format,
                               &count, &left, &data) == Success &&
            data != nullptr && format == 32)
        {
            const auto* types = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                found = found || types[i] == atoms.uriList;
        }
        if (data != nullptr)
            XFree(data);
        return found;
    }

    void send(Atom type, const long (&data)[5])
    {
        if (source == None)
            return;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = source;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (int i = 0; i < 5; ++i)
            event.xclient.data.l[i] = data[i];
        // With an empty event mask the event goes to the client that created the source window.
        XSendEvent(display, source, False, NoEventMask, &event);
        XFlush(display);
    }

    Display* display;
    XdndAtoms atoms;
    Window window = None;
    Window source = None;
    bool offersUriList = false;
};
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6)
    {
        std::fprintf(stderr, "usage: zub_xdnd_target X Y WIDTH HEIGHT OUTPUT [TIMEOUT_SECONDS]\n");
        return 1;
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "cannot open the X display\n");
        return 1;
    }

    Target target(display, std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    std::printf("0x%lx\n", target.show());
    // A piped stdout is held back in a buffer, so without the flush a caller waiting for the id
    // would not see it yet.
    std::fflush(stdout);

    const int status = target.run(argc > 6 ? std::atoi(argv[6]) : 30, argv[5]);
    XCloseDisplay(display);
    return status;
}

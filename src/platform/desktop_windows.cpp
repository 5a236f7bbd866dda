/*
 * Finds windows on an X display over a connection of its own and sends each match the
 * WM_DELETE_WINDOW message, which asks a window to close itself. A search first resolves the
 * atoms, then walks two levels of the window tree under each screen's root, testing title, process
 * and protocol in that order. Replies are awaited one at a time, so a search costs at least one
 * round trip per window. Callers get the object from desktopWindows(), which prefers an installed
 * one over the session's own.
 */
#include "platform/desktop_windows.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {

class NoWindows : public DesktopWindows {
public:
    int closeByTitle(const QString&) override { return 0; }
};

// xcb allocates its replies with malloc, so they are released with free; a failed request gives a
// null reply.
template <class T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

class XcbDisplay {
public:
    // xcb_connect returns an object even when connecting fails, so ok() has to be asked before
    // use, and the destructor disconnects in either case.
    explicit XcbDisplay(const QByteArray& name)
        : conn_(xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr))
    {
    }
    ~XcbDisplay() { xcb_disconnect(conn_); }
    XcbDisplay(const XcbDisplay&) = delete;
    XcbDisplay& operator=(const XcbDisplay&) = delete;

    bool ok() const { return xcb_connection_has_error(conn_) == 0; }
    xcb_connection_t* conn() const { return conn_; }

    xcb_atom_t atom(const char* name)
    {
        XcbReply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, uint16_t(strlen(name)), name), nullptr), std::free);
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The property's bytes and its type; empty when the window has none.
    QByteArray property(xcb_window_t w, xcb_atom_t prop, xcb_atom_t* type = nullptr)
    {
        // The length counts 32-bit units: at most 4096 * 4 = 16384 bytes are read and a longer
        // value is cut. Format 0 is the reply for a property the window does not have.
        XcbReply<xcb_get_property_reply_t> r(
            xcb_get_property_reply(conn_, xcb_get_property(conn_, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr),
            std::free);
        if (!r || r->format == 0)
            return {};
        if (type)
            *type = r->type;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                          xcb_get_property_value_length(r.get()));
    }

    std::vector<xcb_window_t> children(xcb_window_t w)
    {
        XcbReply<xcb_query_tree_reply_t> r(xcb_query_tree_reply(conn_, xcb_query_tree(conn_, w), nullptr), std::free);
        if (!r)
            return {};
        const xcb_window_t* c = xcb_query_tree_children(r.get());
        return std::vector<xcb_window_t>(c, c + xcb_query_tree_children_length(r.get()));
    }

private:
    xcb_connection_t* conn_;
};

class X11DesktopWindows : public DesktopWindows {
public:
    explicit X11DesktopWindows(QByteArray display) : display_(std::move(display)) {}

    int closeByTitle(const QString& text) override
    {
        if (text.isEmpty())
            return 0;
        XcbDisplay x(display_);
        if (!x.ok())
            return 0;
        const xcb_atom_t netName = x.atom("_NET_WM_NAME"), utf8 = x.atom("UTF8_STRING"),
                         netPid = x.atom("_NET_WM_PID"), protocols = x.atom("WM_PROTOCOLS"),
                         deleteWindow = x.atom("WM_DELETE_WINDOW");
        const xcb_setup_t* setup = xcb_get_setup(x.conn());
        const uint32_t ownPid = uint32_t(QCoreApplication::applicationPid());

        // The UTF-8 name wins; a missing, empty or differently typed one falls back to WM_NAME,
        // decoded by the type it reports.
        auto title = [&](xcb_window_t w) {
            xcb_atom_t type = XCB_ATOM_NONE;
            QByteArray v = x.property(w, netName, &type);
            if (!v.isEmpty() && type == utf8)
                return QString::fromUtf8(v);
            v = x.property(w, XCB_ATOM_WM_NAME, &type);
            return type == utf8 ? QString::fromUtf8(v) : QString::fromLocal8Bit(v);
        };
        auto takesDelete = [&](xcb_window_t w) {
            const QByteArray v = x.property(w, protocols);
            const auto* atoms = reinterpret_cast<const xcb_atom_t*>(v.constData());
            // The property is a packed list of 4-byte atoms, so 8 bytes give two turns and an
            // absent property gives none.
            for (qsizetype i = 0; i < v.size() / qsizetype(sizeof(xcb_atom_t)); ++i)
                if (atoms[i] == deleteWindow)
                    return true;
            return false;
        };
        // A window that carries no _NET_WM_PID counts as another program's and can be asked.
        auto ownWindow = [&](xcb_window_t w) {
            const QByteArray v = x.property(w, netPid);
            return v.size() == 4 && *reinterpret_cast<const uint32_t*>(v.constData()) == ownPid;
        };

        int asked = 0;
        // False makes the loop below go on to the window's children; a top-level window that was
        // asked is not searched further.
        auto visit = [&](xcb_window_t w) {
            if (!title(w).contains(text, Qt::CaseSensitive) || ownWindow(w) || !takesDelete(w))
                return false;
            xcb_client_message_event_t ev{};
            ev.response_type = XCB_CLIENT_MESSAGE;
            ev.format = 32;
            ev.window = w;
            ev.type = protocols;
            ev.data.data32[0] = deleteWindow;
            ev.data.data32[1] = XCB_CURRENT_TIME;
            // With an empty event mask the server delivers the event to the client that created
            // the window.
            xcb_send_event(x.conn(), 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
            ++asked;
            return true;
        };
        // Top-level windows are the root's children, or, under a window manager that frames
        // them, the children of those frames.
        for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it)) {
            for (xcb_window_t top : x.children(it.data->root)) {
                if (visit(top))
                    continue;
                for (xcb_window_t inner : x.children(top))
                    visit(inner);
            }
        }
        // Requests wait in xcb's buffer; without the flush the connection could be closed before
        // the last messages leave.
        xcb_flush(x.conn());
        return asked;
    }

private:
    QByteArray display_;
};

// Not owned: the installed object must outlive its use here, or be replaced with nullptr first.
DesktopWindows* installed = nullptr;

} // namespace

DesktopWindows& desktopWindows()
{
    if (installed)
        return *installed;
    static NoWindows none;
    // Decided once, at the first call that finds nothing installed. The platform name must be
    // known by then, so the application object has to exist; otherwise the answer stays "none" for
    // the whole run.
    static const std::unique_ptr<DesktopWindows> x11 =
        QGuiApplication::platformName() == u"xcb" ? X11Windows(QByteArray()) : nullptr;
    return x11 ? *x11 : none;
}

void setDesktopWindows(DesktopWindows* w)
{
    installed = w;
}

std::unique_ptr<DesktopWindows> X11Windows(const QByteArray& display)
{
    return std::make_unique<X11DesktopWindows>(display);
}

} // namespace platform

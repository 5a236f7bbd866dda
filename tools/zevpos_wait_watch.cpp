// A cashier's look at a window through a long wait, for the tests and benchmarks of waits on a
// real X display. While the wait lasts, a part of the window is covered now and then by a window of
// this program's own (a colour the program under test never shows), which is then taken away: the
// time until none of that colour is left there is the time the part stayed unpainted after the
// window system uncovered it. Meanwhile the part that shows the wait's counts is looked at every
// 50 ms, and the longest time it did not change is noted.
//
//   zevpos_wait_watch WINDOW UNCOVER COUNTS [--every MS] [--bound MS]
//     WINDOW   the program's window (its X id, decimal or 0x..., as xdotool gives it)
//     UNCOVER  X,Y,W,H inside the window: the part covered and uncovered
//     COUNTS   X,Y,W,H inside the window: the part that shows the counts, or - for none
//     --every  the next cover this long after the last part was repainted (default 1000)
//     --bound  the longest an uncovered part is waited for (default 30000)
//
// Prints "watching" once it has reached the display, waits for the window to be shown (it may be
// shown by the wait itself), and runs until a line comes on its input (or the input ends) or the
// window, once shown, is no longer; then prints one line
//   uncovered N unpainted_ms MS counts_still_ms MS lasted_ms MS each EACH
// N the parts uncovered, MS the longest each time (an uncovered part still unpainted when the watch
// ended counts the time until then), EACH every uncovered part's time, comma-separated. Exits 0, or
// 1 when the display or the window cannot be reached.
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kCover = 0xff00ff;   // magenta: no window of the program is painted in it
constexpr int kLookMs = 5;
constexpr int kCountsLookMs = 50;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

std::optional<Rect> ParseRect(const char* text)
{
    Rect r;
    if (std::sscanf(text, "%d,%d,%d,%d", &r.x, &r.y, &r.w, &r.h) != 4 || r.w <= 0 || r.h <= 0)
        return std::nullopt;
    return r;
}

long long Ms(Clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

struct Display {
    xcb_connection_t* c = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t window = 0;

    ~Display()
    {
        if (c)
            xcb_disconnect(c);
    }

    // The window is still shown.
    bool shown()
    {
        xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return viewable;
    }

    // The window's part r on the root window; none when the window has gone.
    std::optional<Rect> onRoot(const Rect& r)
    {
        xcb_translate_coordinates_reply_t* t =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, screen->root, int16_t(r.x), int16_t(r.y)), nullptr);
        if (!t)
            return std::nullopt;
        Rect out{t->dst_x, t->dst_y, r.w, r.h};
        std::free(t);
        return out;
    }

    // The screen's pixels of a part of the root window, 0x00rrggbb each.
    std::vector<uint32_t> pixels(const Rect& r)
    {
        std::vector<uint32_t> out;
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(r.x), int16_t(r.y), uint16_t(r.w), uint16_t(r.h), ~0u),
            nullptr);
        if (!img)
            return out;
        const int bytes = xcb_get_image_data_length(img);
        const uint8_t* data = xcb_get_image_data(img);
        if (bytes >= r.w * r.h * 4) {
            out.resize(std::size_t(r.w) * std::size_t(r.h));
            for (std::size_t i = 0; i < out.size(); ++i)
                out[i] = (uint32_t(data[i * 4 + 2]) << 16) | (uint32_t(data[i * 4 + 1]) << 8) | data[i * 4];
        }
        std::free(img);
        return out;
    }

    std::size_t coverPixels(const Rect& r)
    {
        const std::vector<uint32_t> p = pixels(r);
        return std::size_t(std::count(p.begin(), p.end(), kCover));
    }

    // A round trip: every request sent before has been carried out.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
};

// A line on the input, or its end: the watch ends.
bool Told()
{
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    char buf[256];
    (void)::read(0, buf, sizeof buf);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: zevpos_wait_watch WINDOW X,Y,W,H X,Y,W,H|- [--every MS] [--bound MS]\n", stderr);
        return 2;
    }
    Display d;
    d.window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const std::optional<Rect> uncover = ParseRect(argv[2]);
    const std::optional<Rect> counts = std::strcmp(argv[3], "-") == 0 ? std::nullopt : ParseRect(argv[3]);
    int everyMs = 1000, boundMs = 30000;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--every") == 0)
            everyMs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--bound") == 0)
            boundMs = std::atoi(argv[i + 1]);
    }
    if (!uncover || (std::strcmp(argv[3], "-") != 0 && !counts)) {
        std::fputs("zevpos_wait_watch: a part is X,Y,W,H with a width and a height\n", stderr);
        return 2;
    }
    int screenNo = 0;
    d.c = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(d.c)) {
        std::fputs("zevpos_wait_watch: no X display\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(d.c));
    for (int i = 0; i < screenNo; ++i)
        xcb_screen_next(&it);
    d.screen = it.data;
    std::puts("watching");
    std::fflush(stdout);
    for (const Clock::time_point until = Clock::now() + std::chrono::milliseconds(boundMs); !d.shown();) {
        if (Clock::now() > until || Told()) {
            std::fputs("zevpos_wait_watch: the window was not shown\n", stderr);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    }

    const Clock::time_point began = Clock::now();
    std::vector<long long> each;
    long long countsStill = 0;
    Clock::time_point countsChanged = began, countsLooked = began - std::chrono::hours(1);
    std::vector<uint32_t> countsLast;
    bool ended = false;
    // Looks at the counts when due; false once the watch is over.
    auto look = [&] {
        const Clock::time_point now = Clock::now();
        if (counts && now - countsLooked >= std::chrono::milliseconds(kCountsLookMs)) {
            countsLooked = now;
            if (const std::optional<Rect> at = d.onRoot(*counts)) {
                std::vector<uint32_t> p = d.pixels(*at);
                if (!p.empty() && p != countsLast) {
                    if (!countsLast.empty())
                        countsChanged = now;
                    countsLast = std::move(p);
                }
            }
            countsStill = std::max(countsStill, Ms(now - countsChanged));
        }
        if (!ended && (Told() || !d.shown()))
            ended = true;
        return !ended;
    };
    auto pause = [&](int ms) {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < until && look())
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    };
    while (look()) {
        const std::optional<Rect> at = d.onRoot(*uncover);
        if (!at)
            break;
        // Covered, until the screen shows the cover whole.
        const xcb_window_t cover = xcb_generate_id(d.c);
        const uint32_t values[] = {kCover, 1};
        xcb_create_window(d.c, XCB_COPY_FROM_PARENT, cover, d.screen->root, int16_t(at->x), int16_t(at->y), uint16_t(at->w),
                          uint16_t(at->h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, d.screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(d.c, cover);
        d.sync();
        const std::size_t whole = std::size_t(at->w) * std::size_t(at->h);
        while (d.coverPixels(*at) < whole && look())
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        if (ended) {
            xcb_destroy_window(d.c, cover);
            d.sync();
            break;
        }
        // Uncovered: the window system asks the program for the part, which shows the cover's
        // colour until the program has painted it.
        xcb_unmap_window(d.c, cover);
        d.sync();
        const Clock::time_point uncovered = Clock::now();
        while (d.coverPixels(*at) > 0 && Ms(Clock::now() - uncovered) < boundMs && look())
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        each.push_back(Ms(Clock::now() - uncovered));
        xcb_destroy_window(d.c, cover);
        d.sync();
        pause(everyMs);
    }
    countsStill = std::max(countsStill, counts ? Ms(Clock::now() - countsChanged) : 0);
    std::string list;
    for (long long ms : each) {
        if (!list.empty())
            list += ',';
        list += std::to_string(ms);
    }
    std::printf("uncovered %zu unpainted_ms %lld counts_still_ms %lld lasted_ms %lld each %s\n", each.size(),
                each.empty() ? 0LL : *std::max_element(each.begin(), each.end()), countsStill, Ms(Clock::now() - began),
                list.empty() ? "-" : list.c_str());
    return 0;
}

// Times a program from its spawn to the X server's MapNotify of its window with the given
// title, and on to the window's first frame on the screen. The probe listens for the map as an
// event, connected before the spawn, so neither a poll nor a connection of its own falls into the
// time to the map. The frame is read back from the screen: on a black root window, the window is
// drawn once its top left corner (where both windows have their label) shows light background
// and dark text alike; until then it shows the root's black through.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

double nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return a;
}

// Closes the window as its close box would, so the program ends as a user ends it.
void closeWindow(xcb_connection_t* c, xcb_window_t w) {
    xcb_client_message_event_t msg{};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = w;
    msg.type = atom(c, "WM_PROTOCOLS");
    msg.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    msg.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&msg));
    xcb_flush(c);
}

std::string windowTitle(xcb_connection_t* c, xcb_window_t w) {
    for (const char* name : {"_NET_WM_NAME", "WM_NAME"}) {
        auto* prop = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
            nullptr);
        if (!prop)
            continue;
        std::string title(static_cast<const char*>(xcb_get_property_value(prop)),
                          xcb_get_property_value_length(prop));
        free(prop);
        if (!title.empty())
            return title;
    }
    return {};
}

// Whether the window's top left corner shows light background and dark text.
bool drawn(xcb_connection_t* c, xcb_window_t w) {
    constexpr uint16_t width = 200, height = 40;
    auto* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr);
    if (!image)
        return false;
    const uint8_t* data = xcb_get_image_data(image);
    const int length = xcb_get_image_data_length(image);
    bool light = false, dark = false;
    // 32 bits a pixel, blue green red.
    for (int i = 0; i + 3 < length; i += 4) {
        const int brightness = data[i] + data[i + 1] + data[i + 2];
        light = light || brightness > 3 * 200;
        dark = dark || brightness < 3 * 100;
    }
    free(image);
    return light && dark;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s runs title program [args...]\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const std::string title = argv[2];
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    for (int run = 1; run <= runs; ++run) {
        const double start = nowMs();
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
            std::perror("posix_spawn");
            return 1;
        }
        double mapped = 0;
        xcb_window_t window = 0;
        while (mapped == 0) {
            xcb_generic_event_t* e = xcb_wait_for_event(c);
            if (!e)
                return 1;
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const double at = nowMs();
                auto* map = reinterpret_cast<xcb_map_notify_event_t*>(e);
                if (windowTitle(c, map->window) == title) {
                    mapped = at;
                    window = map->window;
                }
            }
            free(e);
        }
        double painted = 0;
        while (painted == 0) {
            if (drawn(c, window))
                painted = nowMs();
            else
                usleep(500);
            if (nowMs() - start > 10000) {
                std::fprintf(stderr, "the window was never drawn\n");
                return 1;
            }
        }
        std::printf("start %d: mapped after %.1f ms, drawn after %.1f ms\n", run, mapped - start,
                    painted - start);
        std::fflush(stdout);
        closeWindow(c, window);
        waitpid(pid, nullptr, 0);
        usleep(300 * 1000);
    }
    xcb_disconnect(c);
    return 0;
}

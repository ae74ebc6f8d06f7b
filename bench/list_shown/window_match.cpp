// Watches a window's pixels for the start-up benchmark, polling the X server every few
// milliseconds (a screenshot tool takes a tenth of a second a shot).
//   window_match --save TITLE OUT.ppm     saves the window's image as it is now
//   window_match TITLE REFERENCE.ppm [S]  waits (at most S seconds, default 60) until the window
//                                         shows the reference image, then prints the moment on
//                                         the monotonic clock, in seconds
// Exit codes: 0 done, 1 no such window or timed out, 2 bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}  // a window that vanished mid-grab

std::optional<Window> find_window(Display* display, const std::string& title) {
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
        }
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

std::optional<Image> grab(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
    XImage* shot =
        XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!shot) return std::nullopt;
    Image image{shot->width, shot->height, {}};
    image.rgb.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    const int shifts[] = {mask_shift(shot->red_mask), mask_shift(shot->green_mask),
                          mask_shift(shot->blue_mask)};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.rgb.push_back(static_cast<unsigned char>((pixel & shot->red_mask) >> shifts[0]));
            image.rgb.push_back(
                static_cast<unsigned char>((pixel & shot->green_mask) >> shifts[1]));
            image.rgb.push_back(static_cast<unsigned char>((pixel & shot->blue_mask) >> shifts[2]));
        }
    }
    XDestroyImage(shot);
    return image;
}

bool save_ppm(const Image& image, const char* path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.rgb.data()),
              static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(out);
}

// Reads the P6 files that save_ppm writes (no comments in the header).
std::optional<Image> load_ppm(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    Image image;
    in >> magic >> image.width >> image.height >> maximum;
    in.get();
    if (!in || magic != "P6" || maximum != 255) return std::nullopt;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    in.read(reinterpret_cast<char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
    if (!in) return std::nullopt;
    return image;
}

// Shown once all but a sliver of the pixels match: a blinking caret or a pointer's hover would
// otherwise keep a finished screen from ever counting.
bool shows(const Image& image, const Image& reference) {
    if (image.width != reference.width || image.height != reference.height) return false;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(image.rgb[i + c] - reference.rgb[i + c]) > 8) {
                ++differing;
                break;
            }
        }
    }
    return differing * 1000 <= image.rgb.size() / 3;
}

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool save = argc == 4 && std::strcmp(argv[1], "--save") == 0;
    if (!save && (argc < 3 || argc > 4)) {
        std::fprintf(stderr,
                     "usage: window_match --save TITLE OUT.ppm | TITLE REFERENCE.ppm [S]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_match: no display\n");
        return 1;
    }
    XSetErrorHandler(ignore_x_error);

    if (save) {
        const auto window = find_window(display, argv[2]);
        const auto image = window ? grab(display, *window) : std::nullopt;
        if (!image || !save_ppm(*image, argv[3])) {
            std::fprintf(stderr, "window_match: cannot save the window \"%s\"\n", argv[2]);
            return 1;
        }
        return 0;
    }

    const auto reference = load_ppm(argv[2]);
    if (!reference) {
        std::fprintf(stderr, "window_match: cannot read %s\n", argv[2]);
        return 2;
    }
    const double deadline = monotonic_seconds() + (argc == 4 ? std::atof(argv[3]) : 60.0);
    std::optional<Window> window;
    while (monotonic_seconds() < deadline) {
        if (!window) window = find_window(display, argv[1]);
        if (window) {
            const double grabbed_at = monotonic_seconds();  // the screen was shown by then
            const auto image = grab(display, *window);
            if (!image) {
                window.reset();  // the window went away; look again
            } else if (shows(*image, *reference)) {
                std::printf("%.6f\n", grabbed_at);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "window_match: \"%s\" never showed the reference\n", argv[1]);
    return 1;
}

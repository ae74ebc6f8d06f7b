// Watches a window's pixels for the start-up benchmark. The X server reports each change of the
// window (the Damage extension), and only then is the window read, through shared memory (XShm),
// so watching costs a few milliseconds of CPU per change and nothing in between.
//   window_match --save TITLE OUT.ppm     saves the window's image as it is now
//   window_match TITLE REFERENCE.ppm [S [X Y W H]]
//                                         waits (at most S seconds, default 60) until the window
//                                         shows the reference image (only inside the box X, Y,
//                                         W, H of the window when given), then prints three
//                                         numbers: the moments of the first change it saw and of
//                                         the change that showed the reference (monotonic clock, in
//                                         seconds; the first change is 0 when the window showed
//                                         the reference at first look), and the CPU seconds the
//                                         watcher used
// Exit codes: 0 done, 1 no such window or timed out, 2 bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// The part of the window that is compared.
struct Box {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One shared-memory image of the window's size, read again on every change.
class ShmGrabber {
  public:
    ShmGrabber(Display* display, Window window) : display_(display), window_(window) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        image_ = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap, nullptr,
                                 &segment_, attributes.width, attributes.height);
        if (!image_ || image_->bits_per_pixel != 32) return;
        masks_[0] = image_->red_mask;
        masks_[1] = image_->green_mask;
        masks_[2] = image_->blue_mask;
        for (int c = 0; c < 3; ++c) shifts_[c] = mask_shift(masks_[c]);
        segment_.shmid =
            shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
        if (segment_.shmid < 0) return;
        segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
        segment_.readOnly = False;
        attached_ = XShmAttach(display, &segment_);
        shmctl(segment_.shmid, IPC_RMID, nullptr);  // freed once both sides detach
    }
    ~ShmGrabber() {
        if (attached_) XShmDetach(display_, &segment_);
        if (segment_.shmaddr) shmdt(segment_.shmaddr);
        if (image_) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    ShmGrabber(const ShmGrabber&) = delete;
    ShmGrabber& operator=(const ShmGrabber&) = delete;

    bool ready() const { return attached_; }

    // Reads the window as it is now; false when it cannot be read (it went away or changed size).
    bool read() { return attached_ && XShmGetImage(display_, window_, image_, 0, 0, AllPlanes); }

    // The last read, as RGB.
    Image image() const {
        Image image{image_->width, image_->height, {}};
        image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        unsigned char* out = image.rgb.data();
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                const auto pixel = pixel_at(x, y);
                for (int c = 0; c < 3; ++c) *out++ = channel(pixel, c);
            }
        }
        return image;
    }

    // Whether the last read shows `reference` inside `box`: once all but a sliver of the box's
    // pixels match, as a blinking caret or a pointer's hover would otherwise keep a finished
    // screen from ever counting. The raw pixels are compared where they lie, and the count stops
    // past the sliver, so that a screen still on its way costs the watcher little: the watcher
    // shares the cores of what it times.
    bool shows(const Image& reference, const Box& box) const {
        if (image_->width != reference.width || image_->height != reference.height) return false;
        const std::size_t allowed = static_cast<std::size_t>(box.width) * box.height / 1000;
        std::size_t differing = 0;
        for (int y = box.y; y < box.y + box.height; ++y) {
            for (int x = box.x; x < box.x + box.width; ++x) {
                const auto pixel = pixel_at(x, y);
                const unsigned char* expected =
                    &reference.rgb[(static_cast<std::size_t>(y) * reference.width + x) * 3];
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(channel(pixel, c) - expected[c]) > 8) {
                        if (++differing > allowed) return false;
                        break;
                    }
                }
            }
        }
        return true;
    }

  private:
    std::uint32_t pixel_at(int x, int y) const {
        return reinterpret_cast<const std::uint32_t*>(image_->data + y * image_->bytes_per_line)[x];
    }
    int channel(std::uint32_t pixel, int c) const {
        return static_cast<int>((pixel & masks_[c]) >> shifts_[c]);
    }

    Display* display_;
    Window window_;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool attached_ = false;
    unsigned long masks_[3] = {};  // red, green, blue
    int shifts_[3] = {};
};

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

double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Waits up to `milliseconds` for an X event; true when one is queued.
bool wait_for_event(Display* display, int milliseconds) {
    if (XPending(display)) return true;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    return poll(&connection, 1, milliseconds) > 0 && XPending(display);
}

int watch(Display* display, const char* title, const Image& reference, const Box& box,
          double deadline) {
    int damage_event = 0, damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error) ||
        !XShmQueryExtension(display)) {
        std::fprintf(stderr, "window_match: the X server lacks Damage or XShm\n");
        return 1;
    }
    while (monotonic_seconds() < deadline) {
        const auto window = find_window(display, title);
        if (!window) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        ShmGrabber grabber(display, *window);
        if (!grabber.ready()) return 1;
        const Damage damage = XDamageCreate(display, *window, XDamageReportNonEmpty);
        // A new damage object reports the window once as it stands: not a change.
        XDamageSubtract(display, damage, None, None);
        XSync(display, False);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        double changed_at = monotonic_seconds();  // a first look, whatever is already shown
        double first_change = 0;
        bool changed = true;
        bool window_gone = false;
        while (!window_gone && monotonic_seconds() < deadline) {
            if (changed) {
                // Re-armed before reading, so a change during the read is reported again.
                XDamageSubtract(display, damage, None, None);
                XSync(display, False);
                if (!grabber.read()) {
                    window_gone = true;
                    break;
                }
                if (grabber.shows(reference, box)) {
                    std::printf("%.6f %.6f %.6f\n", first_change, changed_at, cpu_seconds());
                    return 0;
                }
                changed = false;
            }
            if (!wait_for_event(display, 50)) continue;
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == damage_event + XDamageNotify && !changed) {
                    changed = true;
                    changed_at = monotonic_seconds();
                    if (first_change == 0) first_change = changed_at;
                }
            }
        }
        XDamageDestroy(display, damage);
    }
    std::fprintf(stderr, "window_match: \"%s\" never showed the reference\n", title);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool save = argc == 4 && std::strcmp(argv[1], "--save") == 0;
    if (!save && argc != 3 && argc != 4 && argc != 8) {
        std::fprintf(stderr,
                     "usage: window_match --save TITLE OUT.ppm | "
                     "TITLE REFERENCE.ppm [S [X Y W H]]\n");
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
        std::optional<Image> image;
        if (window) {
            ShmGrabber grabber(display, *window);
            if (grabber.read()) image = grabber.image();
        }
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
    const double deadline = monotonic_seconds() + (argc >= 4 ? std::atof(argv[3]) : 60.0);
    Box box{0, 0, reference->width, reference->height};
    if (argc == 8) {
        box = {std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7])};
        if (box.x < 0 || box.y < 0 || box.width <= 0 || box.height <= 0 ||
            box.x + box.width > reference->width || box.y + box.height > reference->height) {
            std::fprintf(stderr, "window_match: the box lies outside the reference\n");
            return 2;
        }
    }
    return watch(display, argv[1], *reference, box, deadline);
}

#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef ZORVO_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <atomic>
#include <map>

namespace sdltest {
namespace {

double now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string temp_file() {
    char name[] = "/tmp/zorvo-sdl-test-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return name;
}

}  // namespace

void sleep_seconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Image> parse_ppm(const std::string& data) {
    // Header: "P6", width, height, maxval, separated by blanks, with # comments allowed.
    std::size_t pos = 0;
    auto token = [&]() {
        while (pos < data.size()) {
            if (data[pos] == '#') {
                while (pos < data.size() && data[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(data[pos]))) {
                ++pos;
            } else {
                break;
            }
        }
        const std::size_t start = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos]))) ++pos;
        return data.substr(start, pos - start);
    };
    const std::string magic = token(), w = token(), h = token(), maxval = token();
    if (magic != "P6" || maxval != "255" || w.empty() || h.empty()) return std::nullopt;
    Image img;
    img.w = std::atoi(w.c_str());
    img.h = std::atoi(h.c_str());
    if (img.w <= 0 || img.h <= 0) return std::nullopt;
    ++pos;  // the single blank after the header
    const auto size = static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h) * 3;
    if (data.size() < pos + size) return std::nullopt;
    img.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.begin() + static_cast<std::ptrdiff_t>(pos + size));
    return img;
}

bool have_program(const std::string& name) {
    int status = 0;
    shell("command -v " + name + " >/dev/null 2>&1", &status);
    return status == 0;
}

std::string shell(const std::string& command, int* status) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

Child::Child(const std::vector<std::string>& argv, const Environment& env, const std::string& cwd,
             const std::string& stdout_path, const std::string& stderr_path) {
    pid_ = fork();
    if (pid_ != 0) return;
    // In the child: only async-signal-safe work would be strictly right, but the test
    // process has no other threads, so plain library calls are fine here.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : env) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    const int out = open(stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

Child::~Child() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool Child::running() { return pid_ > 0 && !wait_exit(0); }

std::optional<int> Child::wait_exit(double seconds) {
    if (status_ || pid_ <= 0) return status_;
    const double end = now() + seconds;
    while (true) {
        int st = 0;
        const pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
            return status_;
        }
        if (now() >= end) return std::nullopt;
        sleep_seconds(0.01);
    }
}

Finished run_to_end(const std::vector<std::string>& argv, const Environment& env, double seconds,
                    const std::string& cwd) {
    const std::string out = temp_file(), err = temp_file();
    Finished f;
    {
        Child child(argv, env, cwd, out, err);
        auto status = child.wait_exit(seconds);
        f.status = status ? *status : -1;
    }
    f.out = read_file(out);
    f.err = read_file(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return f;
}

std::unique_ptr<Xvfb> Xvfb::start(int w, int h, std::string& why) {
    if (!have_program("Xvfb")) {
        why = "Xvfb is not installed";
        return nullptr;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return nullptr;
    }
    std::unique_ptr<Xvfb> x(new Xvfb);
    x->pid_ = fork();
    if (x->pid_ == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        // -displayfd lets the server take the first free display number itself.
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    const double end = now() + 15;
    pollfd p{fds[0], POLLIN, 0};
    while (now() < end && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        number += c;
    }
    close(fds[0]);
    if (number.empty() || number.find('\n') == std::string::npos) {
        why = "Xvfb did not start";
        return nullptr;  // the destructor stops what did start
    }
    number.pop_back();
    x->display_ = ":" + number;
    return x;
}

#ifdef ZORVO_HAVE_X11
// Just enough of a window manager for SDL: it maps and configures the windows as they
// ask, advertises the fullscreen state and carries it out, on its own connection and
// thread.
struct Xvfb::WindowManager {
    ::Display* dpy = nullptr;
    std::atomic<bool> stop{false};
    std::thread thread;
    std::map<::Window, XWindowChanges> saved;  // geometry before fullscreen

    ~WindowManager() {
        stop = true;
        if (thread.joinable()) thread.join();
        if (dpy) XCloseDisplay(dpy);
    }

    bool start(const std::string& name) {
        // Windows come and go while requests about them are on the way; Xlib's default
        // would end the whole test process at the first such error.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        dpy = XOpenDisplay(name.c_str());
        if (!dpy) return false;
        const ::Window root = DefaultRootWindow(dpy);
        XSelectInput(dpy, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(dpy, False);
        const ::Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
        const Atom wm_check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        for (::Window w : {root, check})
            XChangeProperty(dpy, w, wm_check, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
        const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
        XChangeProperty(dpy, check, XInternAtom(dpy, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>("testwm"), 6);
        const Atom supported[] = {XInternAtom(dpy, "_NET_WM_STATE", False), XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False)};
        XChangeProperty(dpy, root, XInternAtom(dpy, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(supported), 2);
        XSync(dpy, False);
        thread = std::thread([this] { loop(); });
        return true;
    }

    void set_fullscreen(::Window w, bool on) {
        const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
        const Atom full = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
        if (on && !saved.count(w)) {
            XWindowAttributes a;
            XGetWindowAttributes(dpy, w, &a);
            XWindowChanges c{};
            c.x = a.x;
            c.y = a.y;
            c.width = a.width;
            c.height = a.height;
            saved[w] = c;
            const int screen = DefaultScreen(dpy);
            XMoveResizeWindow(dpy, w, 0, 0, static_cast<unsigned>(DisplayWidth(dpy, screen)),
                              static_cast<unsigned>(DisplayHeight(dpy, screen)));
            XChangeProperty(dpy, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&full), 1);
        } else if (!on && saved.count(w)) {
            XWindowChanges c = saved[w];
            saved.erase(w);
            XConfigureWindow(dpy, w, CWX | CWY | CWWidth | CWHeight, &c);
            XChangeProperty(dpy, w, state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
        }
    }

    void loop() {
        const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
        const Atom full = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        while (!stop) {
            if (!XPending(dpy)) {
                poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == DestroyNotify) {
                saved.erase(e.xdestroywindow.window);  // its id may come again
            } else if (e.type == MapRequest) {
                XMapWindow(dpy, e.xmaprequest.window);
            } else if (e.type == ConfigureRequest) {
                const auto& r = e.xconfigurerequest;
                XWindowChanges c{};
                c.x = r.x;
                c.y = r.y;
                c.width = r.width;
                c.height = r.height;
                c.border_width = r.border_width;
                c.sibling = r.above;
                c.stack_mode = r.detail;
                XConfigureWindow(dpy, r.window, static_cast<unsigned>(r.value_mask), &c);
            } else if (e.type == ClientMessage && e.xclient.message_type == state) {
                const long action = e.xclient.data.l[0];  // 0 remove, 1 add, 2 toggle
                const auto w = e.xclient.window;
                if (static_cast<Atom>(e.xclient.data.l[1]) == full || static_cast<Atom>(e.xclient.data.l[2]) == full)
                    set_fullscreen(w, action == 2 ? !saved.count(w) : action == 1);
            }
            XFlush(dpy);
        }
    }
};
#else
struct Xvfb::WindowManager {};
#endif

bool Xvfb::start_window_manager() {
#ifdef ZORVO_HAVE_X11
    auto wm = std::make_unique<WindowManager>();
    if (!wm->start(display_)) return false;
    wm_ = std::move(wm);
    return true;
#else
    return false;
#endif
}

Xvfb::~Xvfb() {
    wm_.reset();
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int st;
        waitpid(pid_, &st, 0);
    }
}

std::string Xvfb::run(const std::string& command, int* status) const {
    return shell("DISPLAY=" + display_ + " " + command, status);
}

unsigned long Xvfb::find_window(pid_t pid, double seconds) const {
    const double end = now() + seconds;
    while (true) {
        int status = 0;
        const std::string out = run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null", &status);
        if (status == 0 && !out.empty()) return std::stoul(out);
        if (now() >= end) return 0;
        sleep_seconds(0.05);
    }
}

std::optional<Image> Xvfb::capture(unsigned long window) const {
    return parse_ppm(run("xwd -silent -id " + std::to_string(window) + " | convert xwd:- ppm:-"));
}

bool Xvfb::close_window(unsigned long window) const {
#ifdef ZORVO_HAVE_X11
    ::Display* dpy = XOpenDisplay(display_.c_str());
    if (!dpy) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = window;
    ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    const Status ok = XSendEvent(dpy, window, False, NoEventMask, &ev);
    XCloseDisplay(dpy);
    return ok != 0;
#else
    (void)window;
    return false;
#endif
}

std::optional<Image> read_image(const std::string& path) { return parse_ppm(shell("convert '" + path + "' ppm:-")); }

}  // namespace sdltest

#include "backends/term/terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <optional>
#include <vector>

#include "backends/term/term_backend.h"
#include "text/charset.h"

namespace screen::term {
namespace {

// Alternate screen, cursor hidden, no automatic wrap (so the last cell of a row never
// scrolls the screen).
constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// Plain colours, wrap and cursor back, the normal screen with what it held.
constexpr char leave_sequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Signals whose default action ends the process: the terminal is put back first. The
// real-time signals end it too (see ending_signals()).
constexpr std::array<int, 22> fixed_ending_signals = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

std::vector<int> ending_signals() {
    std::vector<int> signals(fixed_ending_signals.begin(), fixed_ending_signals.end());
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) signals.push_back(sig);
    return signals;
}

// The signals whose handlers the session replaces, and puts back at its end.
std::vector<int> handled_signals() {
    std::vector<int> signals = ending_signals();
    signals.insert(signals.end(), {SIGTSTP, SIGCONT, SIGWINCH});
    return signals;
}

// The window title is pushed on the terminal's title stack at the start and popped at the
// end, in the signal path too.
constexpr char pop_title_sequence[] = "\x1b[23;0t";

// The handlers run on a stack of their own, so that a stack overflow (SIGSEGV) still puts
// the terminal back.
alignas(16) char signal_stack[64 * 1024];

// The one terminal session of the process. The signal handlers read it, so its state is
// set before they are installed and changed only through sig_atomic_t flags after.
struct Session {
    int in_fd = STDIN_FILENO;
    int out_fd = STDOUT_FILENO;
    termios saved{};
    termios raw{};
    int wake_read = -1;
    int wake_write = -1;
    volatile std::sig_atomic_t active = 0;  // the terminal is in the program's state
    volatile std::sig_atomic_t wanted = 0;  // the program runs: a continue sets it up again
    volatile std::sig_atomic_t title_pushed = 0;  // the title is to be popped at the end
    volatile std::sig_atomic_t lines = 0;  // the line mode: the terminal's own screen, as it is
    TerminalEvents events;
    bool suspend_allowed = false;  // SIGTSTP was not ignored when the program started
    struct sigaction previous[NSIG]{};
};

Session session;

// Signal-safe.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void wake() {
    if (session.wake_write < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(session.wake_write, &byte, 1);
}

// Signal-safe: the terminal as it was before the program.
void leave_terminal() {
    if (!session.active) return;
    session.active = 0;
    if (!session.lines) write_all(session.out_fd, leave_sequence, sizeof leave_sequence - 1);
    tcsetattr(session.in_fd, TCSADRAIN, &session.saved);
}

// Signal-safe: the terminal as before the program, its title included, for good.
void leave_terminal_for_good() {
    session.wanted = 0;
    const bool was_active = session.active != 0;
    leave_terminal();
    if (was_active && session.title_pushed) {
        session.title_pushed = 0;
        write_all(session.out_fd, pop_title_sequence, sizeof pop_title_sequence - 1);
    }
}

// Signal-safe: the terminal as the program needs it.
void enter_terminal() {
    tcsetattr(session.in_fd, TCSADRAIN, &session.raw);
    if (!session.lines) write_all(session.out_fd, enter_sequence, sizeof enter_sequence - 1);
    session.active = 1;
}

void on_ending_signal(int sig) {
    const int saved_errno = errno;
    leave_terminal_for_good();
    // The handler was installed with SA_RESETHAND: the default action ends the process
    // with the signal's own status (and a core dump where that is the default).
    raise(sig);
    errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags);

void on_stop(int) {
    const int saved_errno = errno;
    leave_terminal();
    install(SIGTSTP, SIG_DFL, 0);
    raise(SIGTSTP);  // SA_NODEFER: stops here, at once
    // Continued (or the stop was discarded, as for an orphaned process group).
    install(SIGTSTP, on_stop, SA_NODEFER);
    if (session.wanted && !session.active) enter_terminal();
    session.events.continued = 1;
    wake();
    errno = saved_errno;
}

void on_continue(int) {
    if (!session.wanted) return;
    const int saved_errno = errno;
    // Whoever stopped the process may have changed the terminal: set it up again.
    enter_terminal();
    session.events.continued = 1;
    wake();
    errno = saved_errno;
}

void on_resize(int) {
    const int saved_errno = errno;
    session.events.resized = 1;
    wake();
    errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

bool ignored(int sig) {
    struct sigaction current{};
    sigaction(sig, nullptr, &current);
    return current.sa_handler == SIG_IGN;
}

void install_handlers() {
    for (int sig : handled_signals()) sigaction(sig, nullptr, &session.previous[sig]);
    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    sigaltstack(&stack, nullptr);
    for (int sig : ending_signals()) {
        // A signal the program was started to ignore (nohup) stays ignored.
        if (ignored(sig)) continue;
        install(sig, on_ending_signal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    }
    session.suspend_allowed = !ignored(SIGTSTP);
    if (session.suspend_allowed) install(SIGTSTP, on_stop, SA_NODEFER);
    install(SIGCONT, on_continue, SA_RESTART);
    install(SIGWINCH, on_resize, SA_RESTART);
}

void restore_handlers() {
    for (int sig : handled_signals()) sigaction(sig, &session.previous[sig], nullptr);
}

// A program that calls exit() leaves through here.
void leave_at_exit() { leave_terminal_for_good(); }

bool make_wake_pipe() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    for (int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    session.wake_read = fds[0];
    session.wake_write = fds[1];
    return true;
}

void close_wake_pipe() {
    close(session.wake_read);
    close(session.wake_write);
    session.wake_read = session.wake_write = -1;
}

// The window title, pushed on the terminal's title stack so it comes back at the end.
std::string push_title_sequence(std::string_view title) { return "\x1b[22;0t\x1b]2;" + std::string(title) + "\x07"; }

int fail(std::string_view name, const std::string& why) {
    std::fprintf(stderr, "%.*s: cannot use the terminal: %s\n", static_cast<int>(name.size()), name.data(),
                 why.c_str());
    return 1;
}

}  // namespace

bool usable() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

int run_in_terminal(std::string_view name, std::string_view title, const Program& program, Output output) {
    if (!usable()) return fail(name, "standard input and output must be a terminal that can place the cursor");
    if (session.wake_read >= 0) return fail(name, "it is already in use");
    std::string why;
    const std::optional<text::Charset> charset = text::Charset::of_locale(why);
    if (!charset) return fail(name, why);
    if (tcgetattr(session.in_fd, &session.saved) != 0) return fail(name, std::strerror(errno));
    if (!make_wake_pipe()) return fail(name, std::strerror(errno));
    session.events = TerminalEvents{};
    session.events.wake_fd = session.wake_read;

    // Raw: every byte as typed, no echo, no signals from Ctrl+C or Ctrl+Z (the back end
    // reads them as keys and acts on them), no output processing.
    session.raw = session.saved;
    session.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    session.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    session.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    session.raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    session.raw.c_cflag |= CS8;
    session.raw.c_cc[VMIN] = 1;
    session.raw.c_cc[VTIME] = 0;

    static bool at_exit_registered = false;
    if (!at_exit_registered) at_exit_registered = std::atexit(leave_at_exit) == 0;

    const char* term = std::getenv("TERM");
    const bool linux_console = term && std::string_view(term).rfind("linux", 0) == 0;
    session.wanted = 1;
    session.lines = output == Output::Lines;
    install_handlers();
    enter_terminal();
    // The linux console has neither a title nor braille in its fonts; the line mode writes
    // nothing but the lines.
    if (!linux_console && output == Output::Screen) {
        const std::string push = charset->encode(push_title_sequence(title));
        write_all(session.out_fd, push.data(), push.size());
        session.title_pushed = 1;
    }

    // The terminal is put back before the old handlers are, so that a signal in between
    // still finds it restored.
    auto finish = [&] {
        leave_terminal_for_good();
        restore_handlers();
        close_wake_pipe();
    };

    int status = 0;
    try {
        TermBackend backend(session.in_fd, session.out_fd, colour_mode_for(term, std::getenv("COLORTERM")),
                            // Braille is in neither the linux console's fonts nor a single-byte set.
                            linux_console || !charset->is_utf8() ? PixelStyle::Blocks : PixelStyle::Braille,
                            *charset, session.events,
                            [] {
                                if (session.suspend_allowed) raise(SIGTSTP);
                            },
                            output);
        status = run_on(backend, program);
    } catch (const ProgramEnd& end) {
        status = end.status;
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return status;
}

}  // namespace screen::term

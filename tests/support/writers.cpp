#include "writers.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support.h"

namespace testing_support {

Child::Child(const std::function<int()>& body) {
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::alarm(120);  // a child that hangs ends rather than holding up the suite
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
}

Child::~Child() {
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        finish();
    }
}

int Child::finish() {
    if (status_ >= 0) return status_;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) return status_ = 255;
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

ScopedFaults::ScopedFaults(std::map<bases::faults::Step, int> steps) {
    bases::faults::set_hook([steps](bases::faults::Step s) mutable {
        auto it = steps.find(s);
        if (it == steps.end() || it->second == 0) return 0;
        return it->second < 0 ? -it->second : std::exchange(it->second, 0);
    });
}

ScopedFaults::~ScopedFaults() { bases::faults::set_hook(nullptr); }

Gate::Gate() {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe failed");
}

Gate::~Gate() {
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void Gate::open() {
    char c = 'o';
    if (::write(fds_[1], &c, 1) != 1) {
    }
}

bool Gate::wait() {
    char c = 0;
    return ::read(fds_[0], &c, 1) == 1;
}

HeldWriter::HeldWriter(const std::function<int()>& writer) {
    int held[2], go[2];
    if (::pipe(held) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe failed");
    child_ = new Child([&] {
        ::close(held[0]);
        ::close(go[1]);
        bool first = true;
        bases::faults::set_hook([&](bases::faults::Step step) {
            if (step == bases::faults::Step::Locked && first) {
                first = false;
                char c = 'h';
                if (::write(held[1], &c, 1) != 1) ::_exit(98);
                if (::read(go[0], &c, 1) != 1) ::_exit(97);
            }
            return 0;
        });
        return writer();
    });
    ::close(held[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    holding_ = ::read(held[0], &c, 1) == 1;
    ::close(held[0]);
}

HeldWriter::~HeldWriter() {
    release();
    delete child_;
}

int HeldWriter::release() {
    if (go_ >= 0) {
        char c = 'g';
        if (::write(go_, &c, 1) != 1) {
        }
        ::close(go_);
        go_ = -1;
    }
    return child_->finish();
}

bool wait_for_lock_waiter(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // A line of a waiter: "3: -> FLOCK  ADVISORY  WRITE 1234 fe:01:5678 0 EOF" (the device's
    // major and minor number in hexadecimal, the inode).
    char id[64];
    std::snprintf(id, sizeof id, " %02x:%02x:%ju ", major(st.st_dev), minor(st.st_dev),
                  static_cast<std::uintmax_t>(st.st_ino));
    const std::string inode = id;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream locks("/proc/locks");
        std::string line;
        while (std::getline(locks, line)) {
            if (line.find("->") != std::string::npos && line.find("FLOCK") != std::string::npos &&
                line.find(inode) != std::string::npos)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool killed_at(bases::faults::Step step, int nth, const std::function<void()>& writer,
               const bases::faults::Hook& also) {
    Child child([&] {
        int seen = 0;
        bases::faults::set_hook([&](bases::faults::Step s) {
            if (s == step && ++seen == nth) ::kill(::getpid(), SIGKILL);
            return also ? also(s) : 0;
        });
        writer();
        return 0;
    });
    return child.finish() == 128 + SIGKILL;
}

std::vector<std::string> hidden_files(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] == '.') out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int run_program(const std::string& program, const std::vector<std::string>& args, std::string* out, std::string* err,
                std::uint64_t address_space) {
    const std::string out_file = ".." + std::to_string(::getpid()) + ".out";
    const std::string err_file = ".." + std::to_string(::getpid()) + ".err";
    const std::string dir = std::filesystem::temp_directory_path();
    const std::string o = dir + "/zorvo-run" + out_file, e = dir + "/zorvo-run" + err_file;
    Child child([&] {
        std::vector<std::string> argv_strings = {std::string(ZORVO_BINARY_DIR) + "/" + program};
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argv_strings) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (!std::freopen(o.c_str(), "w", stdout) || !std::freopen(e.c_str(), "w", stderr)) return 126;
        if (address_space) {
            rlimit limit{address_space, address_space};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) return 125;
        }
        ::execv(argv[0], argv.data());
        return 127;
    });
    int status = child.finish();
    if (out) *out = read_file(o);
    if (err) *err = read_file(e);
    std::filesystem::remove(o);
    std::filesystem::remove(e);
    return status;
}

}  // namespace testing_support

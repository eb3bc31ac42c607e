#pragma once
// Small helpers of the bases tests: records, bases as lines, a child process with a time
// limit. The scratch directory is the test support's.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "bases/bases.h"
#include "properties.h"
#include "support.h"

namespace bases {

// Records in test failures: each field in C++ escapes.
inline void PrintTo(const Record& r, std::ostream* os) {
    *os << "{";
    for (const std::string& f : r.fields) {
        *os << " \"";
        for (unsigned char ch : f) {
            if (ch == '"' || ch == '\\') *os << '\\' << ch;
            else if (ch >= 32 && ch < 127) *os << ch;
            else {
                static const char hex[] = "0123456789abcdef";
                *os << "\\x" << hex[ch >> 4] << hex[ch & 15];
            }
        }
        *os << "\"";
    }
    *os << " }";
}

}  // namespace bases

namespace bases::testing {

using properties::read_whole;
using properties::write_whole;

inline Record rec(std::string q, std::string a, std::string b, std::string c, std::string d,
                  std::string letter) {
    return Record{{std::move(q), std::move(a), std::move(b), std::move(c), std::move(d), std::move(letter)}};
}

// Lines joined by CR LF, with nothing after the last.
inline std::string lines(std::initializer_list<std::string_view> parts) {
    std::string out;
    bool first = true;
    for (std::string_view p : parts) {
        if (!first) out += "\r\n";
        out += p;
        first = false;
    }
    return out;
}

// Record n of a generated base, distinct in every field.
inline Record numbered(std::size_t n) {
    std::string s = std::to_string(n);
    return rec("Question " + s + "?", "A" + s, "B" + s, "C" + s, "D" + s, std::string(1, static_cast<char>('a' + n % 4)));
}

inline std::string numbered_base(std::size_t count) {
    std::string out;
    for (std::size_t i = 1; i <= count; ++i) {
        const Record r = numbered(i);
        for (std::size_t f = 0; f < 6; ++f) {
            if (!out.empty()) out += "\r\n";
            out += r.fields[f];
        }
    }
    return out;
}

using testing_support::TempDir;

// Runs `body` in a child process that is killed after `seconds`; returns its exit code, or
// 128 + the signal that ended it.
inline int in_child(const std::function<int()>& body, unsigned seconds = 20) {
    pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(seconds);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int kind_code(const Status& s) { return s.ok() ? 0 : 1 + static_cast<int>(s.error().kind); }
template <class T>
int kind_code(const Result<T>& r) { return r.ok() ? 0 : 1 + static_cast<int>(r.error().kind); }
inline int kind_code(ErrorKind k) { return 1 + static_cast<int>(k); }

// Names the cases of a parameterised test by their `name` member.
inline constexpr testing_support::CaseName case_name{};

inline bool running_as_root() { return ::geteuid() == 0; }

}  // namespace bases::testing

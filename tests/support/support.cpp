#include "support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "bases/bases.h"
#include "text/cp866.h"

namespace testing_support {

TempDir::TempDir() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvo-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string cp866(std::string_view utf8) {
    auto text = text::utf8_to_cp866(utf8);
    if (!text) throw std::runtime_error("not code page 866: " + std::string(utf8));
    return *text;
}

std::string base_bytes(const std::vector<Fields>& records) {
    std::string bytes;
    for (std::size_t r = 0; r < records.size(); ++r)
        for (std::size_t f = 0; f < records[r].size(); ++f) {
            if (r + f > 0) bytes += "\r\n";
            bytes += cp866(records[r][f]);
        }
    return bytes;
}

const char* round_prefix(int round) {
    static const char* const prefixes[3] = {"Первый", "Второй", "Третий"};
    return prefixes[round - 1];
}

std::string round_base_bytes(int count, int round, const std::string& line_end) {
    return with_line_ends(base_bytes(numbered_records(count, "a", round_prefix(round))), line_end);
}

void write_bases_but(int skip, int count) {
    for (int round = 1; round <= 3; ++round)
        if (round != skip) write_file(bases::base_path(round), round_base_bytes(count, round));
}

std::string letters(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + i % 26);
    return bytes;
}

std::string fifty_megabytes(int round) {
    const std::string block = round_base_bytes(600, round);
    std::string bytes = block;
    while (bytes.size() < 50u * 1024 * 1024) bytes += "\r\n" + block;
    return bytes;
}

void write_base(const std::filesystem::path& path, const std::vector<Fields>& records) {
    write_file(path, base_bytes(records));
}

std::string with_line_ends(const std::string& bytes, const std::string& line_end) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.compare(i, 2, "\r\n") == 0) {
            out += line_end;
            ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

std::string garbage(bool keep_ctrl_z) {
    std::mt19937 random(20240607);
    std::string bytes(64 * 1024, '\0');
    for (char& c : bytes) {
        auto b = static_cast<unsigned char>(random() & 0xff);
        if (!keep_ctrl_z && b == 26) b = 27;
        c = static_cast<char>(b);
    }
    return bytes;
}

std::string garbage_records() {
    std::mt19937 random(7);
    std::string bytes;
    for (int field = 0; field < 60; ++field) {
        if (field > 0) bytes += "\r\n";
        for (int i = 0; i < 40; ++i) {
            char c;
            do c = static_cast<char>(random() & 0xff);
            while (c == ',' || c == '\r' || c == '\n' || c == '\0' || c == '\x1a' || c == '"' || c == ' ' || c == '\t');
            bytes += c;
        }
    }
    return bytes;
}

Snapshot snapshot() {
    namespace fs = std::filesystem;
    Snapshot out;
    for (auto it = fs::recursive_directory_iterator("."); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status st = it->symlink_status();
        Entry e;
        e.type = st.type();
        e.perms = st.permissions();
        if (e.type == fs::file_type::symlink) e.target = fs::read_symlink(it->path()).string();
        if (e.type == fs::file_type::regular) {
            e.size = fs::file_size(it->path());
            if (::access(it->path().c_str(), R_OK) == 0) e.bytes = read_file(it->path());
        }
        out[it->path().lexically_normal().string()] = std::move(e);
    }
    return out;
}

namespace {
void on_alarm(int) {
    static const char text[] = "\nthe program still runs after two minutes: it hangs\n";
    if (::write(2, text, sizeof text - 1) < 0) {
    }
    ::_exit(1);
}
}  // namespace

Watchdog::Watchdog() {
    std::signal(SIGALRM, on_alarm);
    ::alarm(120);
}

Watchdog::~Watchdog() {
    ::alarm(0);
    std::signal(SIGALRM, SIG_DFL);
}

std::vector<Fields> numbered_records(int count, const std::string& letter, const std::string& prefix) {
    std::vector<Fields> out;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        out.push_back({prefix + " " + n, "Ответ " + n + " A", "Ответ " + n + " B", "Ответ " + n + " C",
                       "Ответ " + n + " D", letter});
    }
    return out;
}

std::string test_name(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return out;
}

void expect_golden(const std::string& relative, const std::string& actual) {
    const std::filesystem::path path = std::filesystem::path(ZORVO_SOURCE_DIR) / "tests" / relative;
    const char* update = std::getenv("ZORVO_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(path.parent_path());
        write_file(path, actual);
        return;
    }
    if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << "golden file " << path << " is missing; run with ZORVO_UPDATE_GOLDEN=1 to create it";
        return;
    }
    const std::string expected = read_file(path);
    if (expected == actual) return;
    // Name the first differing line, so the failure reads without a diff tool.
    std::istringstream e(expected), a(actual);
    std::string el, al;
    int line = 0;
    while (true) {
        ++line;
        const bool more_e = static_cast<bool>(std::getline(e, el));
        const bool more_a = static_cast<bool>(std::getline(a, al));
        if (!more_e && !more_a) break;
        if (el != al || more_e != more_a) {
            ADD_FAILURE() << relative << " differs at line " << line << "\n  expected: [" << (more_e ? el : "<end>")
                          << "]\n  actual:   [" << (more_a ? al : "<end>") << "]";
            return;
        }
    }
    ADD_FAILURE() << relative << " differs";
}

}  // namespace testing_support

#include "text/messages.h"

#include <langinfo.h>
#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace text {
namespace {

constexpr const char* domain = "zorvo";

}  // namespace

void use_user_language(const std::string& folder) {
    // The messages come in the user's language and in the character set of the user's
    // locale; the program itself keeps the "C" character type, as it ran before it spoke
    // Russian: SDL's X11 keyboard reads past the end of a buffer when the character type
    // is a UTF-8 locale (AddressSanitizer catches it at the first key), and nothing here
    // needs the locale's character classes.
    std::setlocale(LC_MESSAGES, "");
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    const std::string kept = before ? before : "C";
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, kept.c_str());
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, codeset.c_str());
}

void use_russian(const std::string& folder) {
    std::setlocale(LC_MESSAGES, "ru_RU.UTF-8");
    bindtextdomain(domain, folder.c_str());
    bind_textdomain_codeset(domain, "UTF-8");
}

std::string installed_catalogues() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) return "/usr/share/locale";
    const fs::path beside = program.parent_path() / "locale";
    if (fs::is_directory(beside, ec)) return beside.string();
    return (program.parent_path().parent_path() / "share" / "locale").string();
}

const char* tr(const char* english) { return dgettext(domain, english); }

const char* trn(const char* one, const char* many, std::uint64_t n) {
    // The plural forms depend on the last digits only; an unsigned long may be 32 bits.
    const unsigned long kept = static_cast<unsigned long>(n < 1000000 ? n : n % 1000000 + 1000000);
    return dngettext(domain, one, many, kept);
}

std::string format(const char* form, ...) {
    va_list args;
    va_start(args, form);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, form, args);
    va_end(args);
    std::string out;
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(out.data(), out.size(), form, again);
        out.resize(static_cast<std::size_t>(size));
    }
    va_end(again);
    return out;
}

}  // namespace text

#pragma once
// The programs' own messages in the user's language: the English text is the key, looked up
// in the message catalogue of the domain "zorvo" (po/), and given back unchanged where the
// catalogue has no translation or none is installed. The screens' texts are not messages.
#include <cstdint>
#include <string>

namespace text {

// Marks a text for the catalogue where it is written (a table's help line) and translated
// where it is used, with tr().
constexpr const char* N_(const char* english) { return english; }

// The user's language for messages, from the locale's environment (LANG, LC_ALL,
// LC_MESSAGES, LANGUAGE), with the catalogues under `folder`
// (folder/ru/LC_MESSAGES/zorvo.mo). Also takes the locale's character set, to which the
// translations are converted.
void use_user_language(const std::string& folder);

// Russian messages, whatever the environment (the web pages, which have no locale).
void use_russian(const std::string& folder);

// The catalogues' folder of an installed or built program: beside the program in the build
// tree (build/locale), or share/locale above its bin/ or games/ folder.
std::string installed_catalogues();

// The translation of `english`.
[[gnu::format_arg(1)]] const char* tr(const char* english);
// The translation of `one` or `many`, as the language's plural form for `n` chooses.
[[gnu::format_arg(1)]] [[gnu::format_arg(2)]] const char* trn(const char* one, const char* many, std::uint64_t n);

// printf into a string: the messages' substitutions.
[[gnu::format(printf, 1, 2)]] std::string format(const char* form, ...);

}  // namespace text

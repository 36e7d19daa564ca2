// Numbers as text, the same in every locale. Hosts built on Qt or GTK call
// setlocale(LC_ALL, ""), after which the C library writes and reads a decimal comma on a
// German or French desktop; our texts (value texts, states, presets, the editor's figures, the
// command line's output, the LV2 description) are read by other programs and other machines,
// and by the user next to the README's examples, so every number the product writes or reads
// as text goes through here. Not for the audio thread: nothing here is needed there.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

namespace oeq {

// snprintf with a decimal point whatever the process's locale: the same result, the same
// truncation and terminator.
int formatNumbers(char* buf, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int formatNumbersV(char* buf, size_t size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));
// The same into a string of any length.
std::string numbersText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// fprintf with a decimal point, for the command-line tools' reports and generated files.
int printNumbers(FILE* to, const char* format, ...) __attribute__((format(printf, 2, 3)));

// What a reader takes for the decimal separator. Machine texts (states, preset files) are
// read strictly; what a user types also takes the comma a European keyboard gives.
enum class Decimal { POINT, POINT_OR_COMMA };

// strtod in the C locale: leading blanks, a sign, digits, a fraction and an exponent, also
// "inf", "nan" and hexadecimal as strtod reads them; 0 with *end == text when there is no
// number. With POINT_OR_COMMA a comma right after the whole part ("1,5", "-2,25e3", ",5")
// stands for the point; a number that already has its point ends at a comma ("1.5,3" is 1.5).
double readDecimal(const char* text, const char** end = nullptr, Decimal decimal = Decimal::POINT);
// strtol and strtoul in the C locale, base 10.
long readInteger(const char* text, const char** end = nullptr);
unsigned long readUnsigned(const char* text, const char** end = nullptr);

}  // namespace oeq

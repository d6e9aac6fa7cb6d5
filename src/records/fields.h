// Rendering and reading of single fields.
#pragma once

#include <string>
#include <string_view>

#include "records/decimal.h"
#include "tarven/kinds.h"

namespace tarven {

// Output of one field, appended to rec.
void put_I(std::string& rec, INT v, int w);
void put_F(std::string& rec, REAL v, int w, int d);
void put_G(std::string& rec, REAL v, int w, int d);
void put_A(std::string& rec, std::string_view s, int w);
void put_L(std::string& rec, LOGICAL v, int w);
// The free-form float: fixed form F16.8 for 0.1 <= |v| < 10^6, else 16
// columns of exponent form with one digit before the point.
void put_free_real(std::string& rec, REAL v);

// The fields of a finite value from its decimal form: F w.d, G w.d, and the
// exponent form of the free-form real (nine significant digits).
void put_F_decimal(std::string& rec, const Decimal& dec, int w, int d);
void put_G_decimal(std::string& rec, const Decimal& dec, int w, int d);
void put_free_exponent(std::string& rec, const Decimal& dec);

// Input of one field.  On failure the result is false and why says what was
// expected; nothing is stored.
bool get_I(std::string_view field, INT& v, std::string& why);
bool get_F(std::string_view field, int d, REAL& v, std::string& why);
bool get_L(std::string_view field, LOGICAL& v, std::string& why);
void get_A(std::string_view field, char* dest, int n);

}  // namespace tarven

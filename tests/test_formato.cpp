// The number texts of the output files must equal the C library's printf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "salida/FormatoNumerico.h"

namespace {

// The reference text. The largest double has 309 digits before the point, so "%.3f" needs 313
// characters and the terminator, well within 512.
std::string Printf(const char* fmt, double v) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// The value returned by EscribirG marks the end of the text, so no terminator is relied on; F3
// works the same way.
std::string G(double v) {
    char buf[trvx::kMaxTextoNumero];
    return std::string(buf, trvx::EscribirG(buf, v));
}

std::string F3(double v) {
    char buf[trvx::kMaxTextoF3];
    return std::string(buf, trvx::EscribirF3(buf, v));
}

// The fixed seed makes a failing value come back on the next run.
std::vector<double> Valores() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v = {0.0, -0.0, 1, -1, 2.5, 10, 123456, 999999, 999999.5, 1e6, -1e6, 1234567,
                             0.0001, 0.00001, 1e-5, 9.999995e-5, 0.5, 1.46724, 2.15279, -1.3014, 2.367,
                             1.4248, 2.03004, 0.0005, 0.0015, 2.0005, 1e300, -1e300, 1e-300, 5e-324,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                             inf, -inf, nan, -nan, 0.0 / 1.0};
    // A NaN made by arithmetic on this processor carries the sign bit.
    volatile double cero = 0.0;
    // volatile keeps the compiler from folding the division, so the processor makes this NaN.
    v.push_back(cero / cero);
    v.push_back(inf - inf);
    std::mt19937_64 azar(42);
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<int> exp(-20, 20);
    // Magnitudes run from tiny to about 1e21, so %g uses both its plain and its exponent form.
    for (int i = 0; i < 200000; ++i) v.push_back(mant(azar) * std::pow(10.0, exp(azar)));
    // Ties and near-ties of the sixth significant digit, and whole numbers.
    for (int i = 0; i < 20000; ++i) {
        // For i = 19 this is 150461.5, an exact tie that rounds to the even 150462.
        v.push_back((i * 7919 % 1000000) + 0.5);
        // The product is an int: 19999 * 104729 = 2094475271 just fits, so a much longer loop
        // would overflow.
        v.push_back(static_cast<double>(i * 104729));
        v.push_back(i / 1000.0 + 0.0005);
    }
    return v;
}

TEST(FormatoNumerico, GEqualsPrintfForEveryKindOfDouble) {
    for (double v : Valores()) ASSERT_EQ(G(v), Printf("%g", v)) << "bits of " << v;
}

TEST(FormatoNumerico, F3EqualsPrintfForEveryKindOfDouble) {
    for (double v : Valores()) ASSERT_EQ(F3(v), Printf("%.3f", v)) << "value " << v;
}

TEST(FormatoNumerico, NonFiniteTexts) {
    volatile double cero = 0.0;
    // The sign bit of a NaN must show in the text, as in printf.
    EXPECT_EQ(G(cero / cero), "-nan");
    EXPECT_EQ(G(std::numeric_limits<double>::quiet_NaN()), "nan");
    EXPECT_EQ(G(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(F3(1 / cero), "inf");
}

TEST(FormatoNumerico, IntegersAsPrintfD) {
    // Includes both ends of the 32-bit range.
    for (std::int64_t v : {std::int64_t{0}, std::int64_t{-7}, std::int64_t{2147483647},
                           std::int64_t{-2147483647} - 1}) {
        char buf[trvx::kMaxTextoNumero];
        char ref[64];
        std::snprintf(ref, sizeof ref, "%lld", static_cast<long long>(v));
        EXPECT_EQ(std::string(buf, trvx::EscribirEntero(buf, v)), ref);
    }
}

}  // namespace

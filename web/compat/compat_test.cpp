// The toolchain shims (charconv, bit) against what the desktop's standard library
// gives for the same calls. Built for node by the web build; exits non-zero on a
// mismatch and prints "N passed, N failed".
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace {
// Checks number formatting, number parsing and bit casting against fixed expected answers. The
// tables in main pair each input with its expected result; formatted values pass through Text, and
// each outcome goes to Expect, which updates the two counters shared by the whole run. A failed
// check does not stop the run, so one pass lists every mismatch before the totals decide the exit
// status.
int g_passed = 0, g_failed = 0;

void Expect(bool ok, const std::string& what) {
    if (ok)
        ++g_passed;
    else {
        ++g_failed;
        std::printf("FAIL %s\n", what.c_str());
    }
}

// T must stay the caller's own type, because the shortest text that reads back exactly depends on
// it: 0.1f gives "0.1", but widened to double it would give "0.10000000149011612".
template <class T>
std::string Text(T v, bool scientific = false) {
    char b[64];
    // Without a format, to_chars picks the shorter of fixed and scientific, and fixed on a tie:
    // 100.0 gives "100" over "1e+02", while 0.0001 gives "1e-04" over "0.0001".
    auto r = scientific ? std::to_chars(b, b + sizeof b, v, std::chars_format::scientific)
                        : std::to_chars(b, b + sizeof b, v);
    // to_chars writes no terminating zero, so the end of the text comes from r.ptr.
    return r.ec == std::errc() ? std::string(b, r.ptr) : "<error>";
}
} // namespace

int main() {
    // value, shortest, shortest scientific (libstdc++'s answers)
    struct D {
        double v;
        const char* plain;
        const char* sci;
    };
    const D doubles[] = {
        {0.1, "0.1", "1e-01"},
        {0.3, "0.3", "3e-01"},
        {1e20, "1e+20", "1e+20"},
        {123456789.0, "123456789", "1.23456789e+08"},
        {1.5e-7, "1.5e-07", "1.5e-07"},
        {0.0001, "1e-04", "1e-04"},
        {-0.0, "-0", "-0e+00"},
        {100.0, "100", "1e+02"},
        {1234.5, "1234.5", "1.2345e+03"},
        {5e-324, "5e-324", "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308", "1.7976931348623157e+308"},
        {3.0, "3", "3e+00"},
        {2.5e15, "2.5e+15", "2.5e+15"},
        {-42.125, "-42.125", "-4.2125e+01"},
        {INFINITY, "inf", "inf"},
    };
    for (const D& d : doubles) {
        Expect(Text(d.v) == d.plain, "to_chars(" + std::string(d.plain) + ") gave " + Text(d.v));
        Expect(Text(d.v, true) == d.sci, "to_chars scientific(" + std::string(d.sci) + ") gave " + Text(d.v, true));
    }
    struct F {
        float v;
        const char* plain;
    };
    const F floats[] = {
        {0.1f, "0.1"}, {1e10f, "1e+10"}, {3.14159f, "3.14159"}, {1e-5f, "1e-05"}, {16777216.f, "16777216"}};
    for (const F& f : floats)
        Expect(Text(f.v) == f.plain, "to_chars(float " + std::string(f.plain) + ") gave " + Text(f.v));
    char small[3];
    // "1234.5" needs six characters and the buffer holds three.
    Expect(std::to_chars(small, small + sizeof small, 1234.5).ec == std::errc::value_too_large,
           "a short buffer is refused");

    // text, characters used, error, value when accepted
    struct P {
        const char* text;
        int used;
        std::errc ec;
        double v;
    };
    // Parsing takes the longest valid prefix: "1e" uses one character because no digits follow the
    // e. An out-of-range number is still consumed whole, so "1e400" uses five.
    const P parses[] = {
        {"1.5", 3, std::errc(), 1.5},
        {"1.5x", 3, std::errc(), 1.5},
        {".5", 2, std::errc(), 0.5},
        {"5.", 2, std::errc(), 5.0},
        {"1e", 1, std::errc(), 1.0},
        {"0x10", 1, std::errc(), 0.0},
        {"-0", 2, std::errc(), -0.0},
        {"2E+3", 4, std::errc(), 2000.0},
        {"1e400", 5, std::errc::result_out_of_range, -7},
        {"1e-400", 6, std::errc::result_out_of_range, -7},
        {" 1", 0, std::errc::invalid_argument, -7},
        {"+1", 0, std::errc::invalid_argument, -7},
        {"e5", 0, std::errc::invalid_argument, -7},
        {"", 0, std::errc::invalid_argument, -7},
    };
    for (const P& p : parses) {
        // from_chars leaves its output alone on error, so rows that fail expect this -7 back.
        double v = -7;
        auto r = std::from_chars(p.text, p.text + std::strlen(p.text), v);
        // -0.0 == 0.0 is true, so only the signbit comparison catches a lost minus sign in "-0".
        const bool same =
            r.ptr - p.text == p.used && r.ec == p.ec && (v == p.v && std::signbit(v) == std::signbit(p.v));
        Expect(same, std::string("from_chars(\"") + p.text + "\") used " + std::to_string(r.ptr - p.text) + " value " +
                         std::to_string(v));
    }
    double v = 0;
    const std::string infText = "inf", nanText = "nan(1)", floatText = "0.1";
    auto inf = std::from_chars(infText.data(), infText.data() + infText.size(), v);
    Expect(inf.ec == std::errc() && std::isinf(v), "from_chars(inf)");
    // v still holds infinity here, so isnan passes only if this call stored a new value.
    auto nan = std::from_chars(nanText.data(), nanText.data() + nanText.size(), v);
    Expect(nan.ec == std::errc() && nan.ptr == nanText.data() + nanText.size() && std::isnan(v), "from_chars(nan(1))");
    float f = 0;
    Expect(std::from_chars(floatText.data(), floatText.data() + 3, f).ec == std::errc() && f == 0.1f,
           "from_chars(float)");

    Expect(std::bit_cast<std::uint32_t>(1.0f) == 0x3f800000u, "bit_cast");
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}

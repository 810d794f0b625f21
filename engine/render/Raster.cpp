#include "engine/render/Raster.h"

#include "engine/render/PackedImage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Kestrune::Engine {

namespace {

inline std::uint32_t Byte(float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

/// x · y / 255, rounded, for x, y in 0..255.
inline std::uint32_t Mul255(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y + 128u;
    return (t + (t >> 8)) >> 8;
}

/// The same on two 16-bit lanes at once (bits 0-15 and 16-31).
inline std::uint32_t Div255Lanes(std::uint32_t t) {
    t += 0x00800080u;
    return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline void Blend(std::uint32_t& d, std::uint32_t s) {
    const std::uint32_t sa = s >> 24;
    if (sa == 0) return;
    if (sa == 255) {
        d = s;
        return;
    }
    const std::uint32_t ia = 255u - sa;
    const std::uint32_t rb = Div255Lanes((s & 0x00FF00FFu) * sa + (d & 0x00FF00FFu) * ia);
    // Green in the low lane, alpha in the high one: alpha gets 255·sa + da·ia.
    const std::uint32_t ga = Div255Lanes((((s >> 8) & 0xFFu) | 0x00FF0000u) * sa + ((d >> 8) & 0x00FF00FFu) * ia);
    d = rb | (ga << 8);
}

/// p + (q − p) · f / 256 on all four channels, two at a time.
inline std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t f) {
    const std::uint32_t g = 256u - f;
    const std::uint32_t rb = (((p & 0x00FF00FFu) * g + (q & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = ((((p >> 8) & 0x00FF00FFu) * g + ((q >> 8) & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    return rb | (ag << 8);
}

struct Tint {
    std::uint32_t r, g, b, a;
    bool white;
    explicit Tint(Color c)
        : r(Byte(c.r)), g(Byte(c.g)), b(Byte(c.b)), a(Byte(c.a)), white(r == 255 && g == 255 && b == 255 && a == 255) {}
    std::uint32_t Apply(std::uint32_t p) const {
        if (white) return p;
        return (Mul255(p >> 24, a) << 24) | (Mul255((p >> 16) & 0xFFu, r) << 16) | (Mul255((p >> 8) & 0xFFu, g) << 8) |
               Mul255(p & 0xFFu, b);
    }
};

/// 16.16 fixed point; truncation is enough (a run's ends are clamped or checked).
inline long long Fixed(double v) { return static_cast<long long>(v * 65536.0 + (v >= 0 ? 0.5 : -0.5)); }

/// Where a run of pixels reads its texels from: the pixels and the source
/// rectangle's bounds (samples never leave it).
struct Sampler {
    const std::uint32_t* tex;
    int stride;
    int minX, maxX, minY, maxY;
};

/// A texel under the tint, blended into the target. For white textures the colour
/// is the tint's and only the alpha is read.
template <bool White>
struct Painter {
    Tint tint;
    std::uint32_t colour; // the tint as a pixel, for white textures
    inline void operator()(std::uint32_t& d, std::uint32_t texel) const {
        if constexpr (White) {
            const std::uint32_t a = tint.a == 255 ? (texel >> 24) : Mul255(texel >> 24, tint.a);
            if (a == 0) return;
            if (a == 255) {
                d = colour;
                return;
            }
            const std::uint32_t ia = 255u - a;
            const std::uint32_t rb = Div255Lanes((colour & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * ia);
            const std::uint32_t ga =
                Div255Lanes((((colour >> 8) & 0xFFu) | 0x00FF0000u) * a + ((d >> 8) & 0x00FF00FFu) * ia);
            d = rb | (ga << 8);
        } else {
            Blend(d, tint.Apply(texel));
        }
    }
};

// Four pixels at a time, with the compiler's portable vector types (SSE2 on x86,
// NEON on ARM). The blend is branch-free: alpha 0 leaves the pixel and alpha 255
// replaces it exactly, so no lane needs a test.
typedef std::uint32_t U32x4 __attribute__((vector_size(16)));
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));

/// Lane-pair products: every 16-bit half of x times the matching half of f. Each
/// product here is at most 255 · 255, so 16-bit multiplies (cheap on every SIMD
/// set, unlike 32-bit ones on plain SSE2) give the exact result.
inline U32x4 Mul16(U32x4 x, U32x4 f) { return std::bit_cast<U32x4>(std::bit_cast<U16x8>(x) * std::bit_cast<U16x8>(f)); }
/// Each lane's value (below 256) in both of its halves.
inline U32x4 Both(U32x4 v) { return v | (v << 16); }

inline U32x4 Div255Lanes(U32x4 t) {
    const U32x4 round = {0x00800080u, 0x00800080u, 0x00800080u, 0x00800080u};
    const U32x4 mask = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    t += round;
    return ((t + ((t >> 8) & mask)) >> 8) & mask;
}

/// Blends the colour `colour` with alphas `alpha[0..n)` (already tinted) into out.
void BlendColourRun(std::uint32_t* __restrict out, const std::uint32_t* __restrict alpha, int n, std::uint32_t colour) {
    const U32x4 mask = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    const std::uint32_t crb = colour & 0x00FF00FFu, cga = ((colour >> 8) & 0xFFu) | 0x00FF0000u;
    const U32x4 rbC = {crb, crb, crb, crb}, gaC = {cga, cga, cga, cga};
    const U32x4 full = {255u, 255u, 255u, 255u};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        // Whole groups that are clear or solid (a shape's surroundings and inside)
        // need no arithmetic.
        const std::uint32_t any = alpha[i] | alpha[i + 1] | alpha[i + 2] | alpha[i + 3];
        if (any == 0) continue;
        if ((alpha[i] & alpha[i + 1] & alpha[i + 2] & alpha[i + 3]) == 255u) {
            out[i] = out[i + 1] = out[i + 2] = out[i + 3] = colour | 0xFF000000u;
            continue;
        }
        U32x4 a, d;
        std::memcpy(&a, alpha + i, sizeof a);
        std::memcpy(&d, out + i, sizeof d);
        const U32x4 a2 = Both(a), ia2 = Both(full - a);
        const U32x4 rb = Div255Lanes(Mul16(rbC, a2) + Mul16(d & mask, ia2));
        const U32x4 ga = Div255Lanes(Mul16(gaC, a2) + Mul16((d >> 8) & mask, ia2));
        const U32x4 r = rb | (ga << 8);
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < n; ++i) {
        const std::uint32_t a = alpha[i], ia = 255u - a, d = out[i];
        out[i] =
            Div255Lanes(crb * a + (d & 0x00FF00FFu) * ia) | (Div255Lanes(cga * a + ((d >> 8) & 0x00FF00FFu) * ia) << 8);
    }
}

/// Blends one colour (with its alpha) over a run.
void BlendConstantRun(std::uint32_t* __restrict out, int n, std::uint32_t c) {
    const std::uint32_t a = c >> 24, ia = 255u - a;
    const std::uint32_t rbA = (c & 0x00FF00FFu) * a, gaA = ((((c >> 8) & 0xFFu) | 0x00FF0000u)) * a;
    const U32x4 mask = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    const U32x4 rbC = {rbA, rbA, rbA, rbA}, gaC = {gaA, gaA, gaA, gaA};
    const std::uint32_t ia2 = ia | (ia << 16);
    const U32x4 iaV = {ia2, ia2, ia2, ia2};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        U32x4 d;
        std::memcpy(&d, out + i, sizeof d);
        const U32x4 r = Div255Lanes(rbC + Mul16(d & mask, iaV)) | (Div255Lanes(gaC + Mul16((d >> 8) & mask, iaV)) << 8);
        std::memcpy(out + i, &r, sizeof r);
    }
    for (; i < n; ++i)
        out[i] = Div255Lanes(rbA + (out[i] & 0x00FF00FFu) * ia) |
                 (Div255Lanes(gaA + ((out[i] >> 8) & 0x00FF00FFu) * ia) << 8);
}

/// Narrows [i0, i1) to the steps i where (c0 + dc·i) >> 16 stays in [lo, hi].
void SafeRange(long long c0, long long dc, int lo, int hi, int& i0, int& i1) {
    const long long minC = static_cast<long long>(lo) << 16, maxC = (static_cast<long long>(hi + 1) << 16) - 1;
    if (dc == 0) {
        if (c0 < minC || c0 > maxC) i1 = i0;
        return;
    }
    // c(i) >= minC and c(i) <= maxC, solved for i with exact integer rounding.
    auto ceilDiv = [](long long a, long long b) { return a / b + ((a % b != 0) && ((a > 0) == (b > 0))); };
    auto floorDiv = [](long long a, long long b) { return a / b - ((a % b != 0) && ((a > 0) != (b > 0))); };
    long long first, last;
    if (dc > 0) {
        first = ceilDiv(minC - c0, dc);
        last = floorDiv(maxC - c0, dc);
    } else {
        first = ceilDiv(maxC - c0, dc);
        last = floorDiv(minC - c0, dc);
    }
    i0 = static_cast<int>(std::clamp<long long>(std::max<long long>(i0, first), i0, i1));
    i1 = static_cast<int>(std::clamp<long long>(std::min<long long>(i1, last + 1), i0, i1));
}

// The runs take everything by value: the target row is written through a pointer of
// the same type as the texels, and copies keep the compiler from reloading them
// after every store. Each run is split into a middle whose samples lie inside the
// source (no clamping) and ends that clamp.
template <bool White>
void RunNearest(std::uint32_t* __restrict out, int n, Sampler s, Painter<White> paint, long long u, long long v,
                long long du, long long dv) {
    const std::uint32_t* __restrict tex = s.tex;
    int i0 = 0, i1 = n;
    SafeRange(u, du, s.minX, s.maxX, i0, i1);
    SafeRange(v, dv, s.minY, s.maxY, i0, i1);
    auto clamped = [&](int i) {
        const int tx = std::clamp(static_cast<int>((u + du * i) >> 16), s.minX, s.maxX);
        const int ty = std::clamp(static_cast<int>((v + dv * i) >> 16), s.minY, s.maxY);
        paint(out[i], tex[static_cast<std::ptrdiff_t>(ty) * s.stride + tx]);
    };
    if (i0 >= i1) {
        for (int i = 0; i < n; ++i) clamped(i);
        return;
    }
    for (int i = 0; i < i0; ++i) clamped(i);
    long long cu = u + du * i0, cv = v + dv * i0;
    if constexpr (White) {
        // Alphas first, then one vector blend of the tint colour over the run.
        std::uint32_t alpha[256];
        for (int i = i0; i < i1;) {
            const int m = std::min(256, i1 - i);
            if (dv == 0) {
                const std::uint32_t* __restrict row = tex + static_cast<std::ptrdiff_t>(cv >> 16) * s.stride;
                for (int k = 0; k < m; ++k, cu += du) alpha[k] = row[cu >> 16] >> 24;
            } else {
                for (int k = 0; k < m; ++k, cu += du, cv += dv)
                    alpha[k] = tex[static_cast<std::ptrdiff_t>(cv >> 16) * s.stride + (cu >> 16)] >> 24;
            }
            if (paint.tint.a != 255)
                for (int k = 0; k < m; ++k) alpha[k] = Mul255(alpha[k], paint.tint.a);
            BlendColourRun(out + i, alpha, m, paint.colour);
            i += m;
        }
    } else if (dv == 0) {
        // An unturned picture: one texel row for the whole run.
        const std::uint32_t* __restrict row = tex + static_cast<std::ptrdiff_t>(cv >> 16) * s.stride;
        for (int i = i0; i < i1; ++i, cu += du) paint(out[i], row[cu >> 16]);
    } else {
        for (int i = i0; i < i1; ++i, cu += du, cv += dv)
            paint(out[i], tex[static_cast<std::ptrdiff_t>(cv >> 16) * s.stride + (cu >> 16)]);
    }
    for (int i = i1; i < n; ++i) clamped(i);
}

template <bool White>
inline std::uint32_t SampleBilinear(const std::uint32_t* __restrict tex, std::ptrdiff_t r0, std::ptrdiff_t r1, int tx0,
                                    int tx1, std::uint32_t fx, std::uint32_t fy) {
    if constexpr (White) {
        // Only alpha varies: interpolate that one channel.
        const std::uint32_t top = (tex[r0 + tx0] >> 24) * (256u - fx) + (tex[r0 + tx1] >> 24) * fx;
        const std::uint32_t bottom = (tex[r1 + tx0] >> 24) * (256u - fx) + (tex[r1 + tx1] >> 24) * fx;
        return ((top * (256u - fy) + bottom * fy + 32768u) >> 16) << 24;
    } else {
        return Lerp(Lerp(tex[r0 + tx0], tex[r0 + tx1], fx), Lerp(tex[r1 + tx0], tex[r1 + tx1], fx), fy);
    }
}

template <bool White>
void RunBilinear(std::uint32_t* __restrict out, int n, Sampler s, Painter<White> paint, long long u, long long v,
                 long long du, long long dv) {
    const std::uint32_t* __restrict tex = s.tex;
    int i0 = 0, i1 = n;
    SafeRange(u, du, s.minX, s.maxX - 1, i0, i1);
    SafeRange(v, dv, s.minY, s.maxY - 1, i0, i1);
    auto clamped = [&](int i) {
        const long long cu = u + du * i, cv = v + dv * i;
        const int ux = static_cast<int>(cu >> 16), vy = static_cast<int>(cv >> 16);
        const std::uint32_t fx = static_cast<std::uint32_t>((cu >> 8) & 0xFF),
                            fy = static_cast<std::uint32_t>((cv >> 8) & 0xFF);
        const int tx0 = std::clamp(ux, s.minX, s.maxX), tx1 = std::clamp(ux + 1, s.minX, s.maxX);
        const std::ptrdiff_t r0 = static_cast<std::ptrdiff_t>(std::clamp(vy, s.minY, s.maxY)) * s.stride;
        const std::ptrdiff_t r1 = static_cast<std::ptrdiff_t>(std::clamp(vy + 1, s.minY, s.maxY)) * s.stride;
        paint(out[i], SampleBilinear<White>(tex, r0, r1, tx0, tx1, fx, fy));
    };
    if (i0 >= i1) {
        for (int i = 0; i < n; ++i) clamped(i);
        return;
    }
    for (int i = 0; i < i0; ++i) clamped(i);
    long long cu = u + du * i0, cv = v + dv * i0;
    if constexpr (White) {
        std::uint32_t alpha[256];
        for (int i = i0; i < i1;) {
            const int m = std::min(256, i1 - i);
            for (int k = 0; k < m; ++k, cu += du, cv += dv) {
                const std::ptrdiff_t r0 = static_cast<std::ptrdiff_t>(cv >> 16) * s.stride;
                const int tx0 = static_cast<int>(cu >> 16);
                alpha[k] = SampleBilinear<true>(tex, r0, r0 + s.stride, tx0, tx0 + 1,
                                                static_cast<std::uint32_t>((cu >> 8) & 0xFF),
                                                static_cast<std::uint32_t>((cv >> 8) & 0xFF)) >>
                           24;
            }
            if (paint.tint.a != 255)
                for (int k = 0; k < m; ++k) alpha[k] = Mul255(alpha[k], paint.tint.a);
            BlendColourRun(out + i, alpha, m, paint.colour);
            i += m;
        }
        for (int i = i1; i < n; ++i) clamped(i);
        return;
    }
    for (int i = i0; i < i1; ++i, cu += du, cv += dv) {
        const std::ptrdiff_t r0 = static_cast<std::ptrdiff_t>(cv >> 16) * s.stride;
        const int tx0 = static_cast<int>(cu >> 16);
        paint(out[i],
              SampleBilinear<White>(tex, r0, r0 + s.stride, tx0, tx0 + 1, static_cast<std::uint32_t>((cu >> 8) & 0xFF),
                                    static_cast<std::uint32_t>((cv >> 8) & 0xFF)));
    }
    for (int i = i1; i < n; ++i) clamped(i);
}

// Whole-number rounding without a library call (the values are small).
inline int FloorI(double x) {
    const int i = static_cast<int>(x);
    return i - (x < i);
}
inline int CeilI(double x) {
    const int i = static_cast<int>(x);
    return i + (x > i);
}

/// Columns [lo, hi) of a row where val0 + d·i stays in [0, 1).
void NarrowSpan(double val0, double d, int& lo, int& hi) {
    if (std::fabs(d) < 1e-12) {
        if (val0 < 0.0 || val0 >= 1.0) hi = lo;
        return;
    }
    const double t0 = (0.0 - val0) / d, t1 = (1.0 - val0) / d;
    int start, end; // inclusive start, exclusive end
    // Far outside the row: keep the clamps below from overflowing an int.
    const double limit = 1e8;
    const double c0 = std::clamp(t0, -limit, limit), c1 = std::clamp(t1, -limit, limit);
    if (d > 0) {
        start = CeilI(c0);
        end = CeilI(c1);
    } else {
        start = FloorI(c1) + 1;
        end = FloorI(c0) + 1;
    }
    lo = std::max(lo, start);
    hi = std::min(hi, end);
}

/// Walks the pixels whose centres lie inside the parallelogram TL + a·e1 + b·e2
/// (a, b in [0, 1)); `row(y, x0, x1, a, b, da, db)` handles one run.
template <class RowFn>
void Scan(const RasterView& view, const Quad& quadIn, RowFn&& row) {
    if (!Renderer::IsFinite(quadIn)) return;
    Quad q = quadIn;
    if (Renderer::IsAxisAligned(q))
        for (auto& p : q) p = {std::round(p.x), std::round(p.y)};
    const double tlx = q[1].x, tly = q[1].y;
    const double e1x = q[2].x - tlx, e1y = q[2].y - tly; // along the picture's width
    const double e2x = q[0].x - tlx, e2y = q[0].y - tly; // down its height
    const double det = e1x * e2y - e1y * e2x;
    // Slivers thinner than a hundredth of a pixel cover no pixel centre; skipping
    // them also keeps the texel steps (1 / thickness) in range.
    const double len1 = std::hypot(e1x, e1y), len2 = std::hypot(e2x, e2y);
    if (len1 <= 0.0 || len2 <= 0.0 || std::fabs(det) / len1 < 0.01 || std::fabs(det) / len2 < 0.01) return;
    const double dax = e2y / det, day = -e2x / det, dbx = -e1y / det, dby = e1x / det;
    float minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const auto& p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Clamped to the view first: far-off corners must not overflow an int.
    const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
    const int ix0 = static_cast<int>(std::floor(std::clamp(minX, 0.f, w))),
              ix1 = static_cast<int>(std::ceil(std::clamp(maxX, 0.f, w)));
    const int iy0 = static_cast<int>(std::floor(std::clamp(minY, 0.f, h))),
              iy1 = static_cast<int>(std::ceil(std::clamp(maxY, 0.f, h)));
    if (ix0 >= ix1 || iy0 >= iy1) return;
    for (int y = iy0; y < iy1; ++y) {
        const double px = ix0 + 0.5 - tlx, py = y + 0.5 - tly;
        const double a0 = px * dax + py * day, b0 = px * dbx + py * dby;
        int lo = 0, hi = ix1 - ix0;
        NarrowSpan(a0, dax, lo, hi);
        NarrowSpan(b0, dbx, lo, hi);
        if (lo >= hi) continue;
        row(y, ix0 + lo, ix0 + hi, a0 + dax * lo, b0 + dbx * lo, dax, dbx);
    }
}

} // namespace

std::uint32_t Raster::Pack(Color c) { return (Byte(c.a) << 24) | (Byte(c.r) << 16) | (Byte(c.g) << 8) | Byte(c.b); }

void Raster::Fill(const RasterView& v, std::uint32_t argb) {
    if (v.width <= 0 || v.height <= 0) return;
    // One row by hand, the others copied: the library's copy is far faster.
    std::fill_n(v.pixels, v.width, argb);
    for (int y = 1; y < v.height; ++y)
        std::memcpy(v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride, v.pixels,
                    static_cast<std::size_t>(v.width) * sizeof(std::uint32_t));
}

void Raster::FillRect(const RasterView& v, const Rect& r, Color color) {
    const std::uint32_t c = Pack(color);
    if ((c >> 24) == 0 || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return;
    const float w = static_cast<float>(v.width), h = static_cast<float>(v.height);
    const int x0 = static_cast<int>(std::round(std::clamp(r.x, 0.f, w))),
              x1 = static_cast<int>(std::round(std::clamp(r.x + r.width, 0.f, w)));
    const int y0 = static_cast<int>(std::round(std::clamp(r.y, 0.f, h))),
              y1 = static_cast<int>(std::round(std::clamp(r.y + r.height, 0.f, h)));
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride;
        if ((c >> 24) == 255)
            std::fill(row + x0, row + x1, c);
        else
            BlendConstantRun(row + x0, x1 - x0, c);
    }
}

void Raster::FillQuad(const RasterView& v, const Quad& q, Color color) {
    const std::uint32_t c = Pack(color);
    if ((c >> 24) == 0) return;
    const bool opaque = (c >> 24) == 255;
    Scan(v, q, [&](int y, int x0, int x1, double, double, double, double) {
        std::uint32_t* row = v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride;
        if (opaque)
            std::fill(row + x0, row + x1, c);
        else
            BlendConstantRun(row + x0, x1 - x0, c);
    });
}

void Raster::DrawImage(const RasterView& v, const PackedImage& image, const Rect& sourceIn, const Quad& q,
                       Color tintColor, bool filter) {
    // Only the part of the source inside the image can be sampled.
    const float sx0 = std::clamp(sourceIn.x, 0.f, static_cast<float>(image.width)),
                sy0 = std::clamp(sourceIn.y, 0.f, static_cast<float>(image.height));
    const float sx1 = std::clamp(sourceIn.x + sourceIn.width, sx0, static_cast<float>(image.width));
    const float sy1 = std::clamp(sourceIn.y + sourceIn.height, sy0, static_cast<float>(image.height));
    const Rect source{sx0, sy0, sx1 - sx0, sy1 - sy0};
    const Tint tint(tintColor);
    if (!Renderer::IsFinite(q) || !std::isfinite(source.width) || !std::isfinite(source.height)) return;
    if (tint.a == 0 || image.width <= 0 || image.height <= 0 || source.width <= 0.f || source.height <= 0.f) return;
    // Source pixels per target pixel along the picture's two edges.
    const double w1 = std::hypot(q[2].x - q[1].x, q[2].y - q[1].y), w2 = std::hypot(q[0].x - q[1].x, q[0].y - q[1].y);
    if (w1 < 1e-6 || w2 < 1e-6) return;
    const double scale = std::sqrt((source.width / w1) * (source.height / w2));
    const PackedImage* img = &image;
    if (filter && scale >= 2.0 && !image.levels.empty()) {
        const int level =
            std::min(static_cast<int>(std::floor(std::log2(scale))), static_cast<int>(image.levels.size()));
        img = &image.levels[static_cast<std::size_t>(level - 1)];
    }
    const double kx = static_cast<double>(img->width) / image.width,
                 ky = static_cast<double>(img->height) / image.height;
    const double sx = source.x * kx, sy = source.y * ky, sw = source.width * kx, sh = source.height * ky;
    // Samples stay inside the source rectangle, so sprites of one sheet never bleed.
    const int minTx = std::clamp(static_cast<int>(std::floor(sx)), 0, img->width - 1);
    const int maxTx = std::clamp(static_cast<int>(std::ceil(sx + sw)) - 1, minTx, img->width - 1);
    const int minTy = std::clamp(static_cast<int>(std::floor(sy)), 0, img->height - 1);
    const int maxTy = std::clamp(static_cast<int>(std::ceil(sy + sh)) - 1, minTy, img->height - 1);
    // Filtering pays off when a picture is blown up; drawn up to 1.7 times its size
    // the nearest texel is indistinguishable and several times cheaper.
    const bool bilinear = filter && scale < 0.6;

    if (image.uniform) {
        // A plain picture: a fill of its one colour under the tint.
        const std::uint32_t p = tint.Apply(image.pixels.front());
        FillQuad(
            v, q,
            Color{((p >> 16) & 0xFFu) / 255.f, ((p >> 8) & 0xFFu) / 255.f, (p & 0xFFu) / 255.f, (p >> 24) / 255.f});
        return;
    }
    const Sampler sampler{img->pixels.data(), img->width, minTx, maxTx, minTy, maxTy};
    const double off = bilinear ? 0.5 : 0.0;
    // The steps along a row are the same for every row.
    long long du = 0, dv = 0;
    {
        Quad snapped = q;
        if (Renderer::IsAxisAligned(snapped))
            for (auto& p : snapped) p = {std::round(p.x), std::round(p.y)};
        const double e1x = snapped[2].x - snapped[1].x, e1y = snapped[2].y - snapped[1].y;
        const double e2x = snapped[0].x - snapped[1].x, e2y = snapped[0].y - snapped[1].y;
        const double det = e1x * e2y - e1y * e2x;
        const double len1 = std::hypot(e1x, e1y), len2 = std::hypot(e2x, e2y);
        if (len1 <= 0.0 || len2 <= 0.0 || std::fabs(det) / len1 < 0.01 || std::fabs(det) / len2 < 0.01) return;
        du = Fixed(e2y / det * sw);
        dv = Fixed(-e1y / det * sh);
    }
    const bool white = img->whiteRgb;
    const std::uint32_t colour = (255u << 24) | (tint.r << 16) | (tint.g << 8) | tint.b;
    Scan(v, q, [&](int y, int x0, int x1, double a, double b, double, double) {
        std::uint32_t* row = v.pixels + static_cast<std::ptrdiff_t>(y) * v.stride;
        // 16.16 fixed point texel coordinates, stepped along the run.
        const long long u = Fixed(sx + a * sw - off), vv = Fixed(sy + b * sh - off);
        const int n = x1 - x0;
        if (white) {
            const Painter<true> paint{tint, colour};
            bilinear ? RunBilinear(row + x0, n, sampler, paint, u, vv, du, dv)
                     : RunNearest(row + x0, n, sampler, paint, u, vv, du, dv);
        } else {
            const Painter<false> paint{tint, colour};
            bilinear ? RunBilinear(row + x0, n, sampler, paint, u, vv, du, dv)
                     : RunNearest(row + x0, n, sampler, paint, u, vv, du, dv);
        }
    });
}

} // namespace Kestrune::Engine

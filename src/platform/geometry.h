/*
 * Value types for the display tree's geometry: points, axis-aligned rectangles and affine
 * matrices. A matrix is built from an element's position, scale and rotation, multiplied with
 * others to pass through several coordinate spaces, then applied to points or rectangles, or
 * inverted to go back.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace platform {

struct Point {
  double x = 0, y = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  // Left and top edges count, right and bottom do not, so a point on an edge shared by two
  // neighbours belongs to one.
  bool contains(Point p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool intersects(const Rect& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  // Rectangles that do not meet give a zero side, never a negative one: spans 0..10 and 20..30
  // give l = 20, r = 10, width 0.
  Rect intersected(const Rect& o) const {
    double l = std::max(x, o.x), t = std::max(y, o.y);
    double r = std::min(x + w, o.x + o.w), b = std::min(y + h, o.y + o.h);
    return {l, t, std::max(0.0, r - l), std::max(0.0, b - t)};
  }
  // An empty side is ignored, so a default Rect can start a running union without pulling it to
  // the origin.
  Rect united(const Rect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    double l = std::min(x, o.x), t = std::min(y, o.y);
    double r = std::max(x + w, o.x + o.w), b = std::max(y + h, o.y + o.h);
    return {l, t, r - l, b - t};
  }
};

// A 2D affine transform: x' = a x + c y + tx, y' = b x + d y + ty.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Matrix fromTransform(double x, double y, double sx, double sy, double rotationDeg) {
    if (rotationDeg == 0) return {sx, 0, 0, sy, x, y};  // most elements: no trigonometry per frame
    double r = rotationDeg * 3.14159265358979323846 / 180.0;
    double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  // this after o: apply o first, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool invertible() const { return a * d - b * c != 0; }
  // A zero scale has no inverse and yields the all-zero matrix, which sends every point to the
  // origin; invertible() tells the cases apart.
  Matrix inverted() const {
    double det = a * d - b * c;
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // All four corners are needed because rotation can make any of them the extreme: 10 by 4 turned
  // 90 degrees becomes 4 by 10.
  Rect applyRect(const Rect& r) const {
    Point p[4] = {apply({r.x, r.y}), apply({r.x + r.w, r.y}), apply({r.x, r.y + r.h}),
                  apply({r.x + r.w, r.y + r.h})};
    double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
    for (auto& q : p) {
      l = std::min(l, q.x);
      t = std::min(t, q.y);
      rr = std::max(rr, q.x);
      bb = std::max(bb, q.y);
    }
    return {l, t, rr - l, bb - t};
  }
};

}  // namespace platform

#pragma once
// A point on the page in millimetres, Y downwards, in extended precision.

struct TMMPoint {
  long double X = 0;
  long double Y = 0;
  friend bool operator==(const TMMPoint&, const TMMPoint&) = default;
};

#include "uBoxFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// The windows of one axis: output pixel u averages Count[u] source pixels from Left[u] on, each
// with the weight Weight[u] (1 / Count[u] as FreeImage computes it).
struct TBoxWindows {
  std::vector<int> Left;
  std::vector<int> Count;
  std::vector<double> Weight;
  int MaxCount = 0;
};

// FreeImage's box filter (half-width 0.5, widened by the reduction when shrinking) for dst
// pixels from src pixels; none when a window is not a plain average (never for a box).
std::optional<TBoxWindows> BoxWindows(int dst, int src) {
  const double scale = double(dst) / double(src);
  const double halfWidth = scale < 1 ? 0.5 / scale : 0.5;
  const double filterScale = scale < 1 ? scale : 1.0;
  const double offset = 0.5 / scale;
  TBoxWindows windows;
  windows.Left.reserve(size_t(dst));
  windows.Count.reserve(size_t(dst));
  windows.Weight.reserve(size_t(dst));
  std::vector<double> weights;
  for (int u = 0; u < dst; ++u) {
    const double centre = double(u) / scale + offset;
    const int left = std::max(0, int(centre - halfWidth + 0.5));
    const int right = std::min(int(centre + halfWidth + 0.5), src);
    weights.clear();
    double total = 0;
    for (int i = left; i < right; ++i) {
      const double x = filterScale * (double(i) + 0.5 - centre);
      const double weight = filterScale * (std::fabs(x) <= 0.5 ? 1.0 : 0.0);
      weights.push_back(weight);
      total += weight;
    }
    if (total > 0 && total != 1)
      for (double& weight : weights) weight /= total;
    // The pixels of weight 0 at either end add nothing; those between must all weigh the same.
    size_t first = 0, last = weights.size();
    while (first < last && weights[first] == 0) ++first;
    while (last > first && weights[last - 1] == 0) --last;
    if (first == last) return std::nullopt;
    for (size_t k = first; k < last; ++k)
      if (weights[k] != weights[first]) return std::nullopt;
    windows.Left.push_back(left + int(first));
    windows.Count.push_back(int(last - first));
    windows.Weight.push_back(weights[first]);
    windows.MaxCount = std::max(windows.MaxCount, int(last - first));
  }
  return windows;
}

constexpr uint16_t kTie = 0xFFFF;
// Windows of up to this many pixels are averaged through a table and summed in 16 bits.
constexpr int kLargestTabled = 256;

// The average of n values that sum to sum, rounded half up; kTie when it lies exactly on a half
// (FreeImage's double sum may then fall on either side).
inline unsigned Average(uint32_t sum, uint32_t n) {
  const uint32_t twice = 2 * sum;
  if (twice % (2 * n) == n) return kTie;
  return (twice + n) / (2 * n);
}

// A window of n pixels whose weight is exactly 1 / n, n a power of two: every product and sum
// of FreeImage's is exact, so a half is always rounded up.
bool HalvesRoundUp(int n, double weight) {
  return (n & (n - 1)) == 0 && weight == 1.0 / n && weight * n == 1.0;
}

// Average() for every sum of n bytes (n up to kLargestTabled); for a window whose halves round
// up, those too.
class TAverages {
 public:
  const uint16_t* For(int n, double weight) {
    const bool halvesUp = HalvesRoundUp(n, weight);
    auto& tables = FTables[halvesUp ? 1 : 0];
    if (size_t(n) >= tables.size()) tables.resize(size_t(n) + 1);
    std::vector<uint16_t>& table = tables[size_t(n)];
    if (table.empty()) {
      table.resize(size_t(255 * n + 1));
      for (uint32_t s = 0; s < table.size(); ++s) {
        const unsigned v = Average(s, uint32_t(n));
        table[s] = uint16_t(v == kTie && halvesUp ? (2 * s + uint32_t(n)) / (2 * uint32_t(n)) : v);
      }
    }
    return table.data();
  }

 private:
  std::vector<std::vector<uint16_t>> FTables[2];
};

// FreeImage's own average for a tie: the weighted values added one by one in double
// precision, rounded half up.
inline uint8_t WeightedSum(const uint8_t* first, ptrdiff_t step, int n, double weight) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += weight * double(first[i * step]);
  return uint8_t(std::clamp(int(sum + 0.5), 0, 255));
}

// The rows along their length. The windows of an axis hold Least or Least + 1 pixels (other
// sizes are rare and summed one by one), so the sums of Least and of Least + 1 bytes, Channels
// apart, are formed for every byte of the row first, in loops the compiler vectorises; each
// output value is then one look-up.
template <int Channels>
class TRowScaler {
 public:
  TRowScaler(const TBoxWindows& windows, int srcWidth, TAverages& averages)
      : FWindows(windows), FSrcBytes(srcWidth * Channels) {
    FLeast = *std::min_element(windows.Count.begin(), windows.Count.end());
    const size_t width = windows.Left.size();
    FTables.resize(width);
    FKind.resize(width);
    for (size_t x = 0; x < width; ++x) {
      const int n = windows.Count[x];
      FTables[x] = averages.For(n, windows.Weight[x]);
      FKind[x] = uint8_t(n == FLeast ? 0 : n == FLeast + 1 ? 1 : 2);
    }
    FSums[0].resize(size_t(FSrcBytes));
    FSums[1].resize(size_t(FSrcBytes));
  }

  void Scale(const uint8_t* src, uint8_t* dst) {
    // FSums[0][k]: the FLeast bytes from k on; FSums[1][k]: one more.
    uint16_t* least = FSums[0].data();
    uint16_t* more = FSums[1].data();
    const int span = FSrcBytes - (FLeast - 1) * Channels;
    for (int k = 0; k < span; ++k) least[k] = src[k];
    for (int i = 1; i < FLeast; ++i) {
      const uint8_t* from = src + i * Channels;
      for (int k = 0; k < span; ++k) least[k] = uint16_t(least[k] + from[k]);
    }
    const int moreSpan = span - Channels;
    const uint8_t* next = src + FLeast * Channels;
    for (int k = 0; k < moreSpan; ++k) more[k] = uint16_t(least[k] + next[k]);

    const int width = int(FWindows.Left.size());
    for (int x = 0; x < width; ++x, dst += Channels) {
      const int k = FWindows.Left[size_t(x)] * Channels;
      const uint16_t* table = FTables[size_t(x)];
      const uint8_t kind = FKind[size_t(x)];
      if (kind == 2) {
        const int n = FWindows.Count[size_t(x)];
        for (int c = 0; c < Channels; ++c) {
          uint32_t sum = 0;
          for (int i = 0; i < n; ++i) sum += src[k + i * Channels + c];
          dst[c] = Finished(table[sum], src + k + c, x);
        }
        continue;
      }
      const uint16_t* sums = kind == 0 ? least : more;
      for (int c = 0; c < Channels; ++c) dst[c] = Finished(table[sums[k + c]], src + k + c, x);
    }
  }

 private:
  uint8_t Finished(uint16_t v, const uint8_t* first, int x) const {
    if (v != kTie) return uint8_t(v);
    return WeightedSum(first, Channels, FWindows.Count[size_t(x)], FWindows.Weight[size_t(x)]);
  }

  const TBoxWindows& FWindows;
  const int FSrcBytes;
  int FLeast = 1;
  std::vector<const uint16_t*> FTables;
  std::vector<uint8_t> FKind;  // 0: FLeast pixels, 1: FLeast + 1, 2: another count
  std::vector<uint16_t> FSums[2];
};

// Small windows: along the rows, then down the columns, FreeImage's order. The rows scaled
// along their length are kept while the windows down the columns need them, source row r in
// slot r % ringSize.
template <int Channels>
void RescaleSmallWindows(FIBITMAP* src, FIBITMAP* dst, const TBoxWindows& across,
                         const TBoxWindows& down) {
  const size_t rowBytes = across.Left.size() * Channels;
  TAverages averages;
  TRowScaler<Channels> rowScaler(across, int(FreeImage_GetWidth(src)), averages);
  const int ringSize = down.MaxCount + 1;
  std::vector<uint8_t> scaled(rowBytes * size_t(ringSize));
  std::vector<int> rowInSlot(size_t(ringSize), -1);
  auto scaledRow = [&](int r) {
    uint8_t* row = scaled.data() + rowBytes * size_t(r % ringSize);
    if (rowInSlot[size_t(r % ringSize)] != r) {
      rowScaler.Scale(FreeImage_GetScanLine(src, r), row);
      rowInSlot[size_t(r % ringSize)] = r;
    }
    return row;
  };

  std::vector<uint16_t> sums(rowBytes);
  std::vector<const uint8_t*> rows(size_t(down.MaxCount));
  for (size_t y = 0; y < down.Left.size(); ++y) {
    const int n = down.Count[y];
    for (int i = 0; i < n; ++i) rows[size_t(i)] = scaledRow(down.Left[y] + i);
    uint16_t* s = sums.data();
    const uint8_t* first = rows[0];
    for (size_t k = 0; k < rowBytes; ++k) s[k] = first[k];
    for (int i = 1; i < n; ++i) {
      const uint8_t* row = rows[size_t(i)];
      for (size_t k = 0; k < rowBytes; ++k) s[k] = uint16_t(s[k] + row[k]);
    }
    const double weight = down.Weight[y];
    const uint16_t* table = averages.For(n, weight);
    uint8_t* out = FreeImage_GetScanLine(dst, int(y));
    for (size_t k = 0; k < rowBytes; ++k) {
      const uint16_t v = table[s[k]];
      if (v != kTie) {
        out[k] = uint8_t(v);
        continue;
      }
      double sum = 0;
      for (int i = 0; i < n; ++i) sum += weight * double(rows[size_t(i)][k]);
      out[k] = uint8_t(std::clamp(int(sum + 0.5), 0, 255));
    }
  }
}

// Any windows (a great reduction): each value summed and divided on its own, the rows along
// their length first into a bitmap of the new width.
template <int Channels>
void RescaleAnyWindows(FIBITMAP* src, FIBITMAP* dst, const TBoxWindows& across,
                       const TBoxWindows& down) {
  const int srcHeight = int(FreeImage_GetHeight(src));
  const size_t rowBytes = across.Left.size() * Channels;
  std::vector<uint8_t> scaled(rowBytes * size_t(srcHeight));
  auto average = [](const uint8_t* first, ptrdiff_t step, int n, double weight) {
    uint32_t sum = 0;
    for (int i = 0; i < n; ++i) sum += first[i * step];
    const unsigned v = Average(sum, uint32_t(n));
    return v == kTie ? WeightedSum(first, step, n, weight) : uint8_t(v);
  };
  for (int r = 0; r < srcHeight; ++r) {
    const uint8_t* row = FreeImage_GetScanLine(src, r);
    uint8_t* out = scaled.data() + rowBytes * size_t(r);
    for (size_t x = 0; x < across.Left.size(); ++x)
      for (int c = 0; c < Channels; ++c)
        out[x * Channels + size_t(c)] = average(row + across.Left[x] * Channels + c, Channels,
                                                across.Count[x], across.Weight[x]);
  }
  const ptrdiff_t step = ptrdiff_t(rowBytes);
  for (size_t y = 0; y < down.Left.size(); ++y) {
    uint8_t* out = FreeImage_GetScanLine(dst, int(y));
    const uint8_t* first = scaled.data() + rowBytes * size_t(down.Left[y]);
    for (size_t k = 0; k < rowBytes; ++k)
      out[k] = average(first + k, step, down.Count[y], down.Weight[y]);
  }
}

template <int Channels>
void Rescale(FIBITMAP* src, FIBITMAP* dst, const TBoxWindows& across, const TBoxWindows& down) {
  if (across.MaxCount <= kLargestTabled && down.MaxCount <= kLargestTabled)
    RescaleSmallWindows<Channels>(src, dst, across, down);
  else
    RescaleAnyWindows<Channels>(src, dst, across, down);
}

}  // namespace

TFreeImageBitmap RescaleBox(FIBITMAP* dib, int width, int height) {
  if (!dib || width <= 0 || height <= 0) return {};
  auto byFreeImage = [&] {
    return TFreeImageBitmap(FreeImage_Rescale(dib, width, height, FILTER_BOX));
  };
  if (FreeImage_GetImageType(dib) != FIT_BITMAP || !FreeImage_HasPixels(dib)) return byFreeImage();
  const unsigned bpp = FreeImage_GetBPP(dib);
  const bool grey = bpp == 8 && FreeImage_GetColorType(dib) == FIC_MINISBLACK;
  if (bpp != 24 && bpp != 32 && !grey) return byFreeImage();
  const int srcWidth = int(FreeImage_GetWidth(dib)), srcHeight = int(FreeImage_GetHeight(dib));
  if (srcWidth <= 0 || srcHeight <= 0) return byFreeImage();
  const std::optional<TBoxWindows> across = BoxWindows(width, srcWidth);
  const std::optional<TBoxWindows> down = BoxWindows(height, srcHeight);
  if (!across || !down) return byFreeImage();

  TFreeImageBitmap out(FreeImage_Allocate(width, height, int(bpp), FreeImage_GetRedMask(dib),
                                          FreeImage_GetGreenMask(dib), FreeImage_GetBlueMask(dib)));
  if (!out) return {};
  if (grey)
    std::memcpy(FreeImage_GetPalette(out.get()), FreeImage_GetPalette(dib), 256 * sizeof(RGBQUAD));
  switch (bpp) {
    case 8:
      Rescale<1>(dib, out.get(), *across, *down);
      break;
    case 24:
      Rescale<3>(dib, out.get(), *across, *down);
      break;
    default:
      Rescale<4>(dib, out.get(), *across, *down);
      break;
  }
  FreeImage_SetDotsPerMeterX(out.get(), FreeImage_GetDotsPerMeterX(dib));
  FreeImage_SetDotsPerMeterY(out.get(), FreeImage_GetDotsPerMeterY(dib));
  FreeImage_CloneMetadata(out.get(), dib);
  return out;
}

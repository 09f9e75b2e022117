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
constexpr int kLargestTabled = 512;

// The average of n values that sum to sum, rounded half up; kTie when it lies exactly on a half
// (FreeImage's double sum may then fall on either side).
inline unsigned Average(uint32_t sum, uint32_t n) {
  const uint32_t twice = 2 * sum;
  if (twice % (2 * n) == n) return kTie;
  return (twice + n) / (2 * n);
}

// Average() for each sum of n bytes, for the window sizes up to kLargestTabled.
class TAverages {
 public:
  const uint16_t* For(int n) {
    if (n > kLargestTabled) return nullptr;
    if (size_t(n) >= FTables.size()) FTables.resize(size_t(n) + 1);
    std::vector<uint16_t>& table = FTables[size_t(n)];
    if (table.empty()) {
      table.resize(size_t(255 * n + 1));
      for (uint32_t s = 0; s < table.size(); ++s) table[s] = uint16_t(Average(s, uint32_t(n)));
    }
    return table.data();
  }

 private:
  std::vector<std::vector<uint16_t>> FTables;
};

inline unsigned Averaged(const uint16_t* table, uint32_t sum, int n) {
  return table ? table[sum] : Average(sum, uint32_t(n));
}

// FreeImage's own sum for a tie: the weighted values added one by one in double precision,
// rounded half up.
inline uint8_t WeightedSum(const uint8_t* first, ptrdiff_t step, int n, double weight) {
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += weight * double(first[i * step]);
  return uint8_t(std::clamp(int(sum + 0.5), 0, 255));
}

template <int Channels, int N>
inline void SumPixels(const uint8_t* p, int n, uint32_t* sums) {
  for (int c = 0; c < Channels; ++c) {
    uint32_t sum = 0;
    if constexpr (N > 0) {
      for (int i = 0; i < N; ++i) sum += p[i * Channels + c];
    } else {
      for (int i = 0; i < n; ++i) sum += p[i * Channels + c];
    }
    sums[c] = sum;
  }
}

// One row along its length: src (the source row) into dst (windows.Left.size() pixels).
template <int Channels>
void ScaleRow(const uint8_t* src, uint8_t* dst, const TBoxWindows& windows,
              const std::vector<const uint16_t*>& tables) {
  const int width = int(windows.Left.size());
  for (int x = 0; x < width; ++x, dst += Channels) {
    const int n = windows.Count[size_t(x)];
    const uint8_t* p = src + ptrdiff_t(windows.Left[size_t(x)]) * Channels;
    uint32_t sums[Channels];
    switch (n) {  // the usual window sizes unrolled
      case 1:
        SumPixels<Channels, 1>(p, n, sums);
        break;
      case 2:
        SumPixels<Channels, 2>(p, n, sums);
        break;
      case 3:
        SumPixels<Channels, 3>(p, n, sums);
        break;
      case 4:
        SumPixels<Channels, 4>(p, n, sums);
        break;
      case 5:
        SumPixels<Channels, 5>(p, n, sums);
        break;
      case 6:
        SumPixels<Channels, 6>(p, n, sums);
        break;
      default:
        SumPixels<Channels, 0>(p, n, sums);
        break;
    }
    const uint16_t* table = tables[size_t(x)];
    for (int c = 0; c < Channels; ++c) {
      const unsigned v = Averaged(table, sums[c], n);
      dst[c] = v == kTie ? WeightedSum(p + c, Channels, n, windows.Weight[size_t(x)]) : uint8_t(v);
    }
  }
}

template <int Channels>
void Rescale(FIBITMAP* src, FIBITMAP* dst, const TBoxWindows& across, const TBoxWindows& down) {
  const int width = int(across.Left.size());
  const int height = int(down.Left.size());
  const size_t rowBytes = size_t(width) * Channels;
  TAverages averages;
  std::vector<const uint16_t*> acrossTables(static_cast<size_t>(width));
  for (int x = 0; x < width; ++x) acrossTables[size_t(x)] = averages.For(across.Count[size_t(x)]);

  // The rows scaled along their length, kept while the windows down the columns need them:
  // source row r in slot r % ringSize.
  const int ringSize = down.MaxCount + 1;
  std::vector<uint8_t> scaled(rowBytes * size_t(ringSize));
  std::vector<int> rowInSlot(size_t(ringSize), -1);
  auto scaledRow = [&](int r) {
    uint8_t* row = scaled.data() + rowBytes * size_t(r % ringSize);
    if (rowInSlot[size_t(r % ringSize)] != r) {
      ScaleRow<Channels>(FreeImage_GetScanLine(src, r), row, across, acrossTables);
      rowInSlot[size_t(r % ringSize)] = r;
    }
    return row;
  };

  std::vector<uint32_t> sums(rowBytes);
  std::vector<const uint8_t*> rows(size_t(down.MaxCount));
  for (int y = 0; y < height; ++y) {
    const int first = down.Left[size_t(y)], n = down.Count[size_t(y)];
    for (int i = 0; i < n; ++i) rows[size_t(i)] = scaledRow(first + i);
    std::fill(sums.begin(), sums.end(), 0u);
    for (int i = 0; i < n; ++i) {
      const uint8_t* row = rows[size_t(i)];
      uint32_t* s = sums.data();
      for (size_t k = 0; k < rowBytes; ++k) s[k] += row[k];
    }
    const uint16_t* table = averages.For(n);
    const double weight = down.Weight[size_t(y)];
    uint8_t* out = FreeImage_GetScanLine(dst, y);
    for (size_t k = 0; k < rowBytes; ++k) {
      const unsigned v = Averaged(table, sums[k], n);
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

/*
 * Lays single-page TIFF encodings one after another into one classic TIFF file. AppendPage reads
 * each encoding's first directory, keeps its entries except the dropped tags, and collects the
 * strip or tile offsets and byte counts. It then builds one block of directory, the values too
 * large for an entry and the data, placed at the next even file offset, with the offsets rewritten
 * against the whole file. The header is written with the first page only, and each directory's
 * offset is patched into the previous next-directory field at FNextLink, so pages join the chain
 * in the order they are appended.
 */
#include "uTiffPages.h"

#include <QVector>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "FreeImageQt.h"
#include "uSaveTarget.h"

namespace {

constexpr uint16_t kTagStripOffsets = 273;
constexpr uint16_t kTagStripByteCounts = 279;
constexpr uint16_t kTagTileOffsets = 324;
constexpr uint16_t kTagTileByteCounts = 325;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;
constexpr qint64 kEntrySize = 12;
// Classic TIFF offsets are 32-bit, so no byte of the file may lie beyond this.
constexpr qint64 kMaxClassicTiff = std::numeric_limits<uint32_t>::max();

// Entries that point at other parts of the file this writer does not carry over: free space,
// sub-directories (EXIF, GPS, interoperability, sub-images) and an old-style JPEG stream.
constexpr std::array<uint16_t, 8> kDroppedTags = {288, 289, 330, 513, 514, 34665, 34853, 40965};

// Bytes of one value of a TIFF field type. An unknown type gives 0, which makes the entry's size
// 0, so AppendPage leaves the entry out.
int TypeSize(uint16_t type) {
  switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
      return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8:
      return 2;  // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;  // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12:
      return 8;  // RATIONAL, SRATIONAL, DOUBLE
    default:
      return 0;
  }
}

// Reads the fields of a TIFF held in memory in its byte order.
class TTiffBytes {
 public:
  TTiffBytes(const QByteArray& bytes, bool little) : B(bytes), Little(little) {}
  // The size is compared with the bytes left after position, so position plus size is never summed
  // and cannot overflow.
  bool Has(qint64 position, qint64 size) const {
    return position >= 0 && size >= 0 && position <= B.size() && size <= B.size() - position;
  }
  // Assembles an unsigned value of up to 4 bytes; callers check Has first. Bytes 01 02 read as 2
  // bytes give 0x0201 in little-endian order and 0x0102 in big-endian order.
  uint32_t Read(qint64 position, int size) const {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
      value |= uint32_t(uchar(B[position + (Little ? i : size - 1 - i)])) << (8 * i);
    return value;
  }
  const QByteArray& B;
  const bool Little;
};

// The reverse of TTiffBytes::Read; out must already hold position plus size bytes.
void Put(QByteArray& out, qint64 position, uint32_t value, int size, bool little) {
  for (int i = 0; i < size; ++i)
    out[position + (little ? i : size - 1 - i)] = char((value >> (8 * i)) & 0xFF);
}

struct TEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  QByteArray Value;  // Count values in the file's byte order
};

// A page encoding this writer cannot read; nothing of it has been written.
struct TNotLaidOut {};

// Rounds up to even so that every block and value starts on a word boundary: 7 gives 8, 8 stays 8.
qint64 Even(qint64 n) {
  return n + (n & 1);
}

}  // namespace

QByteArray EncodeTiffPage(FIBITMAP* page, int flags) {
  if (!page) return QByteArray();
  // A JPEG request for a bit depth the library would quietly write as LZW gives an empty result
  // instead.
  if ((flags & TIFF_JPEG) != 0 && !TiffJpegAllowed(FreeImage_GetBPP(page))) return QByteArray();
  return SaveToBytes(FIF_TIFF, page, flags);
}

void TMultipageTiffWriter::AppendBytes(const QByteArray& bytes) {
  WriteAt(FFile.size(), bytes);
}

void TMultipageTiffWriter::WriteAt(qint64 position, const QByteArray& bytes) {
  if (!FFile.seek(position) || !WriteAll(FFile, bytes))
    throw ETiffLayoutError(QString("Cannot write the TIFF file: %1").arg(FFile.errorString()));
}

// TNotLaidOut is thrown only before the first byte is written, so false leaves the file unchanged;
// ETiffLayoutError passes through to the caller.
bool TMultipageTiffWriter::Append(const QByteArray& tiff) {
  try {
    AppendPage(tiff);
  } catch (const TNotLaidOut&) {
    return false;
  }
  return true;
}

void TMultipageTiffWriter::AppendPage(const QByteArray& tiff) {
  auto bad = [] { throw TNotLaidOut(); };
  if (tiff.size() < 8 || tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) bad();
  const TTiffBytes in(tiff, tiff[0] == 'I');
  if (in.Read(2, 2) != 42) bad();
  // Values are copied byte for byte, so every page must share the byte order of the file's header.
  if (FPages > 0 && in.Little != FLittle) bad();

  // The page's first directory.
  const qint64 ifd = in.Read(4, 4);
  if (!in.Has(ifd, 2)) bad();
  const uint32_t count = in.Read(ifd, 2);
  // The whole entry table and the 4-byte next-directory field must lie inside the encoding.
  if (!in.Has(ifd + 2, count * kEntrySize + 4)) bad();
  QVector<TEntry> entries;
  QVector<uint32_t> dataOffsets, dataCounts;
  uint16_t offsetsTag = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const qint64 at = ifd + 2 + i * kEntrySize;
    TEntry e;
    e.Tag = uint16_t(in.Read(at, 2));
    e.Type = uint16_t(in.Read(at + 2, 2));
    e.Count = in.Read(at + 4, 4);
    const qint64 size = qint64(TypeSize(e.Type)) * e.Count;
    if (size == 0 ||
        std::find(kDroppedTags.begin(), kDroppedTags.end(), e.Tag) != kDroppedTags.end())
      continue;
    // Values of up to four bytes sit in the entry itself; larger ones lie at the offset the entry
    // holds.
    const qint64 where = size <= 4 ? at + 8 : qint64(in.Read(at + 8, 4));
    if (!in.Has(where, size)) bad();
    e.Value = tiff.mid(where, size);
    const bool isOffsets = e.Tag == kTagStripOffsets || e.Tag == kTagTileOffsets;
    const bool isCounts = e.Tag == kTagStripByteCounts || e.Tag == kTagTileByteCounts;
    if (isOffsets || isCounts) {
      if (e.Type != kTypeShort && e.Type != kTypeLong) bad();
      QVector<uint32_t>& list = isOffsets ? dataOffsets : dataCounts;
      const int width = TypeSize(e.Type);
      const TTiffBytes value(e.Value, in.Little);
      for (uint32_t k = 0; k < e.Count; ++k) list << value.Read(qint64(k) * width, width);
      if (isOffsets) {
        offsetsTag = e.Tag;
        e.Type = kTypeLong;  // the new offsets are written as LONG values
        // Zero placeholders that get the new offsets when the block is built.
        e.Value = QByteArray(qsizetype(e.Count) * 4, '\0');
      }
    }
    entries << e;
  }
  // A page needs strip or tile offsets, with exactly one byte count per offset.
  if (offsetsTag == 0 || dataOffsets.size() != dataCounts.size()) bad();
  for (qsizetype k = 0; k < dataOffsets.size(); ++k)
    if (!in.Has(dataOffsets[k], dataCounts[k])) bad();

  // The page's block: its directory, the values that do not fit into an entry, its data.
  const bool little = in.Little;
  if (FPages == 0) {
    FLittle = little;
    QByteArray header(8, '\0');
    header[0] = header[1] = little ? 'I' : 'M';
    Put(header, 2, 42, 2, little);
    AppendBytes(header);
  }
  const qint64 base = Even(FFile.size());
  const qint64 directorySize = 2 + entries.size() * kEntrySize + 4;
  qint64 end = directorySize;
  // Positions within the block, relative to base. With 10 entries the directory takes 2 + 120 + 4
  // = 126 bytes, so a 6-byte value goes at 126 and the next one at 132.
  QVector<qint64> valueAt(entries.size(), -1);
  for (qsizetype k = 0; k < entries.size(); ++k)
    if (entries[k].Value.size() > 4) {
      valueAt[k] = end;
      end = Even(end + entries[k].Value.size());
    }
  qint64 dataSize = 0;
  for (const uint32_t n : dataCounts) dataSize += Even(n);
  if (base + end + dataSize > kMaxClassicTiff)
    throw ETiffLayoutError("The multipage TIFF file would exceed 4 GiB");

  QByteArray block(end + dataSize, '\0');
  qint64 data = end;
  for (qsizetype k = 0; k < entries.size(); ++k) {
    TEntry& e = entries[k];
    // Each strip or tile is copied to the next even place in the block, and its new file offset
    // base plus data goes into the offsets value.
    if (e.Tag == offsetsTag)
      for (qsizetype s = 0; s < dataOffsets.size(); ++s) {
        Put(e.Value, s * 4, uint32_t(base + data), 4, little);
        block.replace(data, dataCounts[s], tiff.constData() + dataOffsets[s], dataCounts[s]);
        data += Even(dataCounts[s]);
      }
  }
  Put(block, 0, uint32_t(entries.size()), 2, little);
  for (qsizetype k = 0; k < entries.size(); ++k) {
    const TEntry& e = entries[k];
    const qint64 at = 2 + k * kEntrySize;
    Put(block, at, e.Tag, 2, little);
    Put(block, at + 2, e.Type, 2, little);
    Put(block, at + 4, e.Count, 4, little);
    // A value that fits in the entry is copied in place; its unused bytes stay zero.
    if (valueAt[k] < 0) {
      block.replace(at + 8, e.Value.size(), e.Value);
    } else {
      Put(block, at + 8, uint32_t(base + valueAt[k]), 4, little);
      block.replace(valueAt[k], e.Value.size(), e.Value);
    }
  }
  // The next-directory field stays 0 until another page follows.

  if (FFile.size() < base) AppendBytes(QByteArray(base - FFile.size(), '\0'));
  AppendBytes(block);
  QByteArray link(4, '\0');
  Put(link, 0, uint32_t(base), 4, little);
  // Links this directory to the chain. For the first page, FNextLink is 4, the header's
  // first-directory field.
  WriteAt(FNextLink, link);
  // This directory's own next-directory field, which is filled when the next page arrives.
  FNextLink = base + 2 + entries.size() * kEntrySize;
  ++FPages;
}

#pragma once
// The RTF document of the export: plain text, lines ended by a line feed, one JPEG picture per
// page:
//   {\rtf1\ansi\deff0{\fonttbl{\f0\fswiss\fcharset204{\*\fname Times New Roman;}Times New Roman
//   CYR;}} \pard\plain\margl0\margr0\margb0\margt0 \pard <picture group of page 1> \page \pard
//   <picture group of page 2>
//   }

#include <QByteArray>
#include <cstdint>

#include "uPdfWriter.h"

// The two header lines and the last line, each with its line feed.
QByteArray RtfHeader();
QByteArray RtfPageBreak();
QByteArray RtfTrailer();

// round(pixels / dpi x 1440) in double precision, ties to even. A resolution of 0 or less,
// which only a hand-edited settings file gives, counts as 96 dpi.
int32_t TwipsFromPixels(int32_t pixels, int32_t dpi);

// The picture group of one JPEG: "{\pict\jpegblip\picw<w>\pich<h>\picwgoal<tw>\pichgoal<th>
// \picscalex100\picscaley100" (no break), the JPEG bytes as upper-case hexadecimal pairs without
// line breaks, then "}". tw and th are TwipsFromPixels of the width and height at dpi.
QByteArray RtfPicture(const TJpegPicture& jpeg, int32_t dpi);
// The line of one page: "\pard " followed by the picture group and a line feed.
QByteArray RtfPageLine(const TJpegPicture& jpeg, int32_t dpi);

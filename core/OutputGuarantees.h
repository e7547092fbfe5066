#pragma once
#include "core/SourceStreams.h"

#include <QStringList>

// What a preset's output is, whatever the source brings (RGB, 4:4:4, 4:2:2,
// palette or alpha pictures, odd sizes, variable frame rate, no video):
// the options that make it so, added to the encoder's argument list of one
// run. The list is the preset's own: options, "-i" and the source, the
// output options, and the output file last. Options already there stay
// where they are, except where they would break the output's standard.
//
// - Lossy video comes out 4:2:0 (yuv420p; Motion JPEG full-range yuvj420p)
//   and, unless an output size is chosen, an odd width or height loses its
//   last column or row so that the size is even. Lossless video (FFV1)
//   keeps the source's pixels.
// - A DVD target (pal-dvd, ntsc-dvd) stays DVD video: 720x576 at 25 fps or
//   720x480 at 29.97 fps, 48 kHz audio, video and audio bitrates within the
//   disc's limits, whatever the other options asked for. It states a display
//   aspect that a DVD allows: 16:9 for a wide picture (a display shape of
//   1.6 or more, from the size and stated pixel shape of the picture as the
//   source and a rotation give it; no stated shape counts as square
//   pixels), 4:3 otherwise. The picture still fills the frame.
// - A format that needs a picture (a DVD target, SWF) gives a sound-only
//   source a still black picture for the sound's length, at the run's size
//   (320x240 when none is chosen) and frame rate, the DVD standard's for a
//   DVD. The run has to say what the source holds (`source`, from
//   ffprobe); a source not known is taken as it comes.
// - Kept video has a constant frame rate, so its length is the source's,
//   the last picture of a variable-rate source included.
// - A Microsoft ADPCM track states its true bitrate, so its container
//   states its true length.
//
// A list without "-i" and a source comes back unchanged. Expert commands
// are the user's own and never pass through here.
QStringList withOutputGuarantees(const QStringList &args, const SourceStreams &source = {});

// Whether the run's output format needs a picture whatever the source (see
// above): only then does withOutputGuarantees() look at `source`.
bool outputNeedsPicture(const QStringList &args);

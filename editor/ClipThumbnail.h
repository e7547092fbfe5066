#pragma once
#include "editor/TEditedElement.h"

#include <QImage>

// The 200x200 pictures of the timeline.
namespace ClipThumbnail {

constexpr int kSize = 200;

// The still picture scaled into the 200x200 square; a null picture (no
// snapshot could be taken) gives a neutral grey square.
QImage cleanPicture(const QImage &still);

// The clip's clean picture with its length and id lines written on it and,
// when `withEffectLine`, the effect line near the bottom.
QImage draw(const TEditedElement &clip, bool withEffectLine);

} // namespace ClipThumbnail

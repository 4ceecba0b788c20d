#pragma once

#include <QIcon>
#include <QPixmap>

// The eight 16 x 16 images of the workout tree, drawn here: a closed and an open folder, then a
// normal and a selected image for each of the three file groups (lbk; trl and tkl; chr and ss).
namespace kestrun {

constexpr int kTreeImageCount = 8;

QPixmap tree_image(int index);

// An item's two images as one icon: image `normal`, and image `normal` + 1 when selected.
QIcon tree_icon(int normal);
// The normal image of an item: 0 for a folder, else by file type.
int tree_image_for(bool is_folder, int file_type);

}  // namespace kestrun

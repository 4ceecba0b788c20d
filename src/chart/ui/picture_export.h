#pragma once

#include <QImage>
#include <functional>
#include <string>

// "Export as PNG/SVG" of the chart and the map: the file is asked for, the picture made and
// written whole, and a failure said in a message.
namespace kestrun {

class Prompter;

struct PictureExport {
    int caption_id = 0;     // the menu entry's text, also the file dialog's caption
    std::string file_name;  // proposed, with its suffix
    int not_saved_id = 0;   // "... could not be saved as %s"
};

// 0 written; -1 no file chosen (or no prompter); -2 not written, and said.
int export_png_picture(Prompter* prompter, const PictureExport& what,
                       const std::function<QImage()>& image);
int export_svg_picture(Prompter* prompter, const PictureExport& what,
                       const std::function<std::string()>& document);

}  // namespace kestrun

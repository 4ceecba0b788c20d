/*
 * Shared by the chart and map exports. A path is asked for with one filter and a default suffix,
 * the picture is made only once a path is chosen, and it is written whole; any failure shows a
 * warning message and returns -2.
 */
#include "chart/ui/picture_export.h"

#include <QSaveFile>

#include "platform/atomic_file.h"
#include "platform/text_format.h"
#include "settings/language.h"
#include "ui/prompter.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

std::string ask_path(Prompter* prompter, const PictureExport& what, int filter_id,
                     const char* suffix) {
    // With no prompter no path can be asked for, so the export returns -1, the same as a cancel.
    if (!prompter)
        return {};
    FilePrompt prompt;
    prompt.caption = GetText(what.caption_id);
    prompt.file_name = what.file_name;
    prompt.filters = {GetText(filter_id)};
    prompt.default_suffix = suffix;
    return prompter->save_file(prompt);
}

int not_saved(Prompter* prompter, const PictureExport& what, const std::string& path) {
    MessagePrompt prompt;
    prompt.caption = GetText(kStrMessage);
    prompt.text = format_text(GetText(what.not_saved_id).c_str(), path.c_str());
    prompt.icon = PromptIcon::Warning;
    prompter->message(prompt);
    return -2;
}

}  // namespace

int export_png_picture(Prompter* prompter, const PictureExport& what,
                       const std::function<QImage()>& image) {
    const std::string path = ask_path(prompter, what, kStrChartPngFilter, "png");
    if (path.empty())
        return -1;
    QSaveFile file(QString::fromStdString(path));
    // The image is made only after the file has opened. QSaveFile writes to a temporary file and
    // replaces the target only on commit, so a failed save leaves any earlier file as it was.
    if (!file.open(QIODevice::WriteOnly) || !image().save(&file, "PNG") || !file.commit())
        return not_saved(prompter, what, path);
    return 0;
}

int export_svg_picture(Prompter* prompter, const PictureExport& what,
                       const std::function<std::string()>& document) {
    const std::string path = ask_path(prompter, what, kStrChartSvgFilter, "svg");
    if (path.empty())
        return -1;
    if (write_file_atomically(path, document()) != 0)
        return not_saved(prompter, what, path);
    return 0;
}

}  // namespace kestrun

// The map's context menu and its pictures: PNG and SVG exports and the colouring choice.
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QSaveFile>

#include "chart/chart_drawing.h"
#include "chart/svg_canvas.h"
#include "chart/ui/paint/map_painting.h"
#include "chart/ui/paint/painter_canvas.h"
#include "chart/ui/track_map_view.h"
#include "platform/atomic_file.h"
#include "platform/file_times.h"
#include "platform/text_format.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "ui/prompter.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

QString text(int id) {
    return QString::fromStdString(GetText(id));
}

bool reads_pace() {
    return current_user_profile().graph_type[1] == 1;
}

}  // namespace

QMenu* TrackMapView::build_context_menu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mapMenu");
    QAction* png = menu->addAction(text(kStrMapExportPng), this, [this] { export_png(); });
    png->setObjectName("exportPng");
    QAction* svg = menu->addAction(text(kStrMapExportSvg), this, [this] { export_svg(); });
    svg->setObjectName("exportSvg");
    menu->addSeparator();
    QAction* whole = menu->addAction(text(kStrMapFitTrack), this, [this] { fit(); });
    whole->setObjectName("fitTrack");
    menu->addSeparator();
    auto* group = new QActionGroup(menu);
    const struct {
        MapColouring colouring;
        int text;
        const char* name;
    } choices[] = {
        {MapColouring::Speed, reads_pace() ? kStrMapColourPace : kStrMapColourSpeed, "colourSpeed"},
        {MapColouring::HeartRate, kStrMapColourHeartRate, "colourHeartRate"},
        {MapColouring::Plain, kStrMapColourPlain, "colourPlain"},
    };
    for (const auto& choice : choices) {
        QAction* action = menu->addAction(text(choice.text));
        action->setObjectName(choice.name);
        action->setCheckable(true);
        action->setChecked(colouring() == choice.colouring);
        group->addAction(action);
        MapColouring value = choice.colouring;
        connect(action, &QAction::triggered, this, [this, value] { set_colouring(value); });
    }
    return menu;
}

void TrackMapView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = build_context_menu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QSize TrackMapView::export_size() const {
    if (width() >= 400 && height() >= 300)
        return size();
    return QSize(800, 600);
}

QImage TrackMapView::render_image(QSize size) {
    ensure_built();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font());
    if (!scene_ || scene_->empty()) {
        PainterCanvas canvas(painter);
        draw_chart_message(accessibleDescription().toStdString(), size.width(), size.height(),
                           canvas);
        return image;
    }
    // The view as the window shows it, scaled to the picture around the same centre.
    MapViewport view =
        fitted_ ? fit_bounds(scene_->track().bounds, size.width(), size.height()) : view_;
    view.width = size.width();
    view.height = size.height();
    tile_source_.now = wall_clock_seconds();
    TileSource cached = tile_source_;
    cached.requester = nullptr;  // a picture is drawn with what the cache holds
    paint_map(painter, *scene_, view, &tiles_, &cached, marked_);
    return image;
}

std::string TrackMapView::render_svg(QSize size) {
    ensure_built();
    QFontMetricsF metrics(font());
    double font_size = font().pixelSize() > 0 ? font().pixelSize() : metrics.ascent() * 0.95;
    SvgCanvas canvas(size.width(), size.height(), font_size, [metrics](const std::string& s) {
        return metrics.horizontalAdvance(QString::fromStdString(s));
    });
    if (!scene_ || scene_->empty()) {
        draw_chart_message(accessibleDescription().toStdString(), size.width(), size.height(),
                           canvas);
        return canvas.document();
    }
    MapViewport view =
        fitted_ ? fit_bounds(scene_->track().bounds, size.width(), size.height()) : view_;
    view.width = size.width();
    view.height = size.height();
    MapDrawOptions options;
    options.marked_point = marked_;
    // Tiles stay out of the SVG: it is the track's drawing, small and free of the tiles' terms.
    draw_map(*scene_, view, canvas, options);
    return canvas.document();
}

void TrackMapView::report_not_saved(const std::string& path) {
    MessagePrompt prompt;
    prompt.caption = GetText(kStrMessage);
    prompt.text = format_text(GetText(kStrMapNotSaved).c_str(), path.c_str());
    prompt.icon = PromptIcon::Warning;
    prompter_->message(prompt);
}

int TrackMapView::export_png() {
    FilePrompt prompt;
    prompt.caption = GetText(kStrMapExportPng);
    prompt.file_name = "map.png";
    prompt.filters = {GetText(kStrChartPngFilter)};
    prompt.default_suffix = "png";
    std::string path = prompter_ ? prompter_->save_file(prompt) : std::string();
    if (path.empty())
        return -1;
    QImage image = render_image(export_size());
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        report_not_saved(path);
        return -2;
    }
    return 0;
}

int TrackMapView::export_svg() {
    FilePrompt prompt;
    prompt.caption = GetText(kStrMapExportSvg);
    prompt.file_name = "map.svg";
    prompt.filters = {GetText(kStrChartSvgFilter)};
    prompt.default_suffix = "svg";
    std::string path = prompter_ ? prompter_->save_file(prompt) : std::string();
    if (path.empty())
        return -1;
    if (write_file_atomically(path, render_svg(export_size())) != 0) {
        report_not_saved(path);
        return -2;
    }
    return 0;
}

}  // namespace kestrun

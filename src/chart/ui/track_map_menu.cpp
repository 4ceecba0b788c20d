// The map's context menu and its pictures: PNG and SVG exports and the colouring choice.
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "chart/chart_drawing.h"
#include "chart/svg_canvas.h"
#include "chart/ui/paint/map_painting.h"
#include "chart/ui/paint/painter_canvas.h"
#include "chart/ui/picture_export.h"
#include "chart/ui/track_map_view.h"
#include "platform/file_times.h"
#include "platform/text_format.h"
#include "settings/current_settings.h"
#include "settings/language.h"
#include "ui/prompter.h"
#include "ui/qt/qt_text.h"
#include "ui/string_ids.h"

namespace kestrun {
namespace {

// True when the current user profile's graph_type[1] is 1; the menu then labels the speed
// colouring as pace.
bool reads_pace() {
    return current_user_profile().graph_type[1] == 1;
}

}  // namespace

// A new menu on each call, parented to the view so that it is deleted with the view at the latest;
// the object names let code look the actions up with findChild.
QMenu* TrackMapView::build_context_menu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mapMenu");
    QAction* png = menu->addAction(qt_text(kStrMapExportPng), this, [this] { export_png(); });
    png->setObjectName("exportPng");
    QAction* svg = menu->addAction(qt_text(kStrMapExportSvg), this, [this] { export_svg(); });
    svg->setObjectName("exportSvg");
    menu->addSeparator();
    QAction* whole = menu->addAction(qt_text(kStrMapFitTrack), this, [this] { fit(); });
    whole->setObjectName("fitTrack");
    menu->addSeparator();
    // The group is parented to the menu and is exclusive by default, so checking one colouring
    // unchecks the others, and it goes away with the menu.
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
    // Each choice is a checkable action, checked only when it matches the view's current
    // colouring.
    for (const auto& choice : choices) {
        QAction* action = menu->addAction(qt_text(choice.text));
        action->setObjectName(choice.name);
        action->setCheckable(true);
        action->setChecked(colouring() == choice.colouring);
        group->addAction(action);
        // The value is copied out because choices is a local array that ends with this function,
        // while the connection outlives it.
        MapColouring value = choice.colouring;
        // With the view as the context object, the connection ends if the view is destroyed first.
        connect(action, &QAction::triggered, this, [this, value] { set_colouring(value); });
    }
    return menu;
}

void TrackMapView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = build_context_menu();
    // Each right click builds a fresh menu; deleting it on close keeps closed menus from piling up
    // as children of the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// A window of at least 400×300 is exported at its own size; anything smaller, such as 350×500,
// gets 800×600.
QSize TrackMapView::export_size() const {
    if (width() >= 400 && height() >= 300)
        return size();
    return QSize(800, 600);
}

// ensure_built waits for a background build, so the picture never shows a half-made map; without
// data, the same message as the window is drawn on white.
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
    // The time is stored on the member before the copy is made, so the copy draws with the current
    // time too.
    tile_source_.now = wall_clock_seconds();
    TileSource cached = tile_source_;
    cached.requester = nullptr;  // a picture is drawn with what the cache holds
    paint_map(painter, *scene_, view, &tiles_, &cached, marked_);
    return image;
}

std::string TrackMapView::render_svg(QSize size) {
    ensure_built();
    QFontMetricsF metrics(font());
    // Qt's pixelSize() is -1 for a font set in points, so the size is then estimated from the
    // ascent.
    double font_size = font().pixelSize() > 0 ? font().pixelSize() : metrics.ascent() * 0.95;
    // The text measure captures a copy of the metrics, so the canvas measures with the widget's
    // font for as long as it lives.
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

int TrackMapView::export_png() {
    // The picture is made through the callback at export_size(), so it follows the window's size.
    return export_png_picture(prompter_, {kStrMapExportPng, "map.png", kStrMapNotSaved},
                              [this] { return render_image(export_size()); });
}

int TrackMapView::export_svg() {
    return export_svg_picture(prompter_, {kStrMapExportSvg, "map.svg", kStrMapNotSaved},
                              [this] { return render_svg(export_size()); });
}

}  // namespace kestrun

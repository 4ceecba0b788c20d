/*
 * Draws the workout tree's 16 x 16 images in code at run time. An even index gives the normal
 * image and the odd index after it gives the selected one, while index / 2 chooses the drawing.
 * tree_image_for() maps a folder or a file type to its even index, and tree_icon() pairs that
 * image with the next one. For folders the selected image is the open folder.
 */
#include "browser/tree_images.h"

#include <QPainter>
#include <QPainterPath>

#include "workout/library.h"

namespace kestrun {
namespace {

constexpr int kSize = 16;

// Callers pass the selected flag as open, so image 0 is the closed folder and image 1 the open
// one.
void draw_folder(QPainter& p, bool open) {
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 3, 6, 3);  // the tab
    if (open) {
        // An open folder draws a shorter back panel, then a lighter slanted front over its lower
        // part.
        p.drawRect(1, 5, 12, 8);
        p.setBrush(QColor(255, 225, 120));
        QPolygon front({QPoint(3, 8), QPoint(15, 8), QPoint(13, 13), QPoint(1, 13)});
        p.drawPolygon(front);
    } else {
        p.drawRect(1, 5, 13, 8);
    }
}

// A page with lines: a lap book.
void draw_book(QPainter& p, bool selected) {
    p.setPen(selected ? QColor(20, 60, 140) : QColor(90, 90, 90));
    p.setBrush(selected ? QColor(200, 220, 255) : QColor(255, 255, 255));
    p.drawRect(3, 1, 10, 13);
    // Three ruled lines, at y = 4, 7 and 10.
    for (int y = 4; y <= 11; y += 3)
        p.drawLine(5, y, 11, y);
}

// A winding track with a start and an end mark.
void draw_track(QPainter& p, bool selected) {
    p.setBrush(Qt::NoBrush);
    // The curve runs from the bottom left (2, 13) to the top right (14, 2); a red dot marks its
    // start and a green or blue dot its end.
    QPainterPath path(QPointF(2, 13));
    path.cubicTo(QPointF(6, 13), QPointF(3, 6), QPointF(8, 6));
    path.cubicTo(QPointF(13, 6), QPointF(10, 2), QPointF(14, 2));
    p.setPen(QPen(selected ? QColor(0, 90, 200) : QColor(30, 140, 60), 2));
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QPointF(2.5, 13), 1.8, 1.8);
    p.setBrush(selected ? QColor(0, 60, 160) : QColor(20, 100, 40));
    p.drawEllipse(QPointF(13.5, 2.5), 1.8, 1.8);
}

// A stopwatch: the face, the crown and one hand.
void draw_stopwatch(QPainter& p, bool selected) {
    p.setPen(QPen(selected ? QColor(0, 60, 160) : QColor(60, 60, 60), 1.4));
    p.setBrush(selected ? QColor(200, 220, 255) : QColor(255, 255, 255));
    p.drawEllipse(QPointF(8, 9.5), 5.5, 5.5);
    p.drawLine(QPointF(8, 1.5), QPointF(8, 4));
    p.drawLine(QPointF(6, 1.5), QPointF(10, 1.5));
    p.setPen(QPen(QColor(200, 40, 40), 1.4));
    p.drawLine(QPointF(8, 9.5), QPointF(10.5, 6.5));
}

}  // namespace

QPixmap tree_image(int index) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Only images from index 2 on are antialiased, so the folder rectangles keep sharp one-pixel
    // edges.
    p.setRenderHint(QPainter::Antialiasing, index >= 2);
    bool selected = index % 2 == 1;
    // Index 6, index 7 and any larger index all fall to the stopwatch.
    switch (index / 2) {
        case 0:
            draw_folder(p, selected);
            break;
        case 1:
            draw_book(p, selected);
            break;
        case 2:
            draw_track(p, selected);
            break;
        default:
            draw_stopwatch(p, selected);
            break;
    }
    return pixmap;
}

QIcon tree_icon(int normal) {
    QIcon icon;
    icon.addPixmap(tree_image(normal), QIcon::Normal);
    icon.addPixmap(tree_image(normal + 1), QIcon::Selected);
    return icon;
}

// The result is always even; tree_icon() adds 1 to it for the selected image.
int tree_image_for(bool is_folder, int file_type) {
    if (is_folder)
        return 0;
    switch (file_type) {
        case kFileTypeLbk:
            return 2;
        case kFileTypeTrl:
        case kFileTypeTkl:
            return 4;
        default:
            return 6;
    }
}

}  // namespace kestrun

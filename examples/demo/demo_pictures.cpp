/*
 * Draws the demo's still pictures and the frames of its short film with QPainter. DrawPicture
 * looks the file name up in a fixed scene table, which gives each picture its pixel size, its
 * drawing function and whether its ground is transparent, and paints that scene onto a fresh
 * image. The scene functions share helpers for sky, seeded stars, moon, sea strokes, lighthouse,
 * caption and ridge. Most positions are fractions of the picture size. DrawCrossingFrame reuses
 * the same helpers and moves the boat, reef and waves by the frame's progress from 0 to 1. Every
 * random part comes from a fixed seed, so the output repeats from run to run.
 */
#include "demo_pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// A palette shared by several scenes, so night sky, sea and rock match across pictures.
const QColor kNightTop(8, 12, 40);
const QColor kNightLow(52, 40, 92);
const QColor kSea(14, 30, 58);
const QColor kRock(22, 22, 30);

// A vertical gradient, top colour at the top edge and bottom colour at the bottom edge. Only the
// given area is filled.
void Sky(QPainter& p, const QRectF& area, const QColor& top, const QColor& bottom) {
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(area, gradient);
}

// Stars come from a fixed seed, so every run draws the same sky.
void Stars(QPainter& p, const QRectF& area, int count, quint32 seed) {
    QRandomGenerator random(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(area.left() + random.bounded(area.width()),
                         area.top() + random.bounded(area.height()));
        const double radius = 0.5 + random.bounded(1.2);
        // bounded() excludes its bound, so the alpha runs from 120 to 254 and the radius from 0.5
        // to 1.7 px.
        p.setBrush(QColor(255, 255, 230, 120 + random.bounded(135)));
        p.drawEllipse(at, radius, radius);
    }
}

void Moon(QPainter& p, const QPointF& centre, double radius) {
    // The glow spans three radii and fades to fully transparent. It is drawn first, so the disc
    // covers its centre. The two smaller discs are spots offset by fractions of the radius, so
    // they scale with the moon.
    QRadialGradient glow(centre, radius * 3);
    glow.setColorAt(0, QColor(255, 250, 210, 110));
    glow.setColorAt(1, QColor(255, 250, 210, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius * 3, radius * 3);
    p.setBrush(QColor(250, 246, 220));
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(225, 220, 190));
    p.drawEllipse(centre + QPointF(radius * 0.3, -radius * 0.2), radius * 0.2, radius * 0.2);
    p.drawEllipse(centre + QPointF(-radius * 0.35, radius * 0.3), radius * 0.15, radius * 0.15);
}

// Waves as rows of short bright strokes, thinning towards the horizon.
void Sea(QPainter& p, const QRectF& area, const QColor& colour, double phase = 0) {
    p.fillRect(area, colour);
    // The gap between rows grows with the distance from the top: the first row is at +4 and the
    // next about 6.3 px lower. Further down, at +120, the gap is 16 px.
    for (double y = area.top() + 4; y < area.bottom(); y += 6 + (y - area.top()) / 12) {
        const double depth = (y - area.top()) / area.height();
        p.setPen(QPen(QColor(150, 170, 210, static_cast<int>(40 + 120 * depth)), 1 + depth * 2));
        const double step = 18 + depth * 40;
        for (double x = area.left() - step; x < area.right(); x += step) {
            // The fmod keeps the shift within one stroke spacing, and y * 7 staggers the rows.
            // Because phase * step mod step depends only on the fractional part of phase,
            // whole-number phases draw the same strokes as phase 0. The x loop starts one step
            // left of the area, so shifted strokes still cover the left edge.
            const double shift = std::fmod(phase * step + y * 7, step);
            p.drawLine(QPointF(x + shift, y), QPointF(x + shift + step * 0.4, y));
        }
    }
}

void MoonPath(QPainter& p, double x, const QRectF& sea) {
    p.setPen(Qt::NoPen);
    for (double y = sea.top(); y < sea.bottom(); y += 5) {
        // The moon's reflection widens downward: the half-width is 6 px at the sea's top and grows
        // by 0.25 px for each pixel down. Bars are 2 px tall, one every 5 px.
        const double half = 6 + (y - sea.top()) * 0.25;
        p.setBrush(QColor(255, 245, 200, 90));
        p.drawRect(QRectF(x - half, y, half * 2, 2));
    }
}

void Lighthouse(QPainter& p, const QPointF& base, double height, bool lit) {
    // The base is 22% of the height wide, and the top narrows to two thirds of that (±width/3
    // against ±width/2).
    const double width = height * 0.22;
    QPainterPath tower;
    tower.moveTo(base + QPointF(-width / 2, 0));
    tower.lineTo(base + QPointF(-width / 3, -height));
    tower.lineTo(base + QPointF(width / 3, -height));
    tower.lineTo(base + QPointF(width / 2, 0));
    tower.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 196, 186));
    p.drawPath(tower);
    p.setBrush(QColor(150, 40, 40));
    // Bands start at 0.2, 0.5 and 0.8 of the height and are each 10% tall. The next value, 1.1,
    // ends the loop, so there are three bands.
    for (double band = 0.2; band < 0.9; band += 0.3) {
        p.drawRect(QRectF(base.x() - width / 2.4, base.y() - height * (band + 0.1), width / 1.2,
                          height * 0.1));
    }
    // The lamp box sits on top of the tower and is half a tower width tall. The roof triangle
    // overhangs it by 3 px on each side, and its peak rises 0.4 width above the lamp.
    const QRectF lamp(base.x() - width / 3, base.y() - height - width * 0.5, width / 1.5,
                      width * 0.5);
    // Only Beacon passes lit as true.
    p.setBrush(lit ? QColor(255, 236, 150) : QColor(40, 44, 60));
    p.drawRect(lamp);
    p.setBrush(QColor(30, 30, 34));
    p.drawPolygon(QPolygonF({lamp.topLeft() + QPointF(-3, 0), lamp.topRight() + QPointF(3, 0),
                             QPointF(lamp.center().x(), lamp.top() - width * 0.4)}));
}

void Caption(QPainter& p, const QSize& size, const QString& text, const QColor& colour) {
    QFont font(QStringLiteral("Liberation Serif"));
    // The text height follows the picture height (400 px gives 25 px), with a floor of 12 px for
    // small pictures.
    font.setPixelSize(std::max(12, size.height() / 16));
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 0, 160));
    // The box is inset 3% at the sides and at the bottom. The text is drawn twice: first 2 px
    // down-right in translucent black as a shadow, then in the given colour.
    const QRectF box(size.width() * 0.03, 0, size.width() * 0.94, size.height() * 0.97);
    p.drawText(box.translated(2, 2), Qt::AlignLeft | Qt::AlignBottom, text);
    p.setPen(colour);
    p.drawText(box, Qt::AlignLeft | Qt::AlignBottom, text);
}

// Ridge points are fractions of the size and are framed by (0, baseline) and (width, baseline), so
// filling the polygon covers everything between the outline and the baseline. At 640 x 400, the
// point (0.3, 0.55) becomes (192, 220).
QPolygonF Ridge(const QSizeF& size, double baseline, std::initializer_list<QPointF> points) {
    QPolygonF ridge;
    ridge << QPointF(0, baseline);
    for (const QPointF& point : points) {
        ridge << QPointF(point.x() * size.width(), point.y() * size.height());
    }
    ridge << QPointF(size.width(), baseline);
    return ridge;
}

void Harbour(QPainter& p, const QSize& size) {
    // The sky takes the upper 62% and the sea the rest. Both scale with the picture size.
    const QRectF sky(0, 0, size.width(), size.height() * 0.62);
    const QRectF sea(0, sky.bottom(), size.width(), size.height() - sky.height());
    Sky(p, sky, kNightTop, kNightLow);
    Stars(p, sky, 140, 1);
    Moon(p, QPointF(size.width() * 0.78, size.height() * 0.18), 26);
    Sea(p, sea, kSea);
    MoonPath(p, size.width() * 0.78, sea);
    p.setBrush(kRock);
    // The baseline lies 6 px below the horizon, so the rock dips into the sea.
    p.drawPolygon(Ridge(size, sky.bottom() + 6,
                        {{0, 0.30}, {0.12, 0.28}, {0.22, 0.36}, {0.30, 0.55}, {0.34, 0.64}}));
    // The base sits at 30% height, close to the ridge point (0.12, 0.28), so the tower stands on
    // the rock.
    Lighthouse(p, QPointF(size.width() * 0.11, size.height() * 0.30), size.height() * 0.2, false);
    p.setBrush(QColor(70, 50, 36));
    // The jetty is a trapezoid that rises from the bottom edge and narrows to 20 px below the
    // horizon. The loop places posts at 0.50, 0.56, 0.62 and 0.68 of the width.
    p.drawPolygon(QPolygonF({{size.width() * 0.45, size.height() * 1.0},
                             {size.width() * 0.56, sky.bottom() + 20},
                             {size.width() * 0.62, sky.bottom() + 20},
                             {size.width() * 0.70, size.height() * 1.0}}));
    for (double x = 0.5; x < 0.7; x += 0.06) {
        p.fillRect(QRectF(size.width() * x, sky.bottom() + 18, 4, size.height() * 0.4),
                   QColor(40, 28, 20));
    }
    Caption(p, size, QStringLiteral("Sainte-Énora"), QColor(240, 230, 200));
}

void Door(QPainter& p, const QSize& size) {
    p.fillRect(QRect(QPoint(0, 0), size), QColor(70, 70, 76));
    // Seed 2 gives the same stone shading each run. Cells are 60 x 28 px with 2 px mortar, and odd
    // rows shift by 30 px. Starting at column -1 fills the left edge of the shifted rows.
    QRandomGenerator random(2);
    for (int row = 0; row * 28 < size.height(); ++row) {
        for (int column = -1; column * 60 < size.width(); ++column) {
            const int shade = 80 + random.bounded(40);
            p.fillRect(QRect(column * 60 + (row % 2) * 30 + 2, row * 28 + 2, 56, 24),
                       QColor(shade, shade, shade + 6));
        }
    }
    QPainterPath arch;
    const QRectF door(size.width() * 0.3, size.height() * 0.2, size.width() * 0.4,
                      size.height() * 0.8);
    arch.moveTo(door.bottomLeft());
    arch.lineTo(door.left(), door.top() + door.width() / 2);
    // A semicircle as wide as the door, from 180° to 0°, forms the rounded top. The straight sides
    // meet it half a door width below the top.
    arch.arcTo(QRectF(door.topLeft(), QSizeF(door.width(), door.width())), 180, -180);
    arch.lineTo(door.bottomRight());
    arch.closeSubpath();
    QLinearGradient iron(door.topLeft(), door.topRight());
    iron.setColorAt(0, QColor(30, 34, 40));
    iron.setColorAt(0.5, QColor(60, 66, 74));
    iron.setColorAt(1, QColor(26, 28, 34));
    p.setPen(QPen(QColor(20, 20, 24), 6));
    p.setBrush(iron);
    p.drawPath(arch);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 128));
    // The rivets form a grid 36 px down and 28 px across, starting below the arch at 0.6 door
    // width.
    for (double y = door.top() + door.width() * 0.6; y < door.bottom() - 10; y += 36) {
        for (double x = door.left() + 14; x < door.right() - 10; x += 28) {
            p.drawEllipse(QPointF(x, y), 3, 3);
        }
    }
    p.setBrush(QColor(160, 130, 60));
    p.drawEllipse(QPointF(door.right() - 24, door.center().y() + 30), 8, 8);
    QFont chalk(QStringLiteral("Liberation Serif"));
    chalk.setPixelSize(30);
    chalk.setItalic(true);
    p.setFont(chalk);
    p.setPen(QColor(235, 235, 225, 220));
    // The text box is 40 px wider than the door on each side, so the centred line can spill past
    // the door's edges.
    p.drawText(QRectF(door.left() - 40, door.center().y() - 20, door.width() + 80, 40),
               Qt::AlignCenter, QStringLiteral("Clé chez Hélène"));
}

void Hut(QPainter& p, const QSize& size) {
    for (int x = 0; x < size.width(); x += 16) {
        // Planks are 16 px wide, and x / 16 % 3 cycles each plank through three reds.
        p.fillRect(QRect(x, 0, 16, size.height()), QColor(96 + (x / 16 % 3) * 10, 60, 32));
    }
    const QRectF window(size.width() * 0.62, size.height() * 0.15, size.width() * 0.26,
                        size.height() * 0.35);
    // The window shows a small night sky and moon. The frame and its centre bar are drawn
    // afterwards, over them.
    Sky(p, window, kNightTop, kNightLow);
    Moon(p, window.center() + QPointF(10, -8), 8);
    p.setPen(QPen(QColor(50, 30, 16), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(window);
    p.drawLine(QPointF(window.center().x(), window.top()),
               QPointF(window.center().x(), window.bottom()));
    // The whole picture is covered with a radial brush that is transparent beyond its radius, so
    // only the part near the lamp brightens. The floor band drawn next covers the glow's lower
    // part.
    QRadialGradient lamp(QPointF(size.width() * 0.3, size.height() * 0.45), size.width() * 0.35);
    lamp.setColorAt(0, QColor(255, 220, 140, 200));
    lamp.setColorAt(1, QColor(255, 200, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(lamp);
    p.drawRect(QRect(QPoint(0, 0), size));
    p.fillRect(QRectF(0, size.height() * 0.7, size.width(), size.height() * 0.3),
               QColor(60, 36, 20));
    p.setBrush(QColor(176, 140, 60));
    // The lamp is a fixed pixel size, placed at 22% of the width. The small rectangle above is its
    // top.
    p.drawRoundedRect(QRectF(size.width() * 0.22, size.height() * 0.42, 44, 58), 10, 10);
    p.drawRect(QRectF(size.width() * 0.22 + 16, size.height() * 0.36, 12, 10));
    p.setBrush(QColor(255, 236, 170));
    p.drawEllipse(QPointF(size.width() * 0.12, size.height() * 0.52), 10, 14);
    Caption(p, size, QStringLiteral("Фёдор Ильич"), QColor(255, 240, 210));
}

void Notice(QPainter& p, const QSize& size) {
    for (int y = 0; y < size.height(); y += 30) {
        // Boards are 28 px tall on a 30 px pitch, which leaves 2 px gaps. y / 30 % 2 alternates
        // the two shades.
        p.fillRect(QRect(0, y, size.width(), 28), QColor(110 + (y / 30 % 2) * 12, 76, 44));
    }
    const QRectF paper(size.width() * 0.15, size.height() * 0.1, size.width() * 0.7,
                       size.height() * 0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 224, 200));
    p.drawRect(paper);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(paper.center().x(), paper.top() + 10), 4, 4);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(22);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(40, 30, 30));
    p.drawText(paper.adjusted(10, 24, -10, 0), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("AVIS AUX MARINS"));
    font.setPixelSize(15);
    font.setBold(false);
    font.setItalic(true);
    p.setFont(font);
    // The body starts 64 px into the paper, below the title, and wraps inside 18 px margins. The
    // "\n\n" puts a blank line before the signature.
    p.drawText(paper.adjusted(18, 64, -18, -10), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Le phare est éteint. Notre gardien Jiří Dvořák nous a quittés. "
                              "La clé est chez moi.\n\n— Hélène Dufresne, cartographe"));
}

void Cliff(QPainter& p, const QSize& size) {
    const QSizeF area(size);
    // The sky covers 80% of the height, stars appear only in its top 60%, and the sea takes the
    // lowest 20%. The cliff polygon is drawn over all three.
    Sky(p, QRectF(0, 0, area.width(), area.height() * 0.8), kNightTop, kNightLow);
    Stars(p, QRectF(0, 0, area.width(), area.height() * 0.6), 160, 3);
    Sea(p, QRectF(0, area.height() * 0.8, area.width(), area.height() * 0.2), kSea);
    p.setPen(Qt::NoPen);
    p.setBrush(kRock);
    p.drawPolygon(QPolygonF({{0, area.height() * 0.12},
                             {area.width() * 0.55, area.height() * 0.1},
                             {area.width() * 0.7, area.height() * 0.3},
                             {area.width() * 0.62, area.height() * 0.5},
                             {area.width() * 0.85, area.height() * 0.7},
                             {area.width() * 0.75, area.height() * 0.86},
                             {0, area.height() * 0.9}}));
    p.setPen(QPen(QColor(120, 110, 96), 3, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // A dashed zigzag of six legs, each 12% of the height, alternating between x = 0.5 and x = 0.1
    // of the width. It climbs from 0.86 to 0.14 of the height.
    QPainterPath path(QPointF(area.width() * 0.1, area.height() * 0.86));
    for (int turn = 0; turn < 6; ++turn) {
        const double y = area.height() * (0.86 - 0.12 * (turn + 1));
        path.lineTo(turn % 2 == 0 ? area.width() * 0.5 : area.width() * 0.1, y);
    }
    p.drawPath(path);
    // The lantern glow sits near the upper end of the path.
    QRadialGradient lantern(QPointF(area.width() * 0.42, area.height() * 0.09), 26);
    lantern.setColorAt(0, QColor(255, 220, 120));
    lantern.setColorAt(1, QColor(255, 200, 80, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(lantern);
    p.drawEllipse(QPointF(area.width() * 0.42, area.height() * 0.09), 26, 26);
    p.setPen(QPen(QColor(230, 240, 255), 2));
    for (double x = 0; x < area.width(); x += 22) {
        // Surf drawn as upper half-ellipses every 22 px along the waterline. Qt arc angles are in
        // sixteenths of a degree, so 180 * 16 means 180°.
        p.drawArc(QRectF(x, area.height() * 0.83, 40, 14), 0, 180 * 16);
    }
}

// Coordinates are in the ship's own frame, with the keel at the origin and negative y upward. Tilt
// is in degrees, and positive values turn clockwise on screen. Scale also scales pen widths and
// text. save and restore keep these transforms from reaching the caller.
void Schooner(QPainter& p, const QPointF& keel, double scale, double tilt) {
    p.save();
    p.translate(keel);
    p.rotate(tilt);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 40, 30));
    p.drawPolygon(QPolygonF({{-120, -30}, {130, -34}, {100, 10}, {-100, 10}}));
    p.setPen(QPen(QColor(50, 36, 28), 5));
    p.drawLine(QPointF(-40, -30), QPointF(-40, -160));
    p.drawLine(QPointF(40, -32), QPointF(30, -120));
    p.setPen(QPen(QColor(190, 186, 170), 2));
    // One line runs from high on the main mast to the bow.
    p.drawLine(QPointF(-40, -150), QPointF(120, -34));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QPointF(-70, -10), QStringLiteral("VLTAVA"));
    p.restore();
}

void Wreck(QPainter& p, const QSize& size) {
    const QRectF sky(0, 0, size.width(), size.height() * 0.55);
    Sky(p, sky, QColor(16, 20, 44), QColor(70, 70, 100));
    Moon(p, QPointF(size.width() * 0.2, size.height() * 0.2), 20);
    Sea(p, QRectF(0, sky.bottom(), size.width(), size.height() - sky.height()), kSea);
    p.setPen(Qt::NoPen);
    p.setBrush(kRock);
    p.drawPolygon(QPolygonF({{size.width() * 0.35, size.height() * 0.75},
                             {size.width() * 0.45, size.height() * 0.6},
                             {size.width() * 0.8, size.height() * 0.62},
                             {size.width() * 0.9, size.height() * 0.78}}));
    // A tilt of -18° tips the hull counter-clockwise, and the keel point lies on the rock polygon
    // drawn just before.
    Schooner(p, QPointF(size.width() * 0.62, size.height() * 0.66), 1.2, -18);
    Caption(p, size, QStringLiteral("le récif"), QColor(230, 230, 240));
}

void Panorama(QPainter& p, const QSize& size) {
    const QSizeF area(size);
    Sky(p, QRectF(QPointF(0, 0), area), QColor(4, 6, 24), QColor(40, 34, 80));
    p.save();
    // The painter is moved to the centre and turned -12°. A band 120 px tall that fades at both
    // edges is filled at twice the picture width, so its ends stay outside the view after the
    // turn. The band's 500 stars use the same transform, and restore drops it before the wider
    // star field is drawn.
    p.translate(area.width() * 0.5, area.height() * 0.4);
    p.rotate(-12);
    QLinearGradient band(0, -60, 0, 60);
    band.setColorAt(0, QColor(180, 170, 255, 0));
    band.setColorAt(0.5, QColor(200, 190, 255, 60));
    band.setColorAt(1, QColor(180, 170, 255, 0));
    p.fillRect(QRectF(-area.width(), -60, area.width() * 2, 120), band);
    Stars(p, QRectF(-area.width() * 0.6, -50, area.width() * 1.2, 100), 500, 4);
    p.restore();
    Stars(p, QRectF(0, 0, area.width(), area.height() * 0.7), 300, 5);
    Sea(p, QRectF(0, area.height() * 0.66, area.width(), area.height() * 0.34), kSea);
    p.setPen(Qt::NoPen);
    p.setBrush(kRock);
    p.drawPolygon(
        Ridge(area, area.height(), {{0, 0.72}, {0.3, 0.7}, {0.5, 0.74}, {0.62, 0.8}, {0.7, 1.0}}));
    // This point anchors a dark figure made of an ellipse and a trapezoid. A warm glow sits 30 px
    // to its right, and two joined segments are drawn to its left.
    const QPointF woman(area.width() * 0.36, area.height() * 0.7);
    QRadialGradient lantern(woman + QPointF(30, -6), 60);
    lantern.setColorAt(0, QColor(255, 214, 120, 230));
    lantern.setColorAt(1, QColor(255, 200, 90, 0));
    p.setBrush(lantern);
    p.drawEllipse(woman + QPointF(30, -6), 60, 60);
    p.setBrush(QColor(10, 10, 16));
    p.drawEllipse(woman + QPointF(0, -44), 9, 10);
    p.drawPolygon(QPolygonF({woman + QPointF(-14, 0), woman + QPointF(-8, -36),
                             woman + QPointF(8, -36), woman + QPointF(16, 0)}));
    p.setPen(QPen(QColor(180, 150, 80), 5));
    p.drawLine(woman + QPointF(-50, 0), woman + QPointF(-40, -40));
    p.drawLine(woman + QPointF(-40, -40), woman + QPointF(-10, -70));
    // Unlike the other scenes, this tower has a fixed height of 90 px.
    Lighthouse(p, QPointF(area.width() * 0.9, area.height() * 0.72), 90, false);
    Caption(p, size, QStringLiteral("Hélène Dufresne, cartographe"), QColor(240, 230, 200));
}

// Drawn without smoothing and in few flat colours, as XPM pictures usually are.
void Key(QPainter& p, const QSize& size) {
    // DrawPicture enables antialiasing for every scene, and this turns it off again so edges stay
    // hard.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(QPoint(0, 0), size), QColor(120, 16, 32));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 30, 48));
    // Stripes 2 px tall, one every 8 px.
    for (int y = 0; y < size.height(); y += 8) {
        p.drawRect(QRect(0, y, size.width(), 2));
    }
    const QColor brass(212, 170, 60);
    const QColor shadow(140, 100, 30);
    // Every shape is measured in twelfths of the width, so a 96 px picture has 8 px units and the
    // key scales with its size. The shadow shapes go first, offset 0.2 units, and the brass shapes
    // cover all but their lower-right edges. The hole is painted last in the background red.
    const double unit = size.width() / 12.0;
    p.setBrush(shadow);
    p.drawEllipse(QPointF(unit * 3.2, unit * 6.2), unit * 2.2, unit * 2.2);
    p.drawRect(QRectF(unit * 4.6, unit * 5.6, unit * 6.4, unit * 1.4));
    p.setBrush(brass);
    p.drawEllipse(QPointF(unit * 3, unit * 6), unit * 2.2, unit * 2.2);
    p.drawRect(QRectF(unit * 4.4, unit * 5.4, unit * 6.4, unit * 1.2));
    p.drawRect(QRectF(unit * 8.6, unit * 6.4, unit * 0.8, unit * 1.6));
    p.drawRect(QRectF(unit * 9.8, unit * 6.4, unit * 0.8, unit * 2.2));
    p.setBrush(QColor(120, 16, 32));
    p.drawEllipse(QPointF(unit * 3, unit * 6), unit * 1.1, unit * 1.1);
}

void Cabin(QPainter& p, const QSize& size) {
    p.fillRect(QRect(QPoint(0, 0), size), QColor(70, 70, 70));
    // A radial gradient from light grey to near black lights the middle. All colours in this scene
    // are greys, which the grey-only PGM format keeps.
    QRadialGradient light(QPointF(size.width() * 0.5, size.height() * 0.5), size.width() * 0.6);
    light.setColorAt(0, QColor(200, 200, 200));
    light.setColorAt(1, QColor(30, 30, 30));
    p.fillRect(QRect(QPoint(0, 0), size), light);
    const QRectF book(size.width() * 0.12, size.height() * 0.18, size.width() * 0.76,
                      size.height() * 0.64);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawRoundedRect(book.adjusted(-8, -8, 8, 8), 6, 6);
    p.setBrush(QColor(236, 236, 236));
    p.drawRect(book);
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawLine(QPointF(book.center().x(), book.top()), QPointF(book.center().x(), book.bottom()));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(13);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    // The text goes on the right-hand page with 10 px margins. The left-hand page gets ruled lines
    // every 14 px.
    p.drawText(book.adjusted(book.width() / 2 + 10, 10, -10, -10), Qt::TextWordWrap,
               QStringLiteral("14 octobre.\nLe mécanisme de la lampe tourne encore. Si je ne "
                              "reviens pas, Hélène saura quoi faire.\n— J. Dvořák"));
    p.setPen(QPen(QColor(170, 170, 170), 1));
    for (double y = book.top() + 16; y < book.bottom() - 10; y += 14) {
        p.drawLine(QPointF(book.left() + 12, y), QPointF(book.center().x() - 12, y));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 150, 150, 120));
    p.drawEllipse(QPointF(book.center().x() + 60, book.bottom() - 40), 40, 24);
}

// An icon: round, on a transparent ground, so the pane's background shows.
void Compass(QPainter& p, const QSize& size) {
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // 0.46 of the width leaves room for the 3 px rim pen; at 128 px the radius is about 58.9 px.
    const double radius = size.width() * 0.46;
    // Moving the gradient centre a third of a radius up and left puts the bright spot there.
    QRadialGradient brass(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    brass.setColorAt(0, QColor(250, 220, 130));
    brass.setColorAt(1, QColor(140, 96, 30));
    p.setPen(QPen(QColor(90, 60, 20), 3));
    p.setBrush(brass);
    p.drawEllipse(centre, radius, radius);
    p.setBrush(QColor(246, 240, 220));
    p.drawEllipse(centre, radius * 0.78, radius * 0.78);
    p.setPen(QPen(QColor(60, 50, 40), 2));
    // 16 ticks, 22.5° apart. Every fourth tick starts further in (0.6 instead of 0.68), so the
    // four cardinal marks are longer.
    for (int mark = 0; mark < 16; ++mark) {
        const double angle = mark * std::numbers::pi / 8;
        const double inner = mark % 4 == 0 ? 0.6 : 0.68;
        p.drawLine(centre + QPointF(std::cos(angle), std::sin(angle)) * radius * inner,
                   centre + QPointF(std::cos(angle), std::sin(angle)) * radius * 0.76);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(180, 30, 30));
    // Negative y is up on screen, so the red half of the needle points up and the dark half points
    // down.
    p.drawPolygon(QPolygonF(
        {centre + QPointF(0, -radius * 0.62), centre + QPointF(7, 0), centre + QPointF(-7, 0)}));
    p.setBrush(QColor(40, 40, 60));
    p.drawPolygon(QPolygonF(
        {centre + QPointF(0, radius * 0.62), centre + QPointF(7, 0), centre + QPointF(-7, 0)}));
    p.setBrush(QColor(90, 60, 20));
    p.drawEllipse(centre, 4, 4);
}

// Only black and white survive in a PBM file, so the map is drawn in those.
void StarMap(QPainter& p, const QSize& size) {
    p.fillRect(QRect(QPoint(0, 0), size), Qt::black);
    QRandomGenerator random(6);
    std::vector<QPointF> stars;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (int i = 0; i < 220; ++i) {
        // Stars stay out of the bottom 40 px, where the caption goes. About 8% of them, where
        // bounded(100) < 8, are large and are kept for the dotted lines.
        const QPointF at(random.bounded(size.width()), random.bounded(size.height() - 40));
        const double radius = random.bounded(100) < 8 ? 3 : 1.2;
        p.drawEllipse(at, radius, radius);
        if (radius > 2) {
            stars.push_back(at);
        }
    }
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    for (std::size_t i = 1; i < stars.size(); ++i) {
        // Only consecutive large stars are joined, and only when closer than a third of the width:
        // 213 px at 640 px wide.
        if (QLineF(stars[i - 1], stars[i]).length() < size.width() / 3.0) {
            p.drawLine(stars[i - 1], stars[i]);
        }
    }
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    // A 2 px border, inset 6 px on every side.
    p.drawRect(QRect(QPoint(6, 6), size - QSize(12, 12)));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(24);
    p.setFont(font);
    p.drawText(QRect(0, size.height() - 44, size.width(), 30), Qt::AlignCenter,
               QStringLiteral("CARTE DU CIEL — Sainte-Énora"));
}

void Stairs(QPainter& p, const QSize& size) {
    const QPointF centre(size.width() / 2.0, size.height() * 0.35);
    QRadialGradient light(centre, size.height() * 0.8);
    light.setColorAt(0, QColor(230, 210, 170));
    light.setColorAt(1, QColor(20, 18, 16));
    p.fillRect(QRect(QPoint(0, 0), size), light);
    p.setPen(QPen(QColor(40, 34, 28), 3));
    p.setBrush(Qt::NoBrush);
    // Forty steps, each 9 px further out and 30° further round, draw a spiral. Each arc covers 24°
    // of an ellipse squashed to 0.7 of its height, and the last radius is 20 + 39 * 9 = 371 px.
    for (int step = 0; step < 40; ++step) {
        const double radius = 20 + step * 9.0;
        const double angle = step * 30.0;
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius * 0.7, radius * 2, radius * 1.4),
                  static_cast<int>(angle * 16), 24 * 16);
        const double rad = angle * std::numbers::pi / 180;
        // Qt arc angles run counter-clockwise with y pointing down, so the tick's y uses -sin to
        // land on the arc's start point.
        p.drawLine(
            centre + QPointF(std::cos(rad) * radius, -std::sin(rad) * radius * 0.7),
            centre + QPointF(std::cos(rad) * (radius + 9), -std::sin(rad) * (radius + 9) * 0.7));
    }
    p.setPen(QPen(QColor(30, 26, 22), 6));
    p.drawEllipse(centre, 12, 9);
}

void Drift(QPainter& p, const QSize& size) {
    const QRectF sky(0, 0, size.width(), size.height() * 0.58);
    QLinearGradient dawn(sky.topLeft(), sky.bottomLeft());
    dawn.setColorAt(0, QColor(70, 90, 150));
    dawn.setColorAt(0.6, QColor(240, 160, 140));
    dawn.setColorAt(1, QColor(255, 210, 150));
    p.fillRect(sky, dawn);
    // The sun's glow is centred on the horizon, and the sea drawn next covers its lower half.
    QRadialGradient sun(QPointF(size.width() * 0.3, sky.bottom()), 90);
    sun.setColorAt(0, QColor(255, 240, 200));
    sun.setColorAt(1, QColor(255, 220, 160, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(size.width() * 0.3, sky.bottom()), 90, 90);
    Sea(p, QRectF(0, sky.bottom(), size.width(), size.height() - sky.height()),
        QColor(90, 110, 150));
    // The base is 2 px below the horizon, and the tower has a fixed height of 60 px.
    Lighthouse(p, QPointF(size.width() * 0.85, sky.bottom() + 2), 60, false);
    p.setBrush(QColor(70, 44, 30));
    const QPointF boat(size.width() * 0.5, size.height() * 0.8);
    p.drawPolygon(QPolygonF({boat + QPointF(-70, -14), boat + QPointF(80, -14),
                             boat + QPointF(56, 8), boat + QPointF(-50, 8)}));
    p.setBrush(QColor(176, 140, 60));
    p.drawRect(QRectF(boat + QPointF(-10, -26), QSizeF(20, 12)));
    Caption(p, size, QStringLiteral("le matin"), QColor(60, 40, 60));
}

void Beacon(QPainter& p, const QSize& size) {
    const QSizeF area(size);
    Sky(p, QRectF(QPointF(0, 0), area), QColor(10, 12, 20), QColor(40, 44, 60));
    // With an 800 x 600 picture, the tower top is at y = 180 and its lamp box spans 165.5 to 180.
    // The beam's apex at 0.28 height (168) therefore starts inside the lit lamp.
    const QPointF lamp(area.width() * 0.3, area.height() * 0.28);
    QPainterPath beam(lamp);
    // The beam's far edge is at 1.05 of the width, past the right border, so the fading beam
    // leaves through the edge.
    beam.lineTo(area.width() * 1.05, area.height() * 0.12);
    beam.lineTo(area.width() * 1.05, area.height() * 0.46);
    beam.closeSubpath();
    QLinearGradient beamColour(lamp, QPointF(area.width(), lamp.y()));
    beamColour.setColorAt(0, QColor(255, 240, 170, 220));
    beamColour.setColorAt(1, QColor(255, 240, 170, 20));
    p.setPen(Qt::NoPen);
    p.setBrush(beamColour);
    p.drawPath(beam);
    p.setPen(QPen(QColor(160, 170, 200, 90), 1));
    QRandomGenerator random(7);
    // 300 slanted strokes from seed 7, drawn before sea and rock so those cover the rain in the
    // lower part.
    for (int drop = 0; drop < 300; ++drop) {
        const QPointF at(random.bounded(area.width()), random.bounded(area.height()));
        p.drawLine(at, at + QPointF(-6, 18));
    }
    Sea(p, QRectF(0, area.height() * 0.62, area.width(), area.height() * 0.38), kSea);
    p.setPen(Qt::NoPen);
    p.setBrush(kRock);
    p.drawPolygon(Ridge(area, area.height(), {{0, 0.5}, {0.38, 0.52}, {0.5, 0.8}, {0.55, 1.0}}));
    Lighthouse(p, QPointF(lamp.x(), area.height() * 0.52), area.height() * 0.22, true);
    QRadialGradient glow(lamp + QPointF(0, 6), 50);
    glow.setColorAt(0, QColor(255, 250, 200, 220));
    glow.setColorAt(1, QColor(255, 240, 170, 0));
    p.setBrush(glow);
    p.drawEllipse(lamp + QPointF(0, 6), 50, 50);
    // A scale of 0.35 makes the ship small and distant on the right.
    Schooner(p, QPointF(area.width() * 0.82, area.height() * 0.66), 0.35, 4);
    Caption(p, size, QStringLiteral("Le phare de Sainte-Énora"), QColor(250, 240, 200));
}

struct Scene {
    // Matched exactly, extension included. The extension is also what SavePicture reads to choose
    // the file format.
    const char* fileName;
    QSize size;
    std::function<void(QPainter&, const QSize&)> draw;
    // When set, the image starts transparent instead of black. In the table this holds only for
    // the compass icon.
    bool transparent = false;
};

const std::vector<Scene>& Scenes() {
    static const std::vector<Scene> scenes = {
        {"harbour.png", {640, 400}, Harbour},
        {"door.jpg", {500, 400}, Door},
        {"hut.bmp", {320, 200}, Hut},
        {"notice.ppm", {400, 300}, Notice},
        {"cliff.tiff", {360, 900}, Cliff},
        {"wreck.gif", {640, 400}, Wreck},
        {"panorama.png", {1600, 400}, Panorama},
        {"key.xpm", {96, 96}, Key},
        {"cabin.pgm", {400, 300}, Cabin},
        {"compass.ico", {128, 128}, Compass, true},
        {"starmap.pbm", {640, 400}, StarMap},
        {"stairs.jpeg", {480, 600}, Stairs},
        {"drift.jpg", {800, 500}, Drift},
        {"beacon.png", {800, 600}, Beacon},
    };
    return scenes;
}

}  // namespace

std::optional<QImage> DrawPicture(const QString& fileName) {
    for (const Scene& scene : Scenes()) {
        if (fileName == QLatin1String(scene.fileName)) {
            // Opaque scenes start on black, so areas they leave unpainted are not transparent.
            QImage image(scene.size, QImage::Format_ARGB32_Premultiplied);
            image.fill(scene.transparent ? Qt::transparent : Qt::black);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            scene.draw(painter, scene.size);
            // Painting ends before the image is returned, so the copy holds every stroke.
            painter.end();
            return image;
        }
    }
    // MakePicture reports this as no scene drawn for the name.
    return std::nullopt;
}

QImage DrawCrossingFrame(int frame) {
    const QSize size(320, 240);
    // Progress runs from 0 at the first frame to 1 at the last. This requires kCrossingFrameCount
    // to be at least two.
    const double progress = static_cast<double>(frame) / (kCrossingFrameCount - 1);
    // No fill is needed: the sky covers the top half and the sea the bottom half.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sky(0, 0, size.width(), size.height() * 0.5);
    Sky(p, sky, kNightTop, kNightLow);
    Stars(p, sky, 40, 8);
    Moon(p, QPointF(size.width() * 0.8, size.height() * 0.16), 12);
    // Sea phase runs from 0 to 3, and whole-number phases draw the same strokes, so the last
    // frame's waves match the first.
    Sea(p, QRectF(0, sky.bottom(), size.width(), size.height() - sky.height()), kSea, progress * 3);
    // The reef slides left from 1.1 to 0.75 of the width, 352 to 240 px, and starts partly off
    // screen.
    const double reefX = size.width() * (1.1 - 0.35 * progress);
    p.setPen(Qt::NoPen);
    p.setBrush(kRock);
    p.drawPolygon(QPolygonF({{reefX - 40, sky.bottom() + 10},
                             {reefX - 20, sky.bottom() - 6},
                             {reefX + 30, sky.bottom() - 2},
                             {reefX + 60, sky.bottom() + 12}}));
    // The boat bobs ±4 px over two full cycles. Its x goes from 64 to 160 px.
    const double bob = 4 * std::sin(progress * 4 * std::numbers::pi);
    const QPointF boat(size.width() * (0.2 + 0.3 * progress), size.height() * 0.72 + bob);
    p.setBrush(QColor(70, 44, 30));
    p.drawPolygon(QPolygonF({boat + QPointF(-40, -8), boat + QPointF(44, -8), boat + QPointF(30, 6),
                             boat + QPointF(-28, 6)}));
    p.setBrush(QColor(20, 20, 26));
    p.drawEllipse(boat + QPointF(-6, -22), 6, 6);
    p.drawRect(QRectF(boat + QPointF(-10, -16), QSizeF(14, 8)));
    // The oar swings ±16 px over three full cycles, so its stroke is quicker than the bob.
    const double oar = std::sin(progress * 6 * std::numbers::pi) * 16;
    p.setPen(QPen(QColor(150, 110, 60), 3));
    p.drawLine(boat + QPointF(0, -12), boat + QPointF(-30 + oar, 10));
    p.end();
    return image;
}

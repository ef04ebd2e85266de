#!/bin/sh
# Draws the account server administration program's icons beside this
# script (16 x 16, the three large buttons and the database vendor 32 x 32)
# and writes them as byte arrays into kh_admin_pictures.cpp, which the
# program embeds. Needs g++ and Qt 6 Gui; run it again after a change to the
# drawing and commit the pictures and the arrays with it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/draw.cpp" <<'CPP'
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

static const QColor kDeep(0x24, 0x3b, 0x5a);
static const QColor kBrass(0xd9, 0xa4, 0x2b);
static const QColor kSky(0x4f, 0x8f, 0xd0);
static const QColor kPale(0xf2, 0xf5, 0xf9);
static const QColor kGreen(0x2e, 0x9b, 0x4a);
static const QColor kRed(0xc8, 0x32, 0x32);
static const QColor kGrey(0x8a, 0x90, 0x98);

// Every drawing works on a 16-unit square; the 32-pixel icons scale it.
using Drawing = std::function<void(QPainter&)>;

static void Save(const QString& path, int size, const Drawing& draw) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    p.end();
    image.save(path, "PNG");
}

static void Person(QPainter& p, qreal x, qreal y, qreal s, const QColor& fill) {
    p.setPen(QPen(kDeep, 0.8));
    p.setBrush(fill);
    p.drawEllipse(QPointF(x, y), s * 0.24, s * 0.24);
    QPainterPath body;
    body.moveTo(x - s * 0.45, y + s * 0.85);
    body.cubicTo(x - s * 0.45, y + s * 0.3, x + s * 0.45, y + s * 0.3, x + s * 0.45, y + s * 0.85);
    body.closeSubpath();
    p.drawPath(body);
}

static void Key(QPainter& p, qreal x, qreal y, qreal s) {
    p.setPen(QPen(kDeep, 0.8));
    p.setBrush(kBrass);
    p.drawEllipse(QPointF(x, y), s * 0.22, s * 0.22);
    QPainterPath shaft;
    shaft.addRect(x + s * 0.18, y - s * 0.06, s * 0.6, s * 0.12);
    shaft.addRect(x + s * 0.62, y + s * 0.06, s * 0.08, s * 0.14);
    shaft.addRect(x + s * 0.48, y + s * 0.06, s * 0.08, s * 0.1);
    shaft.setFillRule(Qt::WindingFill);
    p.drawPath(shaft.simplified());
    p.setBrush(kPale);
    p.drawEllipse(QPointF(x, y), s * 0.08, s * 0.08);
}

static void Gear(QPainter& p, qreal cx, qreal cy, qreal r) {
    QPainterPath gear;
    for (int i = 0; i < 8; ++i) {
        QPainterPath tooth;
        tooth.addRect(-r * 0.18, -r * 1.05, r * 0.36, r * 0.5);
        QTransform t;
        t.translate(cx, cy);
        t.rotate(i * 45);
        gear.addPath(t.map(tooth));
    }
    gear.addEllipse(QPointF(cx, cy), r * 0.75, r * 0.75);
    p.setPen(QPen(kDeep, 0.8));
    p.setBrush(kSky);
    gear.setFillRule(Qt::WindingFill);
    p.drawPath(gear.simplified());
    p.setBrush(kPale);
    p.drawEllipse(QPointF(cx, cy), r * 0.3, r * 0.3);
}

static void Page(QPainter& p, qreal x, qreal y, qreal w, qreal h) {
    p.setPen(QPen(kDeep, 0.8));
    p.setBrush(kPale);
    p.drawRect(QRectF(x, y, w, h));
    p.setPen(QPen(kSky, 0.9));
    for (qreal ly = y + 2.5; ly < y + h - 1; ly += 2.5) {
        p.drawLine(QPointF(x + 1.8, ly), QPointF(x + w - 1.8, ly));
    }
}

static void Lens(QPainter& p, qreal x, qreal y, qreal r) {
    p.setPen(QPen(kDeep, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x + r * 0.7, y + r * 0.7), QPointF(x + r * 1.8, y + r * 1.8));
    p.setPen(QPen(kDeep, 1.0));
    p.setBrush(QColor(0xd8, 0xe8, 0xf8));
    p.drawEllipse(QPointF(x, y), r, r);
}

static void Users(QPainter& p) {
    Person(p, 10.5, 4.0, 9.0, kPale);
    Person(p, 6.0, 6.0, 10.0, kSky);
}

static void Options(QPainter& p) { Gear(p, 8, 8, 6.2); }

static void Log(QPainter& p) {
    Page(p, 2.5, 1.5, 10, 13);
    p.setPen(QPen(kDeep, 0.8));
    p.setBrush(kBrass);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    p.setPen(QPen(kDeep, 0.9));
    p.drawLine(QPointF(12, 12), QPointF(12, 10));
    p.drawLine(QPointF(12, 12), QPointF(13.4, 12));
}

static void Plus(QPainter& p, qreal cx, qreal cy, qreal r, const QColor& colour) {
    QPainterPath plus;
    plus.addRect(cx - r, cy - r * 0.32, r * 2, r * 0.64);
    plus.addRect(cx - r * 0.32, cy - r, r * 0.64, r * 2);
    p.setPen(QPen(colour.darker(150), 0.8));
    p.setBrush(colour);
    plus.setFillRule(Qt::WindingFill);
    p.drawPath(plus.simplified());
}

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    struct Picture {
        const char* name;
        int size;
        Drawing draw;
    };
    const Picture pictures[] = {
        {"application", 16,
         [](QPainter& p) {
             p.setPen(QPen(kDeep, 0.8));
             p.setBrush(kSky);
             QPainterPath shield;
             shield.moveTo(8, 0.8);
             shield.lineTo(14.5, 3);
             shield.cubicTo(14.5, 9, 12, 13, 8, 15.2);
             shield.cubicTo(4, 13, 1.5, 9, 1.5, 3);
             shield.closeSubpath();
             p.drawPath(shield);
             Key(p, 5.2, 7.5, 8.5);
         }},
        {"users", 16, Users},
        {"server_options", 16, Options},
        {"server_log", 16, Log},
        {"users_button", 32, Users},
        {"server_options_button", 32, Options},
        {"server_log_button", 32, Log},
        {"view", 16,
         [](QPainter& p) {
             p.setPen(QPen(kDeep, 0.9));
             p.setBrush(kPale);
             QPainterPath eye;
             eye.moveTo(1, 8);
             eye.quadTo(8, 1.5, 15, 8);
             eye.quadTo(8, 14.5, 1, 8);
             p.drawPath(eye);
             p.setBrush(kSky);
             p.drawEllipse(QPointF(8, 8), 3, 3);
             p.setBrush(kDeep);
             p.drawEllipse(QPointF(8, 8), 1.2, 1.2);
         }},
        {"add", 16, [](QPainter& p) { Plus(p, 8, 8, 6, kGreen); }},
        {"edit", 16,
         [](QPainter& p) {
             p.translate(8, 8);
             p.rotate(45);
             p.setPen(QPen(kDeep, 0.8));
             p.setBrush(kBrass);
             p.drawRect(QRectF(-2, -7, 4, 10));
             p.setBrush(kRed);
             p.drawRect(QRectF(-2, -7, 4, 2));
             QPainterPath tip;
             tip.moveTo(-2, 3);
             tip.lineTo(2, 3);
             tip.lineTo(0, 7);
             tip.closeSubpath();
             p.setBrush(kPale);
             p.drawPath(tip);
         }},
        {"delete", 16,
         [](QPainter& p) {
             p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
             p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
         }},
        {"activate", 16,
         [](QPainter& p) {
             Person(p, 6, 3.5, 10, kSky);
             p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(Qt::NoBrush);
             QPainterPath tick;
             tick.moveTo(9, 11.5);
             tick.lineTo(11, 13.8);
             tick.lineTo(15, 8.5);
             p.drawPath(tick);
         }},
        {"inactivate", 16,
         [](QPainter& p) {
             Person(p, 6, 3.5, 10, kGrey);
             p.setPen(QPen(kRed, 1.5));
             p.setBrush(kPale);
             p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
             p.drawLine(QPointF(9.8, 14.2), QPointF(14.2, 9.8));
         }},
        {"connect", 16,
         [](QPainter& p) {
             p.setPen(QPen(kDeep, 0.8));
             p.setBrush(kSky);
             p.drawRoundedRect(QRectF(1, 5, 6, 6), 1.5, 1.5);
             p.setBrush(kBrass);
             p.drawRoundedRect(QRectF(9, 5, 6, 6), 1.5, 1.5);
             p.setPen(QPen(kDeep, 1.2));
             p.drawLine(QPointF(7, 6.8), QPointF(9, 6.8));
             p.drawLine(QPointF(7, 9.2), QPointF(9, 9.2));
         }},
        {"about", 16,
         [](QPainter& p) {
             p.setPen(QPen(kDeep, 0.8));
             p.setBrush(kSky);
             p.drawEllipse(QPointF(8, 8), 7, 7);
             p.setPen(Qt::NoPen);
             p.setBrush(Qt::white);
             p.drawEllipse(QPointF(8, 4.6), 1.2, 1.2);
             p.drawRect(QRectF(6.9, 6.8, 2.2, 5.8));
         }},
        {"contents", 16,
         [](QPainter& p) {
             p.setPen(QPen(kDeep, 0.8));
             p.setBrush(kSky);
             p.drawRect(QRectF(2.5, 1.5, 11, 13));
             p.setBrush(kPale);
             p.drawRect(QRectF(4.5, 1.5, 9, 11));
             p.setPen(QPen(kDeep, 0.9));
             p.drawLine(QPointF(6, 4.5), QPointF(12, 4.5));
             p.drawLine(QPointF(6, 7), QPointF(11, 7));
         }},
        {"index", 16,
         [](QPainter& p) {
             Page(p, 2.5, 1.5, 9, 13);
             p.setPen(QPen(kDeep, 0.6));
             p.setBrush(kBrass);
             p.drawRect(QRectF(11.5, 3, 3, 3));
             p.setBrush(kGreen);
             p.drawRect(QRectF(11.5, 7, 3, 3));
             p.setBrush(kRed);
             p.drawRect(QRectF(11.5, 11, 3, 2.5));
         }},
        {"search", 16, [](QPainter& p) { Lens(p, 6, 6, 4.5); }},
        {"database_vendor", 32,
         [](QPainter& p) {
             p.setPen(QPen(kDeep, 0.6));
             p.setBrush(kSky);
             QPainterPath body;
             body.addRect(2.5, 3, 11, 10);
             body.addEllipse(QRectF(2.5, 10.5, 11, 5));
             body.setFillRule(Qt::WindingFill);
             p.drawPath(body.simplified());
             p.setBrush(kPale);
             p.drawEllipse(QRectF(2.5, 0.5, 11, 5));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(2.5, 4.5, 11, 5), 180 * 16, 180 * 16);
             p.drawArc(QRectF(2.5, 7.5, 11, 5), 180 * 16, 180 * 16);
         }},
    };
    QFile out(folder + "/kh_admin_pictures.cpp");
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write("// Generated by draw_kh_pictures.sh from the PNGs beside it; do not edit.\n");
    out.write("#include \"accountserver/admin/pictures/kh_admin_pictures.h\"\n\n");
    out.write("// clang-format off\nnamespace kh_admin_pictures {\n");
    for (const Picture& picture : pictures) {
        const QString path = folder + "/" + picture.name + ".png";
        Save(path, picture.size, picture.draw);
        QFile png(path);
        png.open(QIODevice::ReadOnly);
        const QByteArray bytes = png.readAll();
        QByteArray name(picture.name);
        QByteArray camel;
        bool upper = true;
        for (char c : name) {
            if (c == '_') {
                upper = true;
                continue;
            }
            camel += upper ? char(QChar::toUpper(c)) : c;
            upper = false;
        }
        out.write("\nconst unsigned char k" + camel + "[] = {");
        for (int i = 0; i < bytes.size(); ++i) {
            out.write(i % 12 == 0 ? "\n    " : " ");
            out.write(QByteArray("0x") + QByteArray::number(uchar(bytes[i]), 16).rightJustified(2, '0') + ",");
        }
        out.write("\n};\nconst int k" + camel + "Length = " + QByteArray::number(bytes.size()) + ";\n");
    }
    out.write("\n}  // namespace kh_admin_pictures\n// clang-format on\n");
    return 0;
}
CPP
# shellcheck disable=SC2046
g++ -std=c++17 -fPIC -o "$work/draw" "$work/draw.cpp" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$work/draw" "$here"
